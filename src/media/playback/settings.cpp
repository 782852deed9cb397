/*
 * Applies settings whose effect reaches past one field. A volume, sound localization or play hint
 * is stored in the record first and then told to the handler, which can therefore read the new
 * state while it is being told. The movie-wide setters walk the tracks and reuse the call for one
 * track or one media. Copying settings between movies makes its duplicates first and writes to the
 * destination afterwards.
 */
#include "media/playback/settings.h"

#include "hvml/media_handlers.h"
#include "hvml/movie_editing.h"
#include "media/layer/utilities.h"
#include "media/layout/geometry.h"
#include "media/layout/offscreen.h"
#include "media/records/movies.h"
#include "media/user_data/user_data.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

Error SendVolume(Track track) { return TellHandler(track, media_handler::SetVolume, ScaledVolumeOf(track)); }

}  // namespace

int16_t ScaledVolumeOf(Track track) {
  const int own = (*track)->header.volume;
  const int movie = MovieOf(track).volume;
  // A volume of 0 or less on either side silences the track, and testing both keeps two negative
  // volumes from multiplying into a positive one. A track at half of kFullVolume in a movie at
  // half of it sounds at a quarter.
  return own > 0 && movie > 0 ? Saturate<int16_t>(own * movie / kFullVolume) : 0;
}

void SetMovieVolume(Movie movie, int16_t volume) {
  (*movie)->volume = volume;
  // The movie's volume is a factor in what ScaledVolumeOf answers, so it must be stored before the
  // handlers are told. The tracks' own stored volumes stay as they are.
  VisitTracks(movie, SendVolume);
}

void SetTrackVolume(Track track, int16_t volume) {
  // Setting the volume it already has neither troubles the handler nor counts as a change.
  if (std::exchange((*track)->header.volume, volume) == volume) return;
  SendVolume(track);
  CountTrackChange(track);
}

Error GetTrackSoundLocalization(Track track, Handle* localization) {
  // Past this check the answer is set to null before the copy is tried, so a failed duplicate
  // leaves null and not a stale handle.
  if (!localization) return Error::kBadParameter;
  *localization = nullptr;
  *localization = TRY(DuplicateOf((*track)->soundLocalization.Get())).Take();
  return Error::kNone;
}

// Stores a copy, so the caller keeps its own handle. If the duplicate fails, the call returns
// before the exchange and the track keeps its present setting.
Error SetTrackSoundLocalization(Track track, Handle localization) {
  // The handler may use the old one until it is told of the new.
  const OwnedHandle old = std::exchange((*track)->soundLocalization, TRY(DuplicateOf(localization)));
  TellHandler(track, media_handler::SetSoundLocalization, (*track)->soundLocalization.Get());
  CountTrackChange(track);
  return Error::kNone;
}

// Changes only the bits in the mask: with 0b0110 stored, hints 0b0001 and mask 0b0011 give 0b0101.
// The handler is told the hints and mask as given, not the merged value.
void SetMediaFlags(Media media, uint32_t hints, uint32_t mask) {
  (*media)->playHints = ((*media)->playHints & ~mask) | (hints & mask);
  TellHandler(media, media_handler::SetPlayHints, hints, mask);
}

void SetMovieMediaFlags(Movie movie, uint32_t hints, uint32_t mask) {
  for (const Track track : (*movie)->tracks) {
    if ((*track)->media) SetMediaFlags((*track)->media, hints, mask);
  }
}

Error SetMovieSelection(Movie movie, TimeValue start, TimeValue duration) {
  MovieHeader& header = (*movie)->header;
  if (start < 0 || start > header.duration) return Error::kInvalidTime;
  if (duration < 0) return Error::kInvalidDuration;
  header.selectionTime = start;
  // Cuts a selection that runs past the end: start 500 and duration 200 in a movie of 600 store
  // 100. Comparing with what is left avoids adding start and duration, whose sum could overflow.
  header.selectionDuration = std::min(duration, header.duration - start);
  return Error::kNone;
}

Error CopyMovieSettings(Movie source, Movie destination) {
  if (!destination) return Error::kInvalidMovie;
  const MovieRecord& from = **source;
  MovieRecord& to = **destination;
  // The three duplicates come before any field below is written, so running out of memory here
  // leaves no mixture of old and new settings.
  OwnedRegion clip = TRY(DuplicateOf(from.clipRegion.Get()));
  OwnedUserData userData = TRY(CopyOfUserData(from.userData.Get(), destination));
  OwnedColorTable colors = TRY(DuplicateOf(from.colorTable.Get()));

  to.header.preferredRate = from.header.preferredRate;
  to.header.preferredVolume = from.header.preferredVolume;
  to.header.matrix = from.header.matrix;
  to.clipRegion = std::move(clip);
  to.userData = std::move(userData);
  to.colorTable = std::move(colors);
  // The matrix already sits in the header, so no matrix is passed, only the flag that it changed
  // in place.
  SetMovieMatrixWithFlags(destination, nullptr, kMatrixChangedInPlace);
  return SetMovieCompositionMode(destination, from.compositionMode);
}

int32_t MovieRangeDataSize(Movie movie, TimeValue start, TimeValue duration) {
  int64_t bytes = 0;
  for (const Track track : (*movie)->tracks) {
    // Widened before the subtraction, since a negative start could overflow 32 bits. A track that
    // ends at or before the start adds nothing.
    const int64_t left = int64_t{(*track)->header.duration} - start;
    if (left <= 0 || !(*track)->media) continue;
    // Keeps the range within the track: 300 units from 400 in a track of 600 become 200.
    bytes += hvml::TrackRangeDataSize.KeepingError(track, start, std::min<int64_t>(duration, left));
  }
  return Saturate<int32_t>(bytes);
}

}  // namespace hvml::media

/*
 * Makes and disposes of tracks, and changes their flags, clip and matte while the movie's change
 * counts and layout keep up. A track is held by its movie and by edit states, as its useCount
 * tells, so DeleteMovieTrack takes it out of the list and gives up only the movie's use.
 * DisposeTrack frees the media and the record with the last one. Switching a track on or off goes
 * through SetTrackFlags, which passes the change on to the handler of an active movie.
 */
#include "media/records/tracks.h"

#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "media/layer/utilities.h"
#include "media/layout/alternates.h"
#include "media/layout/drawing_order.h"
#include "media/layout/geometry.h"
#include "media/playback/settings.h"
#include "media/records/media.h"
#include "media/records/movies.h"
#include "media/records/record_handles.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

void VacateReferencesTo(Track track) {
  // An edit state can keep a deleted track alive for longer than its movie.
  if (!IsValidMovie((*track)->movie) || MovieOf(track).disposing) return;
  // References hold IDs rather than handles, so the ID of a track that goes has to be cleared from
  // each list. This reads the track's header, so it must run before the record is freed.
  for (const Track other : MovieOf(track).tracks) (*other)->references.Vacate((*track)->header.trackID);
}

// Expects the new flags to be stored already, as it reads them back through IsEnabled. A handler
// learns the rate before it is made active.
void FollowEnabledChange(Track track) {
  TrackRecord& record = **track;
  MovieRecord& movie = MovieOf(track);
  if (movie.active) {
    if (record.IsEnabled()) TellHandler(track, media_handler::SetRate, movie.effectiveRate);
    TellHandler(track, media_handler::SetActive, record.IsEnabled());
  }
  if (!record.IsEnabled()) {
    record.displayRegion.Reset();
    record.displayBoundsRegion.Reset();
    record.regionsValid = false;
  }
  movie.trackListChanged = true;
}

/// No matte gives none.
Result<OwnedMatte> CopyOfMatte(PixelMapHandle matte) {
  OwnedMatte copy;
  if (matte) TRY(hvml::CopyMatte.KeepingError(matte, copy.Out()));
  return copy;
}

}  // namespace

Track NewMovieTrack(Movie movie) {
  // Owns the record until Take, so a failed Push disposes of it.
  Owned<Track, DisposeRecord<TrackRecord>> made(NewRecord<TrackRecord>());
  if (!made || !(*movie)->tracks.Push(made.Get())) {
    SetMediaError(Error::kOutOfMemory);
    return nullptr;
  }
  const Track track = made.Take();
  int32_t& nextId = (*movie)->header.nextTrackID;
  (*track)->movie = movie;
  (*track)->header.trackID = std::exchange(nextId, WrappingAdd(nextId, 1));
  InvalidateTrackLayout(track);
  // Reaches the movie through the track, so the track's movie must be set by now.
  CountTrackChange(track);
  return track;
}

Track NewMovieTrackSized(Movie movie, Fixed width, Fixed height, int16_t volume) {
  const Track track = NewMovieTrack(movie);
  if (!track) return nullptr;
  SetTrackDimensions(track, width, height);
  SetTrackVolume(track, volume);
  return track;
}

void DeleteMovieTrack(Track track) {
  const int32_t index = TrackIndexInMovie(track);
  if (index == 0) {
    SetMediaError(Error::kTrackNotInMovie);
    return;
  }
  // Both values are read now because DisposeTrack may free the record.
  const Movie movie = (*track)->movie;
  const bool wasAlternate = (*track)->header.alternateGroup != 0;

  // Done while the track is still in the list, so that the handler of an active movie is told to
  // stop first.
  SetTrackEnabled(track, false);
  (*movie)->tracks.Erase(index - 1);
  (*movie)->boxValid = false;
  DisposeTrack(track);

  RecomputeMovieDuration(movie);
  RebuildMovieDrawingOrder(movie);
  if (wasAlternate) CountAlternateGroups(movie);
  CountMovieChange(movie);
  (*movie)->trackListChanged = true;
}

void DisposeTrack(Track track) {
  // With one edit state holding on, the count goes from 2 to 1 and the track lives on with its
  // media.
  if (--(*track)->useCount > 0) return;
  VacateReferencesTo(track);
  DisposeMediaObject((*track)->media);
  DisposeRecord(track);
}

bool IsValidTrack(Track track) { return IsTaggedHandle(track, kTrackTag, sizeof(TrackRecord)); }

// Counts from 1; 0 means that the track is not in its movie's list.
int32_t TrackIndexInMovie(Track track) { return OrdinalOf(track, MovieOf(track).tracks); }

void SetTrackFlags(Track track, uint32_t value, uint32_t mask) {
  uint32_t& flags = (*track)->header.versionAndFlags;
  // Only bits under the mask that differ: flags 0101, value 0010 and mask 0011 give 0011, and the
  // flags become 0110.
  const uint32_t changed = (flags ^ value) & mask;
  if (changed == 0) return;
  flags ^= changed;

  if (!(value & kTrackChangeUncounted)) CountTrackChange(track);
  RebuildMovieDrawingOrder((*track)->movie);
  if ((*track)->IsVisual()) MovieOf(track).needsRedraw = true;
  if (changed & kTrackEnabled) FollowEnabledChange(track);
}

Error SetTrackEnabled(Track track, bool enabled) {
  // Disabling such a track succeeds without touching its flags.
  if ((*track)->prepareFailed) return enabled ? Error::kCannotEnableTrack : Error::kNone;
  SetTrackFlags(track, enabled ? uint32_t{kTrackEnabled} : 0, kTrackEnabled);
  return Error::kNone;
}

void SetTrackClipRegion(Track track, RegionHandle clip) {
  TrackRecord& record = **track;
  if (RegionsEqualOrBothAbsent(record.clipRegion.Get(), clip)) return;
  record.clipRegion.Reset(CopyRegionToNew(clip));
  record.regionsValid = false;
  MovieOf(track).InvalidateBox();
  CountTrackChange(track);
}

PixelMapHandle GetTrackMatte(Track track) {
  Result<OwnedMatte> copy = CopyOfMatte((*track)->matte.Get());
  // Recorded either way, since a null answer can mean no matte or a failed copy. The caller owns
  // the copy.
  SetMediaError(copy.error());
  return copy ? copy->Take() : nullptr;
}

void SetTrackMatte(Track track, PixelMapHandle matte) {
  Result<OwnedMatte> copy = CopyOfMatte(matte);
  // The old matte is still in place here, so a failed copy changes nothing.
  if (Failed(Report(copy.error()))) return;
  // The handler draws through the old matte until it is told of the new one.
  const OwnedMatte old = std::exchange((*track)->matte, *std::move(copy));
  MovieOf(track).needsRedraw = true;
  CountTrackChange(track);
  TellHandler(track, media_handler::SetMatte, (*track)->matte.Get());
}

bool HasCharacteristic(Track track, FourCc characteristic) {
  Flag has = false;
  return !Failed(AskHandler(track, media_handler::HasCharacteristic, characteristic, &has)) && has;
}

}  // namespace hvml::media

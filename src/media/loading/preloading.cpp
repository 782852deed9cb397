/*
 * Asks media handlers to load stretches of a movie, a track or a media into memory. A movie's
 * range is cut into time steps, each step goes to the enabled tracks, and each track maps its part
 * through its edits to media times for the handler. Beginning and ending a preload are separate
 * requests: the routines that show progress make both and answer the first failure, while the
 * plain track and media routines only begin. The settings stored with a track take the same path
 * when its movie has just been opened.
 */
#include "media/loading/preloading.h"

#include "hvml/media_handlers.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_loading.h"
#include "hvml/movie_playback.h"
#include "media/editing/progress.h"
#include "media/edits/track_edits.h"
#include "media/playback/settings.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr int kSecondsPerStep = 2;
/// With any of these the range is not cut into steps.
constexpr uint32_t kWholeRangeFlags = kPreloadRelease | kPreloadPurge | kPreloadThisRange | kPreloadNextRange;

Error LoadEnabledTracks(Movie movie, TimeValue start, TimeValue duration, uint32_t flags) {
  for (const Track track : (*movie)->tracks) {
    if ((*track)->IsEnabled()) TRY(LoadTrackIntoMemory(track, start, duration, flags));
  }
  return Error::kNone;
}

// Steps keep the tracks level: at a time scale of 600 a step is 1200 units, so all enabled tracks
// are asked for the stretch at 0 before any is asked for the one at 1200.
Error LoadInSteps(Movie movie, TimeValue start, TimeValue duration, uint32_t flags) {
  const MovieHeader& header = (*movie)->header;
  const int64_t step = flags & kWholeRangeFlags ? duration : int64_t{header.timeScale} * kSecondsPerStep;
  flags |= kPreloadCountAgain;
  // A step of 0 would never move the loop on. It arises from a time scale of 0, or from an empty
  // range that is not to be cut, and the range then goes out as one request.
  if (step < 1) return LoadEnabledTracks(movie, start, duration, flags);

  // Added in 64 bits, because a start and a duration that each fit a TimeValue may overflow it
  // together.
  const int64_t last = std::min<int64_t>(int64_t{start} + duration, header.duration);
  for (int64_t time = start; time <= last; time += step) {
    TRY(LoadEnabledTracks(movie, static_cast<TimeValue>(time), Saturate<TimeValue>(step), flags));
    // The later steps belong to the same load, so only the first carries the flag.
    flags &= ~kPreloadCountAgain;
  }
  return Error::kNone;
}

// A disabled track is still preloaded if its settings say always.
bool AsksForPreloading(const TrackRecord& track) {
  const uint32_t flags = track.loadSettings.preloadFlags;
  return (flags & kPreloadAlways) || ((flags & kPreloadIfEnabled) && track.IsEnabled());
}

void UseTrackLoadSettings(Track track) {
  const TrackRecord& record = **track;
  const TrackLoadSettings& settings = record.loadSettings;
  if (settings.defaultHints != 0 && record.media) {
    // With the hints as both of the last arguments, only the bits set in them are touched, and the
    // media's other flags stay.
    SetMediaFlags(record.media, settings.defaultHints, settings.defaultHints);
  }
  if (!AsksForPreloading(record)) return;
  // kNoTime as the start asks for the whole track, and the stored duration is then ignored.
  if (settings.preloadStart == kNoTime) {
    LoadTrackIntoMemory(track, 0, record.header.duration, kPreloadKeep);
  } else {
    LoadTrackIntoMemory(track, settings.preloadStart, settings.preloadDuration, kPreloadKeep);
  }
}

}  // namespace

Error LoadMediaIntoMemory(Media media, TimeValue start, TimeValue duration, uint32_t flags) {
  return TellHandler(media, media_handler::PreloadRange, start, duration, flags);
}

Error EndMediaPreload(Media media) { return TellHandler(media, media_handler::ReleasePreload); }
Error EndTrackPreload(Track track) { return EndMediaPreload((*track)->media); }

// Trims each edit to the range and converts the rest to media time. With equal time scales and a
// rate of 1, take an edit at 0 that is 1000 long and begins at media time 200. For a range from
// 300 to 800, `before` is 300 and `after` is 200, so the handler is asked for 500 units from media
// time 500.
Error LoadTrackIntoMemory(Track track, TimeValue start, TimeValue duration, uint32_t flags) {
  start = std::max(start, 0);
  const int64_t end = int64_t{start} + duration;
  const std::optional<EditPlace> first = FindTrackEdit(track, start);
  // No edit lies at the start, so there is nothing to load, which is no error.
  if (!first) return Error::kNone;

  // An edit whose data cannot be loaded does not keep the others from it; the last one tells.
  Error outcome = Error::kNone;
  const EditList& edits = (*track)->edits;
  const TimeLines lines = TimeLinesOf(track);
  for (EditPlace place = *first; place.index < edits.size() && place.start < end;) {
    // The index here and the start on the next line move on before the test for an empty edit, so
    // its time still counts towards the edits behind it.
    const EditListEntry edit = edits[place.index++];
    const int64_t editStart = std::exchange(place.start, place.start + edit.duration);
    if (edit.IsEmpty()) continue;

    const auto toMedia = [&](int64_t span) { return lines.ToMedia(Saturate<TimeValue>(span), edit.mediaRate); };
    const int64_t before = toMedia(std::max<int64_t>(start - editStart, 0));
    const int64_t after = toMedia(std::max<int64_t>(place.start - end, 0));
    outcome = LoadMediaIntoMemory((*track)->media, Saturate<TimeValue>(edit.mediaTime + before),
                                  Saturate<TimeValue>(toMedia(edit.duration) - before - after), flags);
    // Cleared in this call's own copy, so each track passes the flag on with its first edit that
    // has media.
    flags &= ~kPreloadCountAgain;
  }
  return outcome;
}

Error LoadMovieIntoMemory(Movie movie, TimeValue start, TimeValue duration, uint32_t flags) {
  const ProgressScope progress(movie, kOperationLoadMovie, [&] { return MovieRangeDataSize(movie, start, duration); });
  // Ending a preload finishes its reads, and a read that fails then is the answer too.
  Error outcome = LoadInSteps(movie, start, duration, flags);
  for (const Track track : (*movie)->tracks) {
    if (!(*track)->IsEnabled()) continue;
    // Asked of each enabled track even after a failed load, since some preloads may have begun.
    const Error ended = EndTrackPreload(track);
    if (!Failed(outcome)) outcome = ended;
  }
  return outcome;
}

Error LoadTrackIntoMemoryWithUndo(Track track, TimeValue start, TimeValue duration, uint32_t flags) {
  flags |= kPreloadCountAgain;
  // This way out opens no progress scope and does not end the preload.
  if (flags & kPreloadAsOneStep) return LoadTrackIntoMemory(track, start, duration, flags);

  const ProgressScope progress((*track)->movie, kOperationLoadTrack,
                               [&] { return hvml::TrackRangeDataSize.KeepingError(track, start, duration); });
  const Error outcome = LoadTrackIntoMemory(track, start, duration, flags);
  const Error ended = EndTrackPreload(track);
  return Failed(outcome) ? outcome : ended;
}

Error LoadMediaRangeWithProgress(Media media, TimeValue start, TimeValue duration, uint32_t flags) {
  const TimeValue end = (*media)->header.duration;
  if (start > end) return Error::kInvalidTime;
  // Cuts the range at the end of the media: with a length of 1000, a start of 900 and a duration
  // of 300, 100 is left. A start right at the end passes the test above and leaves 0.
  duration = Saturate<TimeValue>(std::min<int64_t>(duration, int64_t{end} - start));

  const ProgressScope progress(TrackOf(media).movie, kOperationLoadMedia,
                               [&] { return GetMediaDataSize(media, start, duration); });
  const Error outcome = LoadMediaIntoMemory(media, start, duration, flags | kPreloadCountAgain);
  const Error ended = EndMediaPreload(media);
  return Failed(outcome) ? outcome : ended;
}

// Sets the media error on each path, so success replaces an older error. Refused arguments give 0,
// which an empty range may give too; the recorded error tells them apart.
int32_t GetMediaDataSize(Media media, TimeValue start, TimeValue duration) {
  int32_t size = 0;
  if (start < 0) {
    SetMediaError(Error::kInvalidTime);
  } else if (duration > (*media)->header.duration) {
    SetMediaError(Error::kInvalidDuration);
  } else {
    SetMediaError(AskHandler(media, media_handler::DataSizeOfRange, start, duration, &size));
  }
  return size;
}

void UseLoadSettings(Movie movie) {
  // No preload ends before all have begun, so that the data handlers can order the reads of all tracks.
  for (const Track track : (*movie)->tracks) UseTrackLoadSettings(track);
  for (const Track track : (*movie)->tracks) {
    // The same test as in the first pass, so exactly the tracks that were asked to load are ended,
    // whether or not their loading worked.
    if (AsksForPreloading(**track)) EndTrackPreload(track);
  }
}

}  // namespace hvml::media

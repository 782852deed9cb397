/*
 * Follows the track's state, rate and position, and prepares the first frame before a movie
 * starts. SetPlaybackTime begins reading ahead and remembers the time, and FlushPlayback then
 * finishes those reads, opens the sequence and decodes what the first frame depends on. SetRate
 * and ResetPlayback decide which scheduled frames survive a change of direction or a jump. Changes
 * of scale, edits and data handlers mark the schedule's capacity as stale, and the next
 * SetPlaybackTime within the range resizes it.
 */
#include "components/video/playback.h"

#include "components/video/decoding.h"
#include "components/video/dependants.h"
#include "components/video/direct_drawing.h"
#include "components/video/hand_over.h"
#include "components/video/inputs.h"
#include "components/video/read_ahead.h"
#include "components/video/schedule.h"
#include "components/video/settings.h"
#include "components/video/timeline.h"

namespace hvml::video_handler {
namespace {

constexpr FourCc kDigitalVideoCodec = "dvc "_cc;
/// The frames of that codec are too slow to decode all of them: this many are left out after each that is shown.
constexpr int32_t kDigitalVideoSkipCount = 3;

int32_t SkipCountOf(FourCc codecType) { return codecType == kDigitalVideoCodec ? kDigitalVideoSkipCount : 0; }

Error OpenSequenceAt(Handler& video, int32_t sample) {
  // Holds the sample's bytes until the sequence has been prepared from them.
  SampleData data(video);
  TRY(data.Read(sample));
  return PrepareSequenceFor(video, data.DescriptionIndex(), data.Bytes());
}

/// Does all that the first frame needs except showing it.
Error GetReadyToPlay(Handler& video, TimeValue time) {
  for (const ScheduledFrame& frame : video.schedule.frames) FinishReading(video, frame.buffer);
  video.schedule.prerolled = true;

  const int32_t sample = SampleAtTrackTime(video, time);
  if (sample == 0) return Error::kNone;
  Position& position = video.position;
  // Nothing is decoded here for a track with dependants, and the frames held so far no longer
  // count.
  if (video.HasDependants()) {
    position.shown = position.pending = 0;
    return Error::kNone;
  }

  // When memory runs out, the frames read ahead are given up to make room. The second attempt is
  // the one whose error is reported.
  if (OpenSequenceAt(video, sample) == Error::kOutOfMemory) FlushSchedule(video, Leftovers::kDiscard);
  if (!video.decoder.sequence) TRY(OpenSequenceAt(video, sample));

  const bool isAtHand = sample == position.shown || sample == position.shown - 1 || sample == position.pending;
  // A key frame needs no run before it. If 40 is wanted and its key frame is 31, the run is
  // decoded hidden now, so that the first service does not have to do it.
  if (!isAtHand && TRY(KeyFramesAround(video, sample)).atOrBefore != sample) {
    TRY(DecodeSampleHidden(video, sample, time));
  }
  // Frames before the start, and the one already shown, are marked so that they are not shown
  // again. The frames are in order, so the first that is neither ends the search.
  for (ScheduledFrame& frame : video.schedule.frames) {
    if (!IsPast(video.schedule, frame, time) && frame.sample != position.shown) break;
    frame.finished = true;
  }
  position.needsBuffer = false;
  return Error::kNone;
}

/// Keeps the frames that lead up to a time and go on from it without a break. False when there are none.
bool KeepFramesAround(Handler& video, TimeValue time) {
  const FrameRing& frames = video.schedule.frames;
  ScheduledFrame* current = frames.Find([=](const ScheduledFrame& frame) { return frame.Covers(time); });
  // Decoding has to begin at a key frame. A schedule that runs backward is never kept.
  const ScheduledFrame* key = video.schedule.forward ? current : nullptr;
  while (key && !key->key) key = frames.Previous(*key);
  if (!key) return false;

  // A frame joins the run only if it starts exactly where the last one ends: frames at 0, 10 and
  // 20 that last 10 each stay, but one at 40 goes.
  const ScheduledFrame* last = current;
  while (frames.Next(*last) && frames.Next(*last)->time == last->End()) last = frames.Next(*last);
  DropFramesFrom(video, frames.Next(*last), Leftovers::kKeep);
  DropFramesBefore(video, *key);

  for (ScheduledFrame& frame : frames) {
    // One buffer that is gone spoils the whole run, and the caller then flushes everything,
    // including the frames pinned so far.
    if (frame.buffer.IsGone()) return false;
    Pin(frame.buffer);
    frame.finished = frame.afterWrap = false;
  }
  return true;
}

}  // namespace

// The order matters: media, scales and time base come first, then the playback range, and then the
// size of the schedule, which depends on them. The delegate gets the state last.
Error AdoptTrackState(Handler& video, const TrackStateRecord* state) {
  if (!state) return Error::kBadParameter;
  video.movie = state->movie;
  video.track = state->track;
  video.media = state->media;
  video.movieScale = state->movieTimeScale;
  video.mediaScale = state->mediaTimeScale;
  video.timeBase = state->timeBase;
  video.rate = state->movieRate;
  SetDrawingTarget(video, state->world, state->device);
  video.placement.matte = state->matte;

  // No entries in the sync table means that every sample is a key frame.
  video.allKeyFrames = TRY(ask::Target<int32_t>(video, media_handler::SyncSampleCountInTable)) == 0;
  if (video.trackMode == GraphicsModeInput{}) video.trackMode = inputs::kDefaultGraphicsMode;

  video.placement.trackMatrix = state->displayMatrix;
  SetDimensions(video, state->width, state->height);
  ReadPlaybackRange(video);
  ResizeSchedule(video);
  TrackReferencesChanged(video);
  SetInputMap(video, state->inputMap);
  return media_handler::AdoptTrackState(video.delegate, state);
}

Error SetActive(Handler& video, bool active) {
  if (!active) {
    FlushSchedule(video, Leftovers::kDiscard);
    SetDrawingTarget(video, video.placement.port, video.placement.device);
  }
  media_handler::SetActive(video.delegate, active);
  ReadPlaybackRange(video);
  return Error::kNone;
}

Error PrepareForMovie(Handler& video, int32_t /*start*/, int32_t /*end*/) {
  ReadPlaybackRange(video);
  const FrameRing& frames = video.schedule.frames;
  // Frames read for the time after a loop's wrap go, together with all that follow them. Those
  // before stay.
  DropFramesFrom(video, frames.Find([](const ScheduledFrame& frame) { return frame.afterWrap; }), Leftovers::kKeep);
  return Error::kNone;
}

// The frames that the schedule needs room for depend on both time scales and on the edits.

Error SetMediaTimeScale(Handler& video, int32_t scale) {
  video.mediaScale = scale;
  FlushSchedule(video, Leftovers::kKeep);
  video.schedule.capacityIsStale = true;
  return media_handler::SetMediaTimeScale(video.delegate, scale);
}

Error SetMovieTimeScale(Handler& video, int32_t scale) {
  video.movieScale = scale;
  ReadPlaybackRange(video);
  ReadScheduleAheadTime(video);
  FlushSchedule(video, Leftovers::kKeep);
  video.schedule.capacityIsStale = true;
  return media_handler::SetMovieTimeScale(video.delegate, scale);
}

Error TrackEdited(Handler& video, int32_t start, int32_t duration) {
  // The delegate hears of the edit before the range is read again.
  media_handler::TrackEdited(video.delegate, start, duration);
  ReadPlaybackRange(video);
  FlushSchedule(video, Leftovers::kKeep);
  video.schedule.capacityIsStale = true;
  // Edits move samples in time, so the track time of the last decoded frame no longer holds.
  video.position.lastDecodedTime = kNoTime;
  return Error::kNone;
}

Error SetRate(Handler& video, Fixed rate) {
  Schedule& schedule = video.schedule;
  const Fixed oldRate = std::exchange(video.rate, rate);
  const bool turns = (oldRate < 0) != (rate < 0);
  // A refusal to take frames early lasts until playback starts again or turns round.
  if (turns || oldRate == 0) schedule.refused = false;
  // Rate 0 counts as forward, so going from -1 to 0 also flushes a schedule that was read
  // backward.
  if (turns && schedule.forward != (rate >= 0)) FlushSchedule(video, Leftovers::kKeep);
  if (rate == 0 && oldRate != 0) {
    FlushCodec(video);
    RestSchedule(video);
  }

  // True only if the last service ran forward; stopping before any service, or from backward play,
  // does not count.
  video.stoppedAfterPlay = rate == 0 && video.lastServiceRate > 0;
  schedule.skipCountdown = 0;
  UpdateSequenceFlags(video);
  // Dependants get their frames at once instead of at the next service.
  if (video.HasDependants() && video.MayHandAhead()) HandOverFrames(video, video.Now(), Tidying::kNone);
  return Error::kNone;
}

Error SetPlaybackTime(Handler& video, int32_t time, Fixed rate) {
  // Only a time that playback has already left behind is outside. With a range of 600 to 1200,
  // forward play from 0 is prepared, since it will get there, but from 1300 it is not.
  const bool isOutside = rate < 0 ? time < video.rangeStart : time > video.rangeEnd;
  if (!video.track || video.PlaysNothing() || isOutside) {
    FlushSchedule(video, Leftovers::kDiscard);
    return Error::kNone;
  }
  if (video.schedule.capacityIsStale) ResizeSchedule(video);
  // FlushPlayback picks this up and clears it, so each start is prepared once.
  video.prerollTime = time;
  SchedulePreroll(video, time, rate);
  return Error::kNone;
}

Error FlushPlayback(Handler& video) {
  ScopedValue busy(video.busy, true);
  // A failure is met again, and reported, by the first service.
  if (video.prerollTime && !video.PlaysNothing()) GetReadyToPlay(video, *video.prerollTime);
  // Set after the preparation, which may have opened a decoder for another codec type.
  video.schedule.skipCount = SkipCountOf(video.decoder.codecType);
  video.prerollTime.reset();
  PurgeSpareChunks(video);
  return Error::kNone;
}

Error ResetPlayback(Handler& video) {
  if (!video.track) return Error::kNone;
  ScopedValue busy(video.busy, true);
  FlushCodec(video);
  StopDependants(video);
  // Such a frame looks different at another time, so neither held frame can serve again.
  if (std::exchange(video.decoder.changesWithTime, false)) video.position.shown = video.position.pending = 0;
  // A frame that failed earlier gets another try.
  video.position.unreadable = {};
  if (!KeepFramesAround(video, video.Now())) FlushSchedule(video, Leftovers::kKeep);

  video.stoppedAfterPlay = false;
  // Without this, a later SetRate to 0 would take the play before the reset for one that has just
  // stopped.
  video.lastServiceRate = 0;
  UpdateCatchUpLimit(video);
  return Error::kNone;
}

Error PreloadRange(Handler& video, int32_t time, int32_t duration, uint32_t flags) {
  // For these flags the caller's duration is replaced by half a second: 300 at a media scale of
  // 600.
  if (flags & (kPreloadThisRange | kPreloadNextRange)) duration = video.mediaScale / 2;
  // Set during the call as well, and left set after success until ReleasePreload.
  video.preloading = true;
  const Error error = media_handler::PreloadRange(video.delegate, time, duration, flags);
  video.preloading = !Failed(error);
  return error;
}

Error ReleasePreload(Handler& video) {
  const Error error = media_handler::ReleasePreload(video.delegate);
  video.preloading = false;
  return error;
}

Error GetScheduleAheadTime(const Handler& video, int32_t* milliseconds) {
  constexpr int32_t kAtLeast = 1000;
  int32_t wanted = 0;
  const Error error = media_handler::GetScheduleAheadTime(video.delegate, &wanted);
  // A wish for 250 becomes 1000, and one for 1500 stays. The value is delivered even along with an
  // error.
  Deliver(milliseconds, std::max(wanted, kAtLeast));
  return error;
}

Error RecordDataHandler(Handler& video, int16_t index, ComponentInstance dataHandler) {
  video.schedule.capacityIsStale = true;
  return media_handler::RecordDataHandler(video.delegate, index, dataHandler);
}

Error UnlockChunkHandle(const Handler& video, Handle buffer) {
  const auto usesIt = [=](const ScheduledFrame& frame) {
    return frame.buffer.cached == buffer && !frame.buffer.IsGone();
  };
  // A chunk stays locked while a scheduled frame still has its bytes there.
  if (buffer && video.schedule.frames.Find(usesIt)) return Error::kContainerLocked;
  return media_handler::UnlockChunkHandle(video.delegate, buffer);
}

}  // namespace hvml::video_handler

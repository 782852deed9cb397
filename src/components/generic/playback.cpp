/*
 * Carries a track's attachment, activation, edits, time scales and play hints to two parties: the
 * delegate and `generic.target`, the derived handler. What later calls need is first noted in the
 * shared `Handler`. Activation, edits and a new movie time scale also run through
 * UpdatePlaybackRange into PrepareForMovie, which tells the derived handler only of a range that
 * differs from the last. Some calls stop at the delegate's failure, others reach both parties and
 * then report one error, so the order inside each function matters.
 */
#include "components/generic/playback.h"

#include "components/generic/lending.h"
#include "hvml/media.h"
#include "hvml/movie_playback.h"
#include "support/checked.h"

namespace hvml::generic_handler {
namespace {

// Both arguments are evaluated before the choice, so both handlers have been called even when the
// first one failed.
Error FirstFailure(Error first, Error second) { return Failed(first) ? first : second; }

// With a start of 600 and a duration of 1200, PrepareForMovie gets an end of 1800. Without a media
// there is no range to read, and the old one stays.
void UpdatePlaybackRange(Handler& generic) {
  if (!generic.media) return;
  TimeValue start = kNoTime;
  TimeValue duration = 0;
  GetMediaPlaybackRange.KeepingError(generic.media, &start, &duration);
  PrepareForMovie(generic, start, WrappingAdd(start, duration));
}

}  // namespace

// The delegate must accept the media first; if it refuses, neither the media type nor the read
// routine is set.
Error BindToMedia(Handler& generic, Media media, Handle reference, FourCc referenceType) {
  TRY(media_handler::BindToMedia(generic.delegate, media, reference, referenceType));
  GetMediaHandlerDescription.KeepingError(media, &generic.mediaType, nullptr, nullptr);
  // The delegate keeps the handler's address for ChunkReadCompleted, so the storage has to outlive
  // the delegate. Close respects this by closing the delegate first.
  return media_handler::SetChunkReadParameters(generic.delegate, sizeof(LentChunkHeader), ChunkReadCompleted, &generic);
}

// The state is copied before the derived handler is initialized, so a call that comes back in the
// meantime already finds the new track and media. If that initialization fails, the copied fields
// stay as they are and the delegate never sees the state.
Error AdoptTrackState(Handler& generic, const TrackStateRecord* state) {
  generic.movie = state->movie;
  generic.track = state->track;
  generic.media = state->media;
  generic.width = state->width;
  generic.height = state->height;
  generic.matrix = state->displayMatrix;
  generic.port = state->world;
  generic.device = state->device;
  generic.matte = state->matte;
  generic.volume = state->volume;
  generic.inputTypes.SetMap(state->inputMap);
  generic.NeedRedraw();

  TRY(media_handler::DerivedInitialize(generic.target, state));
  generic.offscreen.isStale = true;
  const Error error = media_handler::AdoptTrackState(generic.delegate, state);
  // Sent to the target, not called directly, so that a derived handler with its own answer gets it
  // first. It is sent even if the delegate has just failed, and its own result is dropped.
  media_handler::TrackReferencesChanged(generic.target);
  return error;
}

// The derived handler takes a duration, not an end: a range from 600 to 1800 goes on as 600 and
// 1200. A start of kNoTime goes on with a duration of 0. An unchanged range is not sent again.
Error PrepareForMovie(Handler& generic, TimeValue start, TimeValue end) {
  if (start == generic.rangeStart && end == generic.rangeEnd) return Error::kNone;
  generic.rangeStart = start;
  generic.rangeEnd = end;
  media_handler::DerivedSetActiveRange(generic.target, start, start == kNoTime ? 0 : WrappingSubtract(end, start));
  return Error::kNone;
}

Error SetActive(Handler& generic, bool active) {
  generic.active = active;
  // Forgetting the drawn sample makes the next service call see a difference and draw, even if the
  // time still falls in the same sample.
  generic.drawnSample = kNoSample;
  if (active && generic.Can(kMediaDraws)) generic.NeedRedraw();
  // The derived handler learns its range before it is told that it is active.
  if (active) UpdatePlaybackRange(generic);
  const Error error = media_handler::SetActive(generic.delegate, active);
  return FirstFailure(error, media_handler::DerivedSetActive(generic.target, active));
}

Error TrackEdited(Handler& generic, TimeValue start, TimeValue duration) {
  generic.drawnSample = kNoSample;
  const Error error = media_handler::TrackEdited(generic.delegate, start, duration);
  const Error derivedError = media_handler::DerivedTrackEdited(generic.target);
  // The range is read after both handlers know of the edit. An inactive track can skip this, as
  // SetActive reads the range anew.
  if (generic.active) UpdatePlaybackRange(generic);
  return FirstFailure(error, derivedError);
}

Error SetMovieTimeScale(Handler& generic, TimeScale scale) {
  generic.drawnSample = kNoSample;
  const Error error = media_handler::SetMovieTimeScale(generic.delegate, scale);
  const Error derivedError = media_handler::DerivedSetMovieTimeScale(generic.target, scale);
  UpdatePlaybackRange(generic);
  return FirstFailure(error, derivedError);
}

// The derived handler hears of the scale first, yet the delegate's error takes precedence if both
// fail.
Error SetMediaTimeScale(const Handler& generic, TimeScale scale) {
  const Error derivedError = media_handler::DerivedSetMediaTimeScale(generic.target, scale);
  return FirstFailure(media_handler::SetMediaTimeScale(generic.delegate, scale), derivedError);
}

// Unlike the time scale calls, a failure of the delegate keeps the new time from the derived
// handler.
Error SetPlaybackTime(const Handler& generic, TimeValue time, Fixed rate) {
  TRY(media_handler::SetPlaybackTime(generic.delegate, time, rate));
  return media_handler::DerivedSetPlaybackTime(generic.target, time, rate);
}

Error SetPlayHints(Handler& generic, uint32_t hints, uint32_t mask) {
  TRY(media_handler::SetPlayHints(generic.delegate, hints, mask));
  // Only masked bits change: hints 0110 with new hints 0001 and mask 0011 become 0101. The derived
  // handler then gets the whole merged set, without the mask.
  generic.playHints = (generic.playHints & ~mask) | (hints & mask);
  return media_handler::DerivedSetPlayHints(generic.target, generic.playHints);
}

Error GetPlayHints(const Handler& generic, uint32_t* hints) {
  uint32_t below = 0;
  TRY(media_handler::GetPlayHints(generic.delegate, &below));
  // A hint that the delegate still reports shows up here even when `playHints` lacks it.
  Deliver(hints, below | generic.playHints);
  return Error::kNone;
}

Error GetStatus(const Handler& generic, int32_t* status) {
  int32_t found = 0;
  TRY(media_handler::GetStatus(generic.delegate, &found));
  // The derived handler is asked only while the delegate has nothing to report, so its status
  // never hides one from below.
  if (found == 0) TRY(media_handler::DerivedGetStatus(generic.target, &found));
  Deliver(status, found);
  return Error::kNone;
}

Error PreloadRange(Handler& generic, TimeValue time, TimeValue duration, uint32_t flags) {
  // Set before the delegate is asked, and left set if it fails. A duration of zero counts as a
  // preload, a negative one does not.
  generic.preloading = duration >= 0;
  return media_handler::PreloadRange(generic.delegate, time, duration, flags);
}

Error ReleasePreload(Handler& generic) {
  generic.preloading = false;
  return media_handler::ReleasePreload(generic.delegate);
}

Error NextInterestingTime(const Handler& generic, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found,
                          Word unused, TimeValue referenceTime) {
  // Starting from kBadSelector sends each search that is not for a step straight to the delegate.
  // A derived handler that does not know the call ends up there too, while its other errors are
  // final.
  Error error = Error::kBadSelector;
  if (flags & kBoundaryOfStep) error = media_handler::DerivedNextStepTime(generic.target, flags, time, found, rate);
  if (error != Error::kBadSelector) return error;
  return media_handler::NextInterestingTime(generic.delegate, flags, time, rate, found, unused, referenceTime);
}

Error MakeTimeTable(const Handler& generic, Handle table, TimeValue start, TimeValue end, TimeValue step,
                    int16_t firstReference, int16_t lastReference, int32_t* stepCount) {
  Error error = media_handler::DerivedMakeTimeTable(generic.target, table, start, end, step, firstReference,
                                                    lastReference, stepCount);
  // The simple call carries neither references nor a step count, so it can stand in only when the
  // range is just reference 1. References 1 to 3, for instance, go from the first refusal directly
  // to the delegate.
  if (error == Error::kBadSelector && firstReference == 1 && lastReference == 1) {
    error = media_handler::DerivedMakeSimpleTimeTable(generic.target, table, start, end, step);
  }
  if (error != Error::kBadSelector) return error;
  return media_handler::MakeTimeTable(generic.delegate, table, start, end, step, firstReference, lastReference,
                                      stepCount);
}

}  // namespace hvml::generic_handler

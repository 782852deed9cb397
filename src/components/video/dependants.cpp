/*
 * Passes a track's frames, still undecoded, to the tracks that take them as input, and takes them
 * back. One list of receivers serves every call: it is rebuilt when track references change, and
 * frames go to it at once or through a queue. Both ways of ending the input collect reports
 * afterwards and forget the shown frame.
 */
#include "components/video/dependants.h"

#include "components/video/decoding.h"
#include "components/video/inputs.h"
#include "components/video/schedule.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/movie_layout.h"

namespace hvml::video_handler {
namespace {

/// Only the first dependant is lent the data; the others copy it.
Error SetSamples(Handler& video, int32_t descriptionIndex, Handle description, void* data, int32_t size,
                 const CompletionRecord* completion) {
  video.dependants.haveQueuedFrames = false;
  Error first = Error::kNone;
  for (const inputs::Receiver& receiver : video.dependants.receivers) {
    const Error error = media_handler::SetSourceSample(receiver.handler, receiver.input, descriptionIndex, description,
                                                       data, size, completion, 0, 0);
    // The completion goes to the first receiver alone, so the frame is reported on once, and that
    // receiver's error alone is the answer.
    if (&receiver == video.dependants.receivers.begin()) first = error;
    completion = nullptr;
  }
  return first;
}

}  // namespace

Error TrackReferencesChanged(Handler& video) {
  if (!video.track) return Error::kNone;
  // Must come before the list is replaced, since it reaches the old receivers through it.
  StopDependants(video);
  FlushCodec(video);
  video.position.shown = 0;

  Result<Buffer<inputs::Receiver>> receivers = inputs::FindReceivers(video.movie, video.track);
  // If the search fails, the list stays empty and the track counts as having no dependants; the
  // error is answered only after the remaining steps.
  video.dependants = {};
  if (receivers) video.dependants.receivers = *std::move(receivers);
  if (video.HasDependants()) CloseDecoder(video);

  EndDrawingInputs(video);
  SetTrackDrawFirst.KeepingError(video.track, video.HasDependants());
  return receivers.error();
}

Error SendFrameToDependants(Handler& video, int32_t descriptionIndex, ByteView frame,
                            const CompletionRecord* completion, const FrameTimeRecord* time) {
  Dependants& dependants = video.dependants;
  const Handle description = TRY(DescriptionNumbered(video, descriptionIndex));
  void* data = const_cast<uint8_t*>(frame.data());
  // Set before sending, so that even a failed send is followed by an end of input.
  dependants.haveFrame = true;
  if (!time || !time->timeBase) return SetSamples(video, descriptionIndex, description, data, frame.size(), completion);

  if (dependants.receivers.size() > 1) return Error::kCodecCannotSchedule;
  const inputs::Receiver& receiver = dependants.receivers[0];
  const Error error = media_handler::QueueSourceSample(receiver.handler, receiver.input, descriptionIndex, description,
                                                       data, frame.size(), completion, time, 0, 0);
  // Any other error still counts as queued. A receiver without the call answers kBadSelector,
  // which becomes the refusal that HandOver records in the schedule.
  dependants.haveQueuedFrames = error != Error::kBadSelector;
  return error == Error::kBadSelector ? Error::kCodecCannotSchedule : error;
}

void StopDependants(Handler& video) {
  if (!video.HasDependants()) return;
  for (const inputs::Receiver& receiver : video.dependants.receivers) {
    media_handler::FlushSourceSamples(receiver.handler, receiver.input);
  }
  SetSamples(video, 0, nullptr, kFlushInput, 0, nullptr);
  CollectReports(video);
  video.position.shown = 0;
}

void EndDependantsInput(Handler& video) {
  // Clearing the flag here makes a repeated call do nothing until another frame is sent.
  if (!std::exchange(video.dependants.haveFrame, false)) return;
  SetSamples(video, 0, nullptr, nullptr, 0, nullptr);
  CollectReports(video);
  video.position.shown = 0;
}

}  // namespace hvml::video_handler

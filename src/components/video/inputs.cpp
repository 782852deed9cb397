/*
 * Takes what other tracks send to a video track and passes it to the codec or to the drawing
 * settings. An input is made when its id first gets a sample, and its type in the input map
 * decides the path. An image reaches a data source of the decompression sequence, either as one
 * current frame or through a queue of timed frames, while other values become drawing inputs.
 * Inputs outlive sequences, so they are attached anew when one opens and their sources are
 * forgotten when it closes. Lent memory belongs to its sender again once the completion is given
 * back.
 */
#include "components/video/inputs.h"

#include <array>

#include "components/common/input_map.h"
#include "components/video/decoding.h"
#include "components/video/schedule.h"
#include "components/video/settings.h"
#include "core/memory/memory.h"
#include "hvml/tasks.h"
#include "media/time/rescale.h"

namespace hvml::video_handler {
namespace {

/// The frames that wait for their time at one input. The codec reads the queue on a thread of its own.
class SourceQueue : Pinned {
 public:
  // All slots are linked into the free list here, so queueing a frame later allocates nothing.
  SourceQueue() {
    CreateSynchronizedQueue(&ready_);
    for (QueuedSourceFrame& frame : frames_) frame.nextFree = std::exchange(firstFree_, &frame);
  }

  ~SourceQueue() { DisposeSynchronizedQueue(&ready_); }

  void* Binding() { return &ready_; }
  // The cast relies on the queue link lying at the start of a QueuedSourceFrame. The result is
  // null when nothing waits.
  QueuedSourceFrame* First() const { return reinterpret_cast<QueuedSourceFrame*>(ready_.first); }

  Error Add(const QueuedSourceFrame& frame) {
    if (!firstFree_) return Error::kCodecQueueFull;
    QueuedSourceFrame* slot = firstFree_;
    // The copy below overwrites nextFree, so the free list has to move on first. The slot is
    // queued last, because the codec's thread may read it from then on.
    firstFree_ = slot->nextFree;
    *slot = frame;
    EnqueueSynchronized(slot, &ready_);
    return Error::kNone;
  }

  // There must be a first frame. The completion is copied out before the slot becomes free and is
  // called last, so a sender that queues its next frame from there finds the list in order.
  void GiveBackFirst(Error result) {
    QueuedSourceFrame* frame = First();
    DequeueSynchronized(frame, &ready_);
    const CompletionRecord completion = frame->completion;
    frame->nextFree = firstFree_;
    firstFree_ = frame;
    inputs::GiveBack(&completion, result);
  }

 private:
  // With 30 frames waiting, a further one is refused until one is given back.
  static constexpr size_t kCapacity = 30;

  SynchronizedQueue ready_{};
  std::array<QueuedSourceFrame, kCapacity> frames_{};
  QueuedSourceFrame* firstFree_ = nullptr;
};

}  // namespace

// Owned by the handler's inputList from FindOrAddInput until SetInputMap disposes of it.
struct Input : Pinned {
  int32_t id = 0;
  InputType type = InputType::kUnknown;

  // The rest is for images.
  FourCc dataType = 0;
  RoutineRecord<SourceConversionRoutine> conversion{};
  // The index that `description` was copied for, or 0 after a failed copy, so that the next frame
  // tries again.
  int32_t descriptionIndex = 0;
  OwnedHandle description;
  // Tied to the current sequence, and made by Attach when it is needed.
  SequenceDataSource* source = nullptr;

  ByteView frame;  ///< Either the sender's until `loan` is called, or that of `copy`.
  CompletionRecord loan{};
  OwnedHandle copy;
  OwnedObject<SourceQueue> queue;
};

namespace {

Input* FindInput(const Handler& video, int32_t id) {
  const auto found = std::ranges::find(video.inputList, id, &Input::id);
  return found != video.inputList.end() ? *found : nullptr;
}

// The conversion routine in the extra words counts only when the input is made; for a known id
// they are ignored. An id that the map lacks is added too, with its type left unknown.
Result<Input*> FindOrAddInput(Handler& video, int32_t id, Word extra1, Word extra2) {
  if (Input* known = FindInput(video, id)) return known;

  OwnedObject<Input> owner(NewObject<Input>());
  if (!owner) return Error::kOutOfMemory;
  Input& input = *owner.Get();
  input.id = id;
  input.conversion = {FromWords<SourceConversionRoutine>(extra1), FromWords<void*>(extra2)};
  if (const AtomRef atom = inputs::FindInput(video.inputMap, id)) {
    input.type = InputType{TRY(inputs::ReadInputWord(video.inputMap, atom, kInputTypeAtom))};
    input.dataType = TRY(inputs::ReadInputWordOr(video.inputMap, atom, kInputDataTypeAtom, 0));
  }
  // The owner lets go only after the push, so a full list or a failed read of the map frees the
  // new input.
  if (!video.inputList.Push(&input)) return Error::kOutOfMemory;
  return owner.Take();
}

void DropFrame(Input& input) {
  // The source lets go of the bytes before the copy is freed or the loan returned. The loan is
  // emptied first, so a second call does not give it back twice.
  if (input.source && input.frame.data()) SetDataSourceData(input.source, nullptr, 0);
  input.frame = {};
  input.copy.Reset();
  const CompletionRecord loan = std::exchange(input.loan, {});
  inputs::GiveBack(&loan);
}

void DropSource(Input& input) {
  if (input.source) DisposeSequenceDataSource(std::exchange(input.source, nullptr));
}

Error Describe(Input& input, int32_t descriptionIndex, Handle description) {
  // The source was made with the old description, so it goes too, and the next Attach makes
  // another.
  DropSource(input);
  input.description.Reset(description ? memory::CopyHandle(description) : nullptr);
  const bool failed = description && !input.description;
  input.descriptionIndex = failed ? 0 : descriptionIndex;
  return failed ? Error::kOutOfMemory : Error::kNone;
}

/// Gives the sequence, if there is one, a data source for the input, and points that at the frame or the queue.
Error Attach(Handler& video, Input& input) {
  constexpr int32_t kInputNumber = 1;
  // Without a sequence this is no failure: AttachImageInputs does the work once one is open.
  if (!video.decoder.sequence) return Error::kNone;
  if (!input.source) {
    TRY(NewSequenceDataSource(video.decoder.sequence, &input.source, input.dataType, kInputNumber,
                              input.description.Get(), input.conversion.routine, input.conversion.refCon));
  }
  // A current frame takes precedence over a queue.
  if (input.frame.data()) {
    SetDataSourceData(input.source, input.frame.data(), input.frame.size());
  } else if (input.queue) {
    RebindDataSource(input.source, input.queue.Get()->Binding());
  }
  return Error::kNone;
}

Error SetImage(Handler& video, Input& input, int32_t descriptionIndex, Handle description, ByteView frame,
               bool isLent) {
  // An unchanged index keeps the stored description, without comparing the new one to it.
  if (descriptionIndex != input.descriptionIndex) TRY(Describe(input, descriptionIndex, description));
  input.frame = frame;
  // Every failure below drops the frame. The loan is not recorded yet, so the completion stays
  // with SetSourceSample, which answers it with the error.
  ScopeExit drop([&] { DropFrame(input); });
  if (!isLent) {
    input.copy.Reset(memory::MakeHandleFromBytes(frame.data(), frame.size()));
    if (!input.copy) return Error::kOutOfMemory;
    LockHandle(input.copy.Get());
    input.frame = BytesOf(input.copy.Get());
  }
  TRY(Attach(video, input));
  drop.Dismiss();
  return Error::kNone;
}

Error SetMode(Handler& video, inputs::InputData data) {
  // Asked before the change, since ApplyGraphicsMode needs the state from before it.
  const bool wasOpaque = AskIsOpaque(video);
  const bool hadMode = video.drawingInputs.Mode().has_value();
  TRY(video.drawingInputs.SetMode(data));
  if (data || hadMode) ApplyGraphicsMode(video, wasOpaque);
  return Error::kNone;
}

Error SetValue(Handler& video, InputType type, inputs::InputData data) {
  switch (type) {
    case InputType::kMatrix: return video.drawingInputs.SetMatrix(video.track, data);
    case InputType::kClip: return video.drawingInputs.SetClip(video.track, data);
    case InputType::kGraphicsMode: return SetMode(video, data);
    default: return Error::kBadParameter;
  }
}

void FlushQueue(Handler& video, Input& input) {
  // The codec is flushed and the source unbound before any frame goes back, so that the queue is
  // no longer being read. The queue itself stays, and the next queued frame binds it again.
  FlushCodec(video);
  if (input.source) RebindDataSource(input.source, nullptr);
  while (input.queue && input.queue.Get()->First()) input.queue.Get()->GiveBackFirst(Error::kFailed);
}

}  // namespace

Error SetInputMap(Handler& video, Handle inputMap) {
  video.inputMap = inputMap;
  // The list is emptied first, so a completion called from this loop finds none of the inputs that
  // are being ended.
  for (Input* input : std::exchange(video.inputList, {})) {
    FlushQueue(video, *input);
    DropFrame(*input);
    DropSource(*input);
    DisposeObject(input);
  }
  return Error::kNone;
}

Error SetSourceSample(Handler& video, int32_t id, int32_t descriptionIndex, Handle description, void* data,
                      int32_t size, const CompletionRecord* completion, Word extra1, Word extra2) {
  const Result<Input*> found = FindOrAddInput(video, id, extra1, extra2);
  Error result = found.error();
  if (found && (*found)->type == InputType::kImage) {
    Input& input = **found;
    DropFrame(input);
    if (data && data != kFlushInput) {
      const bool isLent = completion && *completion;
      result = SetImage(video, input, descriptionIndex, description, *inputs::DataOf(data, size), isLent);
      // A lent frame keeps its completion until DropFrame. Clearing the pointer stops the call
      // below from giving it back at once.
      if (isLent && !Failed(result)) input.loan = *std::exchange(completion, nullptr);
    }
  } else if (found) {
    if (data == kFlushInput) return Error::kNone;
    result = SetValue(video, (*found)->type, inputs::DataOf(data, size));
  }
  inputs::GiveBack(completion, result);
  return result;
}

Error QueueSourceSample(Handler& video, int32_t id, int32_t descriptionIndex, Handle description, void* data,
                        int32_t size, const CompletionRecord* completion, const FrameTimeRecord* time, Word extra1,
                        Word extra2) {
  Input& input = *TRY(FindOrAddInput(video, id, extra1, extra2));
  if (input.type != InputType::kImage) return Error::kBadSelector;
  if (!time) return Error::kBadParameter;

  // A frame set directly would hide the queue from Attach.
  DropFrame(input);
  // Queued frames carry their own description, so the source needs one only to begin with.
  if (!input.description) TRY(Describe(input, descriptionIndex, description));
  if (!input.queue) input.queue.Reset(NewObject<SourceQueue>());
  if (!input.queue) return Error::kOutOfMemory;
  TRY(Attach(video, input));

  // Times are converted to the movie's scale: a start of 300 at scale 600 becomes 500 at a movie
  // scale of 1000. When the queue is full, the completion is not called and the caller gets the
  // error.
  return input.queue.Get()->Add({
      .descriptionIndex = descriptionIndex,
      .description = description,
      .data = data,
      .size = size,
      .start = Saturate<TimeValue>(media::RescaleWideTime(time->value, time->scale, video.movieScale)),
      .duration = Saturate<TimeValue>(media::RescaleWideTime(time->duration, time->scale, video.movieScale)),
      .scale = video.movieScale,
      .completion = completion ? *completion : CompletionRecord{},
  });
}

Error FlushSourceSamples(Handler& video, int32_t id) {
  if (Input* input = FindInput(video, id)) FlushQueue(video, *input);
  return Error::kNone;
}

Error GetTransformation(const Handler& video, int32_t* seed, TransformMatrix3x3* matrix) {
  return video.drawingInputs.GetTransformation(seed, matrix);
}

Error GetSourceRegion(const Handler& video, RegionHandle region, int32_t /*mediaTime*/) {
  if (!video.drawingInputs.Clip()) return Error::kBadParameter;
  CopyRegionData(video.drawingInputs.Clip(), region);
  return Error::kNone;
}

void ExpireSourceFrames(Handler& video, TimeValue now) {
  // A frame that starts at 100 and lasts 10 stays at 110 and goes at 111, unless it is still in
  // use. The 64-bit sum cannot overflow when the start has been saturated.
  const auto isOver = [=](const QueuedSourceFrame* frame) {
    return frame && frame->useCount == 0 && int64_t{frame->start} + frame->duration < now;
  };
  for (Input* input : video.inputList) {
    SourceQueue* queue = input->queue.Get();
    while (queue && isOver(queue->First())) queue->GiveBackFirst(Error::kNone);
  }
}

void EndDrawingInputs(Handler& video) {
  // Read before EndAll, which takes the mode away.
  const bool hadMode = video.drawingInputs.Mode().has_value();
  video.drawingInputs.EndAll(video.track);
  if (hadMode) UpdateSequenceMode(video);
}

Error AttachImageInputs(Handler& video) {
  for (Input* input : video.inputList) {
    if (input->type == InputType::kImage) TRY(Attach(video, *input));
  }
  return Error::kNone;
}

void ForgetDataSources(Handler& video) {
  for (Input* input : video.inputList) input->source = nullptr;
}

}  // namespace hvml::video_handler

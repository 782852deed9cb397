/*
 * Applies what other tracks feed to this one: matrices and graphics modes for single sprites, and
 * video frames that replace an image of the key frame. SetSourceSample finds or makes the record
 * for an ID, hands inputs of the whole track to the delegate, and sends the rest through SetInput.
 * The values stay in the record, so that sprites built later can take them over. Sprites point
 * into a feed's pixels, so the stage has to go before the records do.
 */
#include "components/sprite/inputs.h"

#include "components/common/input_map.h"
#include "components/common/input_values.h"
#include "components/common/receivers.h"
#include "components/sprite/slots.h"
#include "components/sprite/stage.h"

namespace hvml::sprite_handler {
namespace {

using inputs::InputData;

/// The leaf of the input map that says what an input changes; 0 for an input of the whole track.
FourCc TargetLeafOf(InputType type) {
  if (type == InputType::kImage) return kInputImageAtom;
  return type == InputType::kSpriteMatrix || type == InputType::kSpriteGraphicsMode ? kInputSpriteAtom : 0;
}

Input* FindInput(const Handler& handler, int32_t id) {
  const auto found = std::ranges::find(handler.inputs, id, &Input::id);
  return found != handler.inputs.end() ? *found : nullptr;
}

Result<Input*> FindOrAddInput(Handler& handler, int32_t id) {
  if (Input* known = FindInput(handler, id)) return known;
  const AtomRef atom = inputs::FindInput(handler.inputMap, id);
  if (atom == 0) return Error::kAtomNotFound;

  // The record belongs to the owner until Take, so a failed read of the map or a failed Push
  // disposes it and leaves nothing in the list.
  OwnedObject<Input> owner(NewObject<Input>());
  if (!owner) return Error::kOutOfMemory;
  Input& input = *owner.Get();
  input.id = id;
  input.type = InputType{TRY(inputs::ReadInputWord(handler.inputMap, atom, kInputTypeAtom))};
  if (const FourCc leaf = TargetLeafOf(input.type)) {
    input.target = TRY(inputs::ReadInputWord(handler.inputMap, atom, leaf));
  }
  if (!handler.inputs.Push(&input)) return Error::kOutOfMemory;
  return owner.Take();
}

// With a value, the property passes to the input and samples leave it alone. Without one, the
// sprite keeps its present value until a sample gives another, because the source is cleared. A
// target without a slot is no error, since BuildSprite picks the value up later.
template <typename Value>
Error SetHeld(Handler& handler, Input& input, std::optional<Value> SpriteSettings::*property,
              Slot::Source Slot::*source, InputData data) {
  input.held.*property = TRY(inputs::ReadOptionalValue<Value>(data));
  if (Slot* slot = FindSlot(handler, input.target)) {
    slot->*source = {};
    Hold(*slot, input.held);
  }
  return Error::kNone;
}

void ForEachViewer(Handler& handler, const Input& input, auto action) {
  for (const Slot& slot : handler.slots) {
    if (slot.imageIndex == input.target) action(slot);
  }
}

void StopVideo(Handler& handler, Input& input) {
  // The flag goes down first, because ImageNumbered passes over inactive feeds and so finds the
  // key frame's own image again for ShowImage.
  if (!std::exchange(input.video.active, false)) return;
  ForEachViewer(handler, input, [&](const Slot& slot) {
    // Without data, a background sprite wipes its last frame from the background.
    SpriteSetProperty.KeepingError(slot.sprite, kSpriteImageData, nullptr);
    ShowImage(handler, slot);
  });
}

Result<VideoFeed> OpenVideo(Handle frameDescription, ByteView frame) {
  if (BytesOf(frameDescription).size() < sizeof(ImageDescription)) return Error::kBadParameter;
  const auto description = frameDescription.As<ImageDescription>();
  VideoFeed video = {.frameDescription = frameDescription};
  if (Failed(NewWorldForDescription(video.world.Out(), description, kWorldInTemporaryMemory)) &&
      Failed(NewWorldForDescription(video.world.Out(), description, 0))) {
    return Error::kOutOfMemory;
  }
  TRY(OpenDecompressionSequenceSized(video.sequence.Out(), description, frame.data(), frame.size(), video.world.Get(),
                                     nullptr, nullptr, nullptr, kModeCopy | kModeDitherFlag, nullptr, 0, kQualityNormal,
                                     ComponentId::kNone));
  TRY(MakeDescriptionForPixMap(video.world.Get()->pixelMap, video.description.Out()));
  return video;
}

Error SetVideoFrame(Handler& handler, Input& input, Handle description, InputData frame) {
  VideoFeed& video = input.video;
  const bool needsOpening = !video.sequence || description != video.frameDescription;
  // The sprites must let go of the feed's pixels before a new world replaces them, and also when
  // the frames end.
  if (!frame || needsOpening) StopVideo(handler, input);
  if (!frame) return Error::kNone;
  if (frame->empty()) return Error::kBadParameter;
  if (needsOpening) {
    // Members are assigned in the order of their declaration, the world before the sequence, so
    // the old sequence is closed while its world still exists. If OpenVideo fails, the sequence
    // stays empty and the next frame opens again.
    video.sequence.Reset();
    video = TRY(OpenVideo(description, *frame));
  }

  TRY(DecompressNextFrameTimed(video.sequence.Get(), frame->data(), frame->size(), 0, nullptr, nullptr, nullptr));
  // Later frames land in the same pixels, so the sprites are pointed at them once and then only
  // need a redraw.
  const bool wasActive = std::exchange(video.active, true);
  ForEachViewer(handler, input, [&](const Slot& slot) {
    if (!wasActive) ShowImage(handler, slot);
    SpriteInvalidate.KeepingError(slot.sprite);
  });
  return Error::kNone;
}

Error SetInput(Handler& handler, Input& input, Handle description, InputData data) {
  switch (input.type) {
    case InputType::kSpriteMatrix: return SetHeld(handler, input, &SpriteSettings::matrix, &Slot::matrixSource, data);
    case InputType::kSpriteGraphicsMode: return SetHeld(handler, input, &SpriteSettings::mode, &Slot::modeSource, data);
    default: return SetVideoFrame(handler, input, description, data);
  }
}

/// The addresses -1 and -2 are signals, of which neither concerns a handler that keeps no loan.
bool IsSignal(const void* data) { return data == kFlushInput || reinterpret_cast<intptr_t>(data) == -2; }

}  // namespace

Error SetSourceSample(Handler& handler, int32_t id, int32_t descriptionIndex, Handle description, void* data,
                      int32_t size, const CompletionRecord* completion, Word extra1, Word extra2) {
  if (IsSignal(data)) return Error::kNone;
  Error error = Error::kNone;
  // Null data for an ID without a record has nothing to end, so no record is made for it.
  if (data || FindInput(handler, id)) {
    const Result<Input*> input = FindOrAddInput(handler, id);
    if (input && TargetLeafOf((*input)->type) == 0) {
      // The completion goes along with the data, so it is not given back here as well.
      return media_handler::SetSourceSample(handler.delegate, id, descriptionIndex, description, data, size, completion,
                                            extra1, extra2);
    }
    error = input ? SetInput(handler, **input, description, inputs::DataOf(data, size)) : input.error();
  }
  inputs::GiveBack(completion);
  return error;
}

void DisposeInputs(Handler& handler) {
  DisposeStage(handler);
  for (Input* input : std::exchange(handler.inputs, {})) DisposeObject(input);
}

}  // namespace hvml::sprite_handler

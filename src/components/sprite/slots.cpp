/*
 * Keeps one slot for each sprite of the key frame and decides who sets its properties: the key
 * frame, the samples, an input or the host. BuildSprites makes the sprites from the key frame, and
 * ApplySample then runs each slot through Override, which goes by the Source flags of each
 * property. Every change of image ends in ShowImage, which takes a video feed's pixels or the key
 * frame's data from ImageNumbered. Host calls find their slot by ID or by hit test, and clear the
 * flags of what they set.
 */
#include "components/sprite/slots.h"

namespace hvml::sprite_handler {
namespace {

/// What a sprite has where its key frame says nothing.
constexpr GraphicsModeInput kUsualMode = {kModeCopy | kModeDitherFlag, {}};

// Owns nothing: both members point into the key frame or into a video feed. An empty one takes the
// image off a sprite.
struct Image {
  ImageDescriptionHandle description = nullptr;
  ByteView data;
};

Error Set(const Slot& slot, SpriteProperty property, const void* value) {
  return SpriteSetProperty.KeepingError(slot.sprite, property, value);
}

template <typename Value>
Value Get(const Slot& slot, SpriteProperty property) {
  // Starts out as zero, so that a failed call does not hand back an uninitialized value.
  Value value{};
  SpriteGetProperty.KeepingError(slot.sprite, property, &value);
  return value;
}

bool HasImage(const Handler& handler, int32_t index) {
  // Images count from 1 and 0 means none: with three images, 1 to 3 pass, and 0 and 4 do not. The
  // comparison is made for mixed signs, and the size is also that of keyFrame.images, which
  // callers index with the same number.
  return index >= 1 && std::cmp_less_equal(index, handler.imageDescriptions.size());
}

Image ImageNumbered(const Handler& handler, int32_t index) {
  if (!HasImage(handler, index)) return {};
  // An active feed goes before the stored image. Its raw pixels serve as image data under the
  // description made for them, and their size is the row bytes times the height: 2560 bytes by 480
  // rows give 1228800.
  for (const Input* input : handler.inputs) {
    if (!input->video.active || input->target != index) continue;
    const PixelMapRecord& map = **input->video.world.Get()->pixelMap;
    return {input->video.description.Get(), ByteView(map.baseAddress, map.RowBytes() * map.bounds.Height())};
  }
  // To a codec, a size of 0 would mean that there is no bound.
  const ByteView data = handler.keyFrame.images[index - 1].data;
  return data.empty() ? Image() : Image{handler.imageDescriptions[index - 1], data};
}

Error SetImageIndex(const Handler& handler, Slot& slot, int16_t index) {
  // The index is stored first, because ShowImage reads it from the slot, and it stays even if the
  // showing fails. Feeds also find their viewers by it.
  slot.imageIndex = index;
  return ShowImage(handler, slot);
}

SpriteSettings HeldSettingsOf(const Handler& handler, AtomId spriteId) {
  SpriteSettings held;
  // Image inputs can have the same number as a target, but they hold no settings and so add
  // nothing. Where two inputs hold the same property, the later one in the list wins.
  for (const Input* input : handler.inputs) {
    if (input->target != spriteId) continue;
    if (input->held.matrix) held.matrix = input->held.matrix;
    if (input->held.mode) held.mode = input->held.mode;
  }
  return held;
}

// If a step after SpriteCreate fails, the sprite has no slot, but it belongs to the world and goes
// with the others in DisposeSprites.
Error BuildSprite(Handler& handler, const StoredSprite& stored) {
  const SpriteSettings& settings = stored.settings;
  Slot slot = {.id = stored.id, .inKeyFrame = settings};
  const TransformMatrix3x3 matrix = settings.matrix.value_or(kIdentityMatrix);
  const GraphicsModeInput mode = settings.mode.value_or(kUsualMode);

  // The image comes last, because a background sprite is drawn as soon as it has one.
  TRY(SpriteCreate.KeepingError(&slot.sprite, handler.stage.world, nullptr, nullptr, &matrix,
                                settings.visible.value_or(false), settings.layer.value_or(0)));
  TRY(Set(slot, kSpriteGraphicsMode, &mode));
  // Held values replace those of the key frame before there is an image, so a background sprite is
  // not drawn with the wrong ones first.
  Hold(slot, HeldSettingsOf(handler, slot.id));
  TRY(SetImageIndex(handler, slot, settings.imageIndex.value_or(0)));
  return handler.slots.Push(slot) ? Error::kNone : Error::kOutOfMemory;
}

/// Decides which properties a sample changes.
struct Overrider {
  /// The value that the property is to take, if any.
  template <typename Value>
  std::optional<Value> operator()(Slot::Source& source, std::optional<Value> SpriteSettings::*property,
                                  std::type_identity_t<Value> usual) const {
    if (source.input) return std::nullopt;
    // The flag now tells of this sample, and the old value tells whether the one before had
    // changed the property.
    const bool wasOverridden = std::exchange(source.sample, (inSample.*property).has_value());
    // Suppose the key frame has layer 5, a sample gives 2 and the next two give none. The first
    // yields 2, the second goes back to 5, and the third yields nothing, as there is no more to
    // undo. In a cumulative format the 2 stays.
    if (source.sample || !wasOverridden || isCumulative) return inSample.*property;
    return (inKeyFrame.*property).value_or(usual);
  }

  const SpriteSettings& inSample;
  const SpriteSettings& inKeyFrame;
  bool isCumulative;
};

// The results of setting are not looked at, so a property that fails does not hold up the others.
void Override(const Handler& handler, Slot& slot, const SpriteSettings& settings) {
  const Overrider next = {settings, slot.inKeyFrame, handler.properties.format == SampleFormat::kCumulative};
  if (const auto matrix = next(slot.matrixSource, &SpriteSettings::matrix, kIdentityMatrix)) {
    Set(slot, kSpriteMatrix, &*matrix);
  }
  // An unchanged index is passed over, which spares the sprite from being given the same image
  // again.
  if (const auto index = next(slot.imageSource, &SpriteSettings::imageIndex, 0); index && index != slot.imageIndex) {
    SetImageIndex(handler, slot, *index);
  }
  if (const auto visible = next(slot.visibleSource, &SpriteSettings::visible, false)) {
    Set(slot, kSpriteVisible, SpriteValue(*visible));
  }
  if (const auto layer = next(slot.layerSource, &SpriteSettings::layer, 0))
    Set(slot, kSpriteLayer, SpriteValue(*layer));
  if (const auto mode = next(slot.modeSource, &SpriteSettings::mode, kUsualMode))
    Set(slot, kSpriteGraphicsMode, &*mode);
}

/// Null for a property that hosts cannot reach.
Slot::Source* SourceOf(Slot& slot, int32_t property) {
  switch (property) {
    case kSpriteMatrix: return &slot.matrixSource;
    case kSpriteVisible: return &slot.visibleSource;
    case kSpriteLayer: return &slot.layerSource;
    case kSpriteGraphicsMode: return &slot.modeSource;
    case kSpriteImageIndex: return &slot.imageSource;
    default: return nullptr;
  }
}

Slot* SlotAt(Handler& handler, uint32_t flags, Point point) {
  Sprite hit = nullptr;
  // Without a world or a hit, the null sprite matches no slot, because BuildSprite adds a slot
  // only after its sprite was created.
  if (handler.stage.world) SpriteWorldHitTest.KeepingError(handler.stage.world, flags, point, &hit);
  Slot* slot = std::ranges::find(handler.slots, hit, &Slot::sprite);
  return slot != handler.slots.end() ? slot : nullptr;
}

Error CopyLink(const Handler& handler, const Slot* slot, Handle* link) {
  if (!link) return Error::kBadParameter;
  *link = nullptr;
  // No sprite, no image and no link all count as success with a null link. Otherwise the caller
  // gets a new handle with a copy of the text.
  if (!slot || !HasImage(handler, slot->imageIndex)) return Error::kNone;
  const std::optional<ByteView> text = handler.keyFrame.images[slot->imageIndex - 1].link;
  return text ? HandleFromBytes(text->data(), link, text->size()) : Error::kNone;
}

}  // namespace

Error BuildSprites(Handler& handler) {
  DisposeSprites(handler);
  for (const StoredSprite& stored : handler.keyFrame.sprites) TRY(BuildSprite(handler, stored));
  return Error::kNone;
}

void DisposeSprites(Handler& handler) {
  // Disposing all sprites of the world also reaches one whose building failed before it had a
  // slot.
  SpriteWorldDisposeAllSprites.KeepingError(handler.stage.world);
  handler.slots.Clear();
  handler.sampleInForce = 0;
  // With the time left in place, TakeOnSamples would return early for the same time and the
  // sprites would stay away.
  handler.timeInForce = kNoTime;
}

void ApplySample(Handler& handler, AtomTree sample) {
  // Slots that the sample does not mention go through Override too, since their values may have to
  // return to those of the key frame.
  for (Slot& slot : handler.slots) Override(handler, slot, ReadSettingsOf(sample, slot.id));
}

Slot* FindSlot(Handler& handler, AtomId spriteId) {
  Slot* slot = std::ranges::find(handler.slots, spriteId, &Slot::id);
  return slot != handler.slots.end() ? slot : nullptr;
}

void Hold(Slot& slot, const SpriteSettings& held) {
  // The input takes a property over only if the sprite accepted the value; otherwise samples go on
  // changing it.
  if (held.matrix && !Failed(Set(slot, kSpriteMatrix, &*held.matrix))) slot.matrixSource = {.input = true};
  if (held.mode && !Failed(Set(slot, kSpriteGraphicsMode, &*held.mode))) slot.modeSource = {.input = true};
}

Error ShowImage(const Handler& handler, const Slot& slot) {
  const Image image = ImageNumbered(handler, slot.imageIndex);
  const auto shown = Get<ImageDescriptionHandle>(slot, kSpriteImageDescription);
  // A background sprite is drawn at every change, so it goes without a description until its data has a size. And a
  // video's description goes away with its input, so no other image may keep that one.
  const bool keepsSequence = Get<int16_t>(slot, kSpriteLayer) != kBackgroundSpriteLayer &&
                             std::ranges::equal(BytesOf(shown), BytesOf(image.description)) &&
                             std::ranges::count(handler.imageDescriptions, shown) != 0;

  // While data and size are being exchanged, the sprite has no description, so the old one is
  // never paired with new data. Two key frame images with equal descriptions skip this, and only
  // the data and its size change.
  if (!keepsSequence) Set(slot, kSpriteImageDescription, nullptr);
  Set(slot, kSpriteImageData, image.data.data());
  Set(slot, kSpriteImageDataSize, SpriteValue(image.data.size()));
  return keepsSequence ? Error::kNone : Set(slot, kSpriteImageDescription, image.description);
}

Error SetSpriteProperty(Handler& handler, int16_t spriteId, int32_t property, void* value) {
  Slot* slot = FindSlot(handler, spriteId);
  if (!slot) return Error::kNoSuchSprite;
  Slot::Source* source = SourceOf(*slot, property);
  // Other properties are accepted without effect, and are not reported as errors.
  if (!source) return Error::kNone;

  if (property == kSpriteImageIndex) {
    // The index arrives in the pointer argument itself and not behind it. An index of 0 is
    // allowed, and takes the image away.
    const auto index = FromWords<int16_t>(ToWords(value));
    if (index != 0 && !HasImage(handler, index)) return Error::kBadSpriteImageIndex;
    TRY(SetImageIndex(handler, *slot, index));
  } else {
    TRY(SpriteSetProperty.KeepingError(slot->sprite, property, value));
  }
  *source = {};
  return Error::kNone;
}

Error GetSpriteProperty(Handler& handler, int16_t spriteId, int32_t property, void* value) {
  Slot* slot = FindSlot(handler, spriteId);
  if (!slot) return Error::kNoSuchSprite;
  if (!SourceOf(*slot, property)) return Error::kNone;
  if (property != kSpriteImageIndex) return SpriteGetProperty.KeepingError(slot->sprite, property, value);
  // The index is known only to the slot, because the sprite itself is given just a description and
  // data.
  Deliver(static_cast<int16_t*>(value), slot->imageIndex);
  return Error::kNone;
}

Error SpriteAtPoint(Handler& handler, uint32_t flags, Point point, int16_t* spriteId) {
  const Slot* slot = SlotAt(handler, flags, point);
  Deliver(spriteId, static_cast<int16_t>(slot ? slot->id : 0));
  return Error::kNone;
}

Error CountSprites(const Handler& handler, int16_t* count) {
  Deliver(count, static_cast<int16_t>(handler.slots.size()));
  return Error::kNone;
}

Error CountImages(const Handler& handler, int16_t* count) {
  // Damaged images count too, since they keep their place in the numbering.
  Deliver(count, static_cast<int16_t>(handler.imageDescriptions.size()));
  return Error::kNone;
}

Error GetImageDescription(const Handler& handler, int16_t imageIndex, ImageDescriptionHandle description) {
  if (!description) return Error::kBadParameter;
  // The answer is the key frame's own description, even while a video feed stands in for the
  // image.
  if (!HasImage(handler, imageIndex) || !handler.imageDescriptions[imageIndex - 1]) return Error::kBadSpriteImageIndex;
  const ByteView bytes = BytesOf(handler.imageDescriptions[imageIndex - 1]);
  return SetHandleBytes(bytes.data(), description, bytes.size());
}

Error GetImageAtomPath(Handler& handler, int16_t spriteId, Handle* link) {
  return CopyLink(handler, FindSlot(handler, spriteId), link);
}

Error GetLinkAt(Handler& handler, Point point, Handle* link) {
  // Links belong to images, so sprites that show the same image give the same link.
  return CopyLink(handler, SlotAt(handler, kSpriteHitBounds | kSpriteHitPixels, point), link);
}

}  // namespace hvml::sprite_handler

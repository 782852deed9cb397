/*
 * Carries out changes to single sprites and keeps three things in step: the sprite's decompression
 * sequence, the grid cells it covers, and its rectangle in the background world. A setter that
 * changes the picture stores the value, updates the sequence if need be, then calls Invalidate, or
 * Move when the covered cells may change. Ordinary sprites are drawn later, when Compose runs over
 * the invalid cells; background sprites are drawn at once by RedrawBackground, which walks the
 * world's list. So a sprite's sequence and list entry must be right before it is invalidated.
 */
#include "media/sprites/sprites.h"

#include "hvml/codec_search.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::sprites {
namespace {

// Without a background world, a sprite on this layer is composed like the others.
bool IsInBackground(const SpriteRecord& sprite) {
  return sprite.layer == kBackgroundSpriteLayer && sprite.world->background;
}

bool CanDraw(const SpriteRecord& sprite) { return sprite.visible && sprite.data && sprite.sequence; }

TransformMatrix3x3 MatrixIntoLayer(const SpriteRecord& sprite) {
  TransformMatrix3x3 matrix = sprite.matrix;
  if (sprite.world->flags & kSpriteWorldMapsEachSprite) math::ComposeMatrices(sprite.world->matrix, matrix);
  return matrix;
}

Rect ImageRect(const SpriteRecord& sprite) {
  return sprite.description ? RectOfSize((*sprite.description)->width, (*sprite.description)->height) : Rect{};
}

Rect Mapped(Rect rect, const TransformMatrix3x3& matrix) {
  math::MapIntRect(matrix, rect);
  return rect;
}

// A codec may round an edge the other way.
constexpr int kRoundingMargin = 1;

Cells CellsUnder(const SpriteRecord& sprite, const Rect& partOfImage) {
  if (!sprite.description) return {};
  return sprite.world->grid.Covering(Mapped(partOfImage, MatrixIntoLayer(sprite)), kRoundingMargin);
}

/// Where the sprite draws itself into the background world, if it does.
Rect BackdropOf(const SpriteRecord& sprite) {
  if (!IsInBackground(sprite) || !CanDraw(sprite) || !sprite.description) return {};
  const Rect image = Mapped(ImageRect(sprite), MatrixIntoLayer(sprite));
  const Rect& bounds = (*sprite.world->background->pixelMap)->bounds;
  // Clipped to the background's bounds: with bounds from 0 to 100, an image from -5 to 20 gives 0
  // to 21.
  const Rect grown = RectOf(std::max(image.top - kRoundingMargin, int{bounds.top}),
                            std::max(image.left - kRoundingMargin, int{bounds.left}),
                            std::min(image.bottom + kRoundingMargin, int{bounds.bottom}),
                            std::min(image.right + kRoundingMargin, int{bounds.right}));
  return grown.IsEmpty() ? Rect{} : grown;
}

/// Answers FrameOutFlags.
uint16_t Draw(const SpriteRecord& sprite) {
  // The data version serves as the frame number, so redrawing the same data repeats the number and
  // SetData yields a new one.
  const FrameTimeRecord frame = {.recordSize = sizeof frame, .frameNumber = sprite.dataVersion};
  uint16_t outFlags = 0;
  DecompressNextFrameTimed(sprite.sequence.Get(), sprite.data, sprite.dataSize, 0, &outFlags, nullptr, &frame);
  return outFlags;
}

/// A background sprite is drawn into the background world again, and what its old picture covered shows again.
void Invalidate(SpriteRecord& sprite) {
  SpriteWorldRecord& world = *sprite.world;
  world.grid.Invalidate(sprite.cells);
  // `backdrop` has to be new before any redraw, since RedrawBackground picks the sprites to draw
  // by it. It is empty for a sprite outside the background, and an empty area is ignored.
  const Rect before = std::exchange(sprite.backdrop, BackdropOf(sprite));
  const Rect& after = sprite.backdrop;
  if (Overlap(before, after)) {
    RedrawBackground(world, Enclosing(before, after));
  } else {
    RedrawBackground(world, before);
    RedrawBackground(world, after);
  }
}

void Move(SpriteRecord& sprite) {
  // Marks the cells that the sprite leaves; Invalidate marks those that it now covers.
  sprite.world->grid.Invalidate(std::exchange(sprite.cells, CellsUnder(sprite, ImageRect(sprite))));
  Invalidate(sprite);
}

Error SendMode(const SpriteRecord& sprite) {
  if (!sprite.sequence) return Error::kNone;
  return SetSequenceTransferMode(sprite.sequence.Get(), static_cast<int16_t>(sprite.mode.mode), &sprite.mode.opColor);
}

Error OpenSequence(SpriteRecord& sprite) {
  constexpr uint32_t kFlags = kSequenceAllowsMaskBits | kSequenceCachesClip;
  sprite.sequence.Reset();
  if (!sprite.description) return Error::kNone;

  // A sequence keeps its destination, which is why SetLayer opens a new one when a sprite enters
  // or leaves the background.
  const OffscreenWorld destination = IsInBackground(sprite) ? sprite.world->background : sprite.world->layer;
  const TransformMatrix3x3 matrix = MatrixIntoLayer(sprite);
  TRY(OpenDecompressionSequence(sprite.sequence.Out(), sprite.description, destination, nullptr, nullptr, &matrix,
                                static_cast<int16_t>(sprite.mode.mode), nullptr, 0, kQualityNormal,
                                ComponentId::kNone));
  SetSequenceFlags(sprite.sequence.Get(), kFlags, kFlags);
  return SendMode(sprite);
}

Error SetMatrix(SpriteRecord& sprite, const TransformMatrix3x3& matrix) {
  if (std::exchange(sprite.matrix, matrix) != matrix) Place(sprite);
  return Error::kNone;
}

Error SetDescription(SpriteRecord& sprite, ImageDescriptionHandle description) {
  sprite.description = description;
  const Error error = OpenSequence(sprite);
  // Follows the opening because a background sprite is redrawn here through the new sequence; it
  // runs after a failure too, so that the old picture goes.
  Move(sprite);
  return error;
}

Error SetData(SpriteRecord& sprite, const uint8_t* data) {
  if (std::exchange(sprite.data, data) == data) return Error::kNone;
  // The old size says nothing about the new data, and 0 means unknown, so the size must be set
  // after the data.
  sprite.dataSize = 0;
  sprite.dataVersion = WrappingAdd(sprite.dataVersion, 1);
  Invalidate(sprite);
  return Error::kNone;
}

Error SetVisible(SpriteRecord& sprite, bool visible) {
  if (std::exchange(sprite.visible, visible) != visible) Invalidate(sprite);
  return Error::kNone;
}

Error SetLayer(SpriteRecord& sprite, int16_t layer) {
  const bool wasInBackground = IsInBackground(sprite);
  if (std::exchange(sprite.layer, layer) == layer) return Error::kNone;
  // Must come before Invalidate, which may draw the background sprites in sorted order.
  sprite.world->sorted = false;
  const Error error = IsInBackground(sprite) != wasInBackground ? OpenSequence(sprite) : Error::kNone;
  Invalidate(sprite);
  return error;
}

Error SetMode(SpriteRecord& sprite, const GraphicsModeInput* mode) {
  if (!mode) return Error::kBadParameter;
  sprite.mode = *mode;
  const Error error = SendMode(sprite);
  Invalidate(sprite);
  return error;
}

template <typename T>
Error Store(void* destination, const T& value) {
  std::memcpy(destination, &value, sizeof value);
  return Error::kNone;
}

/// A codec's hit test is not told the size of the data, and believes what the image says of its own length.
bool IsCutShort(const SpriteRecord& sprite) {
  if (sprite.dataSize == 0) return false;
  const auto checkRoom = [](const uint8_t** data, int32_t needed, void* end) {
    // Refuses when the codec needs more than is left: with 100 bytes and the read position at 90,
    // a request for 16 exceeds the remaining 10.
    return !data || needed <= static_cast<const uint8_t*>(end) - *data ? Error::kNone : Error::kBadCodecData;
  };
  const DataLoadingRecord bounded = {checkRoom, const_cast<uint8_t*>(sprite.data) + sprite.dataSize};
  int32_t size = 0;
  return Failed(MeasureCompressedImageSize(sprite.description, sprite.data, sprite.dataSize, &bounded, &size)) ||
         size > sprite.dataSize;
}

// Whenever the pixel cannot be tested the answer is true, so the hit falls back on the bounds,
// which SpriteHitTest has already checked.
bool HitsPixel(const SpriteRecord& sprite, Point point) {
  if (IsCutShort(sprite)) return true;
  TransformMatrix3x3 inverse;
  if (!math::InverseOfMatrix(sprite.matrix, inverse) || Failed(math::MapIntPoints(inverse, {&point, 1}))) return true;
  Flag hit = true;
  return Failed(HitTestSequenceData(sprite.sequence.Get(), sprite.data, 0, point, &hit)) || hit;
}

}  // namespace

void RedrawBackground(SpriteWorldRecord& world, Rect area) {
  if (!world.background || area.IsEmpty()) return;
  // Sprites are drawn whole, so the area grows until it holds whole every background sprite that it touches.
  for (bool grew = true; grew;) {
    grew = false;
    // One pass may not be enough: from an area of 0 to 10, with backdrops 18 to 30 and then 8 to
    // 20 in the list, the first pass reaches 20 and only the second reaches 30.
    for (const Sprite sprite : world.sprites) {
      const Rect& backdrop = sprite->backdrop;
      if (!Overlap(backdrop, area) || Contains(area, backdrop)) continue;
      area = Enclosing(area, backdrop);
      grew = true;
    }
  }
  PaintBackground(world, area);
  // The drawing below needs this order. It may rearrange the list, so a caller that walks the list
  // must have sorted it already.
  SortBackToFront(world);
  for (const Sprite sprite : world.sprites) {
    if (Overlap(sprite->backdrop, area)) Draw(*sprite);
  }
  world.grid.Invalidate(world.grid.Covering(area));
}

void Place(SpriteRecord& sprite) {
  const TransformMatrix3x3 matrix = MatrixIntoLayer(sprite);
  // Before Move, which may draw a background sprite through this sequence.
  if (sprite.sequence) SetSequenceMatrix(sprite.sequence.Get(), &matrix);
  Move(sprite);
}

void InvalidateRoundGlass(const SpriteRecord& sprite) {
  constexpr FourCc kGlassCodecType = "glas"_cc;
  constexpr int kReach = 20;
  CellGrid& grid = sprite.world->grid;
  if (sprite.description && (*sprite.description)->codecType == kGlassCodecType && grid.AnyInvalid(sprite.cells)) {
    // The reach is added in image coordinates, before the matrix, so a sprite scaled by 2 marks 40
    // pixels around it.
    grid.Invalidate(CellsUnder(sprite, Inset(ImageRect(sprite), -kReach, -kReach)));
  }
}

void Compose(SpriteRecord& sprite) {
  SpriteWorldRecord& world = *sprite.world;
  // Background sprites are left out because they are already in the picture that erased the layer.
  if (!CanDraw(sprite) || IsInBackground(sprite) || !world.grid.AnyInvalid(sprite.cells)) return;
  // A frame that changes with time must be drawn again without any setter call, so it leaves a
  // mark on the sprite, or on the world if that flag is set.
  if (!(Draw(sprite) & kFrameChangesWithTime)) return;
  (world.flags & kSpriteWorldRepeatsWhole ? world.repeatsWhole : sprite.repeats) = true;
}

Error SpriteCreate(Sprite* created, SpriteWorld world, ImageDescriptionHandle description, const uint8_t* data,
                   const TransformMatrix3x3* matrix, bool visible, int16_t layer) {
  if (created) *created = nullptr;
  if (!created || !world || !description != !data) return Error::kBadParameter;
  OwnedObject<SpriteRecord> owner(NewObject<SpriteRecord>());
  if (!owner) return Error::kOutOfMemory;

  SpriteRecord& sprite = *owner.Get();
  sprite = {.world = world,
            .serial = world->nextSerial++,
            .description = description,
            .data = data,
            .matrix = math::OrIdentity(matrix),
            .layer = layer,
            .visible = visible};
  TRY(OpenSequence(sprite));
  if (!world->sprites.Push(&sprite)) return Error::kOutOfMemory;
  world->sorted = false;
  // Only after the Push, since a background sprite is drawn by a walk over the list. A failure
  // before this point frees a sprite that the list does not hold.
  Move(sprite);
  *created = owner.Take();
  return Error::kNone;
}

void SpriteDispose(Sprite sprite) {
  if (!sprite) return;
  SpriteWorldRecord& world = *sprite->world;
  // Out of the list first, so that the redraw below paints over the sprite and does not draw it
  // again.
  world.sprites.Erase(std::ranges::find(world.sprites, sprite) - world.sprites.begin());
  world.grid.Invalidate(sprite->cells);
  RedrawBackground(world, sprite->backdrop);
  DisposeObject(sprite);
}

void SpriteInvalidate(Sprite sprite) {
  if (sprite) Invalidate(*sprite);
}

Error SpriteSetProperty(Sprite sprite, int32_t property, const void* value) {
  if (!sprite) return Error::kBadParameter;
  // `value` is a pointer for the matrix, the data and the mode, but for the other properties it
  // holds the value itself.
  const Word word = ToWords(value);
  switch (property) {
    case kSpriteMatrix: return SetMatrix(*sprite, math::OrIdentity(static_cast<const TransformMatrix3x3*>(value)));
    case kSpriteImageDescription: return SetDescription(*sprite, FromWords<ImageDescriptionHandle>(word));
    case kSpriteImageData: return SetData(*sprite, static_cast<const uint8_t*>(value));
    case kSpriteVisible: return SetVisible(*sprite, FromWords<bool>(word));
    case kSpriteLayer: return SetLayer(*sprite, FromWords<int16_t>(word));
    case kSpriteGraphicsMode: return SetMode(*sprite, static_cast<const GraphicsModeInput*>(value));
    case kSpriteImageDataSize: return Store(&sprite->dataSize, word);
    default: return Error::kBadSpriteProperty;
  }
}

Error SpriteGetProperty(Sprite sprite, int32_t property, void* value) {
  if (!sprite || !value) return Error::kBadParameter;
  // Here `value` is the address of room for the property's own type; for the data that is the
  // pointer, not the bytes.
  switch (property) {
    case kSpriteMatrix: return Store(value, sprite->matrix);
    case kSpriteImageDescription: return Store(value, sprite->description);
    case kSpriteImageData: return Store(value, sprite->data);
    case kSpriteVisible: return Store<Flag>(value, sprite->visible);
    case kSpriteLayer: return Store(value, sprite->layer);
    case kSpriteGraphicsMode: return Store(value, sprite->mode);
    case kSpriteImageDataSize: return Store(value, sprite->dataSize);
    default: return Error::kBadSpriteProperty;
  }
}

Error SpriteHitTest(Sprite sprite, uint32_t flags, Point point, Flag* hit) {
  if (hit) *hit = false;
  if (!sprite || !hit || !AsksForHit(flags) || !sprite->description) return Error::kBadParameter;
  if (!(flags & kSpriteHitBounds) || !(sprite->visible || flags & kSpriteHitInvisible)) return Error::kNone;

  // The world matrix is left out, so the point must be in the coordinates before it, as
  // SpriteWorldHitTest provides.
  const bool inBounds = Contains(Mapped(ImageRect(*sprite), sprite->matrix), point);
  *hit = inBounds && (!(flags & kSpriteHitPixels) || HitsPixel(*sprite, point));
  return Error::kNone;
}

}  // namespace hvml::sprites

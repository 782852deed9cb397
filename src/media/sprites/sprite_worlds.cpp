/*
 * Keeps a layer image up to date and shows it on the destination, redrawing only the cells marked
 * invalid in `world.grid`. Setters mark cells; SpriteWorldIdle then erases those cells of the
 * layer, composes the sprites over them back to front, and copies them out through `showing`. Only
 * that last step marks the cells valid again. Both blits read the same grid, so cells added
 * between erasing and showing require the layer to be composed again.
 */
#include <ranges>

#include "core/memory/memory.h"
#include "hvml/color.h"
#include "hvml/shapes.h"
#include "media/errors.h"
#include "media/playback/background.h"
#include "media/sprites/sprites.h"
#include "support/matrix.h"

namespace hvml::sprites {
namespace {

bool AreAlike(const PixelMapRecord& a, const PixelMapRecord& b) {
  return a.pixelSize == b.pixelSize && a.bounds.Width() == b.bounds.Width() && a.bounds.Height() == b.bounds.Height();
}

// Prepares the blit that clears the layer, from the background world if there is one. That world
// must match the layer in depth and size, but its corner may lie elsewhere.
Error OpenErasing(SpriteWorldRecord& world) {
  const PixelMapRecord& layer = **world.layer->pixelMap;
  if (world.background) {
    if (!AreAlike(**world.background->pixelMap, layer)) return Error::kBadSpriteLayer;
    PaintBackground(world, (*world.background->pixelMap)->bounds);
  }
  TransformMatrix3x3 toCorner = kIdentityMatrix;
  // Images start at 0, 0, so a layer whose bounds start at 10, 20 needs this shift.
  math::ComposeTranslation(toCorner, math::LongToFixed(layer.bounds.left), math::LongToFixed(layer.bounds.top));
  return world.erasing.Open(world.background ? world.background : world.layer, world.layer, &toCorner, world.grid);
}

/// Sprites are drawn whole, so afterwards only the invalid cells of the layer are right.
void ComposeLayer(SpriteWorldRecord& world) {
  const WorldScope current(world.layer);
  SortBackToFront(world);
  // Before the erasing, because the cells that this adds must be erased and composed as well.
  for (const Sprite sprite : world.sprites) InvalidateRoundGlass(*sprite);
  world.background ? world.erasing.Copy() : world.erasing.Fill(world.backgroundColor);
  for (const Sprite sprite : world.sprites) Compose(*sprite);
}

Error ShowLayer(SpriteWorldRecord& world) {
  // A new image buffer would hold nothing but the invalid cells, so one may be made only when that is all of them.
  uint16_t outFlags = 0;
  // A buffer used last time may be used again but not replaced; if there was none, none may be
  // made.
  Error error =
      world.showing.Copy(world.showsThroughBuffer ? kCallerForbidsNewBuffer : kCallerForbidsBuffer, &outFlags);
  if (error == Error::kCodecBufferRefused) {
    world.grid.InvalidateAll();
    ComposeLayer(world);
    error = world.showing.Copy(kCallerWantsImageBuffer, &outFlags);
  }
  world.showsThroughBuffer = outFlags & kFrameUsedImageBuffer;

  world.grid.Validate();
  for (const Sprite sprite : world.sprites) {
    // A sprite whose frame changes with time has its cells marked again for the next idle, and
    // Compose sets `repeats` anew when it next draws such a frame.
    if (std::exchange(sprite->repeats, false)) world.grid.Invalidate(sprite->cells);
  }
  return error == Error::kCodecNothingToDraw ? Error::kNone : error;
}

}  // namespace

void SortBackToFront(SpriteWorldRecord& world) {
  if (std::exchange(world.sorted, true)) return;
  // A higher layer number lies further back, and the older of two sprites on one layer lies
  // behind: layers 5, 0, 0 with serials 3, 1, 2 are drawn in the order of serials 3, 1, 2.
  std::ranges::sort(world.sprites, {}, [](Sprite sprite) { return std::pair(-sprite->layer, sprite->serial); });
}

void PaintBackground(const SpriteWorldRecord& world, const Rect& area) {
  const WorldScope current(world.background);
  const media::ColorScope colors(world.backgroundColor, kWhiteRgb);
  PaintRectShape(&area);
}

Error SpriteWorldCreate(SpriteWorld* created, ColorDrawingPort* destination, OffscreenWorld layer,
                        const RgbColor* backgroundColor, OffscreenWorld background) {
  media::Deliver(created, nullptr);
  if (!created || !destination || !layer || (!backgroundColor && !background)) return Error::kBadParameter;
  OwnedObject<SpriteWorldRecord> owner(NewObject<SpriteWorldRecord>(layer));
  if (!owner) return Error::kOutOfMemory;

  SpriteWorldRecord& world = *owner.Get();
  world.background = background;
  if (backgroundColor) world.backgroundColor = *backgroundColor;
  TRY(world.showing.Open(layer, destination, nullptr, world.grid));
  TRY(OpenErasing(world));
  world.grid.InvalidateAll();
  *created = owner.Take();
  return Error::kNone;
}

void SpriteWorldDispose(SpriteWorld world) {
  // The sprites go without a trace in the background world, which the host may have disposed of first.
  if (world) world->background = nullptr;
  SpriteWorldDisposeAllSprites(world);
  DisposeObject(world);
}

void SpriteWorldDisposeAllSprites(SpriteWorld world) {
  while (world && !world->sprites.empty()) SpriteDispose(world->sprites.back());
}

Error SpriteWorldSetFlags(SpriteWorld world, uint32_t flags, uint32_t mask) {
  if (!world) return Error::kBadParameter;
  // Only bits that are in the mask and differ: flags 5, new flags 3 and mask 2 give 2, so the
  // flags become 7.
  const uint32_t changes = (world->flags ^ flags) & mask;
  if (changes & kSpriteWorldMapsEachSprite && !world->sprites.empty()) return Error::kBadParameter;
  world->flags ^= changes;

  if (changes & kSpriteWorldMapsEachSprite) SpriteWorldSetMatrix(world, &world->matrix);
  if (changes & kSpriteWorldHighAccuracy) {
    SetSequenceAccuracy(world->showing.Sequence(),
                        flags & kSpriteWorldHighAccuracy ? kQualityLossless : kQualityNormal);
    world->grid.InvalidateAll();
  }
  if (changes & kSpriteWorldRepeatsWhole && std::exchange(world->repeatsWhole, false)) world->grid.InvalidateAll();
  return Error::kNone;
}

Error SpriteWorldSetClip(SpriteWorld world, RegionHandle clip) {
  if (!world) return Error::kBadParameter;
  OwnedRegion copy(clip ? memory::CopyHandle(clip).As<RegionRecord>() : nullptr);
  if (clip && !copy) return Error::kOutOfMemory;
  // The sequence gets the new region before the assignment below frees the old copy, and a failure
  // keeps the old clip.
  TRY(SetSequenceMask(world->showing.Sequence(), copy.Get()));
  world->clip = std::move(copy);
  return Error::kNone;
}

Error SpriteWorldSetMatrix(SpriteWorld world, const TransformMatrix3x3* matrix) {
  if (!world) return Error::kBadParameter;
  world->matrix = math::OrIdentity(matrix);
  const bool mapsEachSprite = world->flags & kSpriteWorldMapsEachSprite;
  if (mapsEachSprite) {
    // Drawing a background sprite again sorts the list, which must not change under this walk.
    SortBackToFront(*world);
    for (const Sprite sprite : world->sprites) Place(*sprite);
  }
  // When the sprites carry the world matrix themselves, the sequence must not apply it again.
  return SetSequenceMatrix(world->showing.Sequence(), mapsEachSprite ? &kIdentityMatrix : &world->matrix);
}

Error SpriteWorldInvalidate(SpriteWorld world, const Rect* area) {
  if (!world) return Error::kBadParameter;
  area ? world->grid.Invalidate(world->grid.Covering(*area)) : world->grid.InvalidateAll();
  return Error::kNone;
}

Error SpriteWorldIdle(SpriteWorld world, uint32_t flags, uint32_t* answers) {
  if (!world) return Error::kBadParameter;
  media::Deliver(answers, 0);
  if (!world->grid.AnyInvalid()) return Error::kNone;
  if (answers && flags & kSpriteIdleQueryOnly) {
    *answers = kSpriteIdleWouldDraw;
    return Error::kNone;
  }

  ComposeLayer(*world);
  media::Deliver(answers, kSpriteIdleDrew);
  // Composing alone leaves the cells invalid, so that a later idle still shows them.
  return flags & kSpriteIdleComposeOnly ? Error::kNone : ShowLayer(*world);
}

Error SpriteWorldHitTest(SpriteWorld world, uint32_t flags, Point point, Sprite* hit) {
  if (!world || !hit || !AsksForHit(flags)) return Error::kBadParameter;
  *hit = nullptr;
  // SpriteHitTest leaves out the world matrix, so the point is first taken back through it;
  // without an inverse nothing is hit.
  TransformMatrix3x3 inverse;
  if (!math::InverseOfMatrix(world->matrix, inverse) || Failed(math::MapIntPoints(inverse, {&point, 1}))) {
    return Error::kNone;
  }

  SortBackToFront(*world);
  // Front to back, so the topmost sprite wins. A sprite without a description fails its test and
  // leaves `isHit` false.
  for (const Sprite sprite : world->sprites | std::views::reverse) {
    Flag isHit = false;
    SpriteHitTest(sprite, flags, point, &isHit);
    if (!isHit) continue;
    *hit = sprite;
    break;
  }
  return Error::kNone;
}

}  // namespace hvml::sprites

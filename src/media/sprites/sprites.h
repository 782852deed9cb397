// Sprites and their worlds. hvml/sprites.h documents the calls.
#pragma once

#include "hvml/sprites.h"
#include "hvml/track_inputs.h"
#include "imaging/scopes.h"
#include "media/sprites/masked_blit.h"
#include "support/buffer.h"

namespace hvml {

struct SpriteRecord {
  SpriteWorld world = nullptr;
  uint64_t serial = 0;  ///< Rises in the order of creation.

  ImageDescriptionHandle description = nullptr;
  const uint8_t* data = nullptr;
  int32_t dataSize = 0;
  int32_t dataVersion = 1;
  TransformMatrix3x3 matrix = kIdentityMatrix;
  GraphicsModeInput mode = {kModeCopy | kModeDitherFlag, {}};
  int16_t layer = 0;
  bool visible = false;

  sprites::OwnedSequence sequence;
  sprites::Cells cells;
  Rect backdrop = {};    ///< Where its picture lies in the background world; empty when it has none there.
  bool repeats = false;  ///< Its codec has asked for it to be drawn again.
};

struct SpriteWorldRecord : Pinned {
  explicit SpriteWorldRecord(OffscreenWorld layer) : layer(layer), grid((*layer->pixelMap)->bounds) {}

  OffscreenWorld layer;
  OffscreenWorld background = nullptr;
  RgbColor backgroundColor = {};
  TransformMatrix3x3 matrix = kIdentityMatrix;
  uint32_t flags = 0;

  Buffer<Sprite> sprites;  ///< From back to front while `sorted`.
  bool sorted = true;
  uint64_t nextSerial = 0;

  sprites::CellGrid grid;
  bool repeatsWhole = false;  ///< A repeat waits for kSpriteWorldRepeatsWhole to end.
  OwnedRegion clip;
  sprites::MaskedBlit erasing;  ///< Into the layer.
  sprites::MaskedBlit showing;  ///< From the layer to the destination.
  bool showsThroughBuffer = false;
};

namespace sprites {

Error SpriteWorldCreate(SpriteWorld* world, ColorDrawingPort* destination, OffscreenWorld layer,
                        const RgbColor* backgroundColor, OffscreenWorld background);
void SpriteWorldDispose(SpriteWorld world);
Error SpriteWorldSetFlags(SpriteWorld world, uint32_t flags, uint32_t mask);
Error SpriteWorldSetClip(SpriteWorld world, RegionHandle clip);
Error SpriteWorldSetMatrix(SpriteWorld world, const TransformMatrix3x3* matrix);
Error SpriteWorldIdle(SpriteWorld world, uint32_t flags, uint32_t* answers);
Error SpriteWorldInvalidate(SpriteWorld world, const Rect* area);
void SpriteWorldDisposeAllSprites(SpriteWorld world);
Error SpriteWorldHitTest(SpriteWorld world, uint32_t flags, Point point, Sprite* hit);

Error SpriteCreate(Sprite* sprite, SpriteWorld world, ImageDescriptionHandle description, const uint8_t* data,
                   const TransformMatrix3x3* matrix, bool visible, int16_t layer);
void SpriteDispose(Sprite sprite);
void SpriteInvalidate(Sprite sprite);
Error SpriteSetProperty(Sprite sprite, int32_t property, const void* value);
Error SpriteGetProperty(Sprite sprite, int32_t property, void* value);
Error SpriteHitTest(Sprite sprite, uint32_t flags, Point point, Flag* hit);

constexpr bool AsksForHit(uint32_t flags) { return flags & (kSpriteHitBounds | kSpriteHitPixels); }

void PaintBackground(const SpriteWorldRecord& world, const Rect& area);
void SortBackToFront(SpriteWorldRecord& world);
/// Draws the background world afresh over `area`: what a background sprite that has moved or changed covered shows
/// again.
void RedrawBackground(SpriteWorldRecord& world, Rect area);

/// Follows a change of the sprite's matrix, or of its world's.
void Place(SpriteRecord& sprite);
/// An image of glass refracts what lies round it, so that must be fresh whenever the glass is drawn.
void InvalidateRoundGlass(const SpriteRecord& sprite);
/// Draws the sprite into the layer if it touches an invalid cell.
void Compose(SpriteRecord& sprite);

}  // namespace sprites
}  // namespace hvml

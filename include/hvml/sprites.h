// Sprite worlds: images in layers over a background, composed offscreen and shown wherever they have changed.
//
// The graphics worlds, image descriptions and image data stay the caller's, and must live for as long as they are used.
#pragma once

#include "hvml/offscreen.h"

namespace hvml {

struct SpriteRecord;
struct SpriteWorldRecord;
using Sprite = SpriteRecord*;
using SpriteWorld = SpriteWorldRecord*;

/// Higher layers lie farther back. The sprites of this one are drawn into the background world, if there is one, and
/// leave their picture there; when one moves, changes, hides or goes, its old place in the background world is drawn
/// again from the colour and the other sprites of this layer.
inline constexpr int16_t kBackgroundSpriteLayer = 32767;

/// Each is read into the address given. To set one, pass what is named here.
enum SpriteProperty : int32_t {
  kSpriteMatrix = 1,            ///< The address of a TransformMatrix3x3.
  kSpriteImageDescription = 2,  ///< The handle.
  kSpriteImageData = 3,         ///< The address of the data. Changing it forgets the size.
  kSpriteVisible = 4,           ///< The Flag itself.
  kSpriteLayer = 5,             ///< The 16-bit number itself.
  kSpriteGraphicsMode = 6,      ///< The address of a GraphicsModeInput.
  kSpriteImageDataSize = 7,     ///< The 32-bit number itself; 0 when not given.
  kSpriteImageIndex = 100,      ///< Only in a sprite track: the 16-bit number itself; 0 for no image.
};

/// A number as the value of a property.
// NOLINTNEXTLINE(performance-no-int-to-ptr): a property's value is a pointer-sized word.
inline void* SpriteValue(intptr_t number) { return reinterpret_cast<void*>(number); }

enum SpriteWorldFlags : uint32_t {
  kSpriteWorldMapsEachSprite = 0x2,  ///< The world's matrix applies to each sprite, not to the composed picture.
  kSpriteWorldHighAccuracy = 0x4,
  kSpriteWorldRepeatsWhole = 0x8,  ///< Sprites that change with time wait, to be redrawn when this is turned off.
};

enum SpriteIdleFlags : uint32_t { kSpriteIdleComposeOnly = 0x1, kSpriteIdleQueryOnly = 0x2 };
enum SpriteIdleAnswers : uint32_t { kSpriteIdleDrew = 0x1, kSpriteIdleWouldDraw = 0x2 };

enum SpriteHitFlags : uint32_t {
  kSpriteHitBounds = 0x1,  ///< Nothing is hit without this.
  kSpriteHitPixels = 0x2,  ///< Within the bounds the image's codec decides, if it can.
  kSpriteHitInvisible = 0x4,
};

/// Needs a colour or a background world, which must have the layer's size and depth and is filled with the colour.
inline constexpr Call<2, 569,
                      Error(SpriteWorld* world, ColorDrawingPort* destination, OffscreenWorld layer,
                            const RgbColor* backgroundColor, OffscreenWorld background)>
    SpriteWorldCreate;
/// With its sprites. The background world is left as it is, and may already have been disposed of.
inline constexpr Call<2, 570, void(SpriteWorld world)> SpriteWorldDispose;
/// kSpriteWorldMapsEachSprite can change only while there are no sprites.
inline constexpr Call<2, 706, Error(SpriteWorld world, uint32_t flags, uint32_t mask)> SpriteWorldSetFlags;
/// The region, in the destination's coordinates, is copied; null for none.
inline constexpr Call<2, 571, Error(SpriteWorld world, RegionHandle clip)> SpriteWorldSetClip;
/// Null stands for the identity. kBadParameter, as for every world call, for a null world.
inline constexpr Call<2, 572, Error(SpriteWorld world, const TransformMatrix3x3* matrix)> SpriteWorldSetMatrix;
/// Draws what has changed. `answers` may be null.
inline constexpr Call<2, 573, Error(SpriteWorld world, uint32_t flags, uint32_t* answers)> SpriteWorldIdle;
/// A part of the layer, or all of it for null.
inline constexpr Call<2, 574, Error(SpriteWorld world, const Rect* area)> SpriteWorldInvalidate;
/// Disposes of every sprite of the world; their places are drawn again at the next idle.
inline constexpr Call<2, 575, void(SpriteWorld world)> SpriteWorldDisposeAllSprites;
/// The front-most sprite at a point of the destination, or null.
inline constexpr Call<2, 582, Error(SpriteWorld world, uint32_t flags, Point point, Sprite* hit)> SpriteWorldHitTest;

/// The description and the data are both given or both null. Of two sprites in one layer the newer is in front.
inline constexpr Call<2, 576,
                      Error(Sprite* sprite, SpriteWorld world, ImageDescriptionHandle description, const uint8_t* data,
                            const TransformMatrix3x3* matrix, bool visible, int16_t layer)>
    SpriteCreate;
/// Takes the sprite from its world, whose next idle draws what lay under it. A null sprite is ignored.
inline constexpr Call<2, 577, void(Sprite sprite)> SpriteDispose;
/// For image data that has changed in place.
inline constexpr Call<2, 578, void(Sprite sprite)> SpriteInvalidate;
/// Sets a SpriteProperty, whose value is passed as its table says. kBadSpriteProperty for one that is not known.
inline constexpr Call<2, 579, Error(Sprite sprite, int32_t property, const void* value)> SpriteSetProperty;
/// Stores a SpriteProperty at `value`. kBadParameter for a null value, kBadSpriteProperty for one that is not known.
inline constexpr Call<2, 580, Error(Sprite sprite, int32_t property, void* value)> SpriteGetProperty;
/// The point is in the world's own coordinates.
inline constexpr Call<2, 583, Error(Sprite sprite, uint32_t flags, Point point, Flag* hit)> SpriteHitTest;

}  // namespace hvml

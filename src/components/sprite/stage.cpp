/*
 * Builds the sprite world with its offscreen layer and optional background, draws through it, and
 * keeps it in step with the track's geometry. The key frame must be in place before MakeStage, as
 * it decides whether there is a background. The setters store their value first, so they work
 * without a stage too. What a living world can take is handed to it; a new port, size or screen
 * depth disposes of the stage, sprites included. DrawStage needs a stage, and keeps the outcome of
 * the last real showing in it.
 */
#include "components/sprite/stage.h"

#include "components/sprite/samples.h"
#include "components/sprite/slots.h"
#include "hvml/compressed_images.h"
#include "hvml/movie_layout.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::sprite_handler {
namespace {

// Serves both as the floor for shallower depths and as the fallback when memory runs out.
constexpr int16_t kLeastDepth = 8;

/// The deepest one under the track.
struct Screen {
  int16_t depth = 0;
  PixelFormat format = PixelFormat::kNone;
  ColorTableHandle colors = nullptr;

  int32_t ColorSeed() const { return colors ? (*colors)->seed : 0; }
};

Screen ScreenUnder(const Handler& handler) {
  DeviceHandle device = nullptr;
  const int16_t depth = FindMovieDeepestDevice.KeepingError(handler.movie, handler.track, &device);
  // Without a device there is no pixel map to ask, so the format follows from the depth alone and
  // there are no colors.
  if (!device) return {depth, FormatOfDepth(depth)};
  const PixelMapRecord& map = **(*device)->pixelMap;
  return {depth, IsFourCharacterFormat(map.pixelFormat) ? map.pixelFormat : FormatOfDepth(map.pixelSize),
          map.colorTable};
}

// Keeps the size and drops the position. A track of 100 by 50 under a matrix that doubles it and
// moves it by 10 gets bounds of 200 by 100 if each sprite is mapped, otherwise 100 by 50.
Rect StageBounds(const Handler& handler) {
  Rect bounds = math::Rounded(FixedRect{0, 0, handler.width, handler.height});
  if (handler.properties.mapsEachSprite) math::MapIntRect(handler.matrix, bounds);
  return RectOfSize(bounds.Width(), bounds.Height());
}

uint32_t WorldFlags(const Handler& handler) {
  uint32_t flags = 0;
  if (handler.properties.mapsEachSprite) flags |= kSpriteWorldMapsEachSprite;
  if (handler.playHints & kPlayHintHighQuality) flags |= kSpriteWorldHighAccuracy;
  if (handler.playHints & kPlayHintHoldsSprites) flags |= kSpriteWorldRepeatsWhole;
  return flags;
}

Error MakeWorlds(Handler& handler, PixelFormat format, ColorTableHandle colors) {
  if (DepthOf(format) == DepthOf(PixelFormat::kRgb)) format = PixelFormat::kBgra;
  const Rect bounds = StageBounds(handler);
  Stage& stage = handler.stage;
  const auto make = [&](OwnedWorld& world) {
    // Whatever went wrong here is reported as kOutOfMemory below, which is the error that makes
    // MakeWorldsFor try again with 8 bits.
    return !Failed(NewImageWorldForCodec(world.Out(), format, &bounds, colors, nullptr, 0));
  };
  if (!make(stage.layer) || (handler.keyFrame.HasBackgroundSprite() && !make(stage.background))) {
    return Error::kOutOfMemory;
  }
  return SpriteWorldCreate.KeepingError(&stage.world, handler.port, stage.layer.Get(),
                                        &handler.properties.backgroundColor, stage.background.Get());
}

// A depth of 0 in the properties follows the screen, format and colors included. On a 32-bit
// screen, a property of 16 gives the format of that depth without colors, 8 gives indexed pixels
// with the movie's colors, and 1 is raised to 8.
Error MakeWorldsFor(Handler& handler, const Screen& screen) {
  const int16_t depth = handler.properties.depth != 0 ? handler.properties.depth : screen.depth;
  if (depth < kLeastDepth) return MakeWorlds(handler, PixelFormat::kIndexed8, nullptr);

  Error error = Error::kNone;
  if (depth == screen.depth) {
    error = MakeWorlds(handler, screen.format, screen.colors);
  } else {
    OwnedColorTable colors;
    if (depth == kLeastDepth && screen.depth > depth) GetMovieColors.KeepingError(handler.movie, colors.Out());
    error = MakeWorlds(handler, FormatOfDepth(depth), colors.Get());
  }
  // A second attempt makes sense for lack of memory alone, and not if the first one was already at
  // the least depth.
  if (error != Error::kOutOfMemory || depth == kLeastDepth) return error;
  // The layer may have been made before the background failed. It is let go first, to make room
  // for the smaller worlds.
  handler.stage = {};
  return MakeWorlds(handler, PixelFormat::kIndexed8, nullptr);
}

/// The layer goes whole through the current port, which may be recording a picture.
Error DrawForPicture(const Handler& handler) {
  const PixelMapRecord& layer = **handler.stage.layer.Get()->pixelMap;
  // With mapsEachSprite the layer already has its final size, and the matrix would scale it a
  // second time.
  const TransformMatrix3x3& matrix = handler.properties.mapsEachSprite ? kIdentityMatrix : handler.matrix;
  return DrawCompressedPixelsEntry(&layer, &layer.bounds, &matrix, kModeCopy | kModeDitherFlag, handler.clip.Get(),
                                   nullptr, nullptr, kDrawWithPortBitsRoutine);
}

bool ScreenHasChanged(const Handler& handler) {
  const Screen screen = ScreenUnder(handler);
  return screen.depth != handler.stage.screenDepth || screen.ColorSeed() != handler.stage.screenColorSeed;
}

}  // namespace

Error MakeStage(Handler& handler) {
  Stage& stage = handler.stage;
  const Screen screen = ScreenUnder(handler);
  // Any early return below undoes the work, so a stage is either complete or absent. For that,
  // Dismiss has to stay the last step.
  ScopeExit dispose([&] { DisposeStage(handler); });
  TRY(MakeWorldsFor(handler, screen));
  // This is the depth of the screen and not of the worlds, which may have fallen back to 8 bits.
  // ScreenHasChanged compares it with the screen again.
  stage.screenDepth = screen.depth;
  stage.screenColorSeed = screen.ColorSeed();

  TRY(SpriteWorldSetFlags.KeepingError(stage.world, WorldFlags(handler), ~0u));
  TRY(SpriteWorldSetMatrix.KeepingError(stage.world, &handler.matrix));
  TRY(SpriteWorldSetClip.KeepingError(stage.world, handler.clip.Get()));
  dispose.Dismiss();
  return Error::kNone;
}

void DisposeStage(Handler& handler) {
  DisposeSprites(handler);
  SpriteWorldDispose.KeepingError(handler.stage.world);
  // Forgets the remembered failure too, so a new stage starts with a clean record.
  handler.stage = {};
}

Error DrawStage(Handler& handler, uint32_t flags, uint32_t* answers) {
  Stage& stage = handler.stage;
  const SpriteWorld world = stage.world;
  if (Failed(stage.failure) && !(flags & kServicePreparing)) {
    // Being asked to draw again is no reason to: the same showing would fail the same way, and a host that serves the
    // movie until nothing is pending would never stop. New sprites or geometry are shown whole, as none of the world
    // has been.
    uint32_t changes = 0;
    SpriteWorldIdle.KeepingError(world, kSpriteIdleQueryOnly, &changes);
    if (!(changes & kSpriteIdleWouldDraw)) return stage.failure;
    SpriteWorldInvalidate.KeepingError(world, nullptr);
  } else if (flags & (kServiceMustDraw | kServicePreparing)) {
    SpriteWorldInvalidate.KeepingError(world, nullptr);
  }

  uint32_t idleFlags = 0;
  // A query overrides preparing if both are asked for, and then nothing goes into a picture.
  if (flags & kServicePreparing) idleFlags = kSpriteIdleComposeOnly;
  if (flags & kServiceQueryOnly) idleFlags = kSpriteIdleQueryOnly;
  uint32_t outcome = 0;
  const Error error = SpriteWorldIdle.KeepingError(world, idleFlags, &outcome);
  // Queries and composing leave the remembered outcome alone. A real showing that succeeds clears
  // it.
  if (idleFlags == 0) stage.failure = error;
  TRY(error);
  // The branch above has invalidated the whole world, so the layer is complete by now.
  if (idleFlags == kSpriteIdleComposeOnly) TRY(DrawForPicture(handler));

  if (answers && outcome & kSpriteIdleWouldDraw) *answers |= kServiceWouldDraw;
  if (answers && outcome & kSpriteIdleDrew) *answers |= kServiceDrew;
  return Error::kNone;
}

Error DerivedSetDrawingTarget(Handler& handler, ColorDrawingPort* port, DeviceHandle /*device*/) {
  handler.port = port;
  // The world was created for the former port.
  DisposeStage(handler);
  return Error::kNone;
}

Error DerivedSetDimensions(Handler& handler, Fixed width, Fixed height) {
  handler.width = width;
  handler.height = height;
  DisposeStage(handler);
  return Error::kNone;
}

Error DerivedSetMatrix(Handler& handler, const TransformMatrix3x3* matrix) {
  // The exchange stores the new matrix before either test can return, so a stage made later finds
  // it. An equal matrix causes no redrawing.
  if (std::exchange(handler.matrix, *matrix) == *matrix || !handler.stage.world) return Error::kNone;
  if (handler.properties.mapsEachSprite) {
    // The matrix is part of the layer's bounds here, so the world must be replaced. The time is
    // noted before the disposal, to take on the samples for that same moment again.
    const TimeValue time = handler.timeInForce;
    DisposeStage(handler);
    return TakeOnSamples(handler, time);
  }
  TRY(SpriteWorldSetMatrix.KeepingError(handler.stage.world, matrix));
  return SpriteWorldInvalidate.KeepingError(handler.stage.world, nullptr);
}

Error DerivedSetClip(Handler& handler, RegionHandle clip) {
  handler.clip.Reset(clip);
  // The last showing may have failed on account of the old clip, so the next one gets a fresh
  // attempt.
  handler.stage.failure = Error::kNone;
  return handler.stage.world ? SpriteWorldSetClip.KeepingError(handler.stage.world, clip) : Error::kNone;
}

Error DerivedSetPlayHints(Handler& handler, uint32_t hints) {
  handler.playHints = hints;
  if (!handler.stage.world) return Error::kNone;
  return SpriteWorldSetFlags.KeepingError(handler.stage.world, WorldFlags(handler), ~0u);
}

Error DerivedInvalidateArea(Handler& handler, RegionHandle area) {
  // A stage with a depth of its own does not follow the screen and can stay.
  if (handler.stage.world && handler.properties.depth == 0 && ScreenHasChanged(handler)) DisposeStage(handler);
  if (!handler.stage.world) return Error::kNone;

  // The area is in the destination's coordinates, which are the layer's only if nothing moves the one onto the other.
  const bool isInLayer = area && (handler.properties.mapsEachSprite || handler.matrix == kIdentityMatrix);
  // A region counts by its bounding box, so an L-shaped one redraws its empty corner as well. Null
  // stands for the whole world.
  return SpriteWorldInvalidate.KeepingError(handler.stage.world, isInLayer ? &(*area)->bounds : nullptr);
}

}  // namespace hvml::sprite_handler

/*
 * Changes an existing offscreen world to another format, rectangle or set of colours with as
 * little work as the difference allows. DescribeChange works out the wanted layout, CompareWorld
 * expresses the difference as kWorld bits, and ChangeWorld picks a path from them: recolour, move,
 * fresh pixels or a rebuild. A rebuild makes a second world, carries pixels and then state across
 * and destroys the first, so the caller's world pointer changes. The port's map and the device's
 * map describe the same pixels, so the paths that keep the world update both.
 */
#include "imaging/worlds/world_change.h"

#include "hvml/bit_transfer.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/patterns.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "imaging/worlds/world_devices.h"
#include "imaging/worlds/worlds.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

/// What a world is to become.
struct WorldChange {
  // The resolved values, for comparing with the present world; the requested ones below go to
  // MakeOffscreenWorld, which resolves them again.
  WorldLayout layout;
  int32_t colorSeed;
  /// The arguments that make such a world afresh.
  PixelFormat requestedFormat;
  Rect requestedBounds;
  uint32_t flags;
};

// Accepts no flags at all, or one of crop and scale with or without dithering. Dithering alone
// fails, since it leaves keeping at 0 while flags is not 0; crop and scale together match neither
// value.
bool AreChangeFlags(uint32_t flags) {
  const uint32_t keeping = flags & ~kWorldDitherPixels;
  return flags == 0 || keeping == kWorldCropPixels || keeping == kWorldScalePixels;
}

Result<WorldChange> DescribeChange(PixelFormat format, const Rect& bounds, ColorTableHandle colors, uint32_t flags) {
  WorldChange change = {.requestedFormat = format, .requestedBounds = bounds, .flags = flags};
  WorldLayout& layout = change.layout;
  layout = {bounds, format, DepthOfFormat(format), GetCurrentDisplayDevice(), UsableWorldColors(colors)};
  if (layout.depth != 0) {
    // The seed stands for the colours, so that CompareWorld can detect a change without a table
    // being built. Without a caller's table it is the seed of the standard one, such as 8 for a
    // depth of 8.
    change.colorSeed = layout.colors ? (*layout.colors)->seed : StandardSeedOf(layout.depth);
    return change;
  }

  layout.model = DeepestDeviceForRect(&bounds);
  if (!layout.model) return Error::kBadParameter;
  const PixelMapRecord& screen = MapOf(layout.model);
  layout.rect = RectOfSize(bounds.Width(), bounds.Height());
  layout.format = screen.pixelFormat;
  layout.depth = screen.pixelSize;
  change.colorSeed = (*screen.colorTable)->seed;
  return change;
}

/// The WorldChanges that the change amounts to. At this stage kWorldRebuilt says that the pixels are gone.
int32_t CompareWorld(const ColorDrawingPort& world, const WorldChange& change) {
  const PixelMapRecord& map = **world.pixelMap;
  const Rect& rect = change.layout.rect;
  int32_t changes = 0;
  if (rect.Width() != world.portRect.Width() || rect.Height() != world.portRect.Height()) {
    // Rows are padded, so a slightly different width can still give the same row bytes.
    if (PaddedRowBytes(rect.Width(), change.layout.depth) != map.RowBytes()) changes |= kWorldRowBytesChanged;
    changes |= change.flags & kWorldCropPixels ? kWorldCropPixels : kWorldScalePixels;
  } else if (rect.top != map.bounds.top) {
    // A new size leads to a rebuild anyway, so a new top is noted just when the size stays. A new
    // left edge is noted in both cases.
    changes |= kWorldAlignmentChanged;
  }
  if (rect.left != map.bounds.left) changes |= kWorldAlignmentChanged;
  // Dithering is passed on only together with a new format; otherwise CarryPixels makes a plain
  // copy even if the caller asked for it.
  if (change.layout.format != map.pixelFormat) changes |= kWorldFormatChanged | (change.flags & kWorldDitherPixels);
  if (change.colorSeed != (*map.colorTable)->seed) changes |= kWorldColorsChanged;
  if (!PixelAddressOf(map)) changes |= kWorldRebuilt;
  return changes;
}

// Changes that keep the world.

Error Recolor(OffscreenWorld world, const WorldLayout& layout) {
  const DeviceHandle device = DeviceOfWorld(world);
  // On success this has released the old table, which the world's own map still refers to, so that
  // map must get the new one before anything reads it. On failure the old colours are still in
  // place.
  TRY(SetWorldDeviceColors(device, layout));
  (*world->pixelMap)->colorTable = MapOf(device).colorTable;
  NoteHostColorsChanged(device);
  const WorldScope current(world);
  RemapPortColors();
  return Error::kNone;
}

// The pixels stay where they are in memory and just get new coordinates, which is enough because
// the size is unchanged. Device, both maps, port and visible region must agree on the rectangle.
void Move(OffscreenWorld world, const Rect& rect) {
  const DeviceHandle device = DeviceOfWorld(world);
  (*device)->rect = MapOf(device).bounds = (*world->pixelMap)->bounds = rect;
  SetWorldRect(world, rect);
}

void GiveUpPixels(OffscreenWorld world) {
  ReleaseHostPixelStorage(DeviceOfWorld(world));
  (*world->pixelMap)->baseAddress = nullptr;
}

Error RemakePixels(OffscreenWorld world) {
  const DeviceHandle device = DeviceOfWorld(world);
  GiveUpPixels(world);
  // If this fails, the port's map keeps the null base address from GiveUpPixels rather than one to
  // released storage.
  TRY(SetUpHostPixelStorage(device));
  (*world->pixelMap)->baseAddress = MapOf(device).baseAddress;
  (*world->pixelMap)->version = MapOf(device).version;
  return Error::kNone;
}

// Rebuilding.

/// The new world must still have its first colours and clipping, so that nothing colours or cuts the copy.
void CarryPixels(OffscreenWorld from, OffscreenWorld to, uint32_t flags, bool dither) {
  Rect source = from->portRect;
  Rect destination = to->portRect;
  // Cropping copies the common size from one top left corner to the other without scaling: from
  // 100 by 50 to 80 by 60 it copies 80 by 50. Otherwise the full rectangles are used and the
  // transfer scales.
  if (flags & kWorldCropPixels) {
    const Rect common =
        RectOfSize(std::min(source.Width(), destination.Width()), std::min(source.Height(), destination.Height()));
    source = Offset(common, source.left, source.top);
    destination = Offset(common, destination.left, destination.top);
  }
  const WorldScope current(to);
  TransferPixelsBetweenMaps(PortBits(from), PortBits(to), &source, &destination, dither ? kModeDitherFlag : kModeCopy,
                            nullptr);
}

void CarryClip(const ColorDrawingPort& from, ColorDrawingPort& to, uint32_t flags) {
  CopyRegionData(from.clipRegion, to.clipRegion);
  if (!(flags & kWorldCropPixels)) {
    // Follows the scaling of the pixels. A change without flags comes here too, although it
    // carries no pixels.
    MapRegionBetweenRects(to.clipRegion, &from.portRect, &to.portRect);
  } else if ((*to.clipRegion)->bounds != kWideOpenRect) {
    // Cropped pixels keep their distance from the top left corner, so the clipping moves by as
    // much as that corner does: from 10,10 to 0,0 it shifts by -10,-10. A wide open clip has no
    // shape to keep in place and stays as it is.
    const Point shift = to.portRect.TopLeft() - from.portRect.TopLeft();
    OffsetRegionBy(to.clipRegion, shift.h, shift.v);
  }
}

void CarryDrawingState(const ColorDrawingPort& from, ColorDrawingPort& to) {
  // Starts from the whole old port and puts back what belongs to the new one. The old port is
  // closed later, so a handle of its own left in the copy would outlive its owner.
  ColorDrawingPort carried = from;
  carried.pixelMap = to.pixelMap;
  carried.extension = to.extension;
  carried.portRect = to.portRect;
  carried.visibleRegion = to.visibleRegion;
  carried.clipRegion = to.clipRegion;
  // Each port keeps its own pattern handles, so the contents are copied, not the handles.
  for (const auto pattern : kPixelPatternFields) {
    carried.*pattern = to.*pattern;
    if (from.*pattern) CopyPixelPatternHandle(from.*pattern, to.*pattern);
    (*(to.*pattern))->expansionState = kPatternNotExpanded;
  }
  // Recordings, and the hiding of the pen that goes with them, end with the old port.
  carried.recordedPicture = nullptr;
  carried.recordsRegion = carried.recordsPolygon = false;
  carried.penVisibility = 0;
  to = carried;

  // Has to be read before the extension is overwritten, or the new world would name the old
  // device, which Supersede destroys.
  const DeviceHandle device = DeviceOfWorld(&to);
  **to.extension = **from.extension;
  (*to.extension)->worldDevice = device;
}

void CarryMapSettings(const PixelMapRecord& from, PixelMapRecord& to) {
  to.packType = from.packType;
  to.packSize = from.packSize;
  to.horizontalResolution = from.horizontalResolution;
  to.verticalResolution = from.verticalResolution;
}

// The routine lists move rather than being shared: the old device is left with null, so destroying
// it cannot affect them.
void CarryDeviceSettings(DeviceHandle from, DeviceHandle to) {
  (*to)->searchRoutines = std::exchange((*from)->searchRoutines, nullptr);
  (*to)->complementRoutines = std::exchange((*from)->complementRoutines, nullptr);
  (*to)->clientValue = (*from)->clientValue;
  CarryMapSettings(MapOf(from), MapOf(to));
}

void CarryState(OffscreenWorld from, OffscreenWorld to, uint32_t flags) {
  CarryClip(*from, *to, flags);
  CarryDrawingState(*from, *to);
  CarryMapSettings(**from->pixelMap, **to->pixelMap);
  CarryDeviceSettings(DeviceOfWorld(from), DeviceOfWorld(to));
  const WorldScope current(to);
  // Comes last, with the new world current, because the colours to remap have just been carried
  // into it.
  RemapPortColors();
}

/// Makes the new world current wherever the old one was, and destroys that.
void Supersede(OffscreenWorld old, OffscreenWorld made) {
  // Both switches must precede the release, after which the old port is gone and
  // DestroyWorldDevice would have made the main device current.
  if (CurrentPort() == AsPort(old)) SetCurrentPort(AsPort(made));
  if (GetCurrentDisplayDevice() == DeviceOfWorld(old)) SetCurrentDisplayDevice(DeviceOfWorld(made));
  ReleaseWorld(old);
}

Result<int32_t> Rebuild(OffscreenWorld& world, const WorldChange& change, int32_t changes) {
  // Pixels that are not wanted go first, to make room for the new ones.
  const bool keepPixels = change.flags != 0 && !(changes & kWorldRebuilt);
  if (!keepPixels) GiveUpPixels(world);

  OffscreenWorld made = nullptr;
  const uint32_t creationFlags = (*world->extension)->worldUsesTemporaryMemory ? uint32_t{kWorldInTemporaryMemory} : 0;
  const Error error = MakeOffscreenWorld(&made, change.requestedFormat, &change.requestedBounds, change.layout.colors,
                                         nullptr, creationFlags);
  if (Failed(error)) {
    // The old world survives a failed rebuild, so it is given pixels again, though not their
    // former contents. The caller gets the error of the failed creation.
    if (!keepPixels) RemakePixels(world);
    return error;
  }

  if (keepPixels) CarryPixels(world, made, change.flags, changes & kWorldDitherPixels);
  CarryState(world, made, change.flags);
  // CompareWorld looks at row bytes just for a new size. Going from 8 to 32 bits at the same width
  // is caught here, while the old map still exists.
  if ((*made->pixelMap)->RowBytes() != (*world->pixelMap)->RowBytes()) changes |= kWorldRowBytesChanged;
  // The exchange puts the new world into the caller's variable and hands the old one to Supersede.
  Supersede(std::exchange(world, made), made);
  return changes | kWorldRebuilt;
}

Result<int32_t> ChangeWorld(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                            DeviceHandle device, uint32_t flags) {
  if (!world || !DeviceOfWorld(*world) || !bounds || bounds->IsEmpty()) return Error::kBadParameter;
  if (DepthOfFormat(format) == 0) return Error::kBadDepth;
  if (!AreChangeFlags(flags)) return Error::kBadParameter;
  // A given device overrides the format and colours of the call.
  if (device) {
    format = MapOf(device).pixelFormat;
    colors = MapOf(device).colorTable;
  }

  const WorldChange change = TRY(DescribeChange(format, *bounds, colors, flags));
  const int32_t changes = CompareWorld(**world, change);
  // These tests ask for equality, not for a bit: a short path is taken when its change is the sole
  // one, and a mix, such as new colours with a new left edge, is rebuilt. From 16 bits up the
  // pixels hold colours rather than indexes, so swapping the table is not enough.
  if (changes == kWorldColorsChanged && change.layout.depth < 16) {
    TRY(Recolor(*world, change.layout));
  } else if (changes == kWorldAlignmentChanged) {
    Move(*world, change.layout.rect);
  } else if (changes == kWorldRebuilt) {
    TRY(RemakePixels(*world));
  } else if (changes != 0) {
    return Rebuild(*world, change, changes);
  }
  return changes;
}

}  // namespace

int32_t ChangeOffscreenWorld(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                             DeviceHandle device, uint32_t flags) {
  const Result<int32_t> changes = ChangeWorld(world, format, bounds, colors, device, flags);
  SetImagingError(changes.error());
  // The result is either the change bits, 0 if nothing differed, or the error; the imaging error
  // set above tells which.
  return changes ? *changes : Widen(changes.error());
}

}  // namespace hvml::imaging

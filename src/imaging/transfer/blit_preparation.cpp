/*
 * Turns maps, port colours and device state into what the pixel engine needs for a job. A map is
 * described first, then a device is chosen or modelled that matches colours for it, and with that
 * device current the mode, colours and pixel values are settled. The port's stored pixel values
 * depend on the current device, so they are mapped again when the spare one takes over. Clipping
 * to regions is a separate last step that tells whether anything is left to draw.
 */
#include "imaging/transfer/blit_preparation.h"

#include "core/low_memory/low_memory.h"
#include "hvml/palettes.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/color/eight_colors.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/gdi/host_canvas.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "imaging/transfer/color_scopes.h"
#include "pixels/mask_rows.h"
#include "pixels/transfer_mode.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using pixels::BlitBitsDescription;
using pixels::BlitJob;

// The most entries that are copied into the spare device's table; those beyond are dropped.
constexpr size_t kSpareTableEntries = 256;
constexpr RgbColor kHalfGray = {0x7FFF, 0x7FFF, 0x7FFF};

// Describing maps

BlitBitsDescription DescribePixelMap(const PixelMapRecord& map, const Rect& bounds) {
  const PixelFormat format = pixels::DrawableFormat(map.pixelFormat, map.pixelSize);
  // The description has no address for a map that the host draws.
  uint8_t* const address = IsHostDrawn(map) ? nullptr : PixelAddressOf(map);
  BlitBitsDescription bits = pixels::DescribePixels(address, map.RowBytes(), bounds, format);
  if (!bits.IsIndexed()) return bits;

  // The map's own table comes first, and a one-bit map without one gets the standard black and
  // white. A deeper indexed map without a table keeps an empty one, which CopyIntoSpareTable
  // allows for.
  if (const auto entries = EntriesOf(map.colorTable); !entries.empty()) {
    bits.colorTable = {(*map.colorTable)->seed, (*map.colorTable)->flags, entries};
  } else if (bits.depth == 1) {
    bits.colorTable = pixels::kStandardOneBitColorTable;
  }
  return bits;
}

// Matching a device to a map

bool MatchesColorsFor(DeviceHandle device, const BlitBitsDescription& bits) {
  // For direct pixels the formats must be equal. For indexed ones equal seeds are enough, as they
  // mark the same set of colours, so the entries are not compared.
  const PixelMapRecord& map = MapOf(device);
  if (!bits.IsIndexed()) return pixels::DrawableFormat(map.pixelFormat, map.pixelSize) == bits.format;
  return map.pixelSize <= 8 && map.colorTable && (*map.colorTable)->seed == bits.colorTable.seed;
}

void CopyIntoSpareTable(const pixels::ColorTableView& colors, ColorLookupTable& table) {
  const size_t count = std::min(colors.entries.size(), kSpareTableEntries);
  // The size field holds the last index: 16 entries give 15 and an empty table gives -1. An empty
  // table gets a new seed, so it cannot pass for a table seen before.
  table = {count ? colors.seed : NextColorTableSeed(), kDeviceColorTable, static_cast<int16_t>(count - 1)};
  for (size_t index = 0; index < count; ++index) {
    table.Entries()[index] = colors.entries[index];
    // In other tables the value is an index, parts of which would read as an entry's flags.
    if (!(colors.flags & kDeviceColorTable)) table.Entries()[index].value = 0;
  }
}

// Makes the device describe the map: its bounds, format and layout, and the very same pixels. Only
// the colours are copied, so changing the spare device's table leaves the map's own alone.
void ModelDeviceOn(DeviceHandle device, const BlitBitsDescription& bits) {
  const bool indexed = bits.IsIndexed();
  (*device)->type = indexed ? kIndexedDevice : kDirectDevice;
  (*device)->rect = bits.bounds;

  PixelMapRecord& map = MapOf(device);
  DescribePixels(map, bits.bounds, DepthOf(bits.format), bits.format);
  map.baseAddress = bits.baseAddress;
  // The mark shares the field with the row size and tells a pixel map from a bit map, so it has to
  // be put in again here.
  map.rowBytes = static_cast<uint16_t>(bits.rowBytes | kPixelMapMark);
  if (indexed) CopyIntoSpareTable(bits.colorTable, **map.colorTable);
}

// The colours of a job

uint32_t PixelOf(RgbColor color) { return RgbToColorIndex(&color); }

// The colour is passed by value, so the caller's one is not inverted.
uint32_t PixelOfComplement(RgbColor color) {
  ComplementRgb(&color);
  return PixelOf(color);
}

// Tells an unanswered palette call from a real pixel value of 0 by means of the imaging error. The
// error that stood before is put back on the way out, after the outcome has been tested.
std::optional<uint32_t> PixelOfPaletteEntry(int entry) {
  const Error earlier = ImagingError();
  const ScopeExit restore([&] { SetImagingError(earlier); });
  SetImagingError(Error::kUnimplemented);  // Only an answer clears it.
  const uint32_t pixel = PaletteEntryToPixel(static_cast<int16_t>(entry));
  return Failed(ImagingError()) ? std::nullopt : std::optional(pixel);
}

/// With two or four pixel values, different colours easily come to the same one and nothing drawn would show.
void KeepForeAndBackApart(BlitJob& job) {
  // Search routines may give two colours the same pixel on purpose, so their answers stand.
  if (job.destination.depth > 2 || job.device.hasSearchRoutines) return;
  // Equal colours are meant to look the same; only different ones that fell together are pulled
  // apart.
  if (job.forePixel != job.backPixel || job.foreColor == job.backColor) return;

  // Dark grey on black at one bit would give black for both. The complement, a light grey, gives
  // white, and the text or shape shows.
  job.forePixel = PixelOfComplement(job.foreColor);
  if (job.forePixel != job.backPixel) {
    // The colour is set to what the new pixel really shows, so that the two agree when colorizing
    // is decided.
    ColorIndexToRgb(job.forePixel, &job.foreColor);
  } else {
    // The complement did not help, so both pixels go back to the plain match.
    job.forePixel = PixelOf(job.foreColor);
    job.backPixel = PixelOf(job.backColor);
  }
}

// A colour port already holds pixel values for the current device, so they are used without a
// lookup. This is why MatchDeviceToBits keeps them in step with the device.
void SetBlitPixelsFromColorPort(BlitJob& job, const ColorDrawingPort& port) {
  job.foreColor = port.foreRgb;
  job.backColor = port.backRgb;
  job.forePixel = port.foreColor;
  job.backPixel = port.backColor;
  KeepForeAndBackApart(job);
}

/// On a one-bit destination, a classic port's values are pixels of one of its planes.
uint32_t OldPortPlanePixel(const DrawingPort& port, uint32_t value) { return value >> (port.colorPlaneBit & 31) & 1; }

void SetBlitPixelsFromOldPort(BlitJob& job, const DrawingPort& port) {
  if (job.destination.depth == 1) {
    // With plane bit 0, a value of 33 has its lowest bit set and gives pixel 1, black. With plane
    // bit 1 the same value gives 0, white.
    job.forePixel = OldPortPlanePixel(port, port.foreColor);
    job.backPixel = OldPortPlanePixel(port, port.backColor);
    job.foreColor = job.forePixel ? kBlackRgb : kWhiteRgb;
    job.backColor = job.backPixel ? kBlackRgb : kWhiteRgb;
  } else {
    job.foreColor = EightColorValueToRgb(port.foreColor);
    job.backColor = EightColorValueToRgb(port.backColor);
    job.forePixel = PixelOf(job.foreColor);
    job.backPixel = PixelOf(job.backColor);
  }
}

/// For a port that has no operation colour: an even blend, and pins that only stop the wrapping.
RgbColor DefaultOpColor(int mode) {
  switch (WithoutDither(mode) & ~kModePatternFlag) {
    case kModeBlend: return kHalfGray;
    case kModeAddPin: return kWhiteRgb;
    default: return kBlackRgb;
  }
}

void SetArithmeticColors(BlitJob& job, const ColorDrawingPort* port) {
  // Both the port and its extension may be missing; the highlight colour then comes from low
  // memory and the operation colour from the mode.
  const ColorPortExtension* extension = port && port->extension ? *port->extension : nullptr;
  const RgbColor highlight = extension ? extension->highlightColor : gLowMemory.highlightColor;
  job.opColor = extension ? extension->operationColor : DefaultOpColor(job.mode);
  job.hilitePixel = PixelOf(highlight);
  // A highlight with the background's own pixel value would not show, so its complement is used.
  if (job.hilitePixel == job.backPixel) job.hilitePixel = PixelOfComplement(highlight);
}

}  // namespace

bool IsScreen(const BitMapRecord& bits) { return ResolvePortBits(&bits)->baseAddress == gLowMemory.screenBaseAddress; }

BlitBitsDescription DescribeBitsForBlit(const BitMapRecord& bits, DeviceHandle screen) {
  if (IsScreen(bits)) {
    const PixelMapRecord& map = MapOf(screen ? screen : GetCurrentDisplayDevice());
    const Rect& own = ResolvePortBits(&bits)->bounds;
    // The screen's bounds are moved so that their top left is that of the map's own bounds. With
    // an origin of -100, -50, a screen of 1024 by 768 at 0, 0 runs from -100, -50 to 924, 718.
    // Empty bounds stay empty.
    const Rect bounds = own.IsEmpty() ? own : Offset(map.bounds, own.left, own.top);
    return ConnectToScreen(DescribePixelMap(map, bounds), map, bounds);
  }
  if (const PixelMapRecord* map = AsPixelMap(&bits)) return DescribePixelMap(*map, map->bounds);
  return pixels::DescribeBitMap(bits.baseAddress, bits.rowBytes, bits.bounds);
}

// Besides choosing a device, this may rewrite the current port's pixel values. The spare device is
// answered but not left current; making it so is up to the caller.
DeviceHandle MatchDeviceToBits(const BlitBitsDescription& bits) {
  const DeviceHandle current = GetCurrentDisplayDevice();
  const DeviceHandle spare = SpareDevice();
  if (bits.isScreen || (*current)->searchRoutines || MatchesColorsFor(current, bits) || !spare) return current;

  // Pixel values that are not the current device's were chosen for this map, and stay.
  DrawingPort& port = *CurrentPort();
  // Mapping the port's colours again on the current device shows whether its pixel values came
  // from them. If nothing changes they were plain matches and may be worked out anew for the spare
  // device.
  const PortPixels given = PortPixels::Of(port);
  RemapPortColors();
  const bool wereChosen = PortPixels::Of(port) != given;

  // Has to come before the mapping below, which looks colours up in the spare device's new table.
  ModelDeviceOn(spare, bits);
  if (wereChosen) {
    // The test above has overwritten the chosen values, so they are put back.
    given.StoreIn(port);
  } else {
    // Current only for the mapping, since colours are matched on whichever device is current.
    const DeviceScope matching(spare);
    RemapPortColors();
  }
  return spare;
}

pixels::DeviceColors CurrentDeviceColors(bool forIndexedMap) {
  const DeviceHandle device = GetCurrentDisplayDevice();
  pixels::DeviceColors colors = {
      .hasSearchRoutines = (*device)->searchRoutines != nullptr,
      .pixelOf = PixelOf,
      .pixelOfPaletteEntry = PixelOfPaletteEntry,
  };
  // Entries and the inverse table are of use only for an indexed map on a device of at most 8
  // bits. Without them, colours are matched through the two functions set above.
  if (!forIndexedMap || MapOf(device).pixelSize > 8) return colors;

  colors.entries = EntriesOf(MapOf(device).colorTable);
  // When there is no fresh inverse table, the field stays empty and the entries alone are passed
  // on.
  if (const std::optional<InverseTableView> inverse = FreshInverseTable(device)) {
    colors.inverse = {inverse->resolution, inverse->cells.data(), inverse->IsGray() ? inverse->tail->links : nullptr};
  }
  return colors;
}

// The order matters. KeepForeAndBackApart asks job.device about search routines, colorizing
// depends on the resolved mode and the settled colours, and the highlight pixel is compared with
// the final background pixel.
void PrepareBlitMode(BlitJob& job, const DrawingPort& port) {
  job.device = CurrentDeviceColors(job.destination.IsIndexed());
  // The bit means off, so highlighting is wanted while it is clear.
  const bool highlighting = !(gLowMemory.highlightModeFlags & kHighlightOff);
  job.mode = pixels::ResolveBlitMode(job.mode, highlighting, job.destination.depth);

  const ColorDrawingPort* colorPort = AsColorPort(&port);
  if (colorPort) {
    SetBlitPixelsFromColorPort(job, *colorPort);
  } else {
    SetBlitPixelsFromOldPort(job, port);
  }
  job.colorize = pixels::NeedsColorizing(job.mode, job.foreColor, job.backColor);
  if (job.mode & kModeArithmeticFlag) SetArithmeticColors(job, colorPort);
}

bool TintsCopy(const DrawingPort& port, int mode, int destinationDepth) {
  if (const ColorDrawingPort* colorPort = AsColorPort(&port)) {
    return pixels::NeedsColorizing(mode, colorPort->foreRgb, colorPort->backRgb);
  }
  if (destinationDepth > 1) {
    return pixels::NeedsColorizing(mode, EightColorValueToRgb(port.foreColor), EightColorValueToRgb(port.backColor));
  }
  // The same plane rule as in SetBlitPixelsFromOldPort, so that both come to the same colours.
  const auto colorOf = [&](uint32_t value) { return OldPortPlanePixel(port, value) ? kBlackRgb : kWhiteRgb; };
  return pixels::NeedsColorizing(mode, colorOf(port.foreColor), colorOf(port.backColor));
}

bool ClipJobToRegions(BlitJob& job, const DrawingPort* port, RegionHandle extraRegion) {
  pixels::ClipRegions regions;
  size_t count = 0;
  for (const RegionHandle region :
       {port ? port->visibleRegion : nullptr, port ? port->clipRegion : nullptr, extraRegion}) {
    // Missing regions are skipped, so the views that are there stand together at the front and
    // `count` covers just those.
    if (region) regions[count++] = ViewOf(region);
  }
  return pixels::ClipToRegions(job, std::span(regions).first(count));
}

}  // namespace hvml::imaging

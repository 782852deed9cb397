// Transfers with any rectangles, bounds, formats, colour tables, regions and modes stay inside their maps.
#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "pixels/mask_rows.h"
#include "pixels/transfer.h"
#include "pixels/transfer_mode.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

using enum PixelFormat;

/// Mostly near the origin, where rectangles meet.
int16_t Coordinate(FuzzedDataProvider& input) {
  const int8_t small = input.ConsumeIntegral<int8_t>();
  // One value in 256 opens the whole 16-bit range; the others are halved to between -63 and 63.
  return small == INT8_MIN ? input.ConsumeIntegral<int16_t>() : small / 2;
}

// The sides are drawn independently, so the rectangle may be empty or inverted.
Rect AnyRect(FuzzedDataProvider& input) {
  return {Coordinate(input), Coordinate(input), Coordinate(input), Coordinate(input)};
}

/// Its memory is exactly what its height and row bytes promise, whatever its width says.
struct Map {
  explicit Map(FuzzedDataProvider& input) {
    const PixelFormat format = input.PickValueInArray(
        {kIndexed1, kIndexed2, kIndexed4, kIndexed8, kB555, kL555, kL565, kRgb, kBgr, kArgb, kBgra, kAbgr, kRgba});
    Rect bounds = AnyRect(input);
    // Keeps the memory small: at most 64 rows of 255 bytes, 16320 in all. A bottom above the top
    // stays as it is, and counts as no rows below.
    bounds.bottom = std::min<int>(bounds.bottom, bounds.top + 64);
    const int rowBytes = input.ConsumeIntegral<uint8_t>();
    bytes.assign(rowBytes * std::max(bounds.Height(), 0), input.ConsumeIntegral<uint8_t>());
    colors.resize(input.ConsumeIntegralInRange(0, 5));
    // Entry values are arbitrary, so they may repeat, come in any order or exceed what the
    // format's pixels can hold.
    for (ColorTableEntry& entry : colors) entry.value = entry.rgb.green = input.ConsumeIntegral<uint16_t>();

    bits = DescribePixels(bytes.data(), rowBytes, bounds, format);
    bits.colorTable = {input.ConsumeIntegralInRange(1, 2), input.ConsumeIntegral<uint16_t>(), colors};
  }

  std::vector<uint8_t> bytes;
  std::vector<ColorTableEntry> colors;
  // Points into the memory of this Map's own vectors, so the Map must outlive each job that uses
  // the description.
  BlitBitsDescription bits;
};

DeviceColors AnyDevice(FuzzedDataProvider& input) {
  // Static because the returned device keeps pointers to the cells after this function has ended.
  static const std::vector<uint8_t> cells(512, 0xFF);
  // The upper 16 bits of the answer are always set: green 0 gives 0xFFFFFFFF and green 0xFFFF
  // gives 0xFFFF0000. Drawing has to cope with pixel values wider than a shallow destination.
  DeviceColors device = {.hasSearchRoutines = input.ConsumeBool(), .pixelOf = [](RgbColor c) { return ~0u - c.green; }};
  if (input.ConsumeBool()) device.inverse = {3, cells.data(), input.ConsumeBool() ? &cells[256] : nullptr};
  return device;
}

void TransferAnything(FuzzedDataProvider& input) {
  const Map source(input);
  const Map destination(input);
  const Map mask(input);
  // The source may be the destination's own map, so that overlapping transfers are tried too. The
  // requested rectangles are unrelated to the maps' bounds.
  BlitJob job = {
      .destination = destination.bits,
      .device = AnyDevice(input),
      .mode = ResolveBlitMode(input.ConsumeIntegralInRange(0, 127), input.ConsumeBool(), destination.bits.depth),
      .colorize = input.ConsumeBool(),
      .forePixel = input.ConsumeIntegral<uint32_t>(),
      .source = input.ConsumeBool() ? source.bits : destination.bits,
      .requestedSourceRect = AnyRect(input),
      .requestedDestinationRect = AnyRect(input),
      .requestedMaskRect = AnyRect(input),
  };
  if (input.ConsumeBool()) job.mask = mask.bits;

  const Rect regionBounds = input.ConsumeBool() ? AnyRect(input) : kWideOpenRect;
  // The coordinates and end marks come in any order, so the region's lines may be unsorted,
  // unpaired or cut short.
  std::vector<int16_t> lines;
  while (input.remaining_bytes() > 0) lines.push_back(input.ConsumeBool() ? Coordinate(input) : kRegionEndMark);
  const imaging::RegionView regions[] = {{regionBounds, lines}};
  // The order matters: the requested rectangles are first cut to the maps, then to the region, and
  // drawing happens only if both calls answer true.
  if (ClipTransferToMaps(job) && ClipToRegions(job, regions)) DrawTransfer(job);
}

}  // namespace
}  // namespace hvml::pixels

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  hvml::pixels::TransferAnything(input);
  return 0;
}

/*
 * Duplicates a matte into a pixel map that owns its pixels, and tells whether two mattes match in
 * layout and colours. CopyMatte draws a plain map into an offscreen world first, because the raw
 * copy takes its bytes from GetWorldPixelsAddress; maps of other versions are copied straight from
 * memory. Both ways end in CopyFromMemory, which builds the result.
 */
#include "media/editing/mattes.h"

#include <tuple>

#include "hvml/bit_transfer.h"
#include "hvml/transfer_modes.h"
#include "support/result.h"

namespace hvml::media {
namespace {

Result<OwnedMatte> CopyFromMemory(PixelMapHandle source) {
  // Inverted bounds count as a height of 0, so the size is 0 and a null address is then accepted;
  // 64 row bytes and 10 rows give 640 bytes.
  const int32_t size = (*source)->RowBytes() * std::max((*source)->bounds.Height(), 0);
  const uint8_t* bytes = GetWorldPixelsAddress(source);
  if (!bytes && size > 0) return Error::kBadParameter;
  OwnedHandle pixels(AllocateHandle(size));
  if (!pixels) return Error::kOutOfMemory;
  std::copy_n(bytes, size, pixels.Get().Data());

  // The pixels still belong to `pixels` here, so a failure frees them.
  const PixelMapHandle copy = AllocPixelMapRecord();
  if (!copy) return Error::kOutOfMemory;
  CopyPixelMapHandle(source, copy);
  (*copy)->baseAddress = reinterpret_cast<uint8_t*>(pixels.Take().As<uint8_t>());
  (*copy)->version = kPixelsInHandle;
  // The copy belongs to no device, and may outlive the source's.
  if ((*copy)->extension) **(*copy)->extension = {.size = sizeof(PixelMapExtension)};
  return OwnedMatte(copy);
}

/// For a map of the host's own making, which may even be the screen.
Result<OwnedMatte> CopyByDrawing(PixelMapHandle source) {
  const PixelMapRecord& map = **source;
  OwnedWorld world;
  TRY(MakeOffscreenWorld(world.Out(), static_cast<PixelFormat>(map.pixelSize), &map.bounds, map.colorTable, nullptr,
                         0));
  const WorldScope current(world.Get());
  const PixelMapHandle pixels = GetWorldPixelMap(world.Get());
  LockWorldPixels(pixels);
  TransferPixelsBetweenMaps(AsBitMap(&map), AsBitMap(*pixels), &map.bounds, &map.bounds, kModeCopy, nullptr);
  UnlockWorldPixels(pixels);
  // The world lasts only as long as this scope, so its pixels are copied once more into a handle.
  return CopyFromMemory(pixels);
}

auto LayoutOf(const PixelMapRecord& map) {
  return std::make_tuple(map.rowBytes, map.bounds, map.version, map.packType, map.packSize, map.horizontalResolution,
                         map.verticalResolution, map.pixelType, map.pixelSize, map.componentCount, map.componentSize,
                         map.pixelFormat);
}

std::span<const ColorTableEntry> ColorsOf(const PixelMapRecord& map) {
  return map.colorTable ? (*map.colorTable)->Entries() : std::span<ColorTableEntry>();
}

}  // namespace

Error CopyMatte(PixelMapHandle matte, PixelMapHandle* copy) {
  if (!copy) return Error::kBadParameter;
  *copy = nullptr;
  if (!matte) return Error::kBadParameter;
  *copy = TRY((*matte)->version == kPixelsPlain ? CopyByDrawing(matte) : CopyFromMemory(matte)).Take();
  return Error::kNone;
}

bool MattesAreAlike(PixelMapHandle a, PixelMapHandle b) {
  if (!a || !b) return a == b;
  // Of the colour entries only the rgb part counts, and a map without a colour table equals one
  // whose table is empty.
  return LayoutOf(**a) == LayoutOf(**b) &&
         std::ranges::equal(ColorsOf(**a), ColorsOf(**b), {}, &ColorTableEntry::rgb, &ColorTableEntry::rgb);
}

}  // namespace hvml::media

/*
 * Keeps or builds an offscreen world of the size, depth and colours that a request names. A world
 * that already fits stays as it is; one that does not is destroyed first, so that its memory is
 * free again when the new height is worked out. That height comes from the memory budget, and
 * after a failed allocation it shrinks by the request's row step, down to the minimum. Whenever an
 * error is returned, the caller's world is null.
 */
#include "compression/sequences/worlds.h"

#include "imaging/devices/devices.h"
#include "imaging/scopes.h"
#include "support/geometry.h"
#include "support/pixel_format.h"
#include "support/result.h"

namespace hvml::compression {
namespace {

constexpr int32_t kKilobyte = 1024;
/// With this much free, a world may take all but a reserve.
constexpr int32_t kPlentifulMemory = 768 * kKilobyte;
constexpr int32_t kReserveBesideTemporaryWorld = 128 * kKilobyte;
constexpr int32_t kReserveBesideLastingWorld = 512 * kKilobyte;
/// Below this, a world may take a smaller part of its share.
constexpr int32_t kSmallShare = 32 * kKilobyte;

/// The share of the free memory that a world may take. One that lives on leaves more to others.
int32_t Budget(bool isTemporary) {
  int32_t free = 0;
  int32_t contiguous = 0;
  GetReclaimableSpace(&free, &contiguous);
  if (free >= kPlentifulMemory) return free - (isTemporary ? kReserveBesideTemporaryWorld : kReserveBesideLastingWorld);

  // With 100 KB free, a temporary world gets half, 50 KB. A lasting one has a share of 50 KB and
  // gets 25 KB. With 40 KB free its share is 20 KB, below the small limit, so it gets a quarter of
  // that, 5 KB.
  const int32_t share = isTemporary ? free : free / 2;
  return share / (share < kSmallShare ? 4 : 2);
}

bool HasColors(const PixelMapRecord& map, ColorTableHandle colors) {
  return !colors || (map.colorTable && (*map.colorTable)->seed == (*colors)->seed);
}

bool Fits(const PixelMapRecord& map, PixelFormat format, const WorldRequest& request) {
  const bool hasFormat = IsFourCharacterFormat(format) ? map.pixelFormat == format : map.pixelSize == DepthOf(format);
  return hasFormat && map.bounds == RectOfSize(request.width, request.rows) && HasColors(map, request.colors);
}

int AffordableRows(const WorldRequest& request, int rowBytes) {
  if (request.rowStep <= 0) return request.rows;
  // A budget of 100000 bytes with rows of 640 bytes and a step of 16 gives 156 rows, rounded down
  // to 144. The minimum wins over the budget, and the requested rows cap both.
  const int affordable = Budget(request.isTemporary) / rowBytes / request.rowStep * request.rowStep;
  return std::min(std::max({affordable, request.minimumRows, 1}), request.rows);
}

void Erase(OffscreenWorld world) {
  const PixelMapRecord& map = **world->pixelMap;
  // Up to 8 bits, a pixel is an index, and index 0 is taken as white; deeper pixels are white with
  // all bits set.
  const uint8_t white = map.pixelSize <= 8 ? 0x00 : 0xFF;
  std::fill_n(GetWorldPixelsAddress(world->pixelMap), map.RowBytes() * map.bounds.Height(), white);
}

}  // namespace

Error MakeOrUpdateSequenceWorld(OffscreenWorld& world, const WorldRequest& request) {
  const PixelFormat format = FormatOfDepth(request.depth);
  if (world && Fits(**world->pixelMap, format, request)) return Error::kNone;
  if (world) DestroyOffscreenWorld(std::exchange(world, nullptr));

  const int bits = DepthOf(format);
  if (request.width < 1 || request.rows < 1 || bits == 0) return Error::kBadParameter;
  const int64_t rowBytes = PaddedRowBytes(request.width, bits);
  if (rowBytes > kRowBytesMask || request.rows > INT16_MAX) return Error::kOutOfMemory;

  const OwnedColorTable grays(IsGray(format) ? GetColorTableById(static_cast<int16_t>(request.depth)) : nullptr);
  const ColorTableHandle colors = grays ? grays.Get() : request.colors;
  // A device of another depth or with other colours is left out, and the flag that relies on it
  // goes too.
  const bool deviceFits = request.device && imaging::MapOf(request.device).pixelSize == bits &&
                          HasColors(imaging::MapOf(request.device), colors);
  const DeviceHandle device = deviceFits ? request.device : nullptr;
  const uint32_t flags = device ? request.worldFlags : request.worldFlags & ~kWorldForGivenDevice;

  int rows = AffordableRows(request, static_cast<int>(rowBytes));
  do {
    const Rect bounds = RectOfSize(request.width, rows);
    if (!Failed(MakeOffscreenWorld(&world, WithoutGray(format), &bounds, colors, device, flags))) {
      if (request.isTemporary) Erase(world);
      return Error::kNone;
    }
    rows -= request.rowStep;
  } while (request.rowStep > 0 && rows >= std::max(request.minimumRows, 1));
  world = nullptr;
  return Error::kOutOfMemory;
}

}  // namespace hvml::compression

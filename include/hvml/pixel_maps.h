// The records that describe an image in memory: bit maps, pixel maps and their colour tables.
#pragma once

#include <span>

#include "hvml/call.h"
#include "hvml/pixel_formats.h"

namespace hvml {

/// A word of row bytes keeps the count in its low bits and says in its high bits what kind of record holds it.
enum RowBytesBits : uint16_t {
  kRowBytesMask = 0x3FFF,
  kPixelMapMark = 0x8000,   ///< The record is a whole PixelMapRecord.
  kColorPortMark = 0xC000,  ///< The record is the bits field of a colour port: its first word is a PixelMapHandle.
};

inline constexpr int16_t kIndexedPixels = 0;
inline constexpr int16_t kDirectPixels = 16;
inline constexpr Fixed kScreenResolution = 72 * kFixedOne;

/// What a pixel map's version word says about its base address.
enum PixelStorageState : int16_t {
  kPixelsPlain = 0,
  kPixelsLocked = 1,    ///< The base is the block of a locked handle.
  kPixelsInHandle = 2,  ///< The base is an unlocked handle to the pixels.
  kPixelsFixed = 4,     ///< The base is the address of a world's pixels, which never move.
};

/// How the screen is reached and who owns a device's pixels: in a DeviceHostRecord and in a PixelMapExtension.
enum HostAccessFlags : uint32_t {
  kHostDrawn = 1 << 0,    ///< The pixels are not in memory; GDI draws them.
  kHostSurface = 1 << 1,  ///< The base address is a surface that must be locked first.
  kHostNoWindowCheck = 1 << 2,
  kHostCallerStorage = 1 << 3,
  kHostDirectDraw = 1 << 4,
  kHostDci = 1 << 5,
  kHostGdi = 1 << 6,
  kHostMethodChosen = 1 << 7,
};

inline constexpr uint16_t kDeviceColorTable = 0x8000;   ///< In a table's flags: an entry's index is its position.
inline constexpr uint16_t kPaletteColorTable = 0x4000;  ///< An entry's value names an entry of the port's palette.

#pragma pack(push, 2)

/// A one-bit image; or, as its row bytes tell, the start of a pixel map or the bits field of a colour port.
struct BitMapRecord {
  uint8_t* baseAddress;
  uint16_t rowBytes;
  Rect bounds;
};
static_assert(OnTarget(sizeof(BitMapRecord) == 14));

struct ColorTableEntry {
  uint16_t value;
  RgbColor rgb;

  friend constexpr bool operator==(const ColorTableEntry&, const ColorTableEntry&) = default;
};

/// The header of a colour table; its entries follow it in the same block.
struct ColorLookupTable {
  int32_t seed;  ///< Names the contents: every change brings a new one.
  uint16_t flags;
  int16_t lastIndex;

  static constexpr int32_t BytesFor(int count) { return sizeof(ColorLookupTable) + count * sizeof(ColorTableEntry); }

  size_t Count() const { return lastIndex < 0 ? 0 : lastIndex + 1; }
  std::span<ColorTableEntry> Entries() { return {reinterpret_cast<ColorTableEntry*>(this + 1), Count()}; }
  std::span<const ColorTableEntry> Entries() const {
    return {reinterpret_cast<const ColorTableEntry*>(this + 1), Count()};
  }
};
static_assert(sizeof(ColorLookupTable) == 8 && sizeof(ColorTableEntry) == 8);

struct PixelMapExtension {
  int32_t size;
  uint32_t flags;  ///< HostAccessFlags.
  DeviceHandle device;
  uint32_t reserved[4];
};
static_assert(OnTarget(sizeof(PixelMapExtension) == 28));

struct PixelMapRecord {
  uint8_t* baseAddress;
  uint16_t rowBytes;  ///< With kPixelMapMark; see RowBytes().
  Rect bounds;
  int16_t version;  ///< A PixelStorageState.
  int16_t packType;
  int32_t packSize;
  Fixed horizontalResolution;
  Fixed verticalResolution;
  int16_t pixelType;
  int16_t pixelSize;
  int16_t componentCount;
  int16_t componentSize;
  PixelFormat pixelFormat;  ///< kNone leaves it to the pixel size.
  ColorTableHandle colorTable;
  PixelMapExtension** extension;

  int RowBytes() const { return rowBytes & kRowBytesMask; }
};
static_assert(OnTarget(sizeof(PixelMapRecord) == 50 && offsetof(PixelMapRecord, pixelSize) == 32 &&
                       offsetof(PixelMapRecord, colorTable) == 42));

#pragma pack(pop)

/// For calls that take either kind of map.
inline const BitMapRecord* AsBitMap(const PixelMapRecord* map) { return reinterpret_cast<const BitMapRecord*>(map); }

/// Follows the bits field of a colour port to its pixel map; any other record is its own answer.
inline BitMapRecord* ResolvePortBits(BitMapRecord* bits) {
  if ((bits->rowBytes & kColorPortMark) != kColorPortMark) return bits;
  return *reinterpret_cast<BitMapRecord**>(bits->baseAddress);
}
inline const BitMapRecord* ResolvePortBits(const BitMapRecord* bits) {
  return ResolvePortBits(const_cast<BitMapRecord*>(bits));
}

/// The pixel map that `bits` is or leads to; null for a plain bit map.
inline const PixelMapRecord* AsPixelMap(const BitMapRecord* bits) {
  return bits->rowBytes & kPixelMapMark ? reinterpret_cast<const PixelMapRecord*>(ResolvePortBits(bits)) : nullptr;
}

/// A new pixel map like the current device's, with a blank colour table and an extension of its own; null on failure.
inline constexpr Call<30, 139, PixelMapHandle()> AllocPixelMapRecord;
/// Frees the map with its colour table and its extension. A null handle is ignored.
inline constexpr Call<30, 140, void(PixelMapHandle map)> FreePixelMapHandle;
/// The destination keeps its own colour table and extension handles, which take the source's contents.
inline constexpr Call<30, 141, void(PixelMapHandle source, PixelMapHandle destination)> CopyPixelMapHandle;
/// Copies the record, but the destination keeps its colour table and extension handles, which take the source's
/// contents.
inline constexpr Call<30, 226, void(const PixelMapRecord* source, PixelMapRecord* destination)> CopyPixelMapFields;

}  // namespace hvml

// Colour: the current port's colours, colour tables, and the mapping between colours and the current device's pixels.
#pragma once

#include "hvml/pixel_maps.h"

namespace hvml {

inline constexpr RgbColor kBlackRgb = {0, 0, 0};
inline constexpr RgbColor kWhiteRgb = {0xFFFF, 0xFFFF, 0xFFFF};

/// The colours of a classic port.
enum EightColor : uint32_t {
  kWhiteColor = 30,
  kBlackColor = 33,
  kYellowColor = 69,
  kMagentaColor = 137,
  kRedColor = 205,
  kCyanColor = 273,
  kGreenColor = 341,
  kBlueColor = 409,
};

/// The low byte of an entry's value in a device's colour table. The high byte is the id of the client that set it.
enum DeviceColorFlags : uint16_t {
  kColorIsProtected = 0x80,  ///< It cannot be changed.
  kColorIsReserved = 0x40,   ///< No colour is mapped to it.
};

/// Ids of built-in colour tables: a depth of 1, 2, 4 or 8, alone or added to one of the first two.
enum ColorTableId : int16_t { kGrayTableBase = 32, kHighlightTableBase = 64, kEightColorTableId = 127 };
/// Smaller seeds, from 0 up, name the built-in tables.
inline constexpr int32_t kFirstFreeSeed = 1023;

#pragma pack(push, 2)

/// The header of a table that finds the entry nearest to a colour. A byte for each cell of the colour cube follows it.
struct InverseTable {
  int32_t seed;        ///< Of the colour table that it was built from.
  int16_t resolution;  ///< Bits of each component that choose a cell: 3, 4 or 5.
};
static_assert(sizeof(InverseTable) == 6);

/// The header of a list of colour indices, which follow it.
struct ColorIndexList {
  static constexpr uint16_t kNoIndex = 0xFFFF;

  int16_t lastSlot;

  std::span<uint16_t> Slots() { return {reinterpret_cast<uint16_t*>(this + 1), lastSlot < 0 ? 0u : lastSlot + 1u}; }
};

#pragma pack(pop)

using InverseTableHandle = InverseTable**;

// The current port.

/// These two answer the value stored in the port: a pixel value, or an EightColor.
inline constexpr Call<30, 155, uint32_t(const RgbColor* color)> SetForeRgb;
/// The same for the background colour.
inline constexpr Call<30, 156, uint32_t(const RgbColor* color)> SetBackRgb;
/// The port's foreground colour.
inline constexpr Call<30, 160, void(RgbColor* color)> GetForeRgb;
/// The port's background colour.
inline constexpr Call<30, 161, void(RgbColor* color)> GetBackRgb;
/// Sets the foreground from an EightColor; a colour port stores the RGB colour that it stands for.
inline constexpr Call<30, 34, void(uint32_t eightColor)> SetForeColorValue;
/// The same for the background.
inline constexpr Call<30, 35, void(uint32_t eightColor)> SetBackColorValue;
/// In a plain port that draws into a 1-bit map, the bit of the EightColor values that gives each pixel.
inline constexpr Call<30, 36, void(int16_t bit)> SetColorPlaneBit;
/// The colour that the blend and arithmetic modes use. Only a colour port has one.
inline constexpr Call<30, 165, void(const RgbColor* color)> SetPortOpColor;
/// The port's own highlight colour. Only a colour port has one.
inline constexpr Call<30, 166, void(const RgbColor* color)> SetPortHiliteColor;

// Colour tables.

/// A table for the caller to keep: the 'clut' resource of this id, or else the built-in one; null when there is
/// neither.
inline constexpr Call<30, 168, ColorTableHandle(int16_t id)> GetColorTableById;
/// Releases a table and any handles that it holds.
inline constexpr Call<30, 167, void(ColorTableHandle table)> FreeColorTableHandle;
/// A seed no table has had yet; it skips those of the built-in tables.
inline constexpr Call<30, 178, int32_t()> NextColorTableSeed;

// Mapping on the current device.

/// The pixel value that comes nearest. The device's search routines are asked first.
inline constexpr Call<30, 189, uint32_t(const RgbColor* color)> RgbToColorIndex;
/// The colour of a pixel value on the current device.
inline constexpr Call<30, 190, void(uint32_t value, RgbColor* color)> ColorIndexToRgb;
/// The device's complement routines are asked first.
inline constexpr Call<30, 191, void(RgbColor* color)> ComplementRgb;
/// Whether the device has this colour, as finely as it tells colours apart.
inline constexpr Call<30, 192, bool(const RgbColor* color)> IsExactDeviceColor;
/// Sets each entry's value to the pixel value of its colour: on the device, or else among the colours of `target`.
inline constexpr Call<30, 193, void(ColorTableHandle table, int16_t resolution, ColorTableHandle target)>
    MatchColorTableEntries;
/// Null or zero, for any argument, stands for the current device's.
inline constexpr Call<30, 194, void(ColorTableHandle table, InverseTableHandle inverse, int16_t resolution)>
    BuildInverseLookupTable;

// The entries of the current device, which must be an indexed one.

/// The owner that the entries reserved next are marked with.
inline constexpr Call<30, 199, void(int16_t id)> SetDeviceClientId;
/// Protects an entry against changes by others, or lifts that. An index outside the table is ignored.
inline constexpr Call<30, 200, void(int16_t index, bool protect)> ProtectDeviceColor;
/// Reserves an entry for the caller, or frees it, and gives the table a new seed.
inline constexpr Call<30, 201, void(int16_t index, bool reserve)> ReserveDeviceColor;
/// Sets `last` + 1 entries from `start` on; with a negative start, each to the index in its own value.
inline constexpr Call<30, 202, void(int16_t start, int16_t last, ColorTableEntry* entries)> SetDeviceColorEntries;
/// Copies the listed entries of `source` (null: the device's table) into `result`, which is sized to fit.
inline constexpr Call<30, 203, void(ColorTableHandle source, ColorTableHandle result, ColorIndexList* list)>
    CollectColorEntries;
/// Copies the entries of `source` to the listed places of `target` (null: the device's table).
inline constexpr Call<30, 204, void(ColorTableHandle source, ColorTableHandle target, ColorIndexList* list)>
    WriteBackColorEntries;

}  // namespace hvml

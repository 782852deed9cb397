// The pointer. The host draws it, so the calls that would guard it against drawing need no work.
#pragma once

#include "hvml/call.h"

namespace hvml {

#pragma pack(push, 2)

/// Sixteen rows of sixteen pixels, each row most significant byte first.
struct CursorRecord {
  uint16_t image[16];
  uint16_t mask[16];
  Point hotSpot;
};
static_assert(sizeof(CursorRecord) == 68);

struct ColorCursorRecord {
  int16_t type;
  PixelMapHandle map;
  Handle data;
  Handle expandedData;
  int16_t expansionState;
  Handle expandedMap;
  CursorRecord plain;
  uint32_t reserved;
  int32_t seed;
};
static_assert(OnTarget(sizeof(ColorCursorRecord) == 96 && offsetof(ColorCursorRecord, plain) == 20));

#pragma pack(pop)

using CursorHandle = CursorRecord**;
using ColorCursorHandle = ColorCursorRecord**;

/// These two nest as the host's display count does.
inline constexpr Call<30, 18, void()> HideHostCursor;
/// Undoes one HideHostCursor.
inline constexpr Call<30, 19, void()> ShowHostCursor;

/// Shows the cursor, made from its image, mask and hot spot. Null or a cursor that cannot be made keeps the one shown.
inline constexpr Call<30, 17, void(const CursorRecord* cursor)> SetToolboxCursor;
/// Shows the one-bit form of a colour cursor.
inline constexpr Call<30, 170, void(ColorCursorHandle cursor)> SetColorCursorImage;

/// The 'CURS' resource of this id, or null. Leaves the imaging error alone.
inline constexpr Call<30, 211, CursorHandle(int16_t id)> LoadCursorResource;
/// A new colour cursor from the 'crsr' resource of this id; null on failure.
inline constexpr Call<30, 169, ColorCursorHandle(int16_t id)> LoadColorCursorResource;
/// Frees the cursor and all that it holds. Null is ignored.
inline constexpr Call<30, 172, void(ColorCursorHandle cursor)> DisposeColorCursor;

/// These four do nothing: the host draws the cursor.
inline constexpr Call<30, 16, void()> CursorStub16;
/// Does nothing.
inline constexpr Call<30, 20, void()> CursorStub20;
/// Does nothing.
inline constexpr Call<30, 171, void()> CursorStub171;
/// Does nothing.
inline constexpr Call<30, 214, void(const Rect* global, Point offset)> GuardCursorRect;

}  // namespace hvml

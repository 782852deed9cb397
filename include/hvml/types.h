// The small types that every manager speaks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hvml/errors.h"

namespace hvml {

/// Checks a record's size or a field's offset in a static_assert. Layouts that hold addresses are fixed only for the
/// 32-bit target, so the check passes where the headers are compiled for anything else.
consteval bool OnTarget(bool layoutHolds) { return sizeof(void*) != 4 || layoutHolds; }

using Fixed = int32_t;  ///< 16.16 fixed point.
using Fract = int32_t;  ///< 2.30 fixed point.
inline constexpr Fixed kFixedOne = 0x10000;
inline constexpr Fract kFractOne = 0x40000000;

/// A truth value in a record or a host's routine: one byte, of which any value but zero means true.
using Flag = uint8_t;

/// A tag of four characters, the first in the high byte: "moov"_cc.
using FourCc = uint32_t;

consteval FourCc operator""_cc(const char* text, size_t length) {
  if (length != 4) __builtin_unreachable();
  FourCc code = 0;
  for (size_t i = 0; i < length; ++i) code = code << 8 | static_cast<uint8_t>(text[i]);
  return code;
}

/// A relocatable block of the memory manager: the address of a word that holds the block's address.
/// A handle to a known record is spelled `Record**` and converts to this type by itself.
class Handle {
 public:
  Handle() = default;
  constexpr Handle(std::nullptr_t) : word_(nullptr) {}
  template <typename Record>
  Handle(Record** typed) : word_(static_cast<uint8_t**>(const_cast<void*>(static_cast<const void*>(typed)))) {}

  /// Where the block is now; null when the handle is empty or purged. Resizing an unlocked handle may move it.
  template <typename Record = uint8_t>
  Record* Data() const {
    return reinterpret_cast<Record*>(*word_);
  }

  template <typename Record>
  Record** As() const {
    return reinterpret_cast<Record**>(word_);
  }

  explicit constexpr operator bool() const { return word_ != nullptr; }
  friend constexpr bool operator==(Handle, Handle) = default;

 private:
  uint8_t** word_;
};

#pragma pack(push, 2)

/// A pixel is the unit square below and to the right of its point.
struct Point {
  int16_t v;
  int16_t h;

  friend constexpr bool operator==(Point, Point) = default;
};

/// Covers top <= v < bottom and left <= h < right.
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return bottom <= top || right <= left; }
  constexpr Point TopLeft() const { return {top, left}; }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct RgbColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;

  friend constexpr bool operator==(const RgbColor&, const RgbColor&) = default;
};

/// Maps the row vector (x, y, 1). The last column is 2.30, the others are 16.16.
struct TransformMatrix3x3 {
  int32_t m[3][3];

  friend constexpr bool operator==(const TransformMatrix3x3&, const TransformMatrix3x3&) = default;
};

#pragma pack(pop)

inline constexpr TransformMatrix3x3 kIdentityMatrix = {{{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {0, 0, kFractOne}}};

/// A length byte and up to `kCapacity` characters. One that a caller points to may be no longer than its text, so
/// read it with View() and write it with Assign(); never copy it whole.
template <size_t kCapacity>
struct BoundedPString {
  uint8_t length;
  char text[kCapacity];

  static constexpr BoundedPString From(std::string_view source) {
    BoundedPString string{};
    string.Assign(source);
    return string;
  }

  constexpr std::string_view View() const { return {text, length < kCapacity ? length : kCapacity}; }

  /// Keeps as much of `source` as fits.
  constexpr void Assign(std::string_view source) {
    const size_t kept = std::min(source.size(), kCapacity);
    std::char_traits<char>::move(text, source.data(), kept);
    length = static_cast<uint8_t>(kept);
  }
};
using PString = BoundedPString<255>;

/// Names a registered component or an open instance of one; zero names nothing.
enum class ComponentId : uint32_t { kNone = 0 };
using Component = ComponentId;
using ComponentInstance = ComponentId;

// Records that one manager defines and the calls of others pass along.
struct ColorDrawingPort;
struct ColorLookupTable;
struct DisplayDevice;
struct DrawingPort;
struct FileSpec;
struct ImageDescription;
struct InputEvent;
struct MediaRecord;
struct MovieRecord;
struct PictureRecord;
struct PixelMapRecord;
struct RegionRecord;
struct TimeBaseRecord;
struct TimeRecord;
struct TrackRecord;

using ColorTableHandle = ColorLookupTable**;
using DeviceHandle = DisplayDevice**;
using ImageDescriptionHandle = ImageDescription**;
using PictureHandle = PictureRecord**;
using PixelMapHandle = PixelMapRecord**;
using RegionHandle = RegionRecord**;
using Movie = MovieRecord**;
using Track = TrackRecord**;
using Media = MediaRecord**;

}  // namespace hvml

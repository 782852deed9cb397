// One-bit icon images, and the parts of a stored colour icon.
#pragma once

#include <optional>

#include "hvml/icons.h"
#include "support/bytes.h"

namespace hvml::icons {

inline constexpr int kLargeSide = 32;

/// A one-bit image of up to 32 x 32 pixels.
struct Tile {
  static constexpr int kRowBytes = kLargeSide / 8;

  /// Takes whole rows of `rowBytes` each.
  static Tile FromRows(ByteView rows, int rowBytes);

  /// The leftmost pixel is the highest bit.
  uint32_t Row(int v) const;
  void SetRow(int v, uint32_t pixels);
  BitMapRecord AsBitMap(const Rect& bounds) { return {bytes, kRowBytes, bounds}; }

  alignas(uint32_t) uint8_t bytes[kLargeSide * kRowBytes] = {};
};

/// What the transform word says.
struct Look {
  enum Mode { kPlain, kDimmed = kIconDimmed, kOffline = kIconOffline, kOpen = kIconOpen };

  explicit Look(int16_t transform)
      : mode(Mode(transform & kOpen)),
        label(static_cast<uint16_t>(transform) / kIconLabelUnit % 16),
        selected(transform & kIconSelected) {}

  Mode mode;
  int label;
  bool selected;
};

/// The image as a mode other than the plain one shows it.
Tile TransformedImage(const Tile& image, const Tile& mask, int height, Look::Mode mode);

/// The smallest rectangle round the set pixels; empty if there are none.
Rect BoxOfSetBits(const BitMapRecord& bits);

/// `rect`, moved so that `box`, which lies in its coordinates, meets the edges of it that `alignment` names.
Rect AlignedRect(const Rect& rect, const Rect& box, int16_t alignment);

struct ColorIconParts {
  ByteView headersAndBits;
  ByteView colorTable;
  ByteView pixels;
};

/// Of a 'cicn' whose fields are in host order. Nothing when its headers promise more than it holds.
std::optional<ColorIconParts> SplitColorIcon(ByteView resource);

}  // namespace hvml::icons

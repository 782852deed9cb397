// What a picture asks for, one step at a time: checked, in host order, and in the picture's own coordinates.
//
// Whatever a step refers to belongs to its parser, and is good until the next step.
#pragma once

#include <optional>
#include <variant>

#include "hvml/ports.h"
#include "imaging/pictures/format.h"
#include "imaging/ports/pattern_use.h"
#include "support/bytes.h"

namespace hvml::imaging {

/// The words of a whole RegionRecord or PolygonRecord, with what follows it.
using ShapeWords = std::span<const int16_t>;

/// An image whose rows are next in the picture.
struct PictureImage {
  /// Without pixels or handles. Its rows hold all of its bounds, and its format fits its pixel size.
  PixelMapRecord map;
  std::optional<ColorLookupTable> colorHeader;
  /// As many as the header says: at most 256.
  std::span<const ColorTableEntry> colors;
  /// The word that stood for the table's handle where the picture was made.
  uint32_t storedColorTable = 0;

  int RowBytes() const { return map.rowBytes & ~kPixelMapMark; }
};

namespace step {

struct Nothing {};
struct End {};

// Settings. The opcode tells those of one type apart.

struct SetNumber {
  PictureOpcode what;
  int32_t value = 0;
};

struct SetColor {
  PictureOpcode what;
  RgbColor color;
};

struct SetPair {
  PictureOpcode what;
  Point pair;
};

struct SetClip {
  ShapeWords region;
};

struct SetTextScale {
  Point numerator;
  Point denominator;
};

struct NameFont {
  int16_t number;
  std::string_view name;
};

struct SetPattern {
  PatternUse use;
  Pattern bits;
};

struct SetRgbPattern {
  PatternUse use;
  RgbColor color;
};

struct SetImagePattern {
  PatternUse use;
  int16_t type;
  Pattern fallback;
  PictureImage image;
};

// Drawing. Every verb is one of the five.

struct DrawLine {
  Point from;
  Point to;
};

struct DrawCharacters {
  Point location;
  ByteView text;
};

/// A rectangle, a rounded rectangle, an oval or an arc.
struct DrawInRect {
  PictureOpcode kind;
  DrawingVerb verb;
  Rect rect;
  int16_t startAngle = 0;
  int16_t arcAngle = 0;
};

struct DrawPolygon {
  DrawingVerb verb;
  ShapeWords polygon;
};

struct DrawRegion {
  DrawingVerb verb;
  ShapeWords region;
};

struct DrawImage {
  PictureImage image;
  Rect sourceRect;
  Rect destinationRect;
  int16_t mode;
  ShapeWords mask;  ///< Empty when there is none.
};

struct Comment {
  int16_t kind;
  std::optional<ByteView> data;
};

/// An opcode above kOpEnd. Whoever gets it must take its data from the stream.
struct Extension {
  uint16_t opcode;
  int16_t version;
};

}  // namespace step

using PictureStep =
    std::variant<step::Nothing, step::End, step::SetNumber, step::SetColor, step::SetPair, step::SetClip,
                 step::SetTextScale, step::NameFont, step::SetPattern, step::SetRgbPattern, step::SetImagePattern,
                 step::DrawLine, step::DrawCharacters, step::DrawInRect, step::DrawPolygon, step::DrawRegion,
                 step::DrawImage, step::Comment, step::Extension>;

}  // namespace hvml::imaging

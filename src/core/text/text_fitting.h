// Truncating and breaking text, by whatever measures it.
#pragma once

#include <optional>
#include <span>

#include "hvml/text_fitting.h"

namespace hvml::core {

/// Answers the width of some text in pixels.
using TextMeasure = int(std::string_view text);

struct ByteHit {
  size_t index;
  bool inLeftHalf;
};

/// The byte that lies a positive distance from the text's left edge; nothing beyond its right edge.
std::optional<ByteHit> ByteAtPosition(TextMeasure* measure, std::string_view text, Fixed position);

/// The text is the first `length` bytes of `room`. Answers its new length, or nothing if it fits as it is.
std::optional<size_t> TruncateWithDots(TextMeasure* measure, int width, std::span<char> room, size_t length, int mode);

struct LineBreak {
  TextBreak kind;
  int32_t offset;

  friend constexpr bool operator==(LineBreak, LineBreak) = default;
};

LineBreak FindLineBreak(TextMeasure* measure, std::string_view text, int32_t start, int32_t end, Fixed width,
                        bool mayBreakWord);

WordBounds WordAround(std::string_view text, int16_t offset);

}  // namespace hvml::core

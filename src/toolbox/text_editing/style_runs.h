// The runs of a styled text, and styles as they arrive from outside.
#pragma once

#include "hvml/text_editing.h"
#include "support/buffer.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::text_editing {

/// At least one run, and then the end mark, which starts one past the text's end.
using RunList = std::span<const EditStyleRun>;

struct TextRange {
  int start;
  int end;

  int Length() const { return end - start; }
  bool IsEmpty() const { return end <= start; }
  friend bool operator==(TextRange, TextRange) = default;
};

/// The end mark of the longest text wraps.
constexpr EditStyleRun EndMark(int textLength) { return {static_cast<int16_t>(textLength + 1), -1}; }
inline int TextLengthOf(RunList runs) { return static_cast<uint16_t>(runs.back().start - 1); }

/// The first or the last run for an offset outside the text.
size_t RunOfOffset(RunList runs, int offset);
TextRange RangeOfRun(RunList runs, size_t run);

/// The runs once `replaced` has given way to `length` bytes in the runs `inserted`, which count from those bytes and
/// have no end mark. Bytes before the first of them go on in the style before. Equal neighbours are joined.
Result<Buffer<EditStyleRun>> SpliceRuns(RunList runs, TextRange replaced, int length,
                                        std::span<const EditStyleRun> inserted);

/// The entries of a style scrap that are whole, ascending and inside a text of this length.
Result<Buffer<EditScrapEntry>> ReadStyleScrap(ByteView scrap, int textLength);

}  // namespace hvml::text_editing

// Measuring a text that comes in runs of styles, and breaking it into lines. A plain text is one run.
#pragma once

#include "core/text/text_fitting.h"
#include "toolbox/text_editing/style_runs.h"

namespace hvml::text_editing {

/// A view, good until the text or its runs change.
struct StyledText {
  std::string_view text;
  RunList runs;
  std::span<const EditStyleEntry> styles;
  /// Chooses the style that `measure` goes by.
  void (*selectFont)(const EditTextStyle& style);
  core::TextMeasure* measure;

  int Length() const { return static_cast<int>(text.size()); }
  std::string_view Bytes(TextRange range) const { return text.substr(range.start, range.Length()); }
  const MeasuredEditStyle& StyleOfRun(size_t run) const { return styles[runs[run].styleIndex].style; }
  const MeasuredEditStyle& StyleAt(int offset) const { return StyleOfRun(RunOfOffset(runs, offset)); }
  bool FollowsLineEnd(int offset) const { return offset > 0 && offset <= Length() && text[offset - 1] == kLineEndKey; }
};

/// Steps through the parts of a range that each have one style.
class Pieces {
 public:
  struct Piece {
    TextRange range;
    const MeasuredEditStyle& style;
  };

  Pieces(const StyledText& text, TextRange range)
      : text_(text), rest_(range), run_(RunOfOffset(text.runs, range.start)) {}

  Pieces begin() const { return *this; }
  static std::default_sentinel_t end() { return {}; }
  bool operator==(std::default_sentinel_t) const { return rest_.IsEmpty() || run_ + 1 >= text_.runs.size(); }
  Piece operator*() const { return {{rest_.start, PieceEnd()}, text_.StyleOfRun(run_)}; }
  void operator++() {
    rest_.start = PieceEnd();
    ++run_;
  }

 private:
  int PieceEnd() const { return std::min(rest_.end, RangeOfRun(text_.runs, run_).end); }

  StyledText text_;
  TextRange rest_;
  size_t run_;
};

int WidthOf(const StyledText& text, TextRange range);
/// The largest height and the largest ascent.
EditLineHeight HeightOf(const StyledText& text, TextRange range);

/// An offset, and whether it goes with the byte after it or the one before.
struct TextPlace {
  int offset;
  bool leading;

  friend bool operator==(TextPlace, TextPlace) = default;
};

/// The place nearest to a distance from the range's left edge.
TextPlace PlaceAtDistance(const StyledText& text, TextRange range, int distance);
/// The word, the stretch of spaces or the single other character at a place, within its run.
TextRange WordAt(const StyledText& text, TextPlace place);

/// Where the line after the one at `start` starts: at least one byte further on.
int LineEndFrom(const StyledText& text, int start, int width);

/// The start of each line, and then the text's length.
using LineStarts = std::span<const int16_t>;

/// The last line for an offset at the text's end; 0 when there are no lines.
int LineHolding(LineStarts starts, int offset);

/// Lines that take the place of `replacedCount` old ones from `firstLine` on. Those after them only move.
struct BrokenLines {
  int firstLine;
  int replacedCount;
  Buffer<int16_t> ends;
};

/// Breaks again only what may have changed now that `replaced` of the old text has given way to `length` bytes.
Result<BrokenLines> BreakChangedLines(const StyledText& text, int width, LineStarts old, TextRange replaced,
                                      int length);

}  // namespace hvml::text_editing

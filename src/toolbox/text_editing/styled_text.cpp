/*
 * Measures text whose style changes from run to run, and finds where its lines break. Pieces cuts
 * a range at the run borders, and the font of a piece must be selected before `measure` is used on
 * it. LineEndFrom finds one line end, by words if it can and by characters if not.
 * BreakChangedLines repeats that from shortly before a change until the new breaks meet the old
 * ones.
 */
#include "toolbox/text_editing/styled_text.h"

#include "support/fixed_point.h"

namespace hvml::text_editing {
namespace {

/// A break depends on the byte that overflows the line, and on the one after it.
constexpr int kBreakLookahead = 2;

enum class CharacterClass { kWord, kSpace, kOther };

CharacterClass ClassOf(char character) {
  const auto between = [&](char low, char high) { return character >= low && character <= high; };
  // A plain char can be signed, so the test for bytes above 127 needs the cast.
  const bool accented = static_cast<uint8_t>(character) > INT8_MAX;
  if (between('a', 'z') || between('A', 'Z') || between('0', '9') || character == '\'' || accented) {
    return CharacterClass::kWord;
  }
  return character == ' ' ? CharacterClass::kSpace : CharacterClass::kOther;
}

/// Where the breaker would end the first line of the range; not past its start if the first word is too wide.
int WordBreakIn(const StyledText& text, TextRange rest, int width) {
  for (const auto [range, style] : Pieces(text, rest)) {
    text.selectFont(style.text);
    // The breaker gets the whole rest along with the piece's bounds in it, so the offset it finds
    // counts from the start of the line.
    const core::LineBreak found = core::FindLineBreak(text.measure, text.Bytes(rest), range.start - rest.start,
                                                      range.end - rest.start, math::LongToFixed(width), false);
    if (found.kind != TextBreak::kNone) return rest.start + found.offset;
    // What this piece took is gone for the next one. The width stops at 0 rather than turning
    // negative.
    if (range.end < rest.end) width = std::max(width - text.measure(text.Bytes(range)), 0);
  }
  return rest.end;
}

/// After the last byte that fits, or the line end that follows it.
int CharacterBreakIn(const StyledText& text, TextRange rest, int width) {
  int end = PlaceAtDistance(text, rest, width).offset;
  // The nearest place can lie just past the limit. With bytes 10 wide and a width of 57, it is
  // offset 6, at 60, so the end steps back to 5.
  if (WidthOf(text, {rest.start, end}) > width) --end;
  // Even a byte wider than the line is taken, or the breaking would not advance.
  end = std::max(end, rest.start + 1);
  return text.FollowsLineEnd(end + 1) && !text.FollowsLineEnd(end) ? end + 1 : end;
}

}  // namespace

int WidthOf(const StyledText& text, TextRange range) {
  int width = 0;
  for (const auto piece : Pieces(text, range)) {
    text.selectFont(piece.style.text);
    width += text.measure(text.Bytes(piece.range));
  }
  return width;
}

EditLineHeight HeightOf(const StyledText& text, TextRange range) {
  int16_t height = 0;
  int16_t ascent = 0;
  for (const auto piece : Pieces(text, range)) {
    // The two maxima can come from different pieces: 16 with ascent 12 beside 14 with ascent 13
    // gives 16 and 13.
    height = std::max(height, piece.style.lineHeight);
    ascent = std::max(ascent, piece.style.ascent);
  }
  return {static_cast<uint16_t>(height), static_cast<uint16_t>(ascent)};
}

TextPlace PlaceAtDistance(const StyledText& text, TextRange range, int distance) {
  for (const auto piece : Pieces(text, range)) {
    if (distance <= 0) return {piece.range.start, true};
    text.selectFont(piece.style.text);
    const std::string_view bytes = text.Bytes(piece.range);
    if (const auto hit = core::ByteAtPosition(text.measure, bytes, math::LongToFixed(distance))) {
      // For byte 6 of the text, a hit in the left half gives offset 6, leading, and one in the
      // right half gives offset 7, trailing.
      return {piece.range.start + static_cast<int>(hit->index) + !hit->inLeftHalf, hit->inLeftHalf};
    }
    distance -= text.measure(bytes);
  }
  // Past the end the place is trailing, so it stays on this line if the line wraps here. An empty
  // range has no byte before it to go with.
  return {range.end, range.IsEmpty()};
}

TextRange WordAt(const StyledText& text, TextPlace place) {
  if (text.text.empty()) return {0, 0};
  // A trailing place means the byte before it. In "don't stop", offset 5 selects the word when
  // trailing and the space when leading.
  const int byte = std::clamp(place.offset - !place.leading, 0, text.Length() - 1);
  const TextRange run = RangeOfRun(text.runs, RunOfOffset(text.runs, byte));
  const CharacterClass kind = ClassOf(text.text[byte]);
  TextRange word = {byte, byte + 1};
  if (kind == CharacterClass::kOther) return word;
  while (word.start > run.start && ClassOf(text.text[word.start - 1]) == kind) --word.start;
  while (word.end < run.end && ClassOf(text.text[word.end]) == kind) ++word.end;
  return word;
}

int LineEndFrom(const StyledText& text, int start, int width) {
  const size_t lineEnd = text.text.find(kLineEndKey, start);
  // The paragraph includes its line end byte, so the next line starts after it.
  const TextRange paragraph = {start, lineEnd == text.text.npos ? text.Length() : static_cast<int>(lineEnd) + 1};
  const int end = WordBreakIn(text, paragraph, width);
  return end > start ? end : CharacterBreakIn(text, paragraph, width);
}

int LineHolding(LineStarts starts, int offset) {
  if (starts.size() <= 2) return 0;
  const LineStarts later = starts.subspan(1, starts.size() - 2);
  return static_cast<int>(std::ranges::upper_bound(later, offset) - later.begin());
}

// `text` is the new text, while `old` and `replaced` describe the one before the change.
Result<BrokenLines> BreakChangedLines(const StyledText& text, int width, LineStarts old, TextRange replaced,
                                      int length) {
  const int shift = length - replaced.Length();
  // Goes back one line more than the change touches, because a shortened word may now fit on the
  // line above.
  const int firstLine = std::max(LineHolding(old, replaced.start - kBreakLookahead) - 1, 0);
  // Until an old start is met again, the rest of the old lines count as replaced.
  BrokenLines lines = {firstLine, static_cast<int>(old.size()) - 1 - firstLine};

  for (int end = old[firstLine]; end < text.Length();) {
    end = LineEndFrom(text, end, width);
    if (!lines.ends.Push(static_cast<int16_t>(end))) return Error::kOutOfMemory;
    // A line depends on nothing before its start, so past the change an old start begins the old lines again.
    const auto same = std::ranges::lower_bound(old, end - shift);
    // With old starts 0, 10, 20 and length 30, let 3 bytes go in at 12. If the new ends are 10 and
    // 23, then 23 - 3 = 20 is an old start past the change. Two lines are replaced, and StoreLines
    // moves the last end to 33.
    if (end - shift >= replaced.end && same != old.end() && *same == end - shift) {
      lines.replacedCount = static_cast<int>(same - old.begin()) - firstLine;
      break;
    }
  }
  return lines;
}

}  // namespace hvml::text_editing

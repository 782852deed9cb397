/*
 * Fits text to pixel widths with a measuring routine that the caller supplies: it finds the byte
 * under a position, shortens text with dots and chooses where a line breaks. The line breaker
 * turns its width into a byte offset through the position search, then looks back for a space.
 * Nothing is kept between calls. Text is handled byte by byte, and only the space and the carriage
 * return count for breaking.
 */
#include "core/text/text_fitting.h"

#include <cstring>
#include <numeric>
#include <utility>

namespace hvml::core {
namespace {

constexpr std::string_view kDots = "...";
constexpr char kCarriageReturn = '\r';
constexpr size_t kFirstGuessBytes = 64;

// Measures again after each byte dropped, so the cost grows with what is cut. A width below zero
// ends at 0.
size_t LongestHead(TextMeasure* measure, std::string_view text, int width) {
  while (!text.empty() && measure(text) > width) text.remove_suffix(1);
  return text.size();
}

size_t LongestTail(TextMeasure* measure, std::string_view text, int width) {
  while (!text.empty() && measure(text) > width) text.remove_prefix(1);
  return text.size();
}

struct TextPosition {
  size_t bytes;      ///< Up to and including the one that the position lies in.
  bool leadingEdge;  ///< In that byte's left half, or beyond the text.
};

TextPosition OffsetForPixelWidth(TextMeasure* measure, std::string_view text, Fixed position) {
  // The search below needs a positive position.
  if (position <= 0) return {0, false};
  const std::optional<ByteHit> hit = ByteAtPosition(measure, text, position);
  return hit ? TextPosition{hit->index + 1, hit->inLeftHalf} : TextPosition{text.size(), true};
}

bool IsSpaceAt(std::string_view text, int32_t offset) {
  return offset >= 0 && offset < std::ssize(text) && text[offset] == ' ';
}

/// 0 when there is none.
int32_t SpaceBefore(std::string_view text, int32_t offset) {
  const size_t space = text.substr(0, std::max(offset, 0)).rfind(' ');
  return space == std::string_view::npos ? 0 : static_cast<int32_t>(space);
}

}  // namespace

std::optional<ByteHit> ByteAtPosition(TextMeasure* measure, std::string_view text, Fixed position) {
  const auto edge = [&](size_t bytes) { return int64_t{measure(text.substr(0, bytes))} * kFixedOne; };
  // Doubling first keeps the cost to that of the text up to the position, however much follows.
  size_t before = 0;
  size_t reaching = std::min(kFirstGuessBytes, text.size());
  while (edge(reaching) < position) {
    if (reaching == text.size()) return std::nullopt;
    before = std::exchange(reaching, std::min(2 * reaching, text.size()));
  }
  // From here on the position lies beyond the edge of `before` and not beyond that of `reaching`.
  // With bytes 10 pixels wide and a position of 994, the guesses 64 and 128 narrow to 99 and 100:
  // index 99, left half, as 990 + 1000 >= 1988.
  while (reaching - before > 1) {
    const size_t middle = std::midpoint(before, reaching);
    (edge(middle) < position ? before : reaching) = middle;
  }
  return ByteHit{before, edge(before) + edge(reaching) >= 2 * int64_t{position}};
}

std::optional<size_t> TruncateWithDots(TextMeasure* measure, int width, std::span<char> room, size_t length, int mode) {
  const std::string_view text(room.data(), length);
  if (measure(text) <= width) return std::nullopt;

  const bool inMiddle = mode == kTruncateMiddle;
  const int share = (width - measure(kDots)) / (inMiddle ? 2 : 1);
  // The dots must fit into `room` too, so it has to hold at least three bytes.
  const size_t mostKept = room.size() - kDots.size();
  const size_t head = std::min(LongestHead(measure, text, share), mostKept);
  const size_t tail = inMiddle ? std::min(LongestTail(measure, text.substr(head), share), mostKept - head) : 0;

  // The tail moves before the dots are written, as they may land on it. With 8 bytes, a head of 3
  // and a tail of 4, the dots take bytes 3 to 5 while the tail still starts at 4.
  std::memmove(room.data() + head + kDots.size(), room.data() + length - tail, tail);
  kDots.copy(room.data() + head, kDots.size());
  return head + kDots.size() + tail;
}

LineBreak FindLineBreak(TextMeasure* measure, std::string_view text, int32_t start, int32_t end, Fixed width,
                        bool mayBreakWord) {
  using enum TextBreak;
  if (text.empty()) return {kNone, 0};
  start = std::max(start, 0);
  end = std::min(end, static_cast<int32_t>(text.size()));
  if (end <= start) return {kNone, end};
  if (width < 0) return mayBreakWord ? LineBreak{kAtCharacter, 1} : LineBreak{kAtWord, 0};

  std::string_view run = text.substr(start, end - start);
  // The run keeps its carriage return as the last byte, which tells a finished line from text that
  // merely fits.
  if (const size_t lineEnd = run.find(kCarriageReturn); lineEnd != run.npos) run = run.substr(0, lineEnd + 1);

  const TextPosition reach = OffsetForPixelWidth(measure, run, width);
  const int32_t reached = start + static_cast<int32_t>(reach.bytes);
  if (reach.bytes == run.size() && reach.leadingEdge) return {run.back() == kCarriageReturn ? kAtWord : kNone, reached};
  if (IsSpaceAt(text, reached)) return {kAtWord, reached};

  const int32_t space = SpaceBefore(text, reached);
  // With 10 pixels a byte, "hello world" at width 80 reaches 8 and breaks at the space, 5. At
  // width 30 it finds no space and breaks at character 3, or at 0 if words must stay whole.
  return space == 0 && mayBreakWord ? LineBreak{kAtCharacter, reached} : LineBreak{kAtWord, space};
}

// The start is the space before the word, not its first letter: offset 4 in "ab cd" gives 2 and 5.
// On a space the bounds are empty.
WordBounds WordAround(std::string_view text, int16_t offset) {
  if (IsSpaceAt(text, offset)) return {offset, offset};
  const size_t end = std::min(text.find(' ', std::max<int>(offset, 0)), text.size());
  return {static_cast<int16_t>(SpaceBefore(text, offset)), static_cast<int16_t>(end)};
}

}  // namespace hvml::core

// A styled text kept the slow way, with a style for every byte, in a font whose bytes are as wide as its size.
#pragma once

#include <string>
#include <vector>

#include "toolbox/text_editing/styled_text.h"

namespace hvml::text_editing {

class ModelText {
 public:
  static constexpr int kStyleCount = 3;
  static inline int bytesMeasured = 0;

  explicit ModelText(int width) : width_(width) {}

  /// Makes the change in the model, and to the runs and the lines as a record would.
  void Replace(TextRange range, std::string_view bytes, int16_t style = 0) {
    const int length = static_cast<int>(bytes.size());
    const EditStyleRun run = {0, style};
    const Buffer<EditStyleRun> spliced = *SpliceRuns(runs_, range, length, {&run, bytes.empty() ? 0u : 1u});
    runs_.assign(spliced.begin(), spliced.end());
    text_.replace(range.start, range.Length(), bytes);
    styleOfByte_.replace(range.start, range.Length(), length, static_cast<char>(style));

    const BrokenLines lines = *BreakChangedLines(View(), width_, starts_, range, length);
    const auto first = starts_.begin() + lines.firstLine + 1;
    const auto rest = starts_.erase(first, first + lines.replacedCount);
    for (int16_t& start : std::span(rest, starts_.end())) start += length - range.Length();
    starts_.insert(rest, lines.ends.begin(), lines.ends.end());
  }

  StyledText View() const { return {text_, runs_, kStyles, Select, Measure}; }
  const std::vector<int16_t>& Starts() const { return starts_; }

  bool RunsAreRight() const {
    std::vector<EditStyleRun> expected;
    for (int16_t i = 0; i < std::ssize(text_); ++i) {
      if (i == 0 || styleOfByte_[i] != styleOfByte_[i - 1]) expected.push_back({i, styleOfByte_[i]});
    }
    if (expected.empty()) expected.push_back({0, runs_[0].styleIndex});
    expected.push_back(EndMark(text_.size()));
    return runs_ == expected;
  }

  bool LinesAreAsIfBrokenAfresh() const {
    std::vector<int16_t> expected = {0};
    while (expected.back() < std::ssize(text_)) expected.push_back(LineEndFrom(View(), expected.back(), width_));
    return starts_ == expected;
  }

 private:
  static constexpr EditStyleEntry kStyles[kStyleCount] = {
      {1, {10, 8, {.size = 1}}}, {1, {20, 16, {.size = 2}}}, {1, {30, 24, {.size = 5}}}};
  static inline int size_ = 0;

  static void Select(const EditTextStyle& style) { size_ = style.size; }
  static int Measure(std::string_view text) {
    bytesMeasured += text.size();
    return size_ * text.size();
  }

  int width_;
  std::string text_;
  std::string styleOfByte_;
  std::vector<EditStyleRun> runs_ = {{0, 0}, EndMark(0)};
  std::vector<int16_t> starts_ = {0};
};

}  // namespace hvml::text_editing

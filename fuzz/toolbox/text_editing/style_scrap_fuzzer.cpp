// Whatever a style scrap holds, the runs made of it ascend from the text's start and stay inside it.
#include <vector>

#include "toolbox/text_editing/style_runs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml;
  using namespace hvml::text_editing;
  constexpr int kOldLength = 30;
  constexpr EditStyleRun kOldRuns[] = {{0, 0}, {10, 1}, {20, 2}, EndMark(kOldLength)};
  if (size < 3) return 0;
  // The remainder by 31 allows 0 to 30, so the selection may be empty or touch either end. Given a
  // braced list, std::minmax answers values, so no reference to a temporary is left.
  const auto [start, end] = std::minmax({data[0] % (kOldLength + 1), data[1] % (kOldLength + 1)});
  const int length = data[2];

  const Buffer<EditScrapEntry> entries = *ReadStyleScrap({data + 3, size - 3}, length);
  std::vector<EditStyleRun> inserted;
  for (const EditScrapEntry& entry : entries) {
    inserted.push_back({static_cast<int16_t>(entry.start), entry.style.text.face});
  }

  const Buffer<EditStyleRun> runs = *SpliceRuns(kOldRuns, {start, end}, length, inserted);
  // Replacing 5 to 15 with 4 characters gives 30 - 10 + 4 = 24.
  const int newLength = kOldLength - (end - start) + length;
  if (runs[0].start != 0 || runs.back() != EndMark(newLength)) __builtin_trap();
  // Stops before the end mark, which has no range. Neighbours must differ in style, so equal ones
  // have to be merged; an empty text has no runs to check.
  for (size_t run = 0; newLength > 0 && run + 1 < runs.size(); ++run) {
    if (RangeOfRun(runs, run).IsEmpty() || runs[run].styleIndex == runs[run + 1].styleIndex) __builtin_trap();
  }
  return 0;
}

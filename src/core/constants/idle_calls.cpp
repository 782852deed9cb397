// The calls that have no work to do on this platform. They read no argument and answer zero, which serves equally as
// success, false, null and nothing.
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

struct IdleRange {
  int manager;
  int first;
  int last = first;
};

// clang-format off
constexpr IdleRange kIdleRanges[] = {
    {9, 1, 14},                                             // Descriptors
    {10, 1, 21},                                            // Help tips
    {13, 1, 36}, {13, 38, 39},                              // Drag and drop: no drag ever starts or arrives
    {23, 30, 31}, {23, 34}, {23, 36}, {23, 39}, {23, 44},   // System utilities
    {26, 1, 7},
    {29, 13, 15}, {29, 37},                                 // The binding to Windows
    {34, 1, 7}, {34, 9}, {34, 11, 28},                      // Scripts: there is only script 0
    {35, 2, 6},
    {40, 3}, {40, 10, 28},                                  // Text utilities
    {41, 1, 8},
    {42, 1}, {42, 10, 20}, {42, 25}, {42, 32, 34},          // Windows
    {42, 36}, {42, 42, 44}, {42, 47, 49}, {42, 51}, {42, 53},
};
// clang-format on

constexpr size_t CountIdleCalls() {
  size_t count = 0;
  for (const IdleRange& range : kIdleRanges) count += range.last - range.first + 1;
  return count;
}

uint64_t AnswerZero(const Word*) { return 0; }

constexpr auto kRows = [] {
  std::array<Row, CountIdleCalls()> rows{};
  Row* row = rows.data();
  for (const auto [manager, first, last] : kIdleRanges) {
    for (int number = first; number <= last; ++number)
      *row++ = {MakeSelector(manager, number), Wrapper::kLocked, AnswerZero};
  }
  return rows;
}();

}  // namespace

extern constexpr SelectorGroup kIdleSelectors = kRows;

}  // namespace hvml

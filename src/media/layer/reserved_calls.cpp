// The calls that hosts may make but that do nothing here. They read no argument and give a fixed answer.
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

// Expands to an array with one row for each number in the pack, all with the same answer:
// kAnswering<Error::kBadParameter, 644, 645> holds two rows.
template <Error kAnswer, int... kNumbers>
constexpr std::array<Row, sizeof...(kNumbers)> kAnswering = {
    Answer<Call<kMediaManager, kNumbers, Error()>{}, kAnswer>...};

template <size_t... kSizes>
constexpr auto Join(const std::array<Row, kSizes>&... parts) {
  // The folded sum of the sizes is the length of the result, so lists of 13, 2 and 2 numbers would
  // need 17 rows.
  std::array<Row, (kSizes + ...)> rows{};
  // Carries the write position from one part to the next: std::copy returns the end of what it
  // wrote, and the comma fold runs from left to right.
  auto next = rows.begin();
  ((next = std::copy(parts.begin(), parts.end(), next)), ...);
  return rows;
}

constexpr auto kRows =
    Join(kAnswering<Error::kNone, 233, 361, 362, 422, 423, 485, 486, 545, 549, 661, 664, 679, 682>,
         kAnswering<Error::kBadParameter, 644, 645>, kAnswering<Error::kMoviesNotStarted, 356, 357>,
         kAnswering<Error::kFailed, 487, 488, 502, 514, 542, 543, 547, 548, 550, 552, 553, 590, 591, 592, 593, 594, 595,
                    596, 597, 598, 599, 600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 612, 613, 614, 615, 616,
                    618, 619, 620, 621, 622, 623, 624, 625, 626, 629, 630, 631, 632, 633, 637, 651, 652, 653, 657, 659,
                    660, 662, 663, 665, 666, 667, 668, 672, 673, 674, 675, 676, 677, 678, 680, 681, 683, 684, 685, 686,
                    687, 688, 689, 696, 697, 698, 699, 700, 705, 712>);

}  // namespace

extern constexpr SelectorGroup kReservedMediaSelectors = kRows;

}  // namespace hvml

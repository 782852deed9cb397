// Which calls each manager serves: the dispatcher's own tables, slot by slot, against the calls that the library
// offers. A call that is added or taken away must be added to or taken from this list too.
#include <initializer_list>
#include <set>
#include <utility>

#include "core/dispatch/manager_table.h"
#include "harness/test.h"
#include "hvml/call.h"
#include "hvml/image_compression.h"

namespace hvml {
namespace {

/// A manager's table: its length, and either the calls without a routine or, for a sparse table, those with one.
/// Call 0 is listed only where it is served.
struct ManagerSlots {
  int manager;
  int slots;
  enum Listing { kEmpty, kServed } listing;
  std::initializer_list<int> calls;
};

using enum ManagerSlots::Listing;

// clang-format off
const ManagerSlots kManagers[] = {
    {1, 55, kEmpty, {}},
    {2, 726, kEmpty, {0, 194, 195, 328, 426, 474, 475, 476, 654, 655, 656, 658, 691, 692, 693}},
    {4, 39, kEmpty, {0, 17, 18, 19}},
    {8, 10, kEmpty, {0}},
    {9, 15, kEmpty, {0}},
    {10, 22, kEmpty, {0}},
    {11, 38, kEmpty, {0, 2, 12, 13, 25, 28, 29, 30, 31}},
    {12, 50, kEmpty, {0, 2, 5, 31, 32, 41, 42, 43, 44}},
    {13, 40, kEmpty, {0}},
    {14, 23, kEmpty, {0}},
    {15, 265, kServed, {4, 7, 8, 10, 11, 13, 33, 34, 35, 36, 45, 47, 53, 62, 65, 68, 70, 71, 72, 74, 75, 77, 79, 84, 85,
                        86, 87, 103, 105, 109, 117, 119, 121, 123, 125, 162, 226, 227, 228, 229, 231, 232, 249, 252,
                        256, 264}},
    {16, 19, kEmpty, {0}},
    {17, 9, kEmpty, {0, 2, 3, 8}},
    {18, 36, kEmpty, {0}},
    {19, 30, kEmpty, {0, 3, 5, 10, 11, 17, 22}},
    {20, 367, kServed, {11, 18, 25, 75, 76, 93, 96, 107, 141, 143, 145, 149, 191, 194, 195, 198, 225, 241, 245, 247,
                        279, 280, 301, 302, 311, 366}},
    {21, 96, kEmpty, {0, 14, 22, 53, 55, 65, 68, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89,
                      90}},
    {22, 53, kEmpty, {0}},
    {23, 47, kEmpty, {0}},
    {24, 34, kServed, {8, 13, 14, 17, 19, 20}},
    {25, 33, kEmpty, {0}},
    {26, 8, kEmpty, {0}},
    {27, 27, kEmpty, {0}},
    {28, 27, kEmpty, {0}},
    {29, 38, kEmpty, {0, 7, 8, 27, 28}},
    {30, 227, kEmpty, {0, 7, 173, 174, 175, 209, 210, 213, 215, 216}},
    {31, 17, kEmpty, {0}},
    {32, 56, kEmpty, {0, 1, 2, 33, 52, 53, 54}},
    {33, 7, kEmpty, {0}},
    {34, 29, kEmpty, {0}},
    {35, 7, kEmpty, {0}},
    {36, 23, kEmpty, {0, 2, 3, 10}},
    {37, 72, kEmpty, {0, 1, 2, 12, 13, 14, 20, 60, 61, 62, 63, 70, 71}},
    {38, 10, kEmpty, {0}},
    {39, 47, kEmpty, {0, 45, 46}},
    {40, 31, kEmpty, {0}},
    {41, 12, kEmpty, {0, 9}},
    {42, 57, kEmpty, {0}},
    {43, 5, kEmpty, {0}},
};
// clang-format on

/// The image compression manager's table runs from its private calls, numbered down from -1, to its public ones.
constexpr int kFirstImageCompressionCall = -107;
constexpr int kLastImageCompressionCall = 134;
const std::set<int> kImageCompressionEmpty = {2, 34, 64, -2};

int32_t Dispatch(uint32_t selector) { return static_cast<int32_t>(theHVMLDispatcher(selector)); }

bool Served(int manager, int number) { return core::FindRow(manager, number) != nullptr; }

TEST_CASE("every manager serves the calls of its list, and no other") {
  for (const ManagerSlots& table : kManagers) {
    CAPTURE(table.manager);
    const std::set<int> listed(table.calls);
    for (int number = 0; number < table.slots; ++number) {
      CAPTURE(number);
      CHECK(Served(table.manager, number) == (listed.contains(number) == (table.listing == kServed)));
    }
    CHECK_FALSE(Served(table.manager, table.slots));
  }
}

TEST_CASE("the image compression manager serves every call of its range but the empty ones") {
  for (int number = kFirstImageCompressionCall - 1; number <= kLastImageCompressionCall + 1; ++number) {
    CAPTURE(number);
    const bool inRange = number >= kFirstImageCompressionCall && number <= kLastImageCompressionCall;
    const bool served = inRange && !kImageCompressionEmpty.contains(number);
    CHECK(Served(kImageCompressionManager, number) == served);
    // Hosts see the same table through the manager's own query.
    CHECK((GetImageCompressionTrapAddress(static_cast<int16_t>(number)) != nullptr) == served);
  }
}

TEST_CASE("only the waiting calls yield the lock, and only the lock's own calls run without it") {
  const std::set<std::pair<int, int>> yielding = {{14, 13}, {14, 14}, {14, 20}};
  const std::set<std::pair<int, int>> unlocked = {{23, 45}, {23, 46}, {29, 26}, {29, 29}, {29, 30}};
  for (int manager = 1; manager < 44; ++manager) {
    for (int number = kFirstImageCompressionCall; number < 1000; ++number) {
      const Row* row = core::FindRow(manager, number);
      if (!row) continue;
      CAPTURE(manager);
      CAPTURE(number);
      const std::pair<int, int> call = {manager, number};
      CHECK((row->wrapper == Wrapper::kLockedAfterYield) == yielding.contains(call));
      CHECK((row->wrapper == Wrapper::kUnlocked) == unlocked.contains(call));
    }
  }
}

TEST_CASE("every slot without a routine, and every manager without a table, answers -4 before the library starts") {
  for (int manager = 0; manager < 256; ++manager) {
    const int first = manager == kImageCompressionManager ? kFirstImageCompressionCall - 1 : 0;
    for (int number = first; number <= 1000; ++number) {
      if (Served(manager, number)) continue;
      CAPTURE(manager);
      CAPTURE(number);
      REQUIRE(Dispatch(MakeSelector(manager, number)) == static_cast<int32_t>(Error::kUnimplemented));
    }
  }
}

}  // namespace
}  // namespace hvml

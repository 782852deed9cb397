// Low memory, the feature registry, dates and the calls with fixed answers.
#include <map>
#include <optional>
#include <string>

#include "harness/host.h"
#include "harness/timer_side.h"
#include "hvml/dates.h"
#include "hvml/drag_and_drop.h"
#include "hvml/features.h"
#include "hvml/fixed_answers.h"
#include "hvml/low_memory.h"
#include "hvml/memory.h"
#include "hvml/text_fitting.h"

namespace hvml {
namespace {

// The value starts at 99 so that the check can tell whether a failed lookup really writes 0. Only
// an unknown feature may give an empty result; another error fails the check.
std::optional<int32_t> Feature(FourCc selector) {
  int32_t value = 99;
  const Error error = GetSelectorValue(selector, &value);
  if (!Failed(error)) return value;
  CHECK((error == Error::kUnknownFeature && value == 0));
  return std::nullopt;
}

TEST_CASE("nothing in low memory or the registry survives a restart") {
  // Each round begins with a new Started and changes what it has just read, so the second round
  // fails if a value outlives the first.
  for (int run = 0; run < 2; ++run) {
    Started library;
    CHECK(GetSystemVersionWord() == 0x0700);
    CHECK(GetDoubleClickTicks() == 32);
    CHECK(GetZoneGlobal() == 0xFFFFFFFF);
    CHECK(GetPointerSize(GetExtensionGlobals()->toolboxState) == 352);

    CHECK(GetLowMemWord_022C() == -1);
    SetLowMemWord_022C(5);
    CHECK(GetLowMemWord_022C() == 5);
    // Reads the old value and leaves a 1 behind in one step, for the next round to find if the
    // memory were kept.
    CHECK(std::exchange(GetExtensionGlobals()->reserved0[0], 1) == 0);
    CHECK(NewSelectorValue("mine"_cc, 1) == Error::kNone);
  }
}

TEST_CASE_FIXTURE(Started, "features are registered, replaced and deleted") {
  CHECK(Feature("os  "_cc) == 48);
  CHECK(Feature("scri"_cc) == 0x0750);
  CHECK_FALSE(Feature("drag"_cc));
  CHECK(NewSelectorValue("os  "_cc, 1) == Error::kDuplicateFeature);
  CHECK(ReplaceSelectorValue("drag"_cc, 1) == Error::kUnknownFeature);
  CHECK(DeleteSelectorValue(0x7FFFFFFF) == Error::kUnknownFeature);

  // Multiplying by an odd number is one-to-one in 32 bits, so the 200 selectors are distinct, and
  // they include 0.
  const auto scattered = [](uint32_t i) { return i * 0x9E3779B9; };
  for (int i = 0; i < 200; ++i) REQUIRE(SetSelectorValue(scattered(i), -1) == Error::kNone);
  for (int i = 0; i < 200; ++i) {
    // Odd entries are deleted while even ones are overwritten, so each lookup runs on a registry
    // that has just changed. Afterwards entry 3 must be gone and entry 4 must hold 4.
    REQUIRE((i % 2 ? DeleteSelectorValue(scattered(i)) : SetSelectorValue(scattered(i), i)) == Error::kNone);
  }
  for (int i = 0; i < 200; ++i) REQUIRE(Feature(scattered(i)) == (i % 2 ? std::nullopt : std::optional(i)));
  CHECK(Feature("os  "_cc) == 48);
}

/// Features that one thread makes, reads and deletes, with what it expects of each.
struct FeatureSide {
  FourCc first;
  uint32_t random;
  // Only this side's steps change the map, so it needs no lock as long as others read it after the
  // steps have ended.
  std::map<FourCc, int32_t> expected;
  Mismatches* mismatches;

  static constexpr int kSelectors = 64;

  // Records a failure and carries on, so that the test case can report it once both sides are
  // through.
  void Expect(bool holds, const char* what, int step) {
    if (!holds) mismatches->Note(std::string(what) + " at step " + std::to_string(step));
  }

  void Step(int step) {
    random = random * 1103515245 + 12345;
    // The low bits of such a generator repeat after few steps, so the selector is taken from bit 8
    // upwards and the operation from bit 16.
    const FourCc selector = first + (random >> 8) % kSelectors;
    // Looked up before the library is called, because the expected answer depends on the state
    // before the step.
    const auto known = expected.find(selector);
    const bool present = known != expected.end();
    int32_t value = -1;
    switch ((random >> 16) % 6) {
      case 0:
        // A duplicate is refused and the old value stands, so the map changes only when the
        // selector was absent.
        Expect(NewSelectorValue(selector, step) == (present ? Error::kDuplicateFeature : Error::kNone), "new", step);
        if (!present) expected[selector] = step;
        break;
      case 1:
        Expect(SetSelectorValue(selector, step) == Error::kNone, "set", step);
        expected[selector] = step;
        break;
      case 2:
        Expect(ReplaceSelectorValue(selector, step) == (present ? Error::kNone : Error::kUnknownFeature), "replace",
               step);
        if (present) known->second = step;
        break;
      case 3:
        Expect(DeleteSelectorValue(selector) == (present ? Error::kNone : Error::kUnknownFeature), "delete", step);
        if (present) expected.erase(known);
        break;
      case 4:
        Expect(GetSelectorValue(selector, &value) == (present ? Error::kNone : Error::kUnknownFeature), "get", step);
        // The value began as -1, so a failed lookup must have written 0.
        Expect(value == (present ? known->second : 0), "its value", step);
        break;
      default: Expect(GetSelectorValue("os  "_cc, &value) == Error::kNone && value == 48, "a built-in one", step);
    }
  }
};

Mismatches gFeatureMismatches;
// The two ranges of 64 selectors do not overlap, so neither side can disturb what the other
// expects. The fixed seeds repeat the same steps in every run.
FeatureSide gFeatureSides[] = {{.first = "fA\0\0"_cc, .random = 1, .mismatches = &gFeatureMismatches},
                               {.first = "fB\0\0"_cc, .random = 2, .mismatches = &gFeatureMismatches}};

// Skipped in an ordinary run; the test case below runs it in a child program.
TEST_CASE_FIXTURE(Started, "features-on-two-threads" * doctest::skip()) {
  constexpr int kSteps = 4000;
  {
    // The inner scope destroys the timer before the maps and the mismatches are read.
    const TimerSide timer(kSteps, [](int step) { gFeatureSides[1].Step(step); });
    for (int step = 0; step < kSteps; ++step) gFeatureSides[0].Step(step);
  }
  CHECK_MESSAGE(gFeatureMismatches.Count() == 0, std::string(gFeatureMismatches.First()));
  for (const FeatureSide& side : gFeatureSides) {
    for (int i = 0; i < FeatureSide::kSelectors; ++i) {
      const auto known = side.expected.find(side.first + i);
      // Goes through the whole range, so features that should be absent are checked too.
      CHECK(Feature(side.first + i) == (known == side.expected.end() ? std::nullopt : std::optional(known->second)));
    }
  }
  CHECK(Feature("os  "_cc) == 48);
  CHECK(Feature("sysa"_cc) == 4);
  CHECK(Feature("scri"_cc) == 0x0750);
}

TEST_CASE("a timer task and the host make, read and delete features at once") {
  // The -ns option makes doctest run skipped cases, and -tc restricts the run to that one.
  CHECK(ChildProgram("features -m -nv -ns -tc=features-on-two-threads").ExitCode() == 0);
}

TEST_CASE("the seconds of this moment give today's date") {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME ticks;
  SystemTimeToFileTime(&now, &ticks);
  constexpr uint64_t kSecondsFrom1601To1904 = 9'561'628'800;
  // A FILETIME counts steps of 100 nanoseconds from 1601, so 10,000,000 make a second and the
  // division drops the milliseconds. SystemTimeToFileTime does not convert between time zones, so
  // local time stays local.
  const uint32_t seconds = std::bit_cast<uint64_t>(ticks) / 10'000'000 - kSecondsFrom1601To1904;

  DateTimeRecord date{};
  SecondsToDateRecord(seconds, &date);
  // The record counts years from 1900 and months from 0, where SYSTEMTIME has the full year and
  // months from 1.
  CHECK(date == DateTimeRecord(now.wYear - 1900, now.wMonth - 1, now.wDay, now.wHour, now.wMinute, now.wSecond,
                               now.wDayOfWeek));
}

TEST_CASE("managers without work give their fixed answers") {
  CHECK(GetSystemScriptValue(0) == 1872);
  CHECK(GetSystemScriptValue(-2) == 0);
  CHECK(GetScriptValue(7, 40) == "ZSYS"_cc);
  // The high half is taken as a signed 16-bit number, so 0xFFFF becomes -1.
  CHECK(HighHalfOfWord(0xFFFF0000) == -1);
  int16_t result = 9;
  StoreZeroResult(0, &result);
  CHECK(result == 0);
  CHECK(Call<13, 39, int32_t()>()() == 0);
  CHECK(Call<13, 13, int32_t()>()() == 0);
  CHECK_FALSE(HasMouseMovedFrom(Point{900, -5}));
  const DragHandlerRecord handler = {DragHandlerRecord::kJump, &result};
  // Not a real window, so the drag calls pass only if they do not need one.
  const ToolboxWindow window = reinterpret_cast<ToolboxWindow>(0x1234);
  CHECK(InstallDragReceiveHandler(&handler, window, &result) == Error::kNone);
  CHECK(InstallDragTrackingHandler(&handler, window, &result) == Error::kNone);
  CHECK(RemoveDragReceiveHandler(&handler, window) == Error::kNone);
  CHECK(RemoveDragTrackingHandler(&handler, window) == Error::kNone);
  // Neither the record nor the word that its routine points to may have been written.
  CHECK((handler.jump == DragHandlerRecord::kJump && handler.routine == &result && result == 0));
  CHECK(Call<41, 9, Error()>()() == Error::kUnimplemented);
}

}  // namespace
}  // namespace hvml

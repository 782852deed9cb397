/*
 * Checks an edit list against worked examples and then against a brute-force model. The examples
 * cover splitting and merging, compacting, stretching, and converting between the movie's and the
 * media's time lines. The model is a table with one media time per movie instant, put through the
 * same random edits as the list and compared after each step.
 */
#include "media/edits/edit_list.h"

#include <random>

#include "harness/test.h"

namespace hvml::media {
namespace {

using Edits = std::vector<EditListEntry>;

constexpr Fixed k1 = kFixedOne;
constexpr TimeLines kLines = {.movieScale = 600, .mediaScale = 1200, .mediaDuration = 100'000};

EditList ListOf(const Edits& edits) {
  EditList list;
  REQUIRE(list.Assign(edits) == Error::kNone);
  return list;
}

Edits EditsOf(const EditList& list) { return {list.begin(), list.end()}; }

TEST_CASE("splitting makes a time the start of an edit, and merging undoes it") {
  const Edits whole = {{10, 0, k1}, {10, 100, 2 * k1}};
  // With kLines a movie unit is two media units at rate one, so the edit at rate two moves four:
  // time 15 is 5 * 4 = 20 past media time 100, hence 120. Time 25 lies past the end at 20, so 5 of
  // empty time fills the gap and a zero-length edit marks the place.
  const struct {
    TimeValue time;
    EditSplit split;
    Edits edits;
  } cases[] = {
      {0, {0, 0}, whole},
      {10, {1, 0}, whole},
      {15, {2, 1}, {{10, 0, k1}, {5, 100, 2 * k1}, {5, 120, 2 * k1}}},
      {20, {2, 1}, {{10, 0, k1}, {10, 100, 2 * k1}, {0, 140, 2 * k1}}},
      {25, {3, 2}, {{10, 0, k1}, {10, 100, 2 * k1}, {5, -1, k1}, {0, -1, k1}}},
  };
  for (const auto& c : cases) {
    CAPTURE(c.time);
    EditList list = ListOf(whole);
    const EditSplit split = *list.SplitAt(c.time, kLines);
    CHECK(split.index == c.split.index);
    CHECK(split.added == c.split.added);
    CHECK(EditsOf(list) == c.edits);
    list.Merge(split);
    CHECK(EditsOf(list) == whole);
  }
  CHECK(ListOf(whole).SplitAt(-1, kLines).error() == Error::kInvalidTime);
}

TEST_CASE("compacting joins only what continues exactly, and drops empty time at the end") {
  EditList list = ListOf({{3, -1, k1},
                          {4, -1, k1},
                          {10, 0, k1},
                          {0, 7, k1},
                          {10, 20, k1},
                          {5, 41, k1},
                          {5, 51, 2 * k1},
                          {6, -1, k1},
                          {1, -1, k1}});
  // The answer is the empty time taken off the end, 6 + 1. The edit at 41 stays apart because the
  // one before ends at media time 40, and the edit at 51 because its rate differs.
  CHECK(list.Compact(kLines) == 7);
  CHECK(EditsOf(list) == Edits{{7, -1, k1}, {20, 0, k1}, {5, 41, k1}, {5, 51, 2 * k1}});
}

TEST_CASE("stretching gives exactly the duration asked for, however the edits round") {
  EditList list = ListOf({{10, 0, k1}, {30, 500, 2 * k1}, {5, 900, k1}});
  list.Stretch(0, 2, 80);
  CHECK(EditsOf(list) == Edits{{20, 0, k1 / 2}, {60, 500, k1}, {5, 900, k1}});

  list = ListOf(Edits(10, {1, 0, k1}));
  list.Stretch(0, 10, 6);
  // Each edit's share is 0.6, so ten shares rounded on their own could not add up to 6.
  CHECK(list.Duration() == 6);
  CHECK(std::ranges::all_of(list, [](const EditListEntry& edit) { return edit.duration >= 0; }));
}

TEST_CASE("durations convert between the time lines, and a media time stays inside the media") {
  const TimeLines sound = {600, 44100, 50'000};
  CHECK(sound.ToMedia(600, 2 * k1) == 88200);
  CHECK(sound.ToMovie(88200, 2 * k1) == 600);
  // 44100 / 600 is 73.5, rounded up; a rate of zero counts as rate one here.
  CHECK(sound.ToMedia(1, 0) == 74);
  // Time 899 would be media time 66076, so the answer is held to the last one.
  CHECK(ListOf({{900, 0, k1}}).MediaTimeAt(899, sound) == 49'999);
}

TEST_CASE("under random edits a list agrees with a table of every instant") {
  std::mt19937 random(7);
  const auto upTo = [&](size_t limit) { return static_cast<TimeValue>(random() % (limit + 1)); };
  EditList list;
  std::vector<TimeValue> table;

  for (int step = 0; step < 2000; ++step) {
    const TimeValue start = upTo(table.size() + 5);
    const TimeValue length = 1 + upTo(30);
    const EditSplit first = *list.SplitAt(start, kLines);
    table.resize(std::max<size_t>(table.size(), start + length), kNoTime);

    if (const int action = upTo(2); action == 0) {
      const int speed = 1 + upTo(2);
      const EditListEntry edit = {length, upTo(3) ? 2 * upTo(40) : kNoTime, speed * k1};
      REQUIRE(list.Insert(first.index, edit) == Error::kNone);
      for (TimeValue i = 0; i < length; ++i) {
        table.insert(table.begin() + start + i, edit.IsEmpty() ? kNoTime : edit.mediaTime + 2 * speed * i);
      }
    } else if (const EditSplit last = *list.SplitAt(start + length, kLines); action == 1) {
      list.Erase(first.index, last.index - first.index);
      table.erase(table.begin() + start, table.begin() + start + length);
    } else {
      // The later split is undone first: undoing the earlier one would shift the index that the
      // later one holds.
      list.Merge(last);
      list.Merge(first);
    }
    list.Compact(kLines);
    while (!table.empty() && table.back() == kNoTime) table.pop_back();

    REQUIRE(std::cmp_equal(list.Duration(), table.size()));
    for (int probe = 0; probe < 50 && !table.empty(); ++probe) {
      const TimeValue time = upTo(table.size() - 1);
      REQUIRE(list.MediaTimeAt(time, kLines) == table[time]);
    }
  }
}

}  // namespace
}  // namespace hvml::media

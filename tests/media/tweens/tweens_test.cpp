/*
 * The tests build tweens from atoms and compare the values they give, byte for byte, with what
 * Host makes of native values. TestTween puts one atom into a container, creates the tween from it
 * and runs it at a requested time, keeping the latest error beside the result. With the usual
 * duration of 100, a time of 25 is a quarter of the way. The cases cover the built-in types,
 * offsets, sequences, tweens that drive others, shapes and a type served by a registered
 * component.
 */
#include "hvml/tweens.h"

#include "core/handles.h"
#include "harness/atom_trees.h"
#include "harness/movies.h"
#include "hvml/regions.h"

namespace hvml {
namespace {

template <typename... Fields>
Bytes Host(Fields... fields) {
  // Each field is copied on its own, so the bytes follow one another in argument order with no
  // padding between fields.
  return Joined({Bytes(reinterpret_cast<uint8_t*>(&fields), reinterpret_cast<uint8_t*>(&fields + 1))...});
}

class TestTween : Pinned {
 public:
  explicit TestTween(const Bytes& atom, int32_t duration = 100) {
    const Bytes bytes = ContainerOf({atom});
    HandleFromBytes(bytes.data(), container_.Out(), bytes.size());
    const AtomRef root = FindChildAtomByIndex(container_.Get(), kRootAtom, kTweenAtom, 1, nullptr);
    error = TweenCreate(tween_.Out(), container_.Get(), root, duration);
  }

  Bytes At(int32_t time) {
    // The handle starts out empty, so a run that fails without writing gives no bytes.
    const OwnedHandle value(AllocateHandle(0));
    error = TweenRun(tween_.Get(), time, value.Get(), nullptr, nullptr, nullptr);
    return {BytesOf(value.Get()).begin(), BytesOf(value.Get()).end()};
  }

  // Holds the outcome of creation until At runs, and then that of the latest run.
  Error error;

 private:
  // Members are destroyed in reverse order, so the tween is disposed of while its container still
  // exists.
  OwnedHandle container_;
  Owned<Tween, TweenDispose> tween_;
};

Bytes TypeAtom(uint32_t type) { return Leaf(kTweenTypeAtom, Words({type})); }

TEST_CASE_FIXTURE(MoviesStarted, "each built-in type gives the value a quarter of the way, and refuses short data") {
  const struct {
    uint32_t type;
    Bytes stored;
    Bytes expected;
  } cases[] = {
      {1, Shorts({10, -10}), Host<int16_t>(5)},
      {2, Words({0, 400000}), Host(100000)},
      {3, Words({kFixedOne, -3 * kFixedOne}), Host(0)},
      {4, Shorts({0, 8, 40, 0}), Host(Point{10, 6})},
      {5, Shorts({0, 0, 4, 4, 4, 8, 44, 84}), Host(Rect{1, 2, 14, 24})},
      {7, Joined({StoredTranslation(-4, 8), StoredTranslation(12, -24)}), Host(kIdentityMatrix)},
      {8, Shorts({0xF000, 0, 4, 0x7000, 0x8000, 4}), Host(RgbColor{0xD000, 0x2000, 4})},
      {9, Shorts({0, 32, 0, 0, 0, 0, 64, 4, 8, 12}), Host(32, RgbColor{1, 2, 3})},
      {10, Words({0x3F800000, 0x40400000}), Host(1.5f)},
      {11, Words({0x3FF00000, 0, 0x40080000, 0}), Host(1.5)},
  };
  for (const auto& [type, stored, expected] : cases) {
    CAPTURE(type);
    // For type 1 the value is 10 - 20/4 = 5. For type 7 both translations reach zero a quarter of
    // the way, which leaves the identity. Type 9 keeps its first number, 32, and moves only the
    // colour.
    CHECK(TestTween(TweenAtom(1, type, stored)).At(25) == expected);
    // One byte too few is enough for the run to fail, with no partial value.
    TestTween cut(TweenAtom(1, type, Bytes(stored.begin(), stored.end() - 1)));
    CHECK(cut.At(25).empty());
    CHECK(cut.error == Error::kAtomNotFound);
  }
}

TEST_CASE_FIXTURE(MoviesStarted, "a tween rests before its offset and after its duration") {
  const Bytes atom = Parent(kTweenAtom, 1,
                            {TypeAtom(2), Leaf(kTweenDataAtom, Words({0, 80})), Leaf(kTweenOffsetAtom, Words({10})),
                             Leaf(kTweenDurationAtom, Words({20}))});
  TestTween tween(atom, 0);
  // Subtracting the offset of 10 from this time would overflow 32 bits, yet the answer must still
  // be the first value.
  CHECK(tween.At(INT32_MIN) == Host(0));
  // The duration passed in is 0, so the atom's 20 applies: (20 - 10) / 20 of 80 is 40.
  CHECK(tween.At(20) == Host(40));
  CHECK(tween.At(30) == Host(80));
  // A duration passed in goes before the atom's: (20 - 10) / 40 of 80 is 20.
  CHECK(TestTween(atom, 40).At(20) == Host(20));
}

TEST_CASE_FIXTURE(MoviesStarted, "a sequence gives the same values after going back") {
  TestTween tween(Parent(
      kTweenAtom, 1,
      {Leaf(kTweenSequenceAtom, Words({kFixedOne / 2, 1, 1})), Leaf(kTweenSequenceAtom, Words({kFixedOne, 2, 1}), 2),
       TweenAtom(1, 2, Words({0, 10})), TweenAtom(2, 2, Words({100, 200}))}));
  for (int pass = 0; pass < 2; ++pass) {
    CHECK(tween.At(25) == Host(5));
    // At the very boundary the first part still gives its end, 10, not the 100 with which the
    // second begins.
    CHECK(tween.At(50) == Host(10));
    CHECK(tween.At(75) == Host(150));
  }
}

TEST_CASE_FIXTURE(MoviesStarted, "another tween may drive the time, but not without end") {
  const auto drivenBy = [](const Bytes& driver) {
    return Parent(kTweenAtom, 1,
                  {TypeAtom(2), Leaf(kTweenDataAtom, Words({0, 1000})), Leaf(kTweenDrivenAtom, {}), driver});
  };
  Bytes atom = drivenBy(Parent(
      kTweenAtom, 1, {TypeAtom(2), Leaf(kTweenDataAtom, Words({400, 0})), Leaf(kTweenMaximumAtom, Words({400}))}));
  // The driver falls from 400 to 300 by time 25. That is three quarters of its maximum, and so of
  // 1000.
  CHECK(TestTween(atom).At(25) == Host(750));

  // The driver's range, from its minimum to its maximum, is stretched over the whole duration.
  TestTween ranged(Parent(kTweenAtom, 1,
                          {TypeAtom(3), Leaf(kTweenDataAtom, Words({0, 100 * kFixedOne})), Leaf(kTweenDrivenAtom, {}),
                           Parent(kTweenAtom, 1,
                                  {TypeAtom(2), Leaf(kTweenDataAtom, Words({10, 20})),
                                   Leaf(kTweenMinimumAtom, Words({10})), Leaf(kTweenMaximumAtom, Words({20}))})}));
  // At 50 the driver gives 15, halfway from 10 to 20, which is again time 50 for the driven tween.
  for (const int32_t time : {0, 50, 100}) {
    CAPTURE(time);
    CHECK(ranged.At(time) == Host(time * kFixedOne));
  }

  // Twenty more levels of nesting are too many, and creation itself refuses them.
  for (int i = 0; i < 20; ++i) atom = drivenBy(atom);
  CHECK(TestTween(atom).error == Error::kBadParameter);
}

TEST_CASE_FIXTURE(MoviesStarted, "a region or the shape of a picture moves between two rectangles") {
  const Bytes frames = Leaf(kTweenDataAtom, Shorts({0, 0, 10, 10, 20, 20, 50, 50}));
  const Bytes region = Leaf(kTweenRegionAtom, Shorts({10, 0, 0, 10, 5}));
  const Bytes drawing = Shorts({0, 0, 0, 10, 10, 0x11, 0x2FF, 1, 10, 0, 0, 10, 10, 0x31, 0, 0, 10, 5, 0xFF});
  const Bytes picture = Leaf(kTweenPictureAtom, drawing);
  // At 50 the rectangle is {10, 10, 30, 30}. The shape covers the left half of the first rectangle
  // and must cover the left half of this one: its right edge is 10 + 20 x 5/10 = 20.
  for (const Bytes& shape : {region, picture}) {
    CHECK(TestTween(Parent(kTweenAtom, 1, {TypeAtom(6), frames, shape})).At(50) ==
          Host(RegionRecord{10, {10, 10, 30, 20}}));
  }
  CHECK(TestTween(Parent(kTweenAtom, 1, {TypeAtom(6), frames})).error == Error::kAtomNotFound);

  // A picture cut short in its last shape, or before its end, answers the picture's error and no shape.
  for (const size_t cut : {4, 2}) {
    CAPTURE(cut);
    const Bytes cutShort(drawing.begin(), drawing.end() - cut);
    TestTween tween(Parent(kTweenAtom, 1, {TypeAtom(6), frames, Leaf(kTweenPictureAtom, cutShort)}));
    CHECK(tween.At(50).empty());
    CHECK(tween.error == Error::kBadParameter);
  }
}

struct FractionTween {
  static inline int resets = 0;

  // Gives the fraction itself as the value, so halfway through the result is half of kFixedOne.
  static Error Interpolate(TweenRunRecord* run) {
    return run->output(run, &run->fraction, sizeof run->fraction, 1, nullptr, nullptr, 0, 0);
  }
  static Error Reset() { return ++resets, Error::kNone; }
};

constexpr ComponentRow<FractionTween> kFractionTweenRows[] = {
    Answers<ComponentOpen>,
    Answers<ComponentClose>,
    Answers<tween_component::Initialize>,
    Serves<tween_component::Interpolate, FractionTween::Interpolate>,
    Serves<tween_component::Reset, FractionTween::Reset>,
};

TEST_CASE_FIXTURE(MoviesStarted, "other types need a component") {
  // A type atom of two bytes is too short to hold a type, which is another error than a type
  // without a handler.
  CHECK(TestTween(Parent(kTweenAtom, 1, {Leaf(kTweenTypeAtom, Shorts({0}))})).error == Error::kBadParameter);
  // This has to come before the registration below, after which the same atom works.
  CHECK(TestTween(TweenAtom(1, "frac"_cc, {})).error == Error::kCannotOpenHandler);
  RegisterTestComponent<kFractionTweenRows>(kTweenComponentType, "frac"_cc);
  CHECK(TestTween(TweenAtom(1, "frac"_cc, {})).At(50) == Host(kFixedOne / 2));
  CHECK(FractionTween::resets == 1);
}

}  // namespace
}  // namespace hvml

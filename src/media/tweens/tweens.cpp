/*
 * Creates, runs and disposes of tweens. Creation reads type, timing and first segment from the
 * atoms, opens a component for types that need one, and makes the tween that drives this one, if
 * there is one, by the same route. A run asks the driver for the time first; Seek turns that into
 * a fraction and may move a sequence to another segment; the interpolator then passes the value to
 * an output routine, by default one that fills a handle. The tween keeps reading its container,
 * which must therefore outlive it.
 */
#include "core/dispatch/serve.h"
#include "hvml/components.h"
#include "media/errors.h"
#include "media/tweens/interpolation.h"
#include "media/tweens/region_tween.h"
#include "support/byte_reader.h"
#include "support/fixed_point.h"

namespace hvml {

struct TweenRecord {
  /// Another tween, whose value is this one's time.
  struct Driver {
    OwnedObject<TweenRecord> tween;
    OwnedHandle value;
    /// The time is (value - minimum) x scale, which puts the driver's range onto the duration; a scale of 0 leaves
    /// the difference as it is.
    Fixed scale = 0;
    int32_t minimum = 0;
  };

  // Runs before the members go, so the instance is still open when it is reset.
  ~TweenRecord() {
    if (component) tween_component::Reset(component.Get());
  }

  tweens::AtomTree Tree() const { return tweens::AtomTree(BytesOf(container)); }

  AtomContainer container = nullptr;
  AtomRef atom = 0;
  int depth = 0;  ///< How many tweens it drives.
  TweenType type{};
  Owned<ComponentInstance, CloseInstance> component;

  bool isSequence = false;
  tweens::Segment segment;
  int32_t offset = 0;
  int32_t duration = 0;

  Driver driver;
  AtomId driverId = 0;  ///< The ID by which the driver was last looked for.
};

namespace tweens {
namespace {

constexpr int kMaxDriverDepth = 16;
constexpr AtomId kFirstDataId = 1;

Result<OwnedObject<TweenRecord>> MakeTween(AtomContainer container, AtomRef atom, int32_t duration, int depth);
Error TweenRun(Tween tween, int32_t time, Handle value, int32_t* size, TweenOutputRoutine* output, TweenRunRecord* run);

// Setting up

void ReadTiming(TweenRecord& tween) {
  // A segment without its own offset or duration keeps the value in force until then.
  tween.offset = ReadNumber(tween.Tree(), tween.segment.tween, kTweenOffsetAtom).value_or(tween.offset);
  tween.duration = ReadNumber(tween.Tree(), tween.segment.tween, kTweenDurationAtom).value_or(tween.duration);
}

Error StartInterpolator(TweenRecord& tween) {
  // A region tween opens no component, but its shape must be there before it can run.
  if (tween.type == TweenType::kRegion) return FindShape(tween.Tree(), tween.segment).error();
  if (IsBuiltIn(tween.type) || tween.type == TweenType::kSoundLocalization) return Error::kNone;

  if (tween.component) {
    tween_component::Reset(tween.component.Get());
    return tween_component::Initialize(tween.component.Get(), tween.container, tween.segment.tween, tween.segment.data);
  }
  Owned<ComponentInstance, CloseInstance> component(
      OpenFirstWorkingComponentOrZero(kTweenComponentType, static_cast<FourCc>(tween.type)));
  if (!component) return Error::kCannotOpenHandler;
  TRY(tween_component::Initialize(component.Get(), tween.container, tween.segment.tween, tween.segment.data));
  // Until here the new instance belongs to this function, so a failed Initialize closes it and
  // leaves the tween without one.
  tween.component = std::move(component);
  return Error::kNone;
}

Error ChooseDriver(TweenRecord& tween, AtomId id) {
  const AtomTree tree = tween.Tree();
  tween.driver = {};
  tween.driverId = id;
  if (ChildOf(tree, tween.segment.tween, kTweenDrivenAtom, id) == 0) return Error::kNone;
  const AtomRef atom = FirstChildOf(tree, tween.atom, kTweenAtom);
  if (atom == 0) return Error::kBadParameter;

  TweenRecord::Driver driver;
  if (const std::optional<int32_t> maximum = ReadNumber(tree, atom, kTweenMaximumAtom)) {
    driver.minimum = ReadNumber(tree, atom, kTweenMinimumAtom).value_or(0);
    // With a minimum of 10, a maximum of 20 and a duration of 600 the scale is 60, so a driver
    // value of 15 gives the time 5 x 60 = 300.
    driver.scale = math::DivideFixed(tween.duration, WrappingSubtract(*maximum, driver.minimum));
  }
  driver.tween = TRY(MakeTween(tween.container, atom, tween.duration, tween.depth + 1));
  driver.value.Reset(AllocateHandle(0));
  if (!driver.value) return Error::kOutOfMemory;
  // Moved in once complete, so a failure above leaves the tween with no driver rather than half of
  // one.
  tween.driver = std::move(driver);
  return Error::kNone;
}

Result<OwnedObject<TweenRecord>> MakeTween(AtomContainer container, AtomRef atom, int32_t duration, int depth) {
  // Bounds the recursion through ChooseDriver: depths 0 to 16 pass, a chain of 17 tweens at most.
  if (depth > kMaxDriverDepth) return Error::kBadParameter;
  OwnedObject<TweenRecord> owner(NewObject<TweenRecord>());
  if (!owner) return Error::kOutOfMemory;

  TweenRecord& tween = *owner.Get();
  tween.container = container;
  tween.atom = atom;
  tween.depth = depth;
  const AtomTree tree = tween.Tree();
  tween.isSequence = FirstChildOf(tree, atom, kTweenSequenceAtom) != 0;
  // A tween without a sequence is its own single segment, which runs from 0 to 1 by default.
  tween.segment = {atom, ChildOf(tree, atom, kTweenDataAtom, kFirstDataId)};
  if (tween.isSequence) tween.segment = TRY(ChooseSegment(tree, atom, 0));

  const std::optional<int32_t> type = ReadNumber(tree, tween.segment.tween, kTweenTypeAtom);
  if (!type) return Error::kBadParameter;
  tween.type = static_cast<TweenType>(*type);
  ReadTiming(tween);
  // The caller's duration wins over the stored one, unless it is 0. It must be settled before
  // ChooseDriver, which scales by it.
  if (duration != 0) tween.duration = duration;
  TRY(StartInterpolator(tween));
  TRY(ChooseDriver(tween, kFirstDataId));
  return owner;
}

// Running

Error MoveToSegmentAt(TweenRecord& tween, Fixed fraction) {
  const Segment segment = TRY(ChooseSegment(tween.Tree(), tween.atom, fraction));
  const Segment left = std::exchange(tween.segment, segment);
  // The new start and end are already in force here; with the same data there is nothing else to
  // set up.
  if (segment.data == left.data) return Error::kNone;

  const AtomId leftId = TRY(tween.Tree().At(left.data)).id;
  if (segment.tween != left.tween) ReadTiming(tween);
  TRY(StartInterpolator(tween));
  return segment.tween == left.tween && leftId == tween.driverId ? Error::kNone : ChooseDriver(tween, leftId);
}

Result<int32_t> DrivenTime(const TweenRecord::Driver& driver, int32_t time) {
  if (!driver.tween) return time;
  TRY(TweenRun(driver.tween.Get(), time, driver.value.Get(), nullptr, nullptr, nullptr));
  ByteReader value(BytesOf(driver.value.Get()));
  const int32_t driven = value.Little<int32_t>();
  // The time takes four bytes: a driver of type kShort yields two, and the run fails.
  if (!value.Ok()) return Error::kBadParameter;
  const int32_t fromMinimum = WrappingSubtract(driven, driver.minimum);
  return driver.scale != 0 ? math::MultiplyFixed(fromMinimum, driver.scale) : fromMinimum;
}

/// Moves a sequence on to the segment of this time, and answers the fraction within that.
Fixed Seek(TweenRecord& tween, int32_t time) {
  // Widened to 64 bits so that the subtraction cannot overflow.
  const Fixed fraction = FractionOf(int64_t{time} - tween.offset, tween.duration);
  if (!tween.isSequence) return fraction;
  // A reference, so the last line sees the segment that MoveToSegmentAt put in force. With one
  // from 0.5 to 1, an overall 0.75 becomes 0.25 / 0.5 = 0.5 within it.
  const Segment& segment = tween.segment;
  // A damaged entry leaves the one before it in force.
  if (fraction <= segment.start || fraction > segment.end) MoveToSegmentAt(tween, fraction);
  return FractionOf(int64_t{fraction} - segment.start, int64_t{segment.end} - segment.start);
}

Error Output(TweenRunRecord& run, void* value, int32_t size) {
  constexpr int32_t kDescriptionIndex = 1;
  return run.output(&run, value, size, kDescriptionIndex, nullptr, nullptr, 0, 0);
}

Error RunInterpolator(const TweenRecord& tween, TweenRunRecord& run) {
  if (tween.component) return tween_component::Interpolate(tween.component.Get(), &run);

  const ByteView stored = DataOf(tween.Tree(), tween.segment.data);
  Value value = TRY(Interpolate(tween.type, stored, run.fraction));
  if (tween.type != TweenType::kRegion) return Output(run, value.bytes.data(), value.size);

  Rect frame;
  std::memcpy(&frame, value.bytes.data(), sizeof frame);
  const Shape shape = TRY(FindShape(tween.Tree(), tween.segment));
  // The shape is mapped from the start rectangle, the first of the stored pair, to the mixed one.
  const OwnedRegion region = TRY(PlaceShape(shape, ByteReader(stored).Rect(), frame));
  // Passes a pointer into the region's own memory, which is freed on return, so the routine must
  // copy what it keeps.
  return Output(run, *region.Get(), (*region.Get())->size);
}

struct HandleOutput {
  Handle value;
  int32_t* size;
};

Error OutputToHandle(TweenRunRecord* run, void* value, int32_t size, int32_t, Handle, const CompletionRecord*, Word,
                     Word) {
  const HandleOutput& output = *static_cast<const HandleOutput*>(run->refCon);
  if (output.value) TRY(SetHandleBytes(value, output.value, size));
  media::Deliver(output.size, size);
  return Error::kNone;
}

// The calls

Error TweenCreate(Tween* tween, AtomContainer container, AtomRef atom, int32_t duration) {
  // Cleared first, so that a failure leaves null behind.
  media::Deliver(tween, nullptr);
  if (!tween || !container) return Error::kBadParameter;
  *tween = TRY(MakeTween(container, atom, duration, 0)).Take();
  return Error::kNone;
}

Error TweenRun(Tween tween, int32_t time, Handle value, int32_t* size, TweenOutputRoutine* output,
               TweenRunRecord* run) {
  if (!tween) return Error::kBadParameter;
  const Fixed fraction = Seek(*tween, TRY(DrivenTime(tween->driver, time)));
  // Emptied first, so that a failed interpolation does not leave an earlier value behind.
  if (value) ResizeHandle(value, 0);

  HandleOutput toHandle = {value, size};
  TweenRunRecord own{};
  // The caller's record is overwritten, except that refCon stays when an output routine is given
  // too. The right side is complete before the assignment, so refCon is read in time.
  if (!run) run = &own;
  *run = {.container = tween->container,
          .tweenAtom = tween->segment.tween,
          .dataAtom = tween->segment.data,
          .fraction = fraction,
          .output = output ? output : OutputToHandle,
          .refCon = output ? run->refCon : &toHandle};
  return RunInterpolator(*tween, *run);
}

Error TweenDispose(Tween tween) {
  DisposeObject(tween);
  return tween ? Error::kNone : Error::kBadParameter;
}

constexpr Row kRows[] = {
    Serve<hvml::TweenCreate, TweenCreate>,
    Serve<hvml::TweenRun, TweenRun>,
    Serve<hvml::TweenDispose, TweenDispose>,
};

}  // namespace
}  // namespace tweens

extern constexpr SelectorGroup kTweenSelectors = tweens::kRows;

}  // namespace hvml

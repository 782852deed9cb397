/*
 * Checks where the controller puts its bar, slider and badge, and which pixels it draws. Places
 * are learned by asking the controller for its bounds and slider rect after a change of flags,
 * bounds or movie box. Drawing is judged from window snapshots, by counting pixels of a known
 * colour.
 */
#include "fixture.h"

namespace hvml {
namespace {

constexpr uint32_t kOutline = 0x333333;
// Painted over the window by a test, so that a pixel still in this colour has not been drawn
// since.
constexpr uint32_t kMark = 0x00FF00;

Rect BoundsOf(ComponentInstance controller) {
  Rect bounds = {};
  mc::GetBoundsRect(controller, &bounds);
  return bounds;
}

TEST_CASE_FIXTURE(Controlled, "the slider takes what the buttons leave") {
  CHECK(BoundsOf(controller) == Enclosing(kMovieBox, kBar));
  const struct {
    uint32_t flags;
    // The edges of the part, with the answered slider 5 pixels inside. The step buttons take 330 -
    // 30 = 300, a custom button 15 more, and a frame moves both edges out by one.
    int left, right;
  } kCases[] = {{kControllerNoFrame, 25, 300},
                {0, 24, 301},
                {kControllerNoFrame | kControllerNoStepButtons, 25, 330},
                {kControllerNoFrame | kControllerCustomButton, 25, 285}};
  for (const auto& [flags, left, right] : kCases) {
    Do(Action::kSetFlags, flags);
    CHECK(Ask<Rect>(Action::kGetTimeSliderRect) == RectOf(100, left + 5, 116, right - 5));
  }

  Do(Action::kSetFlags, 0);
  CHECK(BoundsOf(controller) == Rect{19, 9, 117, 331});
  const Rect narrow = {0, 0, 56, 40};
  mc::SetBoundsRect(controller, &narrow);
  // A slider that is left out still answers the bar's height, left of the bar.
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect) == Rect{40, 5, 56, -10});
}

TEST_CASE_FIXTURE(Controlled, "a bar leaves out the step buttons, then the slider, as it narrows") {
  // The slider as answered lies 5 pixels inside the part, which begins after the play button. It reaches the right
  // end, or the step buttons 30 pixels before it, or the grow box 15 before that.
  const struct {
    bool grows;
    // The widths come in pairs on either side of a limit. At 80 the part runs from 15 to 80 - 30 =
    // 50, answered as 20 to 45. At 79 the step buttons are gone and it runs to 79, answered as 74.
    // With a grow box the limits are 96 and 64.
    int width, left, right;
  } kCases[] = {{false, 80, 20, 45}, {false, 79, 20, 74}, {false, 48, 20, 43}, {false, 47, 5, -10},
                {true, 96, 20, 46},  {true, 95, 20, 75},  {true, 64, 20, 44},  {true, 63, 5, -10}};
  for (const auto& [grows, width, left, right] : kCases) {
    CAPTURE(width);
    // Empty limits take the grow box away again.
    const Rect limits = grows ? Rect{10, 10, 500, 500} : Rect{};
    Do(Action::kSetGrowLimits, &limits);
    const Rect bounds = {20, 0, 76, static_cast<int16_t>(width)};
    mc::SetBoundsRect(controller, &bounds);
    CHECK(Ask<Rect>(Action::kGetTimeSliderRect) == RectOf(60, left, 76, right));
  }
}

TEST_CASE_FIXTURE(Controlled, "a detached bar is centred in the height that it is given") {
  mc::SetAttached(controller, false);
  const Rect tall = {150, 20, 170, 220};
  CHECK(mc::SetBoundsRect(controller, &tall) == Error::kNone);
  // The rect is 20 high and the bar 16, which leaves 2 pixels above and below.
  CHECK(BoundsOf(controller) == Rect{152, 20, 168, 220});

  // The slider's pattern has followed the bar to its new height.
  mc::Draw(controller, window.Port());
  const Snapshot shown(window.native);
  // The top and bottom rows of the bar at its new place.
  CHECK(shown.IsAll({152, 20, 153, 220}, kOutline));
  CHECK(shown.IsAll({167, 20, 168, 220}, kOutline));
  CHECK(FrameShown() == 0);

  // A rect too low for the bar is made tall enough from the same top.
  const Rect low = {150, 20, 160, 220};
  CHECK(mc::SetBoundsRect(controller, &low) == Error::kNone);
  CHECK(BoundsOf(controller) == Rect{150, 20, 166, 220});
}

TEST_CASE_FIXTURE(Controlled, "the bar follows its own movie's box, not another's") {
  const NumberedMovie other{{.count = 5}};
  const Rect slider = Ask<Rect>(Action::kGetTimeSliderRect);
  const Rect lower = Offset(kMovieBox, 0, 20);
  SetMovieBox(movie, &lower);
  CHECK(mc::MovieChanged(controller, other) == Error::kNone);
  // The controller's own movie has moved too, but a notice about another movie must not make it
  // look.
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect) == slider);
  CHECK(mc::MovieChanged(controller, nullptr) == Error::kNone);
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect) == Offset(slider, 0, 20));
}

TEST_CASE_FIXTURE(Controlled, "an idle controller draws nothing, and a moving thumb only its old and new place") {
  // Finishes any drawing still due, so that what follows is measured against a settled window.
  mc::Idle(controller);
  const RgbColor green = {0, 0xFFFF, 0};
  SetForeRgb(&green);
  const Rect everything = window.Port()->portRect;
  PaintRectShape(&everything);
  // The movie is already at frame 0, so this must not cause drawing either.
  GoTo(0);
  for (int idle = 0; idle < 3; ++idle) {
    Sleep(20);
    // The clock moves on but the stopped movie's time does not.
    Pass(1);
  }
  CHECK(Snapshot(window.native).IsAll(everything, kMark));

  GoTo(1);
  mc::Idle(controller);
  const Snapshot shown(window.native);
  const Rect both = {100, 26, 116, 45};
  CHECK(shown.Count(both, kMark) == 0);
  // With no mark left inside the 19 pixels that cover both thumb places, this count shows that the
  // other 301 columns were untouched.
  CHECK(shown.Count(kBar, kMark) == (kBar.Width() - both.Width()) * kControllerBarHeight);
}

TEST_CASE_FIXTURE(Controlled, "a badge stands in for the hidden bar, and a click on it brings that back") {
  // A square of 32 pixels, 6 in from the movie's left and bottom edges.
  constexpr Rect kBadge = {62, 16, 94, 48};
  Do(Action::kSetUseBadge, true);
  mc::SetVisible(controller, false);
  mc::Idle(controller);
  mc::Draw(controller, window.Port());
  CHECK(Snapshot(window.native).Count(kBadge, 0x333333) > 300);
  CHECK(!Tap(kPlayButton));

  takes = [](Action action, Word allowed) {
    // The action's parameter points to a flag that lets the host refuse the click. The filter
    // still answers false, so it is the cleared flag that keeps the bar hidden.
    if (action == Action::kBadgeClick) *FromWords<Flag*>(allowed) = false;
    return false;
  };
  CHECK(!Tap(PointAt(32, 78)));
  takes = [](Action, Word) { return false; };
  CHECK(Tap(PointAt(32, 78)));
  CHECK(mc::IsVisible(controller));
  mc::Draw(controller, window.Port());
  // The badge is gone and the movie's own colour fills its place.
  CHECK(Snapshot(window.native).IsAll(kBadge, 0xFF0000));
}

}  // namespace
}  // namespace hvml

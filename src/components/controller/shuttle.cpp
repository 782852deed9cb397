// The shuttle: the farther from its middle the mouse is, the faster the movie plays.
#include "components/controller/bar.h"
#include "components/controller/input.h"
#include "components/controller/selection.h"
#include "components/controller/tracking.h"
#include "hvml/shapes.h"
#include "support/wide.h"

namespace hvml::controller {
namespace {

/// At either end of the shuttle, as a multiple of the preferred rate.
constexpr Fixed kTopSpeed = 5 * kFixedOne / 2;
/// Half the width of the knob, and of the gap in the middle where the movie stands still.
constexpr int kHalfKnob = 2;

struct Shuttle {
  Rect area;

  int Middle() const { return (area.left + area.right + 1) >> 1; }
  int LeftTravel() const { return Middle() - area.left - 2 * kHalfKnob; }
  int RightTravel() const { return area.right - Middle() - 2 * kHalfKnob; }

  Fixed SpeedAt(int h) const {
    const int offset = h - std::clamp(h, Middle() - kHalfKnob, Middle() + kHalfKnob);
    const Fixed speed = math::MulDivVia64(kTopSpeed, offset, offset < 0 ? LeftTravel() : RightTravel());
    return std::clamp(speed, -kTopSpeed, kTopSpeed);
  }

  int KnobAt(Fixed speed) const {
    speed = std::clamp(speed, -kTopSpeed, kTopSpeed);
    if (speed < 0) return Middle() - kHalfKnob + math::MulDivVia64(speed, LeftTravel(), kTopSpeed);
    if (speed > 0) return Middle() + kHalfKnob + math::MulDivVia64(speed, RightTravel(), kTopSpeed);
    return Middle();
  }
};

void DrawShuttle(Controller& c, const Shuttle& shuttle, Fixed speed) {
  constexpr int kTrackMargin = 4;
  constexpr int kKnobRounding = 10;
  const Rect& area = shuttle.area;
  FillRectShape(&area, &kWhitePattern);

  const Rect track = Inset(area, -1, kTrackMargin);
  OutlineRectShape(&track);
  Rect left = Inset(track, 1, 1);
  Rect right = left;
  left.right = (left.left + left.right - 3) / 2;
  right.left = left.right + 2 * kHalfKnob;
  for (const Rect& half : {left, right}) c.art.FillWithBand(Band::kSlider, half, c.bar.rect.top);

  const int x = shuttle.KnobAt(speed);
  const Rect knob = RectOf(area.top + kHalfKnob, x - kHalfKnob, area.bottom - kHalfKnob, x + kHalfKnob);
  FillRoundRectShape(&knob, kKnobRounding, kKnobRounding, &kWhitePattern);
  OutlineRoundRectShape(&knob, kKnobRounding, kKnobRounding);
}

}  // namespace

void TrackShuttle(Controller& c, Point mouse) {
  constexpr int kLeeway = 8;
  const Shuttle shuttle = {Inset(Enclosing(c.bar[Part::kStepBackward], c.bar[Part::kStepForward]), 1, 1)};
  const Fixed startRate = c.playback.rate;
  const Fixed preferred = c.playback.preferredRate;
  const ScopedValue resuming(c.playback.resuming, true);

  std::optional<Fixed> drawn;
  uint32_t modifiers = 0;
  const auto follow = [&] {
    const bool isNear = Contains(Inset(shuttle.area, -kLeeway, -kLeeway), mouse);
    const Fixed rate = isNear ? math::MultiplyFixed(shuttle.SpeedAt(mouse.h), preferred) : startRate;
    if (std::exchange(drawn, rate) != rate) {
      DrawOverBar(c, shuttle.area, [&] { DrawShuttle(c, shuttle, math::DivideFixed(rate, preferred)); });
    }
    BeginSelectingByPlay(c, modifiers);
    Send(c, rate != 0 && c.playback.rate == 0 ? Action::kPrerollAndPlay : Action::kPlay, rate);
  };
  for (; ButtonIsDown(); mouse = MouseIn(c.port)) {
    modifiers = CurrentModifiers();
    follow();
    c.bar.nextThumbTick = 0;
    PerformAction(c, Action::kIdle);
  }
  // The user may move on and let go between two looks at the mouse, so where the button was let go sets the rate that
  // the movie goes on at, with the keys held with the button. A click that was over before the loop began sets none.
  if (drawn) {
    mouse = MouseIn(c.port);
    follow();
  }
  ComposeBar(c);
  ShowBar(c);
}

}  // namespace hvml::controller

// Dragging the thumb.
#include "components/controller/bar.h"
#include "components/controller/events.h"
#include "components/controller/input.h"
#include "components/controller/layout.h"
#include "components/controller/selection.h"
#include "components/controller/tracking.h"
#include "hvml/media_handlers.h"

namespace hvml::controller {
namespace {

/// How far the mouse may stray from the controller before the movie goes back to where it was.
constexpr int kLeeway = 24;

/// Where the thumb's left edge goes for a mouse at `h`. It stays while the mouse is on it.
int ThumbLeftFor(const Rect& thumb, int h) {
  constexpr int kEdge = 2;
  const int offset = h - std::clamp(h, thumb.left + kEdge, thumb.right - kEdge);
  if (std::abs(offset) <= kThumbWidth) return thumb.left + offset;
  return thumb.left + offset + (offset > 0 ? kThumbWidth : -kThumbWidth) / 2;
}

void OpenActiveSegment(const Controller& c) {
  if (!c.movie) return;
  SetMovieActiveSegment(c.movie, c.time.loading ? 0 : kNoTime, c.time.loading ? c.time.loadedTime : kNoTime);
}

void HintScrubbing(const Controller& c, bool scrubbing) {
  if (c.movie) SetMovieMediaFlags(c.movie, scrubbing ? uint32_t{kPlayHintScrubbing} : 0, kPlayHintScrubbing);
}

class Scrub {
 public:
  Scrub(Controller& c, const InputEvent& click)
      : c_(c), startTime_(c.Now()), original_(SelectionOf(c)), hadShift_(click.modifiers & kShiftModifier) {
    anchor_ = original_.start;
    end_ = original_.End();
    if (!c.editing) return;
    if (hadShift_ && original_.duration == 0) {
      anchor_ = end_ = startTime_;
    } else if (hadShift_) {
      if (SliderXOfTime(c, original_.Middle(), 0) > click.position.h) std::swap(anchor_, end_);
    } else if (original_.duration != 0 && !Contains(c.bar[Part::kThumb], click.position)) {
      end_ = anchor_;
      SelectNothing(c);
      OpenActiveSegment(c);
    }
  }

  /// Changes the selection as the mouse and the keys ask, and answers the time that the movie should show.
  TimeValue Follow(Point mouse, uint32_t modifiers) {
    const bool wasAway = std::exchange(isAway_, !Contains(Inset(c_.bar.bounds, -kLeeway, -kLeeway), mouse));
    const bool hasShift = modifiers & kShiftModifier;
    const bool hadShift = std::exchange(hadShift_, hasShift);
    if (isAway_) {
      if (c_.editing) Select(c_, original_.start, original_.End());
      return startTime_;
    }

    const TimeValue time = TimeOfSliderX(c_, ThumbLeftFor(c_.bar[Part::kThumb], mouse.h));
    if (hasShift) {
      if (!hadShift || (modifiers & kOptionModifier)) anchor_ = time;
      end_ = time;
    }
    if (c_.editing && (hasShift || wasAway)) Select(c_, anchor_, end_);
    return time;
  }

 private:
  Controller& c_;
  const TimeValue startTime_;
  const Selection original_;
  TimeValue anchor_;
  TimeValue end_;
  bool hadShift_;
  bool isAway_ = false;
};

void FollowMouse(Controller& c, const InputEvent& click) {
  Scrub scrub(c, click);
  Point mouse = click.position;
  uint32_t modifiers = click.modifiers & (kShiftModifier | kOptionModifier | kControlModifier | kCommandModifier);
  if (!Contains(c.bar[Part::kThumb], mouse)) SendTime(c, Action::kGoToTime, scrub.Follow(mouse, modifiers));

  const auto follow = [&](Point lastMouse, uint32_t lastModifiers) {
    if (mouse == lastMouse && modifiers == lastModifiers) return;
    const TimeValue time = scrub.Follow(mouse, modifiers);
    if (mouse != lastMouse) SendTime(c, Action::kGoToTime, time);
  };

  bool isFirstPass = true;
  for (; ButtonIsDown(); isFirstPass = false) {
    c.bar.nextThumbTick = 0;
    Idle(c);
    if (isFirstPass) HintScrubbing(c, true);
    const Point lastMouse = std::exchange(mouse, MouseIn(c.port));
    follow(lastMouse, std::exchange(modifiers, CurrentModifiers()));
  }
  // The mouse as last read need not be where the button was let go: the user may move on and let go within one pass,
  // and under Wine a pointer that another thread moves reads for a while where it was before that move. So where the
  // button was let go counts too, with the keys held with the button, which may be let go just after it. A click that
  // was over before the loop began follows nothing.
  if (!isFirstPass) follow(std::exchange(mouse, MouseIn(c.port)), modifiers);
}

}  // namespace

void TrackSlider(Controller& c, const InputEvent& click) {
  const Fixed rate = c.playback.rate;
  OpenActiveSegment(c);
  if (rate != 0) HintScrubbing(c, true);
  const ScopedValue frozen(c.playback.directionFrozen, true);
  SetPressed(c, Part::kSlider, true);
  PerformAction(c, Action::kPrerollAndPlay);
  {
    const ScopedValue everyFrame(c.playback.everyFrame, false);
    FollowMouse(c, click);
  }
  HintScrubbing(c, false);

  const ScopedValue resuming(c.playback.resuming, true);
  Send(c, Action::kPrerollAndPlay, rate);
  SetPressed(c, Part::kSlider, false);
}

}  // namespace hvml::controller

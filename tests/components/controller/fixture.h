// A controller under a movie of numbered frames in a window, and a user who works it.
#pragma once

#include <deque>
#include <functional>

#include "harness/host_window.h"
#include "harness/movies.h"
#include "harness/numbered_movie.h"
#include "hvml/movie_controller.h"

namespace hvml {

namespace mc = movie_controller;
using Action = ControllerAction;

inline constexpr int kFrames = 30;
inline constexpr TimeValue kDuration = kFrames * kFrameDuration;
// Rects run top, left, bottom, right. The movie is 320 wide and 80 high, and the bar lies directly
// below it.
inline constexpr Rect kMovieBox = {20, 10, 100, 330};
inline constexpr Rect kBar = {100, 10, 116, 330};

/// The middles of the buttons of a movie without sound.
inline constexpr Point kPlayButton = PointAt(18, 108);
// Each step button is 15 pixels wide and they end at the bar's right edge, 330, so their middles
// are near 307 and 322.
inline constexpr Point kStepBackButton = PointAt(307, 108);
inline constexpr Point kStepButton = PointAt(322, 108);

// Movie time comes from a manual clock, so it advances by `Pass` and not by real time. The
// controller keeps a pointer to this object for its filter, so the fixture must stay where it is
// while the controller lives.
struct Controlled : MoviesStarted {
  explicit Controlled(uint32_t flags = 0) {
    SetMovieMasterClock(movie, ManualClock::Register(), nullptr);
    movie.DrawInto(window.Port());
    controller = NewMovieController(movie, &kMovieBox, kNewControllerTopLeft | kNewControllerScaleToFit | flags);
    REQUIRE(controller != ComponentId::kNone);
    mc::SetActionFilterWithRefcon(controller, Filter, ToWords(this));
    mc::Draw(controller, window.Port());
  }

  // This body runs before the members are destroyed, so the controller goes while its movie and
  // window still exist.
  ~Controlled() { DisposeMovieController(controller); }

  template <typename Parameter = int>
  Flag Do(Action action, Parameter parameter = 0) {
    return mc::PerformAction(controller, action, ToWords(parameter));
  }

  template <typename Answer>
  Answer Ask(Action action) {
    // Cleared first, so an action that writes nothing gives zeros.
    Answer answer = {};
    Do(action, &answer);
    return answer;
  }

  void DoAtFrame(Action action, int frame) {
    // The value counts thirtieths of a second, so a frame number can be used as it is, whatever
    // the movie's own time scale.
    TimeRecord time = {frame, 30, nullptr};
    Do(action, &time);
  }

  void GoTo(int frame) { DoAtFrame(Action::kGoToTime, frame); }

  void Select(int first, int count) {
    // The start goes first, because the duration is counted from it.
    DoAtFrame(Action::kSetSelectionStart, first);
    DoAtFrame(Action::kSetSelectionDuration, count);
  }

  /// The first frame and the number of frames.
  std::pair<int, int> Selected() {
    return {Ask<TimeRecord>(Action::kGetSelectionBegin).value / kFrameDuration,
            Ask<TimeRecord>(Action::kGetSelectionDuration).value / kFrameDuration};
  }

  uint32_t Info() const {
    uint32_t info = 0;
    mc::GetControllerInfo(controller, &info);
    return info;
  }

  void Pass(int frames) const {
    // The clock is shared by all fixtures and is not set back here.
    ManualClock::now += frames * kFrameDuration;
    mc::Idle(controller);
  }

  int Frame() const { return GetMovieTime(movie, nullptr) / kFrameDuration; }

  int FrameShown() const {
    // The idle lets a pending frame be drawn. The result is read from the pixels, so after an edit
    // it can differ from `Frame`, which goes by the time.
    mc::Idle(controller);
    return FrameNumberIn(Snapshot(window.native), kMovieBox);
  }

  Point OnSlider(int frame) {
    const Rect slider = Ask<Rect>(Action::kGetTimeSliderRect);
    // The middle of the frame's share of the slider. For a slider from 30 to 295, frame 8 gives 30
    // + 17 * 265 / 60 = 105.
    return PointAt(slider.left + (2 * frame + 1) * slider.Width() / (2 * kFrames), slider.top + 8);
  }

  /// A click that is over by the time the controller gets it.
  Flag Tap(Point point, uint32_t modifiers = 0, uint32_t ticks = 1000) const {
    return mc::Click(controller, window.Port(), point, ticks, modifiers);
  }

  /// Presses at the first point, moves on to the next each time the controller has had a look, and lets go.
  void Drag(std::deque<Point> points, uint32_t modifiers = 0) {
    // The button must be seen as down before the click is handed over, or the controller would
    // take it for one already over. `Tap` then returns once tracking ends, and meanwhile the idles
    // that reach `Filter` move the mouse. The list must hold at least one point.
    path = std::move(points);
    MoveTo(path.front());
    PressMouse();
    REQUIRE(Eventually([] { return IsButtonDownNow(); }));
    Tap(path.front(), modifiers);
    CHECK(path.empty());
    // Tracking ended early, so the button is let go here rather than left down for the next case.
    if (!path.empty()) ReleaseMouse();
  }

  void MoveTo(Point point) const { PlaceMouse(OnScreen(window.native, point.h, point.v)); }

  HostWindow window{340, 200};
  NumberedMovie movie{{.count = kFrames}};
  ComponentInstance controller;

  std::vector<Action> seen;  ///< All but idles.
  std::function<bool(Action, Word)> takes = [](Action, Word) { return false; };
  std::deque<Point> path;
  // Counted only while a path is under way, so a finished drag leaves a multiple of four and the
  // next one starts evenly.
  int idles = 0;

 private:
  void MoveOn() {
    constexpr int kIdlesAtEachPoint = 4;
    if (path.empty()) return;
    // For points A and B, idles 1 to 3 hold the mouse at A, the fourth moves it to B, and the
    // eighth lets go.
    if (++idles % kIdlesAtEachPoint != 0) return MoveTo(path.front());
    path.pop_front();
    if (!path.empty()) return MoveTo(path.front());
    ReleaseMouse();
    Eventually([] { return !IsButtonDownNow(); });
  }

  static Flag Filter(ComponentInstance, Action action, Word parameter, Word refCon) {
    Controlled& self = *FromWords<Controlled*>(refCon);
    // Asked before `MoveOn`, so a test's function sees `path` and `idles` as they were before this
    // idle moves the mouse.
    const bool taken = self.takes(action, parameter);
    if (action == Action::kIdle) {
      self.MoveOn();
    } else {
      self.seen.push_back(action);
    }
    return taken;
  }
};

}  // namespace hvml

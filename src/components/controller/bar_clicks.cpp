// Clicks in the bar, and its buttons.
#include "components/controller/bar.h"
#include "components/controller/events.h"
#include "components/controller/geometry.h"
#include "components/controller/input.h"
#include "components/controller/ports.h"
#include "components/controller/selection.h"
#include "components/controller/stepping.h"
#include "components/controller/tracking.h"
#include "hvml/low_memory.h"

namespace hvml::controller {
namespace {

struct Command {
  Action action = {};  ///< None, unless one is given.
  Word parameter = 0;
};

enum class Repeat { kNever, kSteadily, kEverFaster };

// What a button does while the mouse is held: one command on entering it, perhaps repeated, and
// one on leaving it which, where given, takes back the first.
struct Button {
  Part part;
  Command onEntering;
  Command onLeaving = {};
  Repeat repeat = Repeat::kNever;
};

void Perform(Controller& c, const Command& command) {
  if (command.action != Action{}) PerformAction(c, command.action, command.parameter);
}

/// True if the mouse was let go inside the button. A click that is over before it is seen still counts once.
bool TrackButton(Controller& c, const Button& button, Point mouse) {
  constexpr int kShortestInterval = 2;
  constexpr int kQuickening = 7;
  const Rect hot = Inset(c.bar[button.part], 1, 1);
  const ClipScope clip(c.clip.Get());
  int interval = GetDoubleClickTicks();
  uint32_t nextRepeat = 0;
  bool inside = false;
  const auto look = [&](bool mayRepeat) {
    const bool crossed = inside != Contains(hot, mouse);
    if (crossed) {
      inside = !inside;
      SetPressed(c, button.part, inside);
    }
    // Entering performs the command at once. Repeats then have to wait: from a double-click time
    // of 32 ticks, kEverFaster shrinks the interval to 25, 18, 11, 4 and then 2, while kSteadily
    // uses 2 throughout.
    if (inside && (crossed || (mayRepeat && button.repeat != Repeat::kNever && Ticks() > nextRepeat))) {
      Perform(c, button.onEntering);
      interval = std::max(interval - kQuickening, kShortestInterval);
      nextRepeat = Ticks() + (button.repeat == Repeat::kEverFaster ? interval : kShortestInterval);
    }
    if (crossed && !inside) Perform(c, button.onLeaving);
  };
  // The user may move on and let go between two looks at the mouse, so where the button was let go counts too; a click
  // that was over before it was seen counts where it was.
  const bool held = ButtonIsDown();
  do {
    look(true);
    Idle(c);
    mouse = MouseIn(c.port);
  } while (ButtonIsDown());
  if (held) {
    mouse = MouseIn(c.port);
    // No repeat here: this look only settles whether the mouse ended up inside.
    look(false);
  }

  // Only the look of the button is undone. onLeaving is not performed, so letting go inside keeps
  // what onEntering did.
  if (inside) SetPressed(c, button.part, false);
  return inside;
}

/// A button that starts the movie, or stops it if it is playing.
bool TrackPlayingButton(Controller& c, Part part, Fixed rate, Repeat repeat, const InputEvent& click) {
  Button button = {part, {Action::kPrerollAndPlay, ToWords(rate)}, {Action::kPlay}, repeat};
  // With the movie stopped, entering plays and leaving stops, as kPlay without a parameter means
  // rate zero. While it plays the two trade places, so sliding off the button resumes it.
  if (c.playback.rate != 0) std::swap(button.onEntering, button.onLeaving);
  BeginSelectingByPlay(c, click.modifiers);
  return TrackButton(c, button, click.position);
}

void ClickPlay(Controller& c, const InputEvent& click) {
  const ScopedValue frozen(c.playback.directionFrozen, true);
  TrackPlayingButton(c, Part::kPlay, c.playback.preferredRate, Repeat::kNever, click);
}

void PlayByStepButton(Controller& c, Part part, int direction, const InputEvent& click) {
  const bool everyFrame = click.modifiers & kOptionModifier;
  // Set before tracking, because entering the button may already start the movie. Letting go
  // outside puts the old mode back.
  const bool before = std::exchange(c.playback.everyFrame, everyFrame);
  if (!TrackPlayingButton(c, part, direction * kFixedOne, everyFrame ? Repeat::kNever : Repeat::kSteadily, click)) {
    c.playback.everyFrame = before;
  }
}

void ClickStep(Controller& c, Part part, int direction, const InputEvent& click) {
  if (click.modifiers & kControlModifier) return TrackShuttle(c, click.position);
  // Stops the movie first, so that c.Now() below is read with the movie at rest.
  PerformAction(c, Action::kPlay);

  if (click.modifiers & kCommandModifier) {
    PlayByStepButton(c, part, direction, click);
  } else if ((click.modifiers & kOptionModifier) && !(click.modifiers & kShiftModifier)) {
    // The commands carry the addresses of these two records, so both must outlive TrackButton.
    // Leaving the button goes back to `start`.
    TimeRecord edge = c.TimeAt(NextEdge(c, direction));
    TimeRecord start = c.TimeAt(c.Now());
    TrackButton(c, {part, {Action::kGoToTime, ToWords(&edge)}, {Action::kGoToTime, ToWords(&start)}}, click.position);
  } else {
    // Stays set for as long as the tracking runs, so repeated steps see the click's modifiers too.
    const ScopedValue stepping(c.stepModifiers, click.modifiers);
    TrackButton(c, {part, {Action::kStep, ToWords(direction)}, {}, Repeat::kEverFaster}, click.position);
  }
}

void ClickVolume(Controller& c, const InputEvent& click) {
  if (!c.has.sound) return;
  if (!(click.modifiers & kOptionModifier)) return TrackVolumePopUp(c, click);

  // A negative volume is silent, and remembers how loud the movie was.
  const int volume = GetMovieVolume(c.movie);
  // Entering flips the sign and leaving restores it: 200 becomes -200 and is silent, and a movie
  // already at -200 comes back at 200.
  TrackButton(c, {Part::kVolume, {Action::kSetVolume, ToWords(-volume)}, {Action::kSetVolume, ToWords(volume)}},
              click.position);
}

void ClickCustom(Controller& c, const InputEvent& click) {
  SetPressed(c, Part::kCustom, true);
  Send(c, Action::kCustomButtonClick, &click);
  SetPressed(c, Part::kCustom, false);
}

void ClickPart(Controller& c, Part part, const InputEvent& click) {
  switch (part) {
    case Part::kVolume: return ClickVolume(c, click);
    case Part::kPlay: return ClickPlay(c, click);
    case Part::kThumb:
    case Part::kSlider:
      if (!c.has.noTimeline) TrackSlider(c, click);
      return;
    case Part::kStepBackward: return ClickStep(c, part, -1, click);
    case Part::kStepForward: return ClickStep(c, part, 1, click);
    case Part::kGrowBox: return TrackGrowBox(c, click.position);
    case Part::kChapters: return TrackChapterMenu(c, click);
    case Part::kCustom: return ClickCustom(c, click);
  }
}

}  // namespace

bool ClickInBar(Controller& c, const InputEvent& event) {
  if (!IsInBar(c, event.position)) return false;
  const WorldScope world(c.port);
  // The first rectangle that holds the point wins, and its index is taken as the Part, so
  // bar.parts has to follow the order of that enumeration.
  const auto hit = std::ranges::find_if(c.bar.parts, [&](const Rect& part) { return Contains(part, event.position); });
  if (hit != c.bar.parts.end()) ClickPart(c, static_cast<Part>(hit - c.bar.parts.begin()), event);
  // A click between the parts still belongs to the bar and counts as handled.
  return true;
}

}  // namespace hvml::controller

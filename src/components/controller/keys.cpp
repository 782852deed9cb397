// What the keys do.
#include "components/controller/events.h"
#include "components/controller/selection.h"
#include "components/controller/stepping.h"
#include "components/controller/tracking.h"

namespace hvml::controller {
namespace {

enum KeyCode : uint8_t {
  kReturn = 0x0D,
  kDelete = 0x1B,
  kLeftArrow = 0x1C,
  kRightArrow = 0x1D,
  kUpArrow = 0x1E,
  kDownArrow = 0x1F,
  kSpace = ' ',
  kPeriod = '.',
  kHardSpace = 0xCA,
};

// A rate of 0 stops the movie, so a selection is begun only when play starts, and before the play
// action is sent.
void PlayByKey(Controller& c, Fixed rate, uint32_t modifiers) {
  if (rate != 0) BeginSelectingByPlay(c, modifiers);
  Send(c, Action::kPrerollAndPlay, rate);
}

// Command wins over option, and option with shift falls through to a plain step. Command with the
// left arrow at a preferred rate of 1.0 plays at -1.0.
void MoveByKey(Controller& c, int direction, uint32_t modifiers) {
  if (modifiers & kCommandModifier) return PlayByKey(c, c.playback.preferredRate * direction, modifiers);
  if ((modifiers & kOptionModifier) && !(modifiers & kShiftModifier)) {
    return SendTime(c, Action::kGoToTime, NextEdge(c, direction));
  }
  // The scope lasts to the end of the function, so Idle sees these modifiers as well as the step
  // action.
  const ScopedValue stepping(c.stepModifiers, modifiers);
  Send(c, Action::kStep, direction);
  Idle(c);
}

// The sum is clamped after the step: 30 less 64 gives -34, which is sent as 0. The modifiers set
// both the size of the step and the upper limit.
void ChangeVolumeByKey(Controller& c, int direction, uint32_t modifiers) {
  constexpr int kStep = 64;
  constexpr int kLeap = 4096;
  if (!c.movie) return;
  const int volume = GetMovieVolume(c.movie) + direction * (modifiers & kOptionModifier ? kLeap : kStep);
  Send(c, Action::kSetVolume, std::clamp(volume, 0, HighestVolume(modifiers)));
}

}  // namespace

// Answers true when the key counts as used, even if it changed nothing, such as kDelete without
// shift. False leaves the key to the caller.
bool PressKey(Controller& c, const InputEvent& event) {
  if (!c.keysEnabled || !c.active || c.keysPassedOver) return false;
  const uint32_t modifiers = event.modifiers;
  switch (event.Character()) {
    case kReturn:
    case kSpace:
    case kHardSpace: PlayByKey(c, c.playback.rate == 0 ? c.playback.preferredRate : 0, modifiers); break;
    case kLeftArrow: MoveByKey(c, -1, modifiers); break;
    case kRightArrow: MoveByKey(c, 1, modifiers); break;
    case kUpArrow: ChangeVolumeByKey(c, 1, modifiers); break;
    case kDownArrow: ChangeVolumeByKey(c, -1, modifiers); break;
    case kPeriod: PerformAction(c, Action::kPlay); break;
    case kDelete:
      if (c.editing && (modifiers & kShiftModifier)) SelectNothing(c);
      break;
    default: return false;
  }
  return true;
}

}  // namespace hvml::controller

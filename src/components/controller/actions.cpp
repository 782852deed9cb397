// What each action does.
#include "components/controller/badge.h"
#include "components/controller/bar.h"
#include "components/controller/drag.h"
#include "components/controller/events.h"
#include "components/controller/formats.h"
#include "components/controller/input.h"
#include "components/controller/layout.h"
#include "components/controller/palette.h"
#include "components/controller/playback.h"
#include "components/controller/ports.h"
#include "components/controller/selection.h"
#include "components/controller/stepping.h"
#include "components/controller/updates.h"
#include "components/outputs.h"
#include "core/host/links.h"

namespace hvml::controller {
namespace {

/// The play hint of a movie whose window is not in front.
constexpr uint32_t kPlayHintInactive = 0x800;

// T fixes how many bytes are written at the caller's address, so it is spelled out where deduction
// would go wrong. For kGetVolume the conditional with a literal 0 has type int, which would write
// four bytes over a two-byte variable.
template <typename T>
void Answer(Word address, T value) {
  Deliver(FromWords<T*>(address), value);
}

// The test comes after the cast to Flag, whereas kSetLooping, kSetUseBadge and kSetDragEnabled
// test the whole word.
bool IsOn(Word parameter) { return static_cast<Flag>(parameter) != 0; }

/// The actions that only report. Answers the result, or nothing for any other action.
std::optional<bool> AnswerQuestion(const Controller& c, Action action, Word address) {
  // The optional keeps "answered, with result false" apart from "not a question". CarryOut looks
  // at whether there is a value, so the false of kGetVolume still ends its search.
  switch (action) {
    case Action::kGetVolume: Answer<int16_t>(address, c.movie ? GetMovieVolume(c.movie) : 0); return false;
    case Action::kGetLooping: Answer<Flag>(address, c.playback.looping); return false;
    case Action::kGetPalindromeLooping: Answer<Flag>(address, c.playback.palindrome); return false;
    case Action::kGetKeysEnabled: Answer<Flag>(address, c.keysEnabled); return false;
    case Action::kGetPlaySelection: Answer<Flag>(address, c.playback.selectionOnly); return false;
    case Action::kGetUseBadge: Answer<Flag>(address, c.badge.used); return false;
    case Action::kGetPlayEveryFrame: Answer<Flag>(address, c.playback.everyFrame); return false;
    case Action::kGetPlayRate: Answer(address, c.playback.rate); return false;
    // Half a thumb comes off each end. If kThumbWidth were 16, a slider from 100 to 300 would be
    // reported as 108 to 292.
    case Action::kGetTimeSliderRect: Answer(address, Inset(c.bar[Part::kSlider], kThumbWidth / 2, 0)); return true;
    case Action::kGetDragEnabled: Answer<Flag>(address, c.drag.enabled); return true;
    case Action::kGetSelectionBegin: Answer(address, c.TimeAt(SelectionOf(c).start)); return true;
    case Action::kGetSelectionDuration: Answer(address, c.TimeAt(SelectionOf(c).duration)); return true;
    default: return std::nullopt;
  }
}

bool ClickInPort(Controller& c, const InputEvent& event) {
  const Port port = FromWords<Port>(event.message);
  // Without this test a message of 0 would match a port of the controller that is null. When both
  // ports are the same, the bar is offered the click first and the movie gets it only if the bar
  // declines.
  if (!port) return false;
  return (port == c.port && ClickInBar(c, event)) || (port == c.moviePort && ClickInMovie(c, event));
}

void OpenLink(Handle link) {
  // The text passed to UrlOfLink is a view into the handle's bytes, so the handle stays locked
  // until the link has been opened.
  const HandleLock lock(link);
  if (const auto url = UrlOfLink(AsText(BytesOf(link)))) host::OpenDocumentWithShell(*url);
}

/// The actions whose parameter is the address of what they work on.
bool CarryOutWithRecord(Controller& c, Action action, Word address) {
  // A lambda, so that the address is read as a TimeRecord only in the cases where it is one.
  const auto time = [&] { return *FromWords<const TimeRecord*>(address); };
  switch (action) {
    case Action::kDraw: DrawIntoPort(c, FromWords<Port>(address)); break;
    case Action::kMouseDown: return ClickInPort(c, *FromWords<const InputEvent*>(address));
    case Action::kKeyDown: return PressKey(c, *FromWords<const InputEvent*>(address));
    case Action::kGoToTime: GoToTime(c, time()); break;
    case Action::kSetSelectionStart: c.selectionAnchor = InMovieScale(c, time()); break;
    case Action::kSetSelectionDuration: SetSelectionDuration(c, InMovieScale(c, time())); break;
    case Action::kLinkToUrl: OpenLink(FromWords<uint8_t**>(address)); break;
    case Action::kSetPlayRangeEnd: SetLoadedTime(c, FromWords<const PlayRange*>(address)->end); return true;
    case Action::kSetGrowLimits:
      c.bar.growLimits = *FromWords<const Rect*>(address);
      LayOutAgain(c);
      break;
    default: break;
  }
  return false;
}

void TakeTurn(Controller& c) {
  if (MovieWindowNeedsUpdate(c)) ServeUpdate(c, c.moviePort);
  // KeepBarCurrent places the thumb by this time later in the same action. When a filter takes
  // kIdle, this function is skipped and the thumb is placed by the time of an earlier turn.
  c.time.idleTime = c.Now();
  ServePlayback(c);
}

// Answers the result of the action; the cases that break give false. What the switch does not name
// is tried as a question first, then as an action with a record.
bool CarryOut(Controller& c, Action action, Word parameter) {
  Playback& playback = c.playback;
  switch (action) {
    case Action::kIdle: TakeTurn(c); break;
    case Action::kActivate: c.activated = true; break;
    case Action::kDeactivate: c.activated = false; break;
    case Action::kSuspend: c.suspended = true; break;
    case Action::kResume: c.suspended = false; break;
    case Action::kPlay: Play(c, FromWords<Fixed>(parameter)); break;
    case Action::kStep: Step(c, FromWords<int32_t>(parameter)); break;
    case Action::kSetKeysEnabled: c.keysEnabled = IsOn(parameter); break;
    case Action::kSetKeyMode: c.keysPassedOver = parameter == 0; break;
    case Action::kSetColorTable: SetColorTable(c, FromWords<ColorTableHandle>(parameter)); break;
    case Action::kCheckLoadedTime: CheckLoadedTime(c); break;
    case Action::kSetDragEnabled: SetDragEnabled(c, parameter != 0); return true;
    case Action::kPrerollAndPlay:
      // Set before the action goes round again as kPlay. The second pass offers kPlay to the
      // filter in its own right and lets FollowUp note the rate.
      playback.wantsPreroll = true;
      PerformAction(c, Action::kPlay, parameter);
      break;
    case Action::kSetVolume:
      if (c.movie) SetMovieVolume(c.movie, FromWords<int16_t>(parameter));
      RedrawPart(c, Part::kVolume);
      break;
    case Action::kSetLooping:
      playback.looping = parameter != 0;
      SetUpLooping(c);
      break;
    case Action::kSetPalindromeLooping:
      playback.palindrome = IsOn(parameter);
      SetUpLooping(c);
      break;
    case Action::kSetPlaySelection:
      playback.selectionOnly = IsOn(parameter);
      UpdateActiveSegment(c);
      break;
    case Action::kSetPlayEveryFrame:
      // Setting the value it already has leaves playback alone; only a change sends
      // kPrerollAndPlay with the current rate.
      if (std::exchange(playback.everyFrame, IsOn(parameter)) == IsOn(parameter)) break;
      Send(c, Action::kPrerollAndPlay, playback.rate);
      break;
    case Action::kSetUseBadge:
      c.badge.used = parameter != 0;
      PlaceBadge(c);
      UpdateBadge(c);
      break;
    default:
      if (const std::optional<bool> result = AnswerQuestion(c, action, parameter)) return *result;
      // CarryOutWithRecord reads through the address in several cases, so a parameter of 0 must
      // not reach it.
      return parameter != 0 && CarryOutWithRecord(c, action, parameter);
  }
  return false;
}

void KeepBarCurrent(Controller& c) {
  UpdatePlayState(c);
  // Until nextThumbTick is reached, an idle action updates the play state and nothing else.
  if (!c.visible || !c.port || Ticks() < c.bar.nextThumbTick) return;
  CheckLoadedTime(c);
  MoveThumb(c, c.time.idleTime);
  RestThumb(c);
  if (!c.bar.redrawPending) return;

  const WorldScope world(c.port);
  const ClipScope clip(c.clip.Get());
  const ScopedValue refreshed(c.movieIsRefreshed, false);
  DrawIntoPort(c, c.port);
}

void UpdateActivity(Controller& c) {
  // Two separate states make one. Suspending an activated controller turns it inactive; a
  // kDeactivate that follows changes nothing here, and kResume then leaves it inactive.
  const bool active = c.activated && !c.suspended;
  if (std::exchange(c.active, active) == active) return;
  InvalidateBar(c);
  ComposeBar(c);
  // The last argument is the mask, so the movie's other hints keep their values.
  if (c.movie) SetMovieMediaFlags(c.movie, active ? 0 : kPlayHintInactive, kPlayHintInactive);
}

void SetFlags(Controller& c, uint32_t flags) {
  // Holds just the bits that differ: going from 0101 to 0110 gives 0011.
  const uint32_t changed = c.flags ^ flags;
  // Both palette calls are made whichever way the bit went: the removal while c.flags still has
  // the old value, the installation once it has the new one.
  if (changed & kControllerWindowPalette) RemovePalette(c);
  c.flags = flags;
  if (changed & kControllerWindowPalette) InstallMoviePalette(c);
  if (changed & kControllerNoFrame) {
    c.lastMovieBox.reset();
    movie_controller::MovieChanged(c.target, nullptr);
  }
  if (changed & (kControllerNoStepButtons | kControllerNoVolume | kControllerCustomButton)) LayOutAgain(c);
}

/// What follows an action even when the filter has taken it.
void FollowUp(Controller& c, Action action, Word parameter) {
  switch (action) {
    case Action::kIdle:
    case Action::kStep: return KeepBarCurrent(c);
    case Action::kActivate:
    case Action::kDeactivate:
    case Action::kSuspend:
    case Action::kResume: return UpdateActivity(c);
    case Action::kSetFlags: return SetFlags(c, parameter);
    case Action::kGetFlags: return Answer(parameter, c.flags);
    case Action::kPlay:
      // When every frame is played, the rate is kept from the request; otherwise it is what the
      // movie itself reports.
      if (c.playback.everyFrame) {
        c.playback.rate = ResolveRate(c, FromWords<Fixed>(parameter));
      } else {
        c.playback.rate = c.movie ? GetMovieRate(c.movie) : 0;
      }
      return;
    default: return;
  }
}

Flag OfferToFilter(const Controller& c, Action& action, Word parameter) {
  // The filter with a refcon takes precedence; when both are set, the plain one is not asked.
  if (c.filterWithRefcon) return c.filterWithRefcon(c.target, action, parameter, c.filterRefcon);
  if (!c.filter) return false;

  // A filter may write a whole word where the action is.
  alignas(Word) Action slot[2] = {action};
  const Flag taken = c.filter(c.target, slot, parameter);
  // The plain filter may put another action in the slot, and PerformAction goes on with that one.
  action = slot[0];
  return taken;
}

}  // namespace

// The filter comes first, CarryOut runs only if the filter answers 0, and FollowUp runs in either
// case. kSetFlags and kGetFlags are served in FollowUp alone, so a filter cannot stop them by
// taking them.
Flag PerformAction(Controller& c, Action action, Word parameter) {
  Flag result = OfferToFilter(c, action, parameter);
  if (!result) result = CarryOut(c, action, parameter);
  FollowUp(c, action, parameter);
  return result;
}

}  // namespace hvml::controller

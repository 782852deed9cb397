// The movie controller component.
#include "components/controller/attachment.h"
#include "components/controller/badge.h"
#include "components/controller/drag.h"
#include "components/controller/edit_menu.h"
#include "components/controller/editing.h"
#include "components/controller/events.h"
#include "components/controller/geometry.h"
#include "components/controller/input.h"
#include "components/controller/layout.h"
#include "components/controller/playback.h"
#include "components/outputs.h"
#include "hvml/component_table.h"
#include "support/result.h"

namespace hvml::controller {
namespace {

// By the convention for components, the high half is the interface version, here 3, and the low
// half that of the implementation, here 7.
constexpr int32_t kVersion = 0x00030007;

namespace calls = movie_controller;

Error Open(ComponentInstance self) {
  // The storage is tied to the instance, which is how the other handlers come to receive a
  // Controller.
  Controller* c = NewStorage<Controller>(self);
  if (!c) return Error::kOutOfMemory;
  c->drag.enabled = HasDragService();
  return c->art.Open(self);
}

Error Close(Controller& c, ComponentInstance self) {
  // This is set before the movie is detached, so that code reached on the way can tell that the
  // controller is closing.
  c.closing = true;
  calls::DetachAllMovies(c.target);
  // The target may have been closed before this instance.
  AttachMovie(c, nullptr, nullptr, {});
  // The handlers have to go before CloseStorage gives up the controller they belong to.
  RemoveDragHandlers(c);
  return CloseStorage(c, self);
}

// Detaching is attaching no movie. It goes through the target, so a component that has taken over
// AttachMovie sees it too.
Error DetachAllMovies(Controller& c) { return calls::AttachMovie(c.target, nullptr, nullptr, Point{}); }
// There is at most one movie, so the one named is not looked at and whatever is attached goes.
Error DetachMovie(Controller& c, Movie) { return calls::DetachAllMovies(c.target); }
int32_t CountMovies(Controller& c) { return c.movie ? 1 : 0; }
// The index is ignored for the same reason: each index gives the one movie, or null if there is
// none.
Movie GetMovieAtIndex(Controller& c, int16_t) { return c.movie; }

// The old movie goes first and the controller is shown last, once the new movie is in place. The
// first error ends the sequence and steps already taken are not undone, so if AttachMovie fails,
// the old movie is already detached and SetVisible is not called.
Error AttachMovieAttached(Controller& c, Movie movie, Port port, Point where) {
  TRY(calls::DetachAllMovies(c.target));
  TRY(calls::SetAttached(c.target, true));
  TRY(calls::AttachMovie(c.target, movie, port, where));
  return calls::SetVisible(c.target, true);
}

bool IsAttached(Controller& c) { return c.attached; }
bool IsVisible(Controller& c) { return c.visible; }
bool IsEditingEnabled(Controller& c) { return c.editing; }
Port GetPort(Controller& c) { return c.port; }

// The two kinds of filter exclude each other: setting either clears the other, so at most one is
// installed. Null here leaves none of either kind.
Error SetActionFilter(Controller& c, ActionFilter* filter) {
  c.filter = filter;
  c.filterWithRefcon = nullptr;
  return Error::kNone;
}

Error SetActionFilterWithRefcon(Controller& c, ActionFilterWithRefcon* filter, Word refCon) {
  c.filter = nullptr;
  c.filterWithRefcon = filter;
  c.filterRefcon = refCon;
  return Error::kNone;
}

Error SetDuration(Controller& c, TimeValue duration) {
  // A negative duration is refused before anything changes, while zero is accepted. Without a
  // movie, CurrentPlayRange takes this duration as the end of the range.
  if (duration < 0) return Error::kBadParameter;
  c.time.duration = duration;
  return Error::kNone;
}

TimeValue GetControllerTime(Controller& c, TimeScale* scale) {
  // The time that is returned means something only together with this scale: 1200 at a scale of
  // 600 is two seconds.
  Deliver(scale, c.time.scale);
  return c.Now();
}

Error GetControllerInfo(Controller& c, uint32_t* infoFlags) {
  uint32_t info = PossibleEdits(c);
  // UpdatePlayState judges by `idleTime`, so that is refreshed first; otherwise the playing flag
  // could describe an earlier moment. This makes the query more than a read: it can stop a movie
  // that has run out of its range and redraw the play button.
  c.time.idleTime = c.Now();
  UpdatePlayState(c);
  if (c.has.sound) info |= kControllerHasSound;
  // The direction is tested and not the rate, because it is 0 when the movie has no room left to
  // play in.
  if (c.playback.direction != 0) info |= kControllerIsPlaying;
  if (c.playback.looping) info |= kControllerIsLooping;
  // Palindrome is reported only together with looping; set on its own it gives neither flag.
  if (c.playback.looping && c.playback.palindrome) info |= kControllerIsPalindrome;
  Deliver(infoFlags, info);
  return Error::kNone;
}

// Each row ties a component call to the function that serves it, and a function without a row here
// can't be reached through the dispatcher. ComponentVersion needs no function, as its answer is a
// constant. Handlers not defined above come from the included headers.
constexpr ComponentRow<Controller> kRows[] = {
    Serves<ComponentOpen, Open>,
    Serves<ComponentClose, Close>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &Controller::SetTarget>,
    Serves<calls::AttachMovie, AttachMovie>,
    Serves<calls::DetachMovie, DetachMovie>,
    Serves<calls::CountMovies, CountMovies>,
    Serves<calls::GetMovieAtIndex, GetMovieAtIndex>,
    Serves<calls::DetachAllMovies, DetachAllMovies>,
    Serves<calls::HandleEvent, HandleEvent>,
    Serves<calls::SetActionFilter, SetActionFilter>,
    Serves<calls::PerformAction, PerformAction>,
    Serves<calls::SetAttached, SetAttached>,
    Serves<calls::IsAttached, IsAttached>,
    Serves<calls::SetPort, SetPort>,
    Serves<calls::GetPort, GetPort>,
    Serves<calls::SetVisible, SetVisible>,
    Serves<calls::IsVisible, IsVisible>,
    Serves<calls::GetBoundsRect, GetBoundsRect>,
    Serves<calls::SetBoundsRect, SetBoundsRect>,
    Serves<calls::GetBoundsRegion, GetBoundsRegion>,
    Serves<calls::GetWindowRegion, GetWindowRegion>,
    Serves<calls::MovieChanged, MovieChanged>,
    Serves<calls::SetDuration, SetDuration>,
    Serves<calls::GetControllerTime, GetControllerTime>,
    Serves<calls::AttachMovieAttached, AttachMovieAttached>,
    Serves<calls::Draw, Draw>,
    Serves<calls::Activate, Activate>,
    Serves<calls::Idle, Idle>,
    Serves<calls::Key, Key>,
    Serves<calls::Click, Click>,
    Serves<calls::EnableEditing, EnableEditing>,
    Serves<calls::IsEditingEnabled, IsEditingEnabled>,
    Serves<calls::CopySelection, CopySelection>,
    Serves<calls::CutSelection, CutSelection>,
    Serves<calls::PasteMovie, PasteMovie>,
    Serves<calls::ClearSelection, ClearSelection>,
    Serves<calls::UndoEdit, UndoEdit>,
    Serves<calls::PositionController, PositionController>,
    Serves<calls::GetControllerInfo, GetControllerInfo>,
    Serves<calls::SetClip, SetClip>,
    Serves<calls::GetClip, GetClip>,
    Serves<calls::DrawBadge, DrawBadge>,
    Serves<calls::SetUpEditMenu, SetUpEditMenu>,
    Serves<calls::GetMenuString, GetMenuString>,
    Serves<calls::SetActionFilterWithRefcon, SetActionFilterWithRefcon>,
    Serves<calls::PointInController, PointInController>,
    Serves<calls::Invalidate, Invalidate>,
};

}  // namespace

// C linkage keeps the exported name plain in spite of the namespace. The table is a template
// argument, so its rows are fixed when the code is compiled.
extern "C" int32_t _MCComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::controller

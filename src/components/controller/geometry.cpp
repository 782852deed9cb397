/*
 * Keeps track of where the bar and the movie lie, and applies changes of port, visibility, bounds
 * and clip. c.port is the bar's and c.moviePort the movie's; SetPort sets both while the two are
 * attached, and they may differ otherwise, so the region and invalidation calls look at each port
 * separately. Layout is left to PositionController, to which attaching and setting the bounds
 * lead. Regions handed out belong to the caller.
 */
#include "components/controller/geometry.h"

#include "components/controller/attachment.h"
#include "components/controller/badge.h"
#include "components/controller/bar.h"
#include "components/controller/drag.h"
#include "components/controller/ports.h"
#include "components/outputs.h"
#include "hvml/movies.h"

namespace hvml::controller {
namespace {

void Add(const OwnedRegion& region, const OwnedRegion& more) {
  if (more) UnionRegions(region.Get(), more.Get(), region.Get());
}

void AddMovie(const Controller& c, const OwnedRegion& region, bool asDisplayedNow) {
  // The shape on display now is used only when no frame is drawn; movieRegion includes the frame,
  // so it serves in the other cases.
  if (asDisplayedNow && c.movie && !c.DrawsFrame()) {
    const OwnedRegion displayed(GetMovieDisplayBoundsRegion(c.movie));
    LimitTo(displayed, c.movieClip);
    Add(region, displayed);
  } else {
    Add(region, c.movieRegion);
  }
  if (BadgeBelongs(c)) Add(region, RegionOf(c.badge.bounds));
}

}  // namespace

Error SetAttached(Controller& c, bool attached) {
  // Detaching only changes the flag. Attaching also moves the bar to the movie's port and
  // positions it anew.
  if (std::exchange(c.attached, attached) == attached || !attached) return Error::kNone;
  if (c.movie) movie_controller::SetPort(c.target, c.moviePort);
  movie_controller::PositionController(c.target, nullptr, nullptr, kNewControllerTopLeft);
  return Error::kNone;
}

Error SetPort(Controller& c, Port port) {
  // The bar's old place is invalidated while c.port still names the old port, and only if that is
  // a listed window.
  if (port != c.port && IsListedWindow(c.port)) InvalidateBar(c);
  c.port = port;
  c.portIsWindow = IsListedWindow(port);
  if (c.attached) {
    c.moviePort = port;
    c.moviePortIsWindow = c.portIsWindow;
    if (c.movie) SetMovieDestination(c.movie, port, nullptr);
  }
  if (port) {
    const PortScope scope(port);
    GetForeRgb(&c.portForeColor);
    GetBackRgb(&c.portBackColor);
  }
  // Comes after the ports are set, as it compares the movie's window with the one that the
  // handlers are registered for.
  InstallDragHandlers(c);
  return Error::kNone;
}

Error SetVisible(Controller& c, bool visible) {
  if (visible == c.visible) return Error::kNone;
  // Invalidated under the old visibility here, and under the new one once the world has been dealt
  // with.
  InvalidateBar(c);
  c.visible = visible;
  if (c.port && c.badge.used) {
    AnimateZoom(c, visible ? c.badge.bounds : c.bar.rect, visible ? c.bar.rect : c.badge.bounds);
    UpdateBadge(c);
  }

  DestroyBarWorld(c);
  if (visible) RebuildBarWorld(c);
  InvalidateBar(c);
  PerformAction(c, Action::kLayoutChanged);
  return Error::kNone;
}

Error GetBoundsRect(Controller& c, Rect* bounds) {
  const Rect box = c.attached ? c.MovieBox() : Rect{};
  const int frame = c.DrawsFrame() ? 1 : 0;
  if (box.IsEmpty()) {
    Deliver(bounds, c.bar.bounds);
  } else if (c.bar.bounds.IsEmpty()) {
    Deliver(bounds, Inset(box, -frame, -frame));
  } else {
    // With a bar, the frame adds a pixel only above and below; without one, it adds a pixel on
    // each side.
    Deliver(bounds, Inset(Enclosing(c.bar.bounds, box), 0, -frame));
  }
  return Error::kNone;
}

Error SetBoundsRect(Controller& c, const Rect* bounds) {
  if (!bounds) return Error::kBadParameter;
  Rect rect = *bounds;
  if (c.attached) {
    // The bar's height is taken off first, so that the movie is scaled into what is left.
    rect.bottom -= kControllerBarHeight;
    return movie_controller::PositionController(c.target, &rect, nullptr,
                                                kNewControllerTopLeft | kNewControllerScaleToFit);
  }
  rect.bottom = std::max<int>(rect.bottom, rect.top + kControllerBarHeight);
  return movie_controller::PositionController(c.target, nullptr, &rect, 0);
}

RegionHandle GetBoundsRegion(Controller& c) {
  Rect bounds = {};
  movie_controller::GetBoundsRect(c.target, &bounds);
  return RegionOf(bounds).Take();
}

RegionHandle GetWindowRegion(Controller& c, Port window) {
  // MovieDisplayArea stands for the movie's port, and also asks for the shape that is on display
  // now.
  const Port port = window == MovieDisplayArea() ? c.moviePort : window;
  OwnedRegion region = RegionOf(port && port == c.port && c.visible ? c.bar.bounds : Rect{});
  if (!region || !port) return region.Take();
  if (port == c.moviePort) AddMovie(c, region, window == MovieDisplayArea());
  if (port == c.port) LimitTo(region, c.clip);
  return region.Take();
}

bool IsInBar(const Controller& c, Point point) {
  return c.visible && Contains(c.bar.rect, point) && (!c.clip || IsPointInRegion(point, c.clip.Get()));
}

Error PointInController(Controller& c, Point point, Flag* inside) {
  Deliver(inside, IsInBar(c, point));
  return Error::kNone;
}

Error SetClip(Controller& c, RegionHandle clip, RegionHandle movieClip) {
  c.clip = clip ? CopyOfClip(clip) : OwnedRegion();
  c.movieClip = movieClip ? CopyOfClip(movieClip) : OwnedRegion();
  UpdateMovieClip(c);
  return Error::kNone;
}

Error GetClip(Controller& c, RegionHandle* clip, RegionHandle* movieClip) {
  if (clip) *clip = CopyOfClip(c.clip.Get()).Take();
  if (movieClip) *movieClip = CopyOfClip(c.movieClip.Get()).Take();
  return Error::kNone;
}

Error Invalidate(Controller& c, Port window, RegionHandle region) {
  if (!region) return Error::kBadParameter;
  if (!window) window = c.moviePort;
  if (c.movie && window == c.moviePort) InvalidateMovieRegion(c.movie, region);
  if (window == c.port && DoesRectTouchRegion(&c.bar.rect, region)) {
    // Nothing is drawn here: the bar is marked for a redraw, and the tick that the thumb waits for
    // is reset.
    c.bar.nextThumbTick = 0;
    c.bar.redrawPending = true;
  }
  return Error::kNone;
}

}  // namespace hvml::controller

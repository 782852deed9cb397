/*
 * Redraws the movie, its frame and badge, and the bar in whichever port is asked for, and answers
 * window updates by drawing and then removing what was drawn from the update region. One port may
 * hold both movie and bar, so both parts of DrawIntoPort can run in one call.
 */
#include "components/controller/updates.h"

#include "components/controller/badge.h"
#include "components/controller/bar.h"
#include "components/controller/ports.h"
#include "hvml/movie_pictures.h"
#include "hvml/pictures.h"
#include "hvml/shapes.h"

namespace hvml::controller {
namespace {

void DrawMovie(const Controller& c) {
  if (!c.movieIsRefreshed) RefreshMovieForDisplay(c.movie);
  // While the port records a picture, the movie goes into it as a picture of the current time.
  if (!c.moviePort->recordedPicture) return MovieRedraw(c.movie, 0, nullptr);

  const Owned<PictureHandle, DisposePictureHandle> picture(GetMoviePicture(c.movie, c.Now()));
  if (!picture) return;
  const Rect frame = (*picture.Get())->Frame();
  PlayPicture(picture.Get(), &frame);
}

void DrawFrameAndBadge(const Controller& c) {
  if (!c.DrawsFrame() && !c.badge.shown) return;
  const ClipScope clip(c.clip.Get());
  const PlainPenScope pen;
  if (c.DrawsFrame() && c.movieRegion) OutlineRegionShape(c.movieRegion.Get());
  if (c.badge.shown && c.art.BadgeIcon()) DrawColorIcon(&c.badge.square, c.art.BadgeIcon());
}

}  // namespace

void DrawIntoPort(Controller& c, Port port) {
  if (!port) return;
  c.bar.nextThumbTick = 0;
  c.bar.redrawPending = false;
  if (c.visible && port == c.port) MatchBarWorldToScreen(c);

  if (c.movie && port == c.moviePort) {
    const WorldScope world(port);
    DrawMovie(c);
    DrawFrameAndBadge(c);
  }

  if (port != c.port) return;
  if (c.bar.world && c.art.TintIsStale()) RebuildBarWorld(c);
  ShowBar(c);
}

bool ServeUpdate(Controller& c, Port port) {
  if ((port != c.moviePort && port != c.port) || !IsListedWindow(port)) return false;
  c.bar.nextThumbTick = 0;
  const ToolboxWindow window = WindowOfPort(port);
  const OwnedRegion rest = CopyOfClip(window->updateRegion);
  if (!rest) return false;
  const WorldScope world(port);
  const Point origin = ToGlobal(port, Point{});
  // The update region is in global coordinates, the regions below in the port's: with the origin
  // at (100, 50), a global (110, 60) becomes (10, 10). It is moved back before it is stored.
  OffsetRegionBy(rest.Get(), -origin.h, -origin.v);

  if (c.movie && port == c.moviePort) {
    RecomputeWindowRegions(window);
    RefreshMovieForDisplay(c.movie);
    RestoreSavedVisibleRegion(window);
  }
  {
    // The movie was refreshed above if this is its port; the flag keeps DrawMovie from doing it
    // again during this draw.
    const ScopedValue refreshed(c.movieIsRefreshed, true);
    Send(c, Action::kDraw, port);
  }

  const OwnedRegion drawn(movie_controller::GetWindowRegion(c.target, port == c.moviePort ? MovieDisplayArea() : port));
  if (drawn) SubtractRegions(rest.Get(), drawn.Get(), rest.Get());
  // Parts that are not visible are dropped, or they would keep the update region from becoming
  // empty.
  IntersectRegions(rest.Get(), port->visibleRegion, rest.Get());
  OffsetRegionBy(rest.Get(), origin.h, origin.v);
  CopyRegionData(rest.Get(), window->updateRegion);
  return IsRegionEmpty(window->updateRegion);
}

bool MovieWindowNeedsUpdate(const Controller& c) {
  return c.moviePortIsWindow && !IsRegionEmpty(WindowOfPort(c.moviePort)->updateRegion);
}

}  // namespace hvml::controller

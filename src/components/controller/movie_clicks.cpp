// Clicks in the movie and on its badge.
#include "components/controller/badge.h"
#include "components/controller/drag.h"
#include "components/controller/events.h"
#include "components/controller/input.h"
#include "components/controller/ports.h"
#include "hvml/low_memory.h"
#include "hvml/media_handler_types.h"
#include "hvml/media_handlers.h"
#include "hvml/movies.h"
#include "hvml/shapes.h"
#include "hvml/user_data.h"

namespace hvml::controller {
namespace {

/// The user data item of a track that holds the link that a click on it follows.
constexpr FourCc kLinkUserData = "href"_cc;

/// True if the mouse was let go on the badge.
bool TrackBadge(const Controller& c, Point mouse) {
  const OwnedRegion region = BadgeRegion(c);
  if (!region) return false;
  const WorldScope world(c.moviePort);
  bool inside = false;
  const auto look = [&] {
    if (inside == Contains(c.badge.bounds, mouse)) return;
    inside = !inside;
    InvertRegionShape(region.Get());
  };
  // The user may move on and let go between two looks at the mouse, so where the button was let go counts too; a click
  // that was over before it was seen counts where it was.
  const bool held = ButtonIsDown();
  do {
    look();
    mouse = MouseIn(c.moviePort);
  } while (ButtonIsDown());
  if (held) {
    mouse = MouseIn(c.moviePort);
    look();
  }

  if (inside) InvertRegionShape(region.Get());
  return inside;
}

bool ClickBadge(Controller& c, Point mouse) {
  Flag allowed = true;
  Send(c, Action::kBadgeClick, &allowed);
  if (!allowed) return false;
  if (TrackBadge(c, mouse)) {
    c.lastClickTicks = 0;
    movie_controller::SetVisible(c.target, true);
  }
  return true;
}

OwnedHandle LinkOfTrack(Track track, Point point) {
  OwnedHandle link;
  media_handler::GetLinkAt(GetTrackMediaHandler(track), point, link.Out());
  if (link) return link;

  link.Reset(AllocateHandle(0));
  if (link && Failed(GetUserDataItem(GetTrackUserData(track), link.Get(), kLinkUserData, 1))) link.Reset();
  return link;
}

bool FollowLink(Controller& c, Point point) {
  for (Track track = nullptr; (track = NextTrackInDrawingOrder(c.movie, track));) {
    if (!PointInTrack(track, point)) continue;
    if (const OwnedHandle link = LinkOfTrack(track, point)) {
      Send(c, Action::kLinkToUrl, link.Get());
      return true;
    }
  }
  return false;
}

/// True if a sprite track lies under the point, whether or not a sprite does.
bool HitSprites(Movie movie, Point point) {
  constexpr uint32_t kTestBoundsAndImage = 3;
  bool asked = false;
  for (int index = 1;; ++index) {
    const Track track = GetMovieIndexedTrackOfType(movie, index, kSpriteMediaType, kFindByMediaType | kFindEnabledOnly);
    if (!track) return asked;
    const ComponentInstance handler = GetTrackMediaHandler(track);
    if (handler == ComponentId::kNone || !PointInTrack(track, point)) continue;
    int16_t sprite = 0;
    sprite_media::SpriteAtPoint(handler, kTestBoundsAndImage, point, &sprite);
    asked = true;
  }
}

bool AreClose(Point a, Point b) {
  constexpr int64_t kReach = 5;
  const int64_t dh = a.h - b.h;
  const int64_t dv = a.v - b.v;
  return dh * dh + dv * dv < kReach * kReach;
}

/// A click stops the movie, and a double click starts it.
void StopOrPlay(Controller& c, const InputEvent& click) {
  const bool isSecond = c.lastClickTicks != 0 && c.lastClickTicks + GetDoubleClickTicks() > click.time;
  if (!isSecond) {
    c.lastClickTicks = c.playback.rate == 0 ? click.time : 0;
    PerformAction(c, Action::kPlay);
    StartDrag(c, click.position);
  } else if (AreClose(click.position, c.lastClick)) {
    c.lastClickTicks = 0;
    Send(c, Action::kPrerollAndPlay, c.playback.preferredRate * (click.modifiers & kShiftModifier ? -1 : 1));
  }
  c.lastClick = click.position;
}

}  // namespace

bool ClickInMovie(Controller& c, const InputEvent& event) {
  if (!c.movie) return false;
  const Point point = event.position;
  if (c.badge.shown && Contains(c.badge.bounds, point)) return ClickBadge(c, point);
  if (!PointInMovie(c.movie, point)) return false;
  if (Send(c, Action::kMovieClick, &event) || event.kind != kMouseDownEvent) return true;

  if (event.modifiers & kOptionModifier) {
    if (c.has.links && FollowLink(c, point)) return true;
    if (c.has.sprites && HitSprites(c.movie, point)) return true;
  }
  StopOrPlay(c, event);
  return true;
}

}  // namespace hvml::controller

// The menu that pops up over the chapter field.
#include "components/controller/bar.h"
#include "components/controller/chapters.h"
#include "components/controller/events.h"
#include "components/controller/input.h"
#include "components/controller/pop_up.h"
#include "components/controller/ports.h"
#include "components/controller/selection.h"
#include "components/controller/tracking.h"
#include "components/controller/updates.h"
#include "hvml/library.h"
#include "hvml/shapes.h"
#include "hvml/text.h"

namespace hvml::controller {
namespace {

constexpr RgbColor kItemColor = {55000, 55000, 55000};
constexpr RgbColor kHighlightColor = {15000, 15000, 15000};
constexpr int kNoItem = 0;

struct Menu {
  const Controller& c;
  Port port;
  FontMetricsRecord font;

  int ItemAt(Point point) const { return Contains(port->portRect, point) ? point.v / font.LineHeight() + 1 : kNoItem; }

  void DrawItem(int item, bool highlighted) const {
    constexpr int kMargin = 6;
    if (item == kNoItem) return;
    const WorldScope world(port);
    const SmallTextScope text;
    const PlainPenScope pen(highlighted ? kItemColor : kBlackRgb, highlighted ? kHighlightColor : kItemColor);
    const Rect row = RectOf((item - 1) * font.LineHeight(), 0, item * font.LineHeight(), port->portRect.right);
    EraseRectShape(&row);
    DrawCentered(ChapterName(c, item), row.left + kMargin, row.right - kMargin, row.top + font.ascent);
  }

  void Draw(int highlighted) const {
    MakeRegionEmpty(WindowOfPort(port)->updateRegion);
    for (int item = 1; item <= c.chapters.count; ++item) DrawItem(item, item == highlighted);
  }
};

/// The movie shows whichever chapter is under the mouse. Answers the one that is there at the end.
int FollowMouse(Controller& c, const Menu& menu, TimeValue timeBefore) {
  int item = menu.ItemAt(MouseIn(menu.port));
  menu.Draw(item);
  const auto follow = [&] {
    if (const int pointed = menu.ItemAt(MouseIn(menu.port)); pointed != item) {
      menu.DrawItem(std::exchange(item, pointed), false);
      menu.DrawItem(item, true);
      SendTime(c, Action::kGoToTime, item == kNoItem ? timeBefore : ChapterStart(c, item));
    }
  };
  bool followed = false;
  for (; ButtonIsDown(); followed = true) {
    if (!IsRegionEmpty(WindowOfPort(menu.port)->updateRegion)) menu.Draw(item);
    follow();
    movie_controller::Idle(c.target);
    YieldToSystem();
  }
  // The user may move on and let go between two looks at the mouse, so the chapter where the button was let go is the
  // one chosen. A click that was over before the loop began chooses the one that it was on.
  if (followed) follow();
  return item;
}

FontMetricsRecord MenuFont() {
  const SmallTextScope text;
  FontMetricsRecord font = {};
  GetPortFontMetrics(&font);
  return font;
}

int AskForChapter(Controller& c, Point click, TimeValue timeBefore) {
  const FontMetricsRecord font = MenuFont();
  if (font.LineHeight() <= 0 || c.chapters.count == 0) return kNoItem;

  // The current chapter opens over the field.
  Rect bounds = ToGlobal(c.port, Offset(Inset(c.bar[Part::kChapters], 1, 2), -1, 0));
  bounds.top -= (c.chapters.current - 1) * font.LineHeight();
  bounds.bottom = bounds.top + c.chapters.count * font.LineHeight();
  const PopUp window = ShowPopUp(bounds, ToGlobal(c.port, click));
  return window ? FollowMouse(c, {c, &window.Get()->port, font}, timeBefore) : kNoItem;
}

}  // namespace

void TrackChapterMenu(Controller& c, const InputEvent& click) {
  if (!c.chapters.track) return;
  const Fixed rate = GetMovieRate(c.movie);
  const TimeValue timeBefore = c.Now();
  PerformAction(c, Action::kPlay);

  if (const int chosen = AskForChapter(c, click.position, timeBefore); chosen == kNoItem) {
    SendTime(c, Action::kGoToTime, timeBefore);
  } else {
    c.chapters.current = chosen;
    RedrawPart(c, Part::kChapters);
    if (click.modifiers & kShiftModifier) Select(c, ChapterStart(c, chosen), ChapterStart(c, chosen + 1));
  }

  if (rate == 0) return;
  if (MovieWindowNeedsUpdate(c)) Idle(c);
  Send(c, Action::kPrerollAndPlay, rate);
}

}  // namespace hvml::controller

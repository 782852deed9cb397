// Resizing the movie by its grow box.
#include "components/controller/input.h"
#include "components/controller/ports.h"
#include "components/controller/tracking.h"
#include "hvml/shapes.h"
#include "hvml/transfer_modes.h"
#include "support/fixed_point.h"

namespace hvml::controller {
namespace {

struct Size {
  Fixed width;
  Fixed height;
};

Size SizeOf(const Rect& rect) { return {math::LongToFixed(rect.Width()), math::LongToFixed(rect.Height())}; }

/// The smallest size of the natural proportions that holds `size`.
Size InProportion(const Size& size, const Size& natural) {
  const Fixed aspect = math::DivideFixed(natural.width, natural.height);
  const Fixed width = math::MultiplyFixed(aspect, size.height);
  return width > size.width ? Size{width, size.height} : Size{size.width, math::DivideFixed(size.width, aspect)};
}

/// A whole multiple of the natural size, or a number of quarters of it.
Size SnappedToScale(const Size& size, const Size& natural) {
  const Fixed exact = math::DivideFixed(size.height, natural.height);
  const Fixed step = exact < kFixedOne ? kFixedOne / 4 : kFixedOne;
  const Fixed scale = std::max(exact / step, 1) * step;
  return {math::MultiplyFixed(natural.width, scale), math::MultiplyFixed(natural.height, scale)};
}

bool HasSize(const Rect& rect) { return rect.Width() != 0 || rect.Height() != 0; }

Rect GrownBox(Point topLeft, Point corner, uint32_t modifiers, const Rect& natural, const Rect& limits) {
  Size size = SizeOf({topLeft.v, topLeft.h, corner.v, corner.h});
  if (HasSize(natural) && (modifiers & (kShiftModifier | kOptionModifier))) size = InProportion(size, SizeOf(natural));
  if (HasSize(natural) && (modifiers & kOptionModifier)) size = SnappedToScale(size, SizeOf(natural));

  const int width = std::clamp<int>(math::RoundFixedToLong(size.width), limits.left, limits.right);
  const int height = std::clamp<int>(math::RoundFixedToLong(size.height), limits.top, limits.bottom);
  return Offset(RectOfSize(width, HasSize(natural) ? height : 0), topLeft.h, topLeft.v);
}

/// Draws the outline of a movie and its bar on the desktop, or takes it away again.
void ToggleOutline(const Rect& global, bool isBold) {
  const int thickness = isBold ? 3 : 1;
  DrawingPort* desktop = nullptr;
  GetDesktopPort(&desktop);
  const PortScope port(desktop);
  const ClipScope clip(nullptr);
  const PlainPenScope pen;
  SetPenMode(kModePatternXor);
  SetPenPattern(&kGrayPattern);
  SetPenSize(thickness, thickness);

  const Rect whole = RectOf(global.top, global.left, global.bottom + kControllerBarHeight, global.right);
  OutlineRectShape(&whole);
  const Rect divider = Inset(RectOf(global.bottom, global.left, global.bottom + thickness, global.right), thickness, 0);
  if (global.Height() > thickness) PaintRectShape(&divider);
}

}  // namespace

void TrackGrowBox(Controller& c, Point mouse) {
  constexpr int kTicksBetweenOutlines = 4;
  if (!c.movie) return;
  Rect start = c.MovieBox();
  if (start.Width() <= 0) start.right = start.left + c.bar.defaultWidth;
  Rect natural = {};
  GetMovieSecondBox(c.movie, &natural);
  const Point grip = mouse - PointAt(start.right, start.bottom);
  const auto toggleOutline = [&](const Rect& box) { ToggleOutline(ToGlobal(c.port, box), box == start); };

  Rect box = start;
  uint32_t modifiers = CurrentModifiers();
  const auto follow = [&] {
    const Rect grown = GrownBox(start.TopLeft(), MouseIn(c.port) - grip, modifiers, natural, c.bar.growLimits);
    if (grown == box) return;
    toggleOutline(std::exchange(box, grown));
    toggleOutline(box);
  };
  toggleOutline(box);
  bool followed = false;
  for (; ButtonIsDown(); followed = true) {
    modifiers = CurrentModifiers();
    follow();
    Wait(kTicksBetweenOutlines);
  }
  // The user may move on and let go within one wait, so where the button was let go counts too, with the keys held
  // with the button. A click that was over before the loop began grows nothing.
  if (followed) follow();
  toggleOutline(box);

  if (!HasSize(natural) && box.Width() != c.bar.defaultWidth) {
    c.bar.defaultWidth = box.Width();
    c.bar.defaultWidthChanged = true;
  }
  SetMovieBox(c.movie, &box);
  c.movieFrame = box;
  movie_controller::MovieChanged(c.target, c.movie);
}

}  // namespace hvml::controller

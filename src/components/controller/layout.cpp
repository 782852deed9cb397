/*
 * Fits the movie into a room and derives the bar and the rects of its parts from the result.
 * PositionController sets the movie box first, then asks LayOutParts for the bar's rect and hands
 * it to MoveBarTo if it differs from the current one. LayOutParts writes the part rects into c.bar
 * while a Row shares out the width. The slider rect it leaves there is what the conversions
 * between time and x read, so they hold only after a layout.
 */
#include "components/controller/layout.h"

#include "components/controller/badge.h"
#include "components/controller/bar.h"
#include "hvml/movies.h"
#include "support/wide.h"

namespace hvml::controller {
namespace {

constexpr int kButtonWidth = kCellSize;
constexpr int kLeastSliderWidth = 32;
constexpr int kLeastSliderBesideChapters = 80;
// Left-out parts run from 0 to this value, so their right edge lies before their left one and they
// count as empty.
constexpr int kLeftOutRight = -5;

/// Hands out the width of the bar from both ends. Neighbouring buttons share their border.
class Row {
 public:
  explicit Row(const Rect& bar) : rest_(bar) {}

  const Rect& Rest() const { return rest_; }
  /// The width of each of two buttons that fill the rest.
  int Half() const { return (rest_.Width() + 2) / 2; }

  // The rest starts one pixel inside the piece taken. From a bar starting at 0, two buttons of 16
  // get 0 to 16 and 15 to 31.
  Rect TakeLeft(int width) {
    const Rect taken = RectOf(rest_.top, rest_.left, rest_.bottom, rest_.left + width);
    rest_.left = taken.right - 1;
    return taken;
  }

  // With `shared` at 0 the piece and the rest only touch, as the chapter field does with the
  // slider.
  Rect TakeRight(int width, int shared = 1) {
    const Rect taken = RectOf(rest_.top, rest_.right - width, rest_.bottom, rest_.right);
    rest_.right = taken.left + shared;
    return taken;
  }

 private:
  Rect rest_;
};

Rect WithBarHeight(const Rect& rect) {
  return RectOf(rect.top, rect.left, rect.top + kControllerBarHeight, rect.right);
}

// The bottom of 0 is a placeholder that WithBarHeight replaces. A movie without width gets a bar
// of the default width, and a drawn frame widens the bar by one pixel on each side.
Rect BarBelowMovie(const Controller& c) {
  const Rect box = c.MovieBox();
  const Rect bar = WithBarHeight(RectOf(box.bottom, box.left, 0, box.right));
  if (box.Width() <= 0) return RectOf(bar.top, bar.left, bar.bottom, bar.left + c.bar.defaultWidth);
  return c.DrawsFrame() ? Inset(bar, -1, 0) : bar;
}

/// Answers how many buttons it has placed. In a narrow bar they are stretched to fill it.
int PlaceMainButtons(Controller& c, Row& row, int slots, bool narrow) {
  const bool wantsVolume = !(c.flags & kControllerNoVolume) && (c.has.sound || c.time.duration == 0);
  // In a narrow bar with a single slot, the play button takes precedence over volume.
  const bool showsVolume = wantsVolume && (!narrow || slots >= 2);
  const bool showsCustom = c.flags & kControllerCustomButton;
  const int stretched = showsVolume ? row.Half() : row.Rest().Width() + 1;
  const int width = narrow ? stretched : kButtonWidth;

  if (showsCustom) c.bar[Part::kCustom] = row.TakeRight(width);
  if (showsVolume) c.bar[Part::kVolume] = row.TakeLeft(width);
  c.bar[Part::kPlay] = row.TakeLeft(width);
  return showsCustom + showsVolume + 1;
}

// The chapter field is dropped unless more than 80 pixels remain for the slider: a rest of 200
// holds a field of 119 but not one of 120. The slider must be stored before ThumbRectAt reads it.
void PlaceSlider(Controller& c, Row& row) {
  const int fieldWidth = c.chapters.fieldWidth;
  if (fieldWidth != 0 && row.Rest().Width() - fieldWidth > kLeastSliderBesideChapters) {
    c.bar[Part::kChapters] = row.TakeRight(fieldWidth, 0);
  }
  c.bar[Part::kSlider] = row.Rest();
  c.bar[Part::kThumb] = ThumbRectAt(c, c.Now());
}

// Invalidates twice, once for the old place and once for the new. The requested rect must be
// stored before LayOutParts, which starts from it, and the bar world is rebuilt only after the
// layout and only for a visible controller.
void MoveBarTo(Controller& c, Rect rect) {
  if (rect.Height() < kControllerBarHeight) rect = WithBarHeight(rect);
  DestroyBarWorld(c);
  InvalidateBar(c);
  c.bar.bounds = c.bar.requested = rect;
  c.bar.rect = LayOutParts(c);
  if (c.visible) RebuildBarWorld(c);
  InvalidateBar(c);
}

void TakeBarRect(Controller& c, const Rect& rect) {
  if (rect != c.bar.rect) MoveBarTo(c, rect);
}

Rect MovedTo(const Rect& rect, Point corner) { return Offset(rect, corner.h - rect.left, corner.v - rect.top); }

/// Centres the box in the room, and shrinks it in proportion if it is too large.
Rect CenteredIn(const Rect& room, Rect box) {
  constexpr int kMargin = 2;
  box = Offset(MovedTo(box, room.TopLeft()), (room.Width() - box.Width()) / 2, (room.Height() - box.Height()) / 2);
  if (box.Width() > room.Width()) {
    const int excess = box.right - room.right + kMargin;
    box = Inset(box, excess, math::MulDivVia64(excess, box.Height(), box.Width()));
  }
  if (box.Height() > room.Height()) {
    const int excess = box.bottom - room.bottom + kMargin;
    box = Inset(box, math::MulDivVia64(excess, box.Width(), box.Height()), excess);
  }
  return box;
}

Rect PlaceVisibleMovie(Controller& c, const Rect& box, const Rect& room, uint32_t flags) {
  c.bar.defaultWidth = kDefaultBarWidth;
  // Scaling to fit wins over the top-left flag and takes the room as it is, without keeping
  // proportions.
  if (flags & kNewControllerScaleToFit) return room;
  const Rect fitted = CenteredIn(room, box);
  return flags & kNewControllerTopLeft ? MovedTo(fitted, room.TopLeft()) : fitted;
}

/// A movie with nothing to see is the point from which the bar hangs.
Rect PlaceEmptyMovie(Controller& c, const Rect& room, uint32_t flags) {
  if (room.Width() != 0) c.bar.defaultWidth = room.Width();
  if (flags & kNewControllerTopLeft) return room;
  // The point is set back by half the bar's size, so that the bar hanging from it is centred in
  // the room.
  const int h = (room.left + room.right - c.bar.defaultWidth) / 2;
  const int v = (room.top + room.bottom - kControllerBarHeight) / 2;
  return RectOf(v, h, v, h);
}

int TravelOfThumb(const Controller& c, int inset) { return c.bar[Part::kSlider].Width() - kThumbWidth - 2 * inset; }

}  // namespace

// An attached controller needs a movie; a detached one without a movie just has its bar placed.
// The bar is centred vertically in `controllerBox`, whose height may differ from the bar's.
Error PositionController(Controller& c, const Rect* movieBox, const Rect* controllerBox, uint32_t flags) {
  if (c.attached && !c.movie) return Error::kBadParameter;
  // Once an outer caller has asked for quiet, a nested call without the flag stays quiet.
  const ScopedValue quiet(c.positioningQuietly, c.positioningQuietly || (flags & kNewControllerDontInvalidate));
  if (!c.attached && controllerBox) {
    TakeBarRect(c, WithBarHeight(Offset(*controllerBox, 0, (controllerBox->Height() - kControllerBarHeight) >> 1)));
  }
  if (!c.movie) return Error::kNone;

  const Rect box = c.MovieBox();
  Rect room = movieBox ? *movieBox : box;
  if (c.attached && !(flags & kNewControllerTopLeft)) {
    // Keeps space for the bar below the movie. A room lower than the bar ends up with no height,
    // not a negative one.
    room.bottom = std::max<int>(room.top, room.bottom - kControllerBarHeight);
  }
  const Rect placed = box.IsEmpty() ? PlaceEmptyMovie(c, room, flags) : PlaceVisibleMovie(c, box, room, flags);
  if (placed != box) SetMovieBox(c.movie, &placed);

  // Comes after SetMovieBox because an attached bar is measured from the movie box.
  TakeBarRect(c, LayOutParts(c));
  movie_controller::MovieChanged(c.target, c.movie);
  return Error::kNone;
}

Rect LayOutParts(Controller& c) {
  Rect bar = WithBarHeight(c.bar.requested);
  if (c.attached && c.movie) bar = c.bar.bounds = BarBelowMovie(c);
  // A part that is left out keeps the bar's height and lies left of it, so hosts that ask for it get an empty rect.
  c.bar.parts.fill(RectOf(bar.top, 0, bar.bottom, kLeftOutRight));
  PlaceBadge(c);

  const bool grows = c.attached && !c.bar.growLimits.IsEmpty();
  const int roomBesideSlider = bar.Width() - kLeastSliderWidth;
  // Narrow means that the least slider and one button, or two with a grow box, do not fit. The
  // slider is then given up and its width goes to the buttons. Were a cell 16 pixels wide, a bar
  // of 47 without a grow box would leave 15, so it is narrow with 47 / 16 = 2 slots.
  const bool narrow = roomBesideSlider < (grows ? 2 : 1) * kButtonWidth;
  int slots = (narrow ? bar.Width() : roomBesideSlider) / kButtonWidth;
  if (slots <= 0) return {};

  Row row(bar);
  if (grows) {
    c.bar[Part::kGrowBox] = row.TakeRight(narrow && slots == 1 ? bar.Width() : kButtonWidth);
    --slots;
  }
  if (slots > 0) slots -= PlaceMainButtons(c, row, slots, narrow);
  // The step buttons appear as a pair or not at all. Forward is taken from the right first, so
  // backward lies to its left.
  if (slots >= 2 && !(c.flags & kControllerNoStepButtons) && !c.has.noTimeline) {
    const int width = narrow && slots == 2 ? row.Half() : kButtonWidth;
    c.bar[Part::kStepForward] = row.TakeRight(width);
    c.bar[Part::kStepBackward] = row.TakeRight(width);
  }
  if (!narrow) PlaceSlider(c, row);
  return bar;
}

void LayOutAgain(Controller& c) { MoveBarTo(c, LayOutParts(c)); }

// With the slider at 100, an inset of 1, a travel of 200 and a shown range of 0 to 1000, time 250
// gives 101 + 50 = 151. Times outside the range are held to its ends, and an empty range gives the
// left end.
int SliderXOfTime(const Controller& c, TimeValue time, int inset) {
  const auto [start, end] = c.time.Shown();
  const int left = c.bar[Part::kSlider].left + inset;
  if (end <= start) return left;
  return left + math::MulDivVia64(std::clamp(time, start, end) - start, TravelOfThumb(c, inset), end - start);
}

// Reverses SliderXOfTime for an inset of 0, up to rounding. An x before the slider gives the
// start, and one beyond the travel gives the end.
TimeValue TimeOfSliderX(const Controller& c, int x) {
  const auto [start, end] = c.time.Shown();
  const int distance = x - c.bar[Part::kSlider].left;
  if (end <= start || distance <= 0) return start;
  return start + std::min(end - start, math::MulDivVia64(distance, end - start, TravelOfThumb(c, 0)));
}

Rect ThumbRectAt(const Controller& c, TimeValue time) {
  const Rect& slider = c.bar[Part::kSlider];
  const int left = SliderXOfTime(c, time, 1);
  return RectOf(slider.top, left, slider.bottom, left + kThumbWidth);
}

}  // namespace hvml::controller

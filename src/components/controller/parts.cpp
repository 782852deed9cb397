/*
 * Draws the parts of the controller bar from the rectangles in `c.bar` and the state in `c`.
 * DrawPart chooses a routine by part: buttons are single cells, while the slider and the chapter
 * name are fields with end cells and a band, or blank framed fields while the controller is
 * inactive. The slider is built in layers, each over the last: field, selection, unloaded span,
 * thumb. Changing that order would hide the thumb or the selection.
 */
#include "components/controller/parts.h"

#include "components/controller/chapters.h"
#include "components/controller/layout.h"
#include "components/controller/ports.h"
#include "components/controller/selection.h"
#include "hvml/low_memory.h"
#include "hvml/text.h"

namespace hvml::controller {
namespace {

Rect WithSides(const Rect& rect, int left, int right) { return RectOf(rect.top, left, rect.bottom, right); }

// For an active controller, a volume above 200 is loud, 81 to 200 medium, 1 to 80 quiet, and zero
// or less silent.
Cell VolumeCell(const Controller& c) {
  constexpr int kHighestQuiet = 80;
  constexpr int kHighestMedium = 200;
  if (!c.has.sound) return Cell::kNoSound;
  const int volume = GetMovieVolume(c.movie);
  // An inactive controller shows no levels, and at zero volume it looks the same as one whose
  // movie has no sound.
  if (!c.active) return volume > 0 ? Cell::kSpeakerDisabled : Cell::kNoSound;
  if (volume > kHighestMedium) return Cell::kLoud;
  if (volume > kHighestQuiet) return Cell::kMedium;
  return volume > 0 ? Cell::kQuiet : Cell::kSilent;
}

void DrawButton(const Controller& c, Part part, Cell enabled, Cell disabled) {
  c.art.DrawCell(c.active ? enabled : disabled, c.bar[part], c.bar.pressed == part);
}

// The dark fill comes first and the face is painted one unit further in, which leaves a dark frame
// one unit wide.
void DrawBlankField(const Controller& c, const Rect& rect) {
  c.art.Paint(Ink::kDark, rect);
  c.art.Paint(Ink::kFace, Inset(rect, 1, 1));
}

/// A field is two end cells with a band between them.
void DrawField(Controller& c, const Rect& rect, Cell left, Band band, Cell right) {
  constexpr int kMonoEndWidth = 6;
  c.art.DrawCell(left, WithSides(rect, rect.left, rect.left + kCellSize), false);
  c.art.DrawCell(right, WithSides(rect, rect.right - kCellSize, rect.right), false);
  // The band comes after the end cells, so where its inset is smaller than a cell it covers their
  // inner edge.
  c.art.FillWithBand(band, Inset(rect, c.art.IsColor() ? kCellSize : kMonoEndWidth, 0), rect.top);
}

/// The stretch of the slider that the middle of the thumb passes between two times.
Rect SpanOfTimes(const Controller& c, TimeValue start, TimeValue end, int inset) {
  // Slider positions are those of the thumb's left edge, so half a thumb's width moves both ends
  // of the span to its middle.
  return Offset(WithSides(c.bar[Part::kSlider], SliderXOfTime(c, start, inset), SliderXOfTime(c, end, inset)),
                kThumbWidth / 2, 0);
}

void DrawSelection(const Controller& c) {
  constexpr int kMargin = 4;
  const Selection selection = SelectionOf(c);
  if (selection.duration == 0) return;
  Rect span = Inset(SpanOfTimes(c, selection.start, selection.End(), 0), 0, kMargin);
  // In a long movie both ends of a short selection can fall on the same position; one extra unit
  // keeps it visible.
  if (span.Width() == 0) ++span.right;
  c.art.Paint(Ink::kSelection, span);
}

void DrawUnloadedSpan(const Controller& c) {
  constexpr int kMargin = 5;
  c.art.Paint(Ink::kUnloaded, Inset(SpanOfTimes(c, c.time.loadedTime, c.time.duration, 1), 0, kMargin));
}

/// While editing, the thumb is a ring through which the selection shows.
void DrawThumb(const Controller& c) {
  constexpr int kRingWidth = 3;
  const Rect& thumb = c.bar[Part::kThumb];
  // A drag marks the slider as the pressed part, not the thumb, so that is what has to be tested
  // here.
  const bool pressed = c.bar.pressed == Part::kSlider;
  if (!c.editing) return c.art.DrawCell(pressed ? Cell::kThumbPressed : Cell::kThumb, thumb, !c.active);

  const OwnedRegion ring = RegionOf(thumb);
  const OwnedRegion hole = RegionOf(Inset(thumb, kRingWidth, kRingWidth));
  // A thumb 16 wide keeps a frame of 3 around a hole of 10. If only the hole can't be made, the
  // region stays whole and the thumb is drawn solid.
  if (ring && hole) SubtractRegions(ring.Get(), hole.Get(), ring.Get());
  c.art.DrawCell(pressed ? Cell::kEditingThumbPressed : Cell::kEditingThumb, thumb, !c.active, ring.Get());
}

void DrawSlider(Controller& c) {
  const Rect& slider = c.bar[Part::kSlider];
  // Without a timeline there is no position to show, so selection, unloaded span and thumb are all
  // left out.
  if (c.has.noTimeline) return DrawBlankField(c, slider);

  if (c.active) {
    DrawField(c, slider, Cell::kSliderLeft, Band::kSlider, Cell::kSliderRight);
    if (c.editing) DrawSelection(c);
  } else {
    DrawBlankField(c, slider);
  }
  if (c.time.loading && c.time.duration > c.time.loadedTime) DrawUnloadedSpan(c);
  DrawThumb(c);
}

void DrawChapterField(Controller& c) {
  constexpr int kBaselineHeight = 5;
  constexpr int16_t kFirstGrayTextSystem = 0x0700;
  const Rect& field = c.bar[Part::kChapters];
  if (c.active) {
    DrawField(c, field, Cell::kChaptersLeft, Band::kChapters, Cell::kChaptersRight);
  } else {
    DrawBlankField(c, field);
  }

  // Grey text brings its background with it.
  const PlainPenScope pen(kBlackRgb, c.art.RgbOf(Ink::kFace));
  const SmallTextScope font;
  // This must follow SmallTextScope, which sets the mode itself and puts the old one back at the
  // end. On systems before 7.0 an inactive name is drawn like an active one.
  if (!c.active && GetSystemVersionWord() >= kFirstGrayTextSystem) SetPortTextMode(kModeGrayText);
  DrawCentered(ChapterName(c, c.chapters.current), field.left + kChapterMargin, field.right - kChapterMargin,
               field.bottom - kBaselineHeight);
}

}  // namespace

void DrawPart(Controller& c, Part part) {
  if (c.bar[part].IsEmpty()) return;
  switch (part) {
    // VolumeCell already takes account of `c.active`, so both choices are the same cell.
    case Part::kVolume: return DrawButton(c, part, VolumeCell(c), VolumeCell(c));
    case Part::kPlay:
      // The direction, unlike the rate, is kept by UpdatePlayState, which redraws this button
      // whenever it changes.
      if (c.playback.direction != 0) return DrawButton(c, part, Cell::kPause, Cell::kPauseDisabled);
      return DrawButton(c, part, Cell::kPlay, Cell::kPlayDisabled);
    case Part::kThumb: return;  // The slider draws it.
    case Part::kSlider: return DrawSlider(c);
    case Part::kStepBackward: return DrawButton(c, part, Cell::kStepBackward, Cell::kStepBackwardDisabled);
    case Part::kStepForward: return DrawButton(c, part, Cell::kStepForward, Cell::kStepForwardDisabled);
    case Part::kGrowBox: return c.art.DrawCell(Cell::kGrowBox, c.bar[part], !c.active);
    case Part::kChapters: return DrawChapterField(c);
    case Part::kCustom: return DrawButton(c, part, Cell::kCustom, Cell::kCustomDisabled);
  }
}

// This counts on the values of Part running from 0 to kPartCount - 1.
void DrawAllParts(Controller& c) {
  for (int part = 0; part < kPartCount; ++part) DrawPart(c, static_cast<Part>(part));
}

}  // namespace hvml::controller

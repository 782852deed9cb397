/*
 * Draws, measures, breaks and truncates text with the host's fonts, whose exact shapes and widths
 * the tests do not fix. Expected values are relations instead: ink against the clip, the pen
 * against the measured width, one form of a string against another. The helpers work on the
 * current port, so a window or a world is made before they are called.
 */
#include "core/handles.h"
#include "harness/host_window.h"
#include "hvml/text.h"
#include "hvml/text_fitting.h"
#include "imaging/shapes/paper.h"
#include "imaging/text/font_families.h"
#include "support/byte_reader.h"

namespace hvml {
namespace {

void DrawAt(int h, int v, std::string_view text) {
  PlacePenAt(h, v);
  DrawTextRunHost(text.data(), 0, text.size());
}

int WidthOf(std::string_view text) { return MeasureTextWidth(text.data(), 0, text.size()); }

TEST_CASE_FIXTURE(Started, "text leaves ink only inside the clip, and moves the pen by its measured width") {
  const HostWindow window(200, 60);
  constexpr Rect kClip = {22, 15, 40, 50};
  SetPortTextSize(20);
  ClipPortToRect(&kClip);
  DrawAt(10, 30, "MMMMMMMM\r");
  // The carriage return must add nothing: the expected width is that of the eight letters alone.
  CHECK(window.Port()->penLocation == PointAt(10 + WidthOf("MMMMMMMM"), 30));

  const Snapshot shown(window.native);
  const auto ink = [&](const Rect& rect) { return rect.Width() * rect.Height() - shown.Count(rect, kRgbBits); };
  CHECK(ink(kClip) > 20);
  // The clip lies inside the window, so equal counts mean that there is no ink outside the clip.
  CHECK(ink(window.Bounds()) == ink(kClip));
}

TEST_CASE_FIXTURE(Started, "text in a world: its colours, its modes, and the forms that it comes in") {
  const Paper paper({100, 200, 130, 300});
  SetPortTextSize(20);
  SetForeRgb(&kPureBlue);
  SetBackRgb(&kPureRed);
  // The world has 30 rows of 100 pixels, so 3000 less the pixels that differ from a colour is the
  // number that have it.
  const auto count = [&](uint32_t rgb) { return 3000 - paper.Mismatches([=](int, int) { return rgb; }); };

  const std::string transparent = paper.SketchOf([] { DrawAt(205, 122, "HIH"); });
  CHECK(count(0x0000FF) > 0);
  CHECK(count(0xFF0000) == 0);
  CHECK(paper.SketchOf([] {
    PlacePenAt(205, 122);
    // The literal ends after three letters, well inside 112 bytes, so its 'p' is taken as a mark
    // and not as a length.
    DrawPascalStringHost(reinterpret_cast<const PString*>("pHIH"));
  }) == transparent);

  // Without a terminator inside the string, a leading 'p' is only a length of 112.
  struct {
    char text[sizeof(PString)];
    // Ends in a terminator just past the string, where a search that ran too far would find it and
    // take the 'p' for a mark.
    char beyond[16] = "xxxxxxxxxxxxxxx";
  } unterminated;
  std::memset(unterminated.text, 'x', sizeof unterminated.text);
  unterminated.text[0] = 'p';
  PlacePenAt(0, 0);
  DrawPascalStringHost(reinterpret_cast<const PString*>(&unterminated));
  CHECK(paper.port->penLocation.h == WidthOf(std::string(112, 'x')));

  const int width = WidthOf("HIH");
  const PString string = PString::From("HIH");
  CHECK(MeasureStringWidth(&string) == width);
  CHECK(MeasureTextWidth("...HIH", 3, 3) == width);
  CHECK(MeasureCharWidth(CharacterWord('H')) == WidthOf("H"));

  SetPortTextFont(-1);
  CHECK(paper.SketchOf([] { DrawAt(205, 122, {"H\0I\0H\0X", 7}); }) == transparent);
  CHECK(WidthOf({"H\0I\0H\0X", 7}) == width);

  SetPortTextFont(0);
  SetPortTextMode(kModeCopy);
  DrawAt(205, 122, "   ");
  FontMetricsRecord metrics;
  GetPortFontMetrics(&metrics);
  // In copy mode even blanks paint the background, over their full width and from ascent to
  // descent.
  CHECK(count(0xFF0000) == WidthOf("   ") * (metrics.ascent + metrics.descent));
}

TEST_CASE_FIXTURE(Started, "families are found by the host's name and by the platform's") {
  const OwnedHandle names(AllocateHandle(0));
  imaging::ListFontFaceNames(names.Get());
  int16_t number = 0;
  int mapped = 0;
  for (ByteReader list(BytesOf(names.Get())); !list.AtEnd(); ++number) {
    CHECK(imaging::GetFontNumberOfName(list.PString()) == number);
    PString name;
    GetFontNameOfNumber(number, &name);
    // A name may be empty or lead back to another family's number, so it is enough that some come
    // round.
    if (name.length != 0) mapped += imaging::GetFontNumberOfName(name.View()) == number;
  }
  CHECK(mapped > 0);

  PString name;
  GetFontNameOfNumber(imaging::GetFontNumberOfName("ms sans serif"), &name);
  CHECK(name.View() == "Sans");
  // The loop leaves number one past the last family, which has no name.
  GetFontNameOfNumber(number, &name);
  CHECK(name.View() == "");
}

TEST_CASE_FIXTURE(Started, "text is truncated and broken by the port's font") {
  const Paper paper(4, 4);
  PString string = PString::From("alpha beta gamma");
  const Fixed lineWidth = WidthOf("alpha beta ga") * kFixedOne;
  Fixed width = lineWidth;
  int32_t offset = 1;
  CHECK(FindTextBreak(string.text, string.length, 0, string.length, 0, &width, &offset) == TextBreak::kAtWord);
  // The width reaches into "gamma", so the line breaks after "alpha beta", 10 bytes in.
  CHECK(offset == 10);
  CHECK(width == lineWidth - WidthOf("alpha beta") * kFixedOne);

  // A run that fits leaves the rest of the width to the next run of the line.
  width = lineWidth;
  offset = 1;
  CHECK(FindTextBreak(string.text, string.length, 6, 11, 0, &width, &offset) == TextBreak::kNone);
  CHECK(offset == 11);
  CHECK(width == lineWidth - WidthOf("beta ") * kFixedOne);
  CHECK(TruncatePStringWithDots(WidthOf("alpha") + WidthOf("..."), &string, kTruncateEnd) == 1);
  CHECK(string.View() == "alpha...");
}

}  // namespace
}  // namespace hvml

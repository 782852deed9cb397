// The standard text routines, with a font of three glyphs.
#include "core/handles.h"
#include "hvml/pictures.h"
#include "imaging/shapes/paper.h"
#include "imaging/text/font_provider.h"

namespace hvml {
namespace {

using imaging::FontOutput;
using imaging::Strike;

// 'A' is an L, 'B' is missing, 'C' is a bar that descends, and the missing glyph is a dot.
constexpr uint8_t kImage[] = {0b1010'0000, 0b1011'0000, 0b1110'0000, 0b0010'0000, 0b0010'0000};
// Glyph i takes the image columns from entry i up to, but not including, entry i + 1: 'A' has
// columns 0 and 1, 'B' none, 'C' column 2, and the missing glyph column 3.
constexpr uint16_t kLocations[] = {0, 2, 2, 3, 4};
// 'C' is drawn one pixel right of the pen: with the pen at 9, its bar stands in column 10.
constexpr int16_t kOffsets[] = {0, Strike::kMissing, 1, 0};
constexpr Strike kStrike = {'A', 0, 3, 1, kImage, kLocations, kOffsets};
/// The same glyphs one row high: only the missing glyph's dot is left.
constexpr uint8_t kFlatImage[] = {0b0001'0000};
constexpr Strike kFlatStrike = {'A', 0, 1, 1, kFlatImage, kLocations, kOffsets};

imaging::WidthTable gWidths;
FontOutput gFont;
// The provider reads this pointer on each call, so a test can change the strike between two draws.
const Strike* gStrike = &kStrike;

constexpr imaging::FontProvider kProvider = {
    .swapFont = [](const DrawingPort&, Point numerator, Point denominator) -> const FontOutput* {
      // The scale is handed back as it was asked for while the strike stays the same, so the
      // drawing routine has to do the stretching itself.
      gFont.numerator = numerator;
      gFont.denominator = denominator;
      return &gFont;
    },
    .getStrike = [](const FontOutput&) { return gStrike; },
    .releaseStrike = [](const Strike*) {}};

struct TinyFont : Started {
  TinyFont() {
    // These globals outlive a test, so they are set again before each body runs. Assigning the
    // whole table also drops a lead byte pointer that an earlier test left aimed at its own local
    // array.
    gWidths = {.size = 4};
    gWidths.advances.fill(3 * kFixedOne);
    gFont = {.metrics = {3, 2, 3, 0}, .widths = &gWidths};
    gStrike = &kStrike;
  }
  const ScopedValue<const imaging::FontProvider*> provider{imaging::gFontProvider, &kProvider};
};

void Draw(std::string_view text, Point numerator = {1, 1}, Point denominator = {1, 1}) {
  // The baseline is row 3, so a glyph with an ascent of 3 starts in row 0 and the bar of 'C'
  // descends into row 4.
  PlacePenAt(0, 3);
  DefaultTextDrawing(text.size(), text.data(), numerator, denominator);
}

int Measure(std::string_view text) {
  Point numerator = {1, 1};
  Point denominator = {1, 1};
  FontMetricsRecord metrics;
  return DefaultTextMeasure(text.size(), text.data(), &numerator, &denominator, &metrics);
}

TEST_CASE_FIXTURE(TinyFont, "glyphs are drawn alike straight into one-bit pixels and by a transfer, inside the clip") {
  for (const PixelFormat format : {PixelFormat::kIndexed1, PixelFormat::kBgra}) {
    const Paper paper(12, 5, format);
    CHECK(paper.SketchOf([] { Draw("AB C"); }) ==
          "#.........#.\n"
          "#..#......#.\n"
          "##........#.\n"
          "..........#.\n"
          "..........#.\n");
    // A Point lists v before h. Four advances of 3 make 12: the space and the missing 'B' move the
    // pen like the others.
    CHECK(paper.port->penLocation == Point{3, 12});

    // Rows 1 to 3 and columns 1 to 10 stay open. The last 'A' starts at 12, wholly outside.
    constexpr Rect kClip = {1, 1, 4, 11};
    ClipPortToRect(&kClip);
    CHECK(paper.SketchOf([] { Draw("AB CA"); }) ==
          "............\n"
          "...#......#.\n"
          ".#........#.\n"
          "..........#.\n"
          "............\n");
  }
}

TEST_CASE_FIXTURE(TinyFont, "styles, scaling and gray text") {
  const Paper paper(9, 6);
  gFont.effects = {.bold = 1, .underline = 1};
  // The underline runs in row 4 and leaves a gap at column 6, beside the bar of 'C' that passes
  // through it in columns 7 and 8.
  CHECK(paper.SketchOf([] { Draw("AAC"); }) ==
        "##.##..##\n"
        "##.##..##\n"
        "######.##\n"
        ".......##\n"
        "######.##\n"
        ".........\n");

  gFont.effects = {.shadow = 1};
  CHECK(paper.SketchOf([] { Draw("B"); }) ==
        ".........\n"
        "###......\n"
        "#.#......\n"
        "###......\n"
        ".........\n"
        ".........\n");

  // Fewer than four rows have no room for a shadow, and are drawn without one.
  gStrike = &kFlatStrike;
  // The metrics have to match the strike: an ascent of 1 over the baseline at row 3 puts the dot
  // in row 2.
  gFont.metrics = {1, 0, 1, 0};
  CHECK(paper.SketchOf([] { Draw("B"); }) ==
        ".........\n"
        ".........\n"
        "#........\n"
        ".........\n"
        ".........\n"
        ".........\n");
  CHECK(GetImagingError() == Error::kNone);
  gStrike = &kStrike;
  gFont.metrics = {3, 2, 3, 0};

  gFont.effects = {};
  // Only the width doubles, since h is the second number: the foot of 'A' grows from two pixels to
  // four, and its advance from 3 to 6.
  CHECK(paper.SketchOf([] { Draw("A", {1, 2}); }).starts_with("##.......\n##.......\n####.....\n........."));
  CHECK(paper.port->penLocation.h == 6);
  // A zero in the denominator must draw nothing.
  CHECK(paper.SketchOf([] { Draw("A", {1, 1}, {1, 0}); }) == paper.SketchOf([] {}));

  SetPortTextMode(kModeGrayText);
  CHECK(paper.SketchOf([] { Draw("A"); }).starts_with("+........\n+........\n++......."));
  CHECK(paper.port->textMode == kModeGrayText);
  CHECK(paper.port->foreRgb == kBlackRgb);
}

TEST_CASE_FIXTURE(TinyFont, "widths: the extra spares spaces, a trail byte counts for nothing, and fractions add up") {
  const Paper paper(4, 4);
  SetPortTextSize(4);
  SetPortCharExtra(2 * kFixedOne);
  CHECK(Measure("A A") == 5 + 3 + 5);
  // Setting the size again, even to the same value, takes the extra away: the next sum has none.
  SetPortTextSize(4);

  std::array<Flag, 256> leadBytes = {};
  leadBytes['C'] = true;
  gWidths.leadBytes = &leadBytes;
  // The first 'C' takes the 'A' after it as its trail byte, so the sum is 3 + 0 + 3 + 3. The last
  // 'C' has no trail byte and still counts in full.
  CHECK(Measure("CAAC") == 9);

  gWidths.advances['A'] = kFixedOne * 3 / 2;
  PlacePenAt(0, 0);
  for (int i = 0; i < 3; ++i) DrawCharViaRoutine(CharacterWord('A'));
  // Three advances of 1.5 make 4.5, and the pen still ends at 5 exactly, so it must start with
  // half a pixel in hand. Rounding each advance up would give 6.
  CHECK(paper.port->penLocation.h == 5);
  CHECK(paper.port->penFraction == 0);
}

TEST_CASE_FIXTURE(TinyFont, "a text longer than one item of a picture plays back as it was drawn") {
  const Paper paper(1800, 5);
  const std::string text = std::string(300, 'A') + std::string(300, 'C');
  ClipPortToRect(&paper.Bounds());
  const OwnedHandleTo<PictureRecord> picture(StartPictureV1(&paper.Bounds()));
  Draw(text);
  FinishPictureRecording();

  const std::string drawn = paper.SketchOf([&] { Draw(text); });
  // The last of the 600 glyphs starts at 1797, and its bar is in column 1798. Without this check,
  // two drawings cut short alike would pass.
  CHECK(paper.Rgb(1798, 4) == 0);
  CHECK(paper.SketchOf([&] { PlayPicture(picture.Get(), &paper.Bounds()); }) == drawn);
}

TEST_CASE_FIXTURE(Started, "without a font provider nothing is drawn, and nothing fails") {
  const Paper paper(8, 5);
  CHECK(paper.SketchOf([] { Draw("AAA"); }).find('#') == std::string::npos);
  CHECK(GetImagingError() == Error::kNone);
  CHECK(Measure("AAA") == 0);
}

}  // namespace
}  // namespace hvml

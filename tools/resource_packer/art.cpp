// Reading palettes and drawings.
#include "art.h"

namespace hvml::packer {
namespace {

constexpr RgbColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RgbColor kBlack = {0, 0, 0};
// Keeps both sides within the 16-bit numbers of a rectangle. A row at depth 8 then has at most
// 4096 bytes, which leaves the top bit of the row bytes free for the pixel map's mark.
constexpr int kMaxSide = 4096;

// A weighted mean whose weights add up to 16. Full red gives 20479 and counts as dark, while full
// green gives 36863 and counts as light.
bool IsDark(const RgbColor& color) { return (5 * color.red + 9 * color.green + 2 * color.blue) / 16 < 0x8000; }

// The caller keeps nextIndex from ink to ink. A clear ink takes index 0 without advancing it, and
// "index" moves it for this colour and those after it: after "index 2" the next colour gets 3.
Ink ReadInk(Source& source, int& nextIndex) {
  if (source.Accept("clear")) return {.color = kWhite, .index = 0, .opaque = false, .dark = false};
  const RgbColor color = source.Color();
  if (source.Accept("index")) nextIndex = source.Number<uint8_t>();
  // The counter is an int so that it can reach 256 and be refused here, where a byte would wrap to
  // 0. A palette may end with 255, as the test is made only when another colour follows.
  if (nextIndex > UINT8_MAX) source.Fail("a palette's indices end at 255");
  return {.color = color, .index = static_cast<uint8_t>(nextIndex++), .opaque = true, .dark = IsDark(color)};
}

// Every character that enters a drawing passes through here, so the writers can look up its ink
// without a check of their own.
void CheckInks(Source& source, const Palette& palette, const std::string& row) {
  for (const char character : row) {
    if (!palette.contains(character)) source.Fail(std::string("'") + character + "' is not in the palette");
  }
}

void ReadRow(Source& source, Art& art) {
  const std::string& row = art.rows.emplace_back(source.OneText());
  if (row.size() != art.rows.front().size()) source.Fail("this row is not as long as the first");
  CheckInks(source, art.palette, row);
}

// The first drawing sets the height by making empty rows to append to. Only the characters are
// taken over: they get their inks from the new art's palette, which must therefore contain them
// all.
void AddOnTheRight(Source& source, Art& art, const Art& drawing) {
  if (art.rows.empty()) art.rows.resize(drawing.rows.size());
  if (art.Height() != drawing.Height()) source.Fail("this drawing is not as high as the first");
  for (int y = 0; y < art.Height(); ++y) {
    CheckInks(source, art.palette, drawing.rows[y]);
    art.rows[y] += drawing.rows[y];
  }
}

}  // namespace

// The clear black '~' sets a bit in the image but none in the mask: "X.~ " gives the image bits
// 1010 and the mask bits 1100.
Gallery::Gallery() {
  palettes_["mono"] = {
      {'.', {.color = kWhite, .index = 0, .opaque = true, .dark = false}},
      {'X', {.color = kBlack, .index = 1, .opaque = true, .dark = true}},
      {' ', {.color = kWhite, .index = 0, .opaque = false, .dark = false}},
      {'~', {.color = kBlack, .index = 1, .opaque = false, .dark = true}},
  };
}

void Gallery::DefinePalette(Source& source) {
  Palette& palette = palettes_[source.NewName(palettes_)];
  int nextIndex = 0;
  source.Block([&] {
    const std::string character = source.OneText();
    if (character.size() != 1 || palette.contains(character[0])) source.Fail("expected one character not yet used");
    palette[character[0]] = ReadInk(source, nextIndex);
  });
}

void Gallery::DefineArt(Source& source) {
  const std::string name = source.NewName(drawings_);
  // The drawing is stored after it has been read in full, so it cannot be a part of itself.
  drawings_.emplace(name, ReadArt(source));
}

Art Gallery::ReadArt(Source& source) const {
  // Drawings are tried before palettes, so a drawing wins over a palette of the same name. The
  // caller gets a copy, with the palette included.
  for (const auto& [name, drawing] : drawings_) {
    if (source.Accept(name)) return drawing;
  }
  Art art = {.palette = source.Choice(palettes_, "a drawing or a palette")};
  source.Block([&] {
    // A word names a finished drawing to append on the right, and a text is one more row below.
    if (source.At(TokenKind::kWord)) return AddOnTheRight(source, art, source.Choice(drawings_, "a drawing"));
    ReadRow(source, art);
  });
  // The test for no rows has to come first, as Width looks at the front row.
  if (art.rows.empty() || art.Width() == 0) source.Fail("the drawing is empty");
  if (art.Width() > kMaxSide || art.Height() > kMaxSide) source.Fail("the drawing is too large");
  return art;
}

int Gallery::ReadDepth(Source& source, const Art& art) {
  if (!source.Accept("depth")) source.Fail("expected 'depth' after the drawing");
  const auto depth = static_cast<unsigned>(source.Number(1, 8));
  if (!std::has_single_bit(depth)) source.Fail("a depth is 1, 2, 4 or 8");
  for (const auto& [character, ink] : art.palette) {
    // An index that needs more bits would spill into its neighbour's when the rows are packed: 2
    // >> 1 leaves 1 and is refused at depth 1, while 2 >> 2 leaves 0 and fits depth 2. Inks that
    // the drawing does not use are tested as well.
    if (ink.index >> depth) source.Fail("the palette needs a greater depth");
  }
  return static_cast<int>(depth);
}

}  // namespace hvml::packer

// The stored forms of pixel art.
#include "art.h"

namespace hvml::packer {
namespace {

using Row = std::vector<uint8_t>;

// 72 pixels to the inch in 16.16 form, stored as 00480000.
constexpr Fixed kScreenResolution = 72 * kFixedOne;
// Set in the row bytes, this bit tells a pixel map from a plain one-bit map.
constexpr uint16_t kPixelMapMark = 0x8000;
// Room for a pointer or handle that has a meaning only in memory. It is stored as zeros.
constexpr size_t kAddressBytes = 4;

// Rounds the bits of a row up to the padding unit: 3 pixels at depth 2 are 6 bits, which become 16
// bits, or 2 bytes. The headers and the packed rows both take their size from here, so they agree.
int RowBytes(const Art& art, int depth, RowPadding padding = RowPadding::kWord) {
  const int unit = static_cast<int>(padding);
  return (art.Width() * depth + unit - 1) / unit * unit / 8;
}

/// One field of the art's inks, `depth` bits to a pixel, the leftmost pixel in the highest bits.
std::vector<Row> PackRows(const Art& art, auto Ink::*field, int depth, RowPadding padding) {
  std::vector<Row> packed;
  for (const std::string& characters : art.rows) {
    // The new row is all zeros, which the OR below relies on and which leaves the padding bits
    // clear.
    Row& row = packed.emplace_back(RowBytes(art, depth, padding));
    for (int x = 0; x < art.Width(); ++x) {
      const int bit = x * depth;
      // At depth 2 the pixel x = 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4, so index 2
      // adds 0x20. The depth must be 1, 2, 4 or 8, so that no pixel crosses a byte boundary.
      row[bit / 8] |= art.palette.at(characters[x]).*field << (8 - depth - bit % 8);
    }
  }
  return packed;
}

void WriteRows(ByteWriter& out, const std::vector<Row>& rows) {
  for (const Row& row : rows) out.Bytes(row);
}

// Leaves the padding at whole words, so the rows that belong to this header must be written with
// RowPadding::kWord.
void WriteBitMap(ByteWriter& out, const Art& art) {
  out.Zeros(kAddressBytes);
  out.U16(RowBytes(art, 1));
  out.Rect(art.Bounds());
}

// Writes 46 bytes. A picture holds them as they are, while the other forms put 4 address bytes in
// front, which makes 50.
void WritePixelMapWithoutAddress(ByteWriter& out, const Art& art, int depth, uint32_t colorTableOffset) {
  out.U16(kPixelMapMark | RowBytes(art, depth));
  out.Rect(art.Bounds());
  out.U16(0);  // version
  out.U16(0);  // pack type
  out.U32(0);  // pack size
  out.Fixed(kScreenResolution);
  out.Fixed(kScreenResolution);
  out.U16(0);  // pixel type: indexed
  out.U16(depth);
  out.U16(1);  // components
  // The bits per component equal the bits per pixel, as an indexed pixel has a single component.
  out.U16(depth);
  out.U32(0);  // plane bytes
  out.U32(colorTableOffset);
  out.U32(0);  // reserved
}

/// The 8 by 8 pattern that stands in on one-bit screens: the art's top left corner, tiled if the art is smaller.
void WriteFallbackPattern(ByteWriter& out, const Art& art) {
  constexpr int kSide = 8;
  Art tile = {.palette = art.palette, .rows = std::vector<std::string>(kSide)};
  for (int y = 0; y < kSide; ++y) {
    // The remainders repeat a small drawing and cut a large one. A row "rw " of which only "r" is
    // dark gives 10010010, or 92.
    for (int x = 0; x < kSide; ++x) tile.rows[y] += art.rows[y % art.Height()][x % art.Width()];
  }
  // Byte padding gives one byte to a row and 8 in all. Word padding would double that and shift
  // every later part of the pattern.
  WriteBits(out, tile, RowPadding::kByte);
}

/// A picture's rows must be in run-length form unless they are very short. These use literal runs only.
void WritePictureRow(ByteWriter& out, ByteView row) {
  constexpr size_t kShortestPackedRow = 8;
  constexpr size_t kLongestRowWithByteCount = 250;
  constexpr size_t kLongestRun = 128;
  // A row under 8 bytes goes out bare, without a count or run headers.
  if (row.size() < kShortestPackedRow) return out.Bytes(row);

  // One header byte is added for every run begun: a row of 300 bytes needs 3 runs and takes 303
  // bytes.
  const size_t packedBytes = row.size() + (row.size() + kLongestRun - 1) / kLongestRun;
  // The width of the count depends on the unpacked length. A row of 250 bytes packs into 252,
  // which still fits one byte, and a row of 251 gets a 16-bit count.
  row.size() <= kLongestRowWithByteCount ? out.U8(packedBytes) : out.U16(packedBytes);
  for (size_t start = 0; start < row.size(); start += kLongestRun) {
    const ByteView run = row.subspan(start, std::min(kLongestRun, row.size() - start));
    // A header of n announces n + 1 literal bytes, so the longest run of 128 is stored as 127.
    out.U8(run.size() - 1);
    out.Bytes(run);
  }
}

enum PictureOpcode : uint16_t {
  kOpClip = 0x0001,
  kOpVersion = 0x0011,
  kOpPackedBitsRect = 0x0098,
  kOpEnd = 0x00FF,
  kOpHeader = 0x0C00,
};

// The order is part of the format: the version comes first, then the header, then a clip region as
// large as the frame.
void WritePicturePreamble(ByteWriter& out, const Rect& frame) {
  constexpr uint16_t kVersion2 = 0x02FF;
  constexpr int16_t kHeaderWithResolution = -2;
  constexpr uint16_t kRectangularRegionBytes = 10;

  out.U16(kOpVersion);
  out.U16(kVersion2);

  out.U16(kOpHeader);
  out.I16(kHeaderWithResolution);
  out.U16(0);
  out.Fixed(kScreenResolution);
  out.Fixed(kScreenResolution);
  out.Rect(frame);
  out.U32(0);

  out.U16(kOpClip);
  // The size of a region counts its own 2 bytes along with the 8 of the rectangle.
  out.U16(kRectangularRegionBytes);
  out.Rect(frame);
}

}  // namespace

void WriteBits(ByteWriter& out, const Art& art, RowPadding padding) {
  // A clear ink writes its dark bit too, since image and mask are packed independently of each
  // other.
  WriteRows(out, PackRows(art, &Ink::dark, 1, padding));
}

void WriteMask(ByteWriter& out, const Art& art, RowPadding padding) {
  WriteRows(out, PackRows(art, &Ink::opaque, 1, padding));
}

void WritePixels(ByteWriter& out, const Art& art, int depth, RowPadding padding) {
  WriteRows(out, PackRows(art, &Ink::index, depth, padding));
}

void WritePixelMap(ByteWriter& out, const Art& art, int depth, uint32_t colorTableOffset) {
  out.Zeros(kAddressBytes);
  WritePixelMapWithoutAddress(out, art, depth, colorTableOffset);
}

void WriteColorTable(ByteWriter& out, const Art& art) {
  // Starts with one entry, so that a palette of clear inks alone still gives a table and the size
  // less one below cannot wrap around.
  std::vector<RgbColor> colors(1);
  for (const auto& [character, ink] : art.palette) {
    // Clear inks share index 0 and would otherwise overwrite the colour that belongs there.
    if (!ink.opaque) continue;
    colors.resize(std::max<size_t>(colors.size(), ink.index + 1));
    // The place in the table is the index itself, whatever order the palette has. Indices 0 and 2
    // make three entries, with zeros in the middle one. If two inks share an index, the later
    // character in the map's order decides the colour.
    colors[ink.index] = ink.color;
  }
  out.U32(0);  // seed
  out.U16(0);  // flags
  out.U16(colors.size() - 1);
  for (size_t index = 0; index < colors.size(); ++index) {
    out.U16(index);
    out.Color(colors[index]);
  }
}

// The three headers come first, then an empty address, and then their contents in a different
// order: mask, one-bit image, colours, pixels. The format holds no offsets to these parts, so the
// order must stay.
void WriteColorIcon(ByteWriter& out, const Art& art, int depth) {
  WritePixelMap(out, art, depth);
  WriteBitMap(out, art);  // for the mask
  WriteBitMap(out, art);  // for the one-bit image
  out.Zeros(kAddressBytes);
  WriteMask(out, art, RowPadding::kWord);
  WriteBits(out, art, RowPadding::kWord);
  WriteColorTable(out, art);
  WritePixels(out, art, depth, RowPadding::kWord);
}

void WritePixelPattern(ByteWriter& out, const Art& art, int depth) {
  constexpr uint16_t kFullPixelPattern = 1;
  constexpr int16_t kNotExpanded = -1;
  // The fields before the pixel map take 2 + 4 + 4 + 4 + 2 + 4 bytes and the fallback pattern
  // takes 8, which makes 28. Any change to them has to change this number.
  constexpr uint32_t kPixelMapOffset = 28;
  constexpr uint32_t kPixelsOffset = kPixelMapOffset + 50;

  out.U16(kFullPixelPattern);
  out.U32(kPixelMapOffset);
  out.U32(kPixelsOffset);
  out.Zeros(kAddressBytes);
  out.I16(kNotExpanded);
  out.Zeros(kAddressBytes);
  WriteFallbackPattern(out, art);
  // The colour table lies behind the pixels: for two rows of 2 bytes its offset is 78 + 4 = 82.
  // Offsets count from the start of the pattern.
  WritePixelMap(out, art, depth, kPixelsOffset + RowBytes(art, depth) * art.Height());
  WritePixels(out, art, depth, RowPadding::kWord);
  WriteColorTable(out, art);
}

void WritePicture(ByteWriter& out, const Art& art, int depth) {
  constexpr uint16_t kCopyMode = 0;
  // Sizes are measured from here, as other fields may stand before the picture in the same
  // resource.
  const size_t start = out.Size();
  // Holds the place of the size, which is filled in at the end.
  out.U16(0);
  out.Rect(art.Bounds());
  WritePicturePreamble(out, art.Bounds());

  out.U16(kOpPackedBitsRect);
  WritePixelMapWithoutAddress(out, art, depth, 0);
  WriteColorTable(out, art);
  out.Rect(art.Bounds());  // source
  out.Rect(art.Bounds());  // destination
  out.U16(kCopyMode);
  for (const Row& row : PackRows(art, &Ink::index, depth, RowPadding::kWord)) WritePictureRow(out, row);
  // The closing opcode must begin on an even byte. A single row of 130 bytes packs into 132 behind
  // a count of one byte, which makes 133, and one zero follows.
  out.Zeros((out.Size() - start) % 2);

  out.U16(kOpEnd);
  out.Patch<uint16_t>(start, out.Size() - start);
}

}  // namespace hvml::packer

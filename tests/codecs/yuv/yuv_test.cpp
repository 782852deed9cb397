/*
 * Tests pixels stored in pairs, each pair a four-byte cell of left luma, signed U, right luma and
 * signed V. Small frames with worked-out bytes check encoding, decoding and, through Converted,
 * the converters. Scrambled frames then go through both Convert and Model, a plain pixel-by-pixel
 * reference, and the two canvases must match byte for byte. A change to how Convert samples or
 * dithers at actual size has to be made in Model too.
 */
#include "codecs/test_canvas.h"
#include "codecs/yuv/converters.h"
#include "codecs/yuv/rows.h"
#include "harness/test.h"

namespace hvml::codecs::yuv {
namespace {

using enum PixelFormat;

TEST_CASE("pairs of pixels encode to full-range luma and signed chroma, and decode again") {
  const Bytes pixels = {0, 0, 0, 0, 0, 255, 255, 255, 0, 128, 128, 128, 0, 128, 128, 128, 0, 255, 0, 0};
  Bytes row(RowBytesOf(5));
  EncodeRow(pixels.data(), 5, row.data());
  // The fifth pixel has no partner, so its luma 76 fills both places of the third cell. The chroma
  // bytes are signed: 0xD5 is -43 and 0x7F is 127.
  CHECK(row == Bytes{0, 0, 255, 0, 128, 0, 128, 0, 76, 0xD5, 76, 0x7F});

  const LumaGamma squared = LumaGammaOf(2 * kFixedOne);
  Bytes decoded(8);
  // Starts at pixel 3, the right half of its cell. The gamma leaves 32-bit pixels alone, so 128
  // stays 128, while the grey row below squares it: 128 * 128 / 255 is 64.
  DecodeRow(row.data(), 3, 5, {kArgb, &squared}, decoded.data());
  CHECK(decoded == Bytes{0, 128, 128, 128, 0, 254, 0, 0});
  DecodeRow(row.data(), 0, 3, {kGray8, &squared}, decoded.data());
  CHECK(Bytes(&decoded[0], &decoded[3]) == Bytes{255, 0, 255 - 64});

  // On 8 bits, a left pixel takes byte 1 of its colour's cell and a right pixel byte 3, on every row.
  std::vector<uint32_t> cells(kIndexTableEntries);
  // Each byte holds its own place in the word, so the result shows which one was read. The cells
  // for grey stay zero.
  cells[0] = 0x03020100;
  cells[0x7FFF >> 1] = 0x13121110;
  DecodeRow(row.data(), 0, 4, {kIndexed8, &squared, cells.data()}, decoded.data());
  CHECK(Bytes(&decoded[0], &decoded[4]) == Bytes{0x01, 0x13, 0, 0});
}

Bytes Converted(const Bytes& frame, int width, TestCanvas canvas, Fixed scale = kFixedOne, int gamma = 256) {
  const Ramp ramp = canvas.format == kGray8 ? Ramp::OfGray(gamma) : Ramp::OfIntensity(gamma);
  const int rows = frame.size() / RowBytesOf(width);
  Convert({frame.data(), width, rows, Axis::For(scale, width, 0, width, kFixedOne * 3 / 2),
           Axis::For(kFixedOne, rows, 0, rows, kFixedOne), canvas.bounds, canvas.format, &ramp},
          canvas.Whole());
  return canvas.bytes;
}

TEST_CASE("the converters give each format its pixels, mirrored, scaled and corrected for gamma") {
  const Bytes red = {76, 0xD5, 76, 0x7F}, steps = {0, 0, 80, 0, 160, 0, 240, 0};
  CHECK(Converted(red, 1, {kArgb, 1, 1}) == Bytes{0, 254, 0, 0});
  CHECK(Converted(red, 1, {kAbgr, 1, 1}) == Bytes{0, 0, 0, 254});
  CHECK(Converted(red, 1, {kB555, 1, 1}) == Bytes{0x7C, 0});
  CHECK(Converted({255, 0, 255, 0}, 1, {kL565, 1, 1}) == Bytes{0xFF, 0xFF});

  // Grey index 0 is white. Beyond the frame's last row, that row stands in.
  CHECK(Converted(steps, 4, {kGray8, 4, 2}, -kFixedOne) == Bytes{15, 95, 175, 255, 15, 95, 175, 255});
  // A pixel between two steps takes their mean: the second is 255 - 40, halfway between 0 and 80.
  CHECK(Converted(steps, 4, {kGray8, 8, 1}, 2 * kFixedOne) == Bytes{255, 215, 175, 175, 135, 95, 95, 55});
  CHECK(Converted({128, 0, 128, 0}, 1, {kBgra, 1, 1}, kFixedOne, 512) == Bytes{64, 64, 64, 0});
  CHECK(Converted({128, 0, 128, 0}, 1, {kBgra, 1, 1}, kFixedOne, -256) == Bytes{255, 255, 255, 0});
}

TEST_CASE("only rows long enough for groups are dithered") {
  const Bytes grey = {100, 0, 100, 0};
  for (const int width : {4, 6}) {
    const Bytes pixels = Converted(grey, 2, {kBgra, width, 2});
    // The dither is added to the sum of two samples, here 200, before halving. So +1 is lost, as
    // 201 gives 100, but -1 at the start of the second row gives 199 and shows as 99.
    CHECK(Bytes{pixels[0], pixels[4], pixels[4 * width], pixels[4 * width + 4]} ==
          Bytes{100, 100, uint8_t(width == 4 ? 100 : 99), 100});
  }
}

/// A frame of pairs that differ in every byte, so that a pixel given the chroma of another pair shows it.
Bytes Scrambled(int width, int rows) {
  Bytes frame(RowBytesOf(width) * rows);
  uint32_t seed = 12345;
  // The seed is fixed, so each run sees the same frame. The low bits of such a generator repeat
  // after few steps, hence the shift.
  for (uint8_t& byte : frame) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  return frame;
}

/// The table byte at each place differs from its neighbours', so that any change of luma cell, chroma or phase shows.
std::vector<uint8_t> ScrambledIndexTable() {
  std::vector<uint8_t> table(kIndexTableBytes);
  // The first term alone would repeat every 256 places; the second moves each block of 256 on by
  // 31.
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 157 + (i >> 8) * 31);
  return table;
}

/// At actual size, mirrored or not, every pixel the plain way: the luma and chroma of its own samples, and the dither
/// that its place in the aligned groups of eight destination bytes gives it.
template <PixelFormat kFormat>
void Model(const Conversion& job, const Canvas& canvas) {
  constexpr int kBytes = DepthOf(kFormat) / 8;
  constexpr int kGroup = 8 / kBytes;
  // Each limit is the most pixels that can precede an aligned group, plus two whole groups: 1 + 4,
  // 3 + 8 and 7 + 16.
  constexpr int kShortestDitheredRow = kBytes == 4 ? 5 : kBytes == 2 ? 11 : 23;
  constexpr int kFirstPhases[] = {0, 3, 1, 2};
  const auto dither = [](bool isOddRow, int place) {
    constexpr int k16Bit[2][4] = {{-1, 3, -2, 5}, {2, -5, 1, -3}};
    constexpr int k32Bit[2][2] = {{0, 1}, {-1, 0}};
    if (kBytes == 2) return k16Bit[isOddRow][place];
    if (kFormat == kIndexed8) return place % 2 ? -12 : 12;
    return k32Bit[isOddRow][place % 2] * (kFormat == kGray8 ? 50 : 1);
  };
  const int columns = job.area.Width();
  for (int y = 0; y < job.area.Height(); ++y) {
    const uint8_t* row = job.frame + y * RowBytesOf(job.width);
    uint8_t* pixels = canvas.Row(y) + canvas.firstColumn * kBytes;
    // Negating the address modulo 8 gives the bytes up to the next boundary: one byte past a
    // boundary leaves 7. A short row counts as all leading, so groupsEnd equals columns and
    // nothing is dithered.
    const int leading =
        columns < kShortestDitheredRow ? columns : static_cast<int>(-reinterpret_cast<uintptr_t>(pixels) % 8 / kBytes);
    const int groupsEnd = leading + std::max(columns - leading, 0) / kGroup * kGroup;
    for (int x = 0; x < columns; ++x) {
      const int64_t at = job.across.At(x);
      const int samples[2] = {static_cast<int>(at >> 16), static_cast<int>((at + job.across.HalfStep()) >> 16)};
      int luma = 0, u = 0, v = 0;
      for (const int sample : samples) {
        luma += row[2 * sample];
        // Chroma belongs to the cell, so the sample is rounded down to its pair: sample 5 has its
        // luma at byte 10 and its chroma at bytes 9 and 11.
        u += static_cast<int8_t>(row[sample / 2 * 4 + 1]);
        v += static_cast<int8_t>(row[sample / 2 * 4 + 3]);
      }
      // The sum may now leave the range 0 to 510, by up to 50 for grey, and the tables below are
      // indexed with it as it is.
      if (x >= leading && x < groupsEnd) luma += dither(y % 2, (x - leading) % kGroup);
      if constexpr (kFormat == kGray8) {
        pixels[x] = (*job.ramp)[luma];
      } else if constexpr (kFormat == kIndexed8) {
        pixels[x] = job.indexTable[IndexTablePlace((*job.lumaCells)[luma], u, v, (kFirstPhases[y % 4] + x) % 4)];
      } else {
        const ChromaOffsets chroma = OffsetsOf(*job.chroma, u, v);
        Pixels<kFormat>::StoreWide(
            pixels, x,
            Argb(0, (*job.ramp)[luma + chroma.red], (*job.ramp)[luma + chroma.green], (*job.ramp)[luma + chroma.blue]));
      }
    }
  }
}

TEST_CASE("at actual size each pixel has the chroma of its own pair, whatever the width and wherever it is drawn") {
  constexpr auto kFormats = FormatSet<kIndexed8, kGray8>() + k16BitFormats + k32BitFormats;
  const std::vector<uint8_t> indexTable = ScrambledIndexTable();
  constexpr int kRows = 4;
  for (const PixelFormat format : {kIndexed8, kGray8, kB555, kL555, kL565, kArgb, kAbgr, kBgra, kRgba}) {
    const Ramp ramp = format == kGray8 ? Ramp::OfGray(256) : Ramp::OfIntensity(256);
    // Widths 6 to 8 fall short of the dithering limit for 8 and 16 bits but not for 32; from 25 on
    // every format reaches it, even with one pixel skipped.
    for (const int width : {6, 7, 8, 25, 33, 34}) {
      const Bytes frame = Scrambled(width, kRows);
      // From a left edge that starts a pair or one that does not, into a column that is or is not aligned.
      const struct {
        int firstPixel;
        int firstColumn;
        Fixed scale;
      } placements[] = {{0, 0, kFixedOne}, {1, 0, kFixedOne}, {0, 1, kFixedOne}, {0, 0, -kFixedOne}};
      for (const auto& [firstPixel, firstColumn, scale] : placements) {
        INFO("format ", static_cast<uint32_t>(format), ", width ", width, ", from pixel ", firstPixel, " to column ",
             firstColumn, ", scale ", scale);
        const int columns = width - firstPixel;
        const Conversion job = {frame.data(),
                                width,
                                kRows,
                                Axis::For(scale, width, firstPixel, width, kFixedOne * 3 / 2),
                                Axis::For(kFixedOne, kRows, 0, kRows, kFixedOne),
                                RectOfSize(columns, kRows),
                                format,
                                &ramp,
                                indexTable.data()};
        const Rect place = RectOf(0, firstColumn, kRows, firstColumn + columns);
        // Both canvases start equal and are compared whole, so a stray write beside the drawn
        // columns shows. Model takes alignment from its own buffer, so both must lie alike
        // relative to an 8-byte boundary.
        TestCanvas converted(format, firstColumn + columns, kRows), modelled = converted;
        Convert(job, converted.At(place));
        WithFormat(kFormats, format, [&]<PixelFormat kFormat> { Model<kFormat>(job, modelled.At(place)); });
        CHECK(converted.bytes == modelled.bytes);
      }
    }
  }
}

}  // namespace
}  // namespace hvml::codecs::yuv

/*
 * Checks the run-length codec in both directions: byte streams spelled out here are decoded onto a
 * canvas and compared whole, and canvases are encoded and then compared with expected bytes or
 * decoded again. Framed puts a header before a frame's lines, DecoderOf reads that header and
 * makes the decoder, and Drawn chooses the painter and returns the canvas's bytes. Encoded yields
 * lines without a header, so a round trip passes them through Framed. Canvases start with a known
 * fill, which shows where a frame left pixels alone.
 */
#include <random>

#include "codecs/rle/decoder.h"
#include "codecs/rle/encoder.h"
#include "codecs/test_canvas.h"
#include "harness/test.h"

namespace hvml::codecs::rle {
namespace {

using enum PixelFormat;
constexpr uint8_t o = TestCanvas::kUntouched;

// The first four bytes hold the length of the whole frame, themselves included, so they are stored
// last. The sixth is the extension's size, which has to fit one byte. Twelve bytes of lines
// without an extension give a length of 18.
Bytes Framed(Bytes lines, Bytes extension = {}) {
  Bytes frame = {0, 0, 0, 0, 0, static_cast<uint8_t>(extension.size())};
  for (const Bytes& part : {extension, lines}) frame.insert(frame.end(), part.begin(), part.end());
  StoreBig<uint32_t>(frame.data(), frame.size());
  return frame;
}

// The header is read before the decoder is made, because the decoder takes its result; a header
// that is refused ends the test here.
Decoder DecoderOf(const Bytes& frame, int depth, int width, int height, Reading reading = Reading::kFrame) {
  FrameStream stream(frame);
  const Result<FrameHeader> header = ReadHeader(stream, height, false, reading);
  REQUIRE(header);
  return Decoder(stream, *Layout::Of(depth, width), *header);
}

// The canvas comes by value, so the caller's stays as it was. Any painter already in `drawing` is
// replaced. The canvas counts destination pixels and the decoder its own, hence the division: a
// canvas of 4 by 2 at scale 2 shows an image of 2 by 1.
Bytes Drawn(const Bytes& frame, int depth, TestCanvas canvas, int mode = kModeCopy, Drawing drawing = {.scale = 1}) {
  drawing.painter = ChoosePainter({depth, canvas.format, mode, drawing.scale == 2, drawing.entries != nullptr});
  const int height = canvas.bounds.Height() / drawing.scale;
  DecoderOf(frame, depth, canvas.bounds.Width() / drawing.scale, height).Draw(drawing, canvas.Whole(), 0, height);
  return canvas.bytes;
}

TEST_CASE("every code draws what it says, from the frame's start line") {
  // The extension starts the drawing at row 1. There, skip byte 2 passes one pixel, a literal
  // stores 1, code 0 with skip byte 2 passes another pixel, 0xFE repeats the 2 twice, and 0xFF
  // ends the line. Row 2, which is 1, 0, 0, stores nothing. In row 3, 0x9C asks for 100 pixels and
  // is cut at the width of 5. The last 0 ends the frame.
  const Bytes frame =
      Framed({2, 1, 0, 1, 0, 2, 0xFE, 0, 2, 0xFF, 1, 0, 0, 1, 0x9C, 0, 3, 0xFF, 0}, {0, 1, 0, 0, 0, 0, 0, 0});
  CHECK(Drawn(frame, 16, {kL555, 5, 5}) == Bytes{o, o, o, o, o, o, o, o, o, o,  //
                                                 o, o, 1, 0, o, o, 2, 0, 2, 0,  //
                                                 o, o, o, o, o, o, o, o, o, o,  //
                                                 3, 0, 3, 0, 3, 0, 3, 0, 3, 0,  //
                                                 o, o, o, o, o, o, o, o, o, o});
}

TEST_CASE("narrow pixels stop at the image's edge") {
  // A one-bit unit is 16 pixels, so the repeat of two covers 32 and is cut at 20: the third byte
  // takes its A from the unit and keeps the E of the fill.
  CHECK(Drawn(Framed({0x00, 0xFE, 0xA5, 0x0F, 0x80, 0xFF, 0x81, 0x00, 0x12, 0x34, 0x80, 0x00}), 1,
              {kIndexed1, 20, 4}) == Bytes{0xA5, 0x0F, 0xAE, o, o, o, o, o, 0x1E, o, o, o});
  CHECK(Drawn(Framed({1, 0xFE, 0x12, 0x34, 0x56, 0x78, 0xFF}), 4, {kIndexed4, 11, 1}) ==
        Bytes{0x12, 0x34, 0x56, 0x78, 0x12, 0x3E});
  CHECK(Drawn(Framed({1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF}), 8, {kIndexed8, 6, 2}) ==
        Bytes{1, 2, 3, 4, 5, 6, o, o, o, o, o, o});
}

TEST_CASE("one pixel comes out right in each kind of destination") {
  std::vector<uint32_t> entries(kIndexTableEntries);
  entries[7] = 0x00112233;
  entries[0x7C00 >> 1] = 0x0D0C0B0A;
  const struct {
    int depth;
    Bytes unit;
    PixelFormat format;
    Bytes pixel;
    int mode = kModeCopy;
  } cases[] = {
      {16, {0x92, 0x34}, kB555, {0x92, 0x34}},
      {16, {0x42, 0x10}, kL565, {0x10, 0x84}},
      {16, {0xFC, 0x00}, kArgb, {0, 0xFF, 0, 0}},
      {16, {0x7C, 0x00}, kRgba, {0xFF, 0, 0, 0}},
      {16, {0xFC, 0x00}, kIndexed8, {0x0A}},
      {24, {0x11, 0x22, 0x33}, kB555, {0x08, 0x86}},
      {24, {0x11, 0x22, 0x33}, kL565, {0x06, 0x11}},
      {24, {0x11, 0x22, 0x33}, kAbgr, {0, 0x33, 0x22, 0x11}},
      {32, {1, 2, 3, 4}, kBgra, {4, 3, 2, 1}},
      {8, {7, 0, 0, 0}, kRgba, {0x11, 0x22, 0x33, 0}},
      {8, {7, 0, 0, 0}, kB555, {0x22, 0x33}},
      {8, {7, 0, 0, 0}, kIndexed8, {0x33}},
      {32, {0x80, 0xFF, 0, 0}, kArgb, {0, 0xF6, 0x76, 0x76}, kModeAlphaStraight},
      {32, {0x80, 0xFF, 0x7F, 0}, kArgb, {0, 0xF6, 0x76, 0x76}, kModeAlphaWhite},
      {32, {0x80, 0xFF, 0x10, 0}, kArgb, {0, 0xFF, 0x86, 0x76}, kModeAlphaBlack},
      {32, {0, 0xFF, 0xFF, 0xFF}, kArgb, {o, o, o, o}, kModeAlphaBlack},
      {32, {0x80, 0xFF, 0, 0}, kB555, {0x75, 0x66}, kModeAlphaStraight},  // 27, 23, 14 become 29, 11, 6.
  };
  // The alpha modes blend with the fill, 0xEE or 238. At alpha 0x80 the canvas keeps 127/255 of
  // it, 118 or 0x76. Straight red adds 128 to that and gives 0xF6; red premultiplied on black adds
  // 255 and is held at 0xFF. On white, the 127 that white contributed is taken off again, so 0x7F
  // ends as 0x76. At alpha 0 not even the alpha byte is written.
  for (const auto& [depth, unit, format, pixel, mode] : cases) {
    Bytes lines = {1, 1};
    lines.insert(lines.end(), unit.begin(), unit.end());
    CAPTURE(&unit - &cases[0].unit);
    CHECK(Drawn(Framed(lines), depth, {format, 1, 1}, mode, {.scale = 1, .entries = entries.data()}) == pixel);
  }

  // The entry's bytes, 0x0A to 0x0D from the lowest up, are taken in turn along a row, and the
  // second row starts at another of them, so one red gives different indices.
  const Bytes red = Framed({1, 0xFC, 0x7C, 0, 0xFF, 1, 0xFC, 0x7C, 0, 0xFF});
  CHECK(Drawn(red, 16, {kIndexed8, 4, 2}, kModeDitherFlag, {.scale = 1, .entries = entries.data()}) ==
        Bytes{10, 11, 12, 13, 13, 10, 11, 12});
}

TEST_CASE("doubling, masks, bands and overhang put pixels in their places") {
  const Bytes frame = Framed({2, 2, 0, 1, 0, 2, 0xFF, 1, 0xFD, 0, 3, 0xFF});
  const Drawing plain = {ChoosePainter({16, kL555}), 1};
  CHECK(Drawn(frame, 16, {kL555, 4, 2}, kModeCopy, {.scale = 2}) ==
        Bytes{o, o, o, o, 1, 0, 1, 0, o, o, o, o, 1, 0, 1, 0});

  // Set bits let pixels through. Column 0 of the first row is let through but still keeps its
  // fill, because the frame skips it.
  uint8_t bits[] = {0b1010'0000, 0b1100'0000};
  CHECK(Drawn(frame, 16, {kL555, 3, 2}, kModeCopy, {.scale = 1, .mask = {bits, 1, 3, 2}}) ==
        Bytes{o, o, o, o, 2, 0, 3, 0, 3, 0, o, o});

  TestCanvas corner(kL555, 1, 1);
  DecoderOf(frame, 16, 3, 2).Draw(plain, corner.At({0, -2, 2, 1}), 0, 2);
  CHECK(corner.bytes == Bytes{2, 0});
  // The rectangle is the place of the band and not of the whole image: row 1 lands at its top,
  // although row 0 comes first in the data.
  DecoderOf(frame, 16, 3, 2).Draw(plain, corner.At({0, 0, 1, 3}), 1, 2);
  CHECK(corner.bytes == Bytes{3, 0});

  uint8_t shape[2] = {};
  DecoderOf(frame, 16, 3, 2).DrawShape({shape, 1, 3, 2}, 0, 2);
  CHECK(Bytes(shape, shape + 2) == Bytes{0b0110'0000, 0b1110'0000});
}

TEST_CASE("runs of every length, cut by the canvas at either side, draw the pixels inside it and no others") {
  // Row n has a literal run of n pixels and a repeat of n; the canvas cuts each of them at many places.
  constexpr int kLongest = 20, kWidth = 2 * kLongest;
  for (const auto& [depth, format] : {std::pair{16, kB555}, {32, kArgb}}) {
    const int pixelBytes = depth / 8, rowBytes = kWidth * pixelBytes;
    Bytes lines, image(kLongest * rowBytes, o);  // The stored pixels are those of the destination.
    for (int n = 1; n <= kLongest; ++n) {
      uint8_t* row = &image[(n - 1) * rowBytes];
      lines.insert(lines.end(), {1, static_cast<uint8_t>(n)});
      for (int i = 0; i < n * pixelBytes; ++i) lines.push_back(row[i] = (n * 31 + i) & 0x7F);
      // A repeat of one would be the byte 0xFF, which ends the line, so the first row has its
      // literal alone.
      if (n > 1) {
        lines.push_back(static_cast<uint8_t>(-n));
        for (int i = 0; i < pixelBytes; ++i) lines.push_back(static_cast<uint8_t>(0x40 + n + i));
        for (int i = n * pixelBytes; i < 2 * n * pixelBytes; ++i)
          row[i] = lines[lines.size() - pixelBytes + i % pixelBytes];
      }
      lines.push_back(0xFF);
    }
    const Bytes frame = Framed(lines);
    const Drawing plain = {ChoosePainter({depth, format}), 1};
    for (const int left : {0, 1, 2, 3, 5, 8, 13}) {
      for (const int right : {0, 1, 2, 3, 5, 8, 13}) {
        // The canvas is narrower than the image by both cuts, and the rectangle's negative left
        // edge hangs the image over either side. With 13 and 13, columns 13 to 26 of the 40 are
        // shown.
        TestCanvas shown(format, kWidth - left - right, kLongest);
        DecoderOf(frame, depth, kWidth, kLongest)
            .Draw(plain, shown.At(RectOf(0, -left, kLongest, kWidth - left)), 0, kLongest);
        Bytes expected;
        for (int y = 0; y < kLongest; ++y) {
          const auto from = image.begin() + y * rowBytes;
          expected.insert(expected.end(), from + left * pixelBytes, from + (kWidth - right) * pixelBytes);
        }
        CAPTURE(depth);
        CAPTURE(left);
        CAPTURE(right);
        CHECK(shown.bytes == expected);
      }
    }
  }
}

TEST_CASE("an image map is passed over for drawing and used for hits; damaged lengths are refused") {
  const Bytes map = Framed({2, 1, 5, 6, 7, 8, 0xFF});
  // The top bit marks an image map ahead of the frame. The length counts these eight bytes with
  // the map, which is framed as a picture is.
  Bytes frame = {0x80, 0, 0, static_cast<uint8_t>(8 + map.size()), 'p', 'a', 'm', 'i'};
  for (const Bytes& part : {map, Framed({1, 1, 0, 9, 0xFF})}) frame.insert(frame.end(), part.begin(), part.end());
  CHECK(Drawn(frame, 16, {kL555, 1, 1}) == Bytes{9, 0});
  CHECK(*MeasureFrame(FrameStream(frame)) == frame.size());
  // At depth 8 a unit is four pixels, so skip byte 2 leads to column 4, and 5, 6, 7, 8 fill
  // columns 4 to 7. Points give the row first: column 6 hits the 7, and the skipped column 3 gives
  // 0.
  CHECK(DecoderOf(frame, 8, 8, 1, Reading::kImageMapIfAny).HitTest({0, 6}) == 7);
  CHECK(DecoderOf(frame, 8, 8, 1, Reading::kImageMapIfAny).HitTest({0, 3}) == 0);

  for (const Bytes& bad : {Bytes{0x80, 0, 0, 0, 0, 0}, Bytes{0x80, 0, 1, 0, 0, 0}, Bytes{0, 0, 0, 9, 0, 8, 0}}) {
    FrameStream stream(bad);
    CHECK(ReadHeader(stream, 1, false).error() == Error::kCodecUnimplemented);
  }
}

// Without `previous` this makes a key frame. `previous` must have the source's shape, since it is
// stepped through with the source's row bytes. The room is the most that the layout promises for
// these rows, so Ok tests that promise before the unused end is cut off.
Bytes Encoded(int depth, TestCanvas& source, TestCanvas* previous, int threshold = 0) {
  Encoder encoder;
  const Layout layout = *Layout::Of(depth, source.bounds.Width());
  REQUIRE(encoder.Start({layout, threshold, threshold, false}) == Error::kNone);
  const Rows rows = {source.bytes.data(), source.rowBytes, source.format};
  const Rows before = previous ? Rows{previous->bytes.data(), source.rowBytes, source.format} : rows;

  Bytes room(layout.MostBytesOfLine() * source.bounds.Height());
  ByteWriter out(room);
  for (int row = 0; row < source.bounds.Height(); ++row)
    encoder.WriteLine(out, rows, previous ? &before : nullptr, row);
  CHECK(out.Ok());
  room.resize(out.Size());
  return room;
}

TEST_CASE("long repeats and skips are split, and near colours merge below the threshold") {
  TestCanvas line(kB555, 302, 1, 0), before = line;
  // A repeat count is a negative signed byte and reaches 128 at most, so 302 pixels become 128,
  // 128 and 46, the last as 0xD2.
  CHECK(Encoded(16, line, nullptr) == Bytes{1, 0x80, 0, 0, 0x80, 0, 0, 0xD2, 0, 0, 0xFF});
  CHECK(Encoded(16, line, &before) == Bytes{1, 0xFF});
  // The first and the last pixel change. A skip byte holds the distance plus one, so the 300
  // pixels between them take two: 255 passes 254, and 47 passes 46.
  line.bytes[1] = line.bytes[603] = 2;
  CHECK(Encoded(16, line, &before) == Bytes{1, 1, 0, 2, 0, 255, 0, 47, 1, 0, 2, 0xFF});
  CHECK(Encoded(16, line, &before, 4) == Bytes{1, 0xFF});

  TestCanvas color(kBgra, 2, 1);
  color.bytes = {3, 2, 1, 0x55, 3, 2, 1, 0xAA};
  CHECK(Encoded(24, color, nullptr) == Bytes{1, 0xFE, 1, 2, 3, 0xFF});

  CHECK(std::vector{ThresholdFor(1024, 24), ThresholdFor(0, 24), ThresholdFor(1, 24), ThresholdFor(0, 16),
                    ThresholdFor(0, 8)} == std::vector{0, 0, 17 * 17, 16, 0});
}

TEST_CASE("every 5-5-5 colour, alone and repeated, is drawn in each direct format as the pixel traits convert it") {
  // Every colour in turn, then runs of 1 to 13 pixels of scattered colours.
  constexpr int kWidth = 256, kHeight = 256, kMargin = 3;
  const auto row = [](TestCanvas& canvas, int y) { return canvas.bytes.data() + y * canvas.rowBytes; };
  TestCanvas source(kB555, kWidth, kHeight);
  for (int y = 0, run = 0, left = 1; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // `left` counts down the current run and begins at 1, so the first pixel of the lower half
      // opens run 1, two pixels long. Run 12 has 13 pixels and run 13 has one.
      if (y >= kHeight / 2 && --left == 0) left = ++run % 13 + 1;
      const uint32_t color = y < kHeight / 2 ? y << 8 | x : (run * 40503) & kRgb555Bits;
      Pixels<kB555>::Store(row(source, y), x, color);
    }
  }
  const Bytes frame = Framed(Encoded(16, source, nullptr));

  for (const PixelFormat format : {kB555, kL555, kL565, kArgb, kBgra, kAbgr, kRgba}) {
    CAPTURE(format);
    // The extra columns keep their fill in both canvases, so a painter that runs past the image's
    // right edge fails the comparison.
    TestCanvas shown(format, kWidth + kMargin, kHeight), expected = shown;
    WithFormat(k16BitFormats + k32BitFormats, format, [&]<PixelFormat kTo> {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t pixel = Pixels<kB555>::Load(row(source, y), x);
          if constexpr (DepthOf(kTo) == 16) Pixels<kTo>::Store(row(expected, y), x, pixel);
          if constexpr (DepthOf(kTo) == 32) Pixels<kTo>::StoreWide(row(expected, y), x, Rgb555ToArgb(pixel));
        }
      }
    });
    const Drawing drawing = {ChoosePainter({16, format}), 1};
    DecoderOf(frame, 16, kWidth, kHeight).Draw(drawing, shown.Whole(), 0, kHeight);
    CHECK(shown.bytes == expected.bytes);
  }
}

TEST_CASE("key and inter frames are lossless at every depth, within the promised size") {
  std::minstd_rand random;
  for (const PixelFormat format : {kIndexed1, kIndexed2, kIndexed4, kIndexed8, kB555, kArgb}) {
    const int depth = DepthOf(format), unitBytes = Layout::Of(depth, 0)->unitBytes;
    // `shown` lasts through both passes, because the inter frame leaves out unchanged pixels and
    // needs the key frame's picture beneath it.
    TestCanvas source(format, 3000, 12, 0), shown = source;
    for (const bool isKeyFrame : {true, false}) {
      TestCanvas previous = source;
      // Each row has another rhythm of changes, down to the costly ones of every second and third unit.
      for (size_t byte = 0; byte < source.bytes.size(); ++byte) {
        const size_t row = byte / source.rowBytes, unit = byte % source.rowBytes / unitBytes;
        // Row 0 changes in every unit and row 5 in every sixth, but row 6 in one of 150 and row 11
        // in one of 275, which calls for long skips.
        if (unit % (row < 6 ? row + 1 : row * 25) == 0) source.bytes[byte] = random() & 0x7F;
      }
      const Drawing drawing = {ChoosePainter({depth, format}), 1};
      const Bytes frame = Framed(Encoded(depth, source, isKeyFrame ? nullptr : &previous));
      DecoderOf(frame, depth, 3000, 12).Draw(drawing, shown.Whole(), 0, 12);

      CAPTURE(depth);
      CHECK(shown.bytes == source.bytes);
    }
  }
}

}  // namespace
}  // namespace hvml::codecs::rle

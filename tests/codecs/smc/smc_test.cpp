/*
 * Checks the block codec by decoding opcodes spelled out here, by comparing the encoder's output
 * with exact bytes, and by sending generated pictures through both. Drawn decodes opcodes, without
 * any frame header, onto its own copy of a canvas; BlocksOf reduces the result to one pixel for
 * each block, so that runs read as short lists. Encoded feeds the encoder strips of four rows, and
 * its bytes can go straight back into Drawn.
 */
#include <random>

#include "codecs/smc/decoder.h"
#include "codecs/smc/encoder.h"
#include "codecs/test_canvas.h"
#include "harness/test.h"

namespace hvml::codecs::smc {
namespace {

using enum PixelFormat;
constexpr uint8_t o = TestCanvas::kUntouched;

Bytes Drawn(const Bytes& opcodes, TestCanvas canvas, Rings rings = {}, const uint32_t* entries = nullptr,
            int scale = 1) {
  FrameStream stream(opcodes);
  DecodeRows(stream, rings, canvas.bounds.Width() / scale, *Drawing::For(canvas.format, entries, scale == 2),
             canvas.Whole(), 0, BlocksIn(canvas.bounds.Height() / scale));
  return canvas.bytes;
}

TEST_CASE("each kind of block holds its places where the format says") {
  const TestCanvas block(kIndexed8, 4, 4);
  CHECK(Drawn({0x80, 5, 6, 0x81, 0x3C}, block) == Bytes{6, 5, 5, 5, 5, 5, 5, 6, 5, 5, 6, 6, 6, 6, 5, 5});
  CHECK(Drawn({0xA0, 5, 6, 7, 8, 0x1B, 0, 0xFF, 0x80}, block) == Bytes{5, 6, 7, 8, 5, 5, 5, 5, 8, 8, 8, 8, 7, 5, 5, 5});
  // The six index bytes are three words, 0011, 2222 and 4443. The upper eight pixels take the
  // first three digits of the first two words, 001222; the lower eight take 444 from the third
  // word and then the last digit of each, 123. Read three bits at a time, 001222 is 0, 0, 0, 1, 1,
  // 0, 4, 2.
  CHECK(Drawn({0xC0, 0, 1, 2, 3, 4, 5, 6, 7, 0x00, 0x11, 0x22, 0x22, 0x44, 0x43}, block) ==
        Bytes{0, 0, 0, 1, 1, 0, 4, 2, 2, 1, 0, 4, 0, 4, 4, 3});
  const Bytes sixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Bytes opcodes = sixteen;
  opcodes.insert(opcodes.begin(), 0xF0);
  CHECK(Drawn(opcodes, block) == sixteen);
}

/// The first pixel of each block of a row.
Bytes BlocksOf(const Bytes& opcodes, int blocks, Rings rings = {}) {
  const Bytes line = Drawn(opcodes, {kIndexed8, 4 * blocks - 3, 1}, rings);
  Bytes firsts;
  for (size_t x = 0; x < line.size(); x += 4) firsts.push_back(line[x]);
  return firsts;
}

TEST_CASE("runs skip, fill and repeat; broken ones draw what they can") {
  CHECK(BlocksOf({0x00, 0x60, 1, 0x70, 0, 2, 0x41, 0x30, 1, 0x10, 0}, 10) == Bytes{o, 1, 2, 1, 2, 1, 2, 2, 2, o});
  // The first two opcodes repeat blocks that do not exist yet; they draw nothing but still move on
  // by one block and by two. 0x6F then asks for 16 blocks and is cut at the two that are left.
  CHECK(BlocksOf({0x20, 0x40, 0x6F, 4}, 5) == Bytes{o, o, o, 4, 4});
  CHECK(BlocksOf({0x82, 5, 6, 0, 0, 0x80}, 3) == Bytes{5, o, o});

  // The next set goes into slot 255 and the one after it wraps round to slot 0. Slot 1 is filled
  // beforehand, which shows that sets carry over from earlier frames.
  Rings rings = {.next = {255}};
  rings.sets[0][1] = {9, 9};
  CHECK(BlocksOf({0x80, 1, 2, 0, 0, 0x80, 3, 4, 0, 0, 0x90, 255, 0x80, 0, 0x90, 0, 0, 0, 0x90, 1, 0, 0}, 5, rings) ==
        Bytes{1, 3, 2, 3, 9});
}

TEST_CASE("indices become each format's pixels, at either size") {
  uint32_t entries[256] = {0x00112233};
  // The 16-bit formats take the entry's low half, 0x2233, which is 8, 17, 19 in 5-5-5. For 5-6-5
  // the green 17 becomes 35, giving 0x4473 with its low byte first.
  const std::pair<PixelFormat, Bytes> cases[] = {{kIndexed8, {0x33}},
                                                 {kB555, {0x22, 0x33}},
                                                 {kL565, {0x73, 0x44}},
                                                 {kArgb, {0, 0x11, 0x22, 0x33}},
                                                 {kAbgr, {0, 0x33, 0x22, 0x11}},
                                                 {kRgba, {0x11, 0x22, 0x33, 0}}};
  for (const auto& [format, pixel] : cases) CHECK(Drawn({0x60, 0}, {format, 1, 1}, {}, entries) == pixel);
  CHECK(Drawn({0x80, 5, 6, 0x84, 0}, {kIndexed8, 4, 4}, {}, nullptr, 2) ==
        Bytes{6, 6, 5, 5, 6, 6, 5, 5, 5, 5, 6, 6, 5, 5, 6, 6});
  CHECK(Drawing::For(kBgr, entries, false).error() == Error::kCodecFailed);
}

Bytes Encoded(const TestCanvas& source, const TestCanvas* previous = nullptr) {
  const int width = source.bounds.Width(), height = source.bounds.Height();
  Encoder encoder;
  REQUIRE(encoder.BeginFrame(width, previous) == Error::kNone);
  Bytes room(BlocksIn(height) * MostBytesOfBlockRow(width));
  ByteWriter out(room);
  for (int y = 0; y < height; y += 4) {
    // Rows are found by the width alone, which works because an indexed canvas of 8 bits has no
    // padding. The last strip may have fewer than four rows.
    const Lines before = {previous ? &previous->bytes[y * width] : nullptr, width};
    encoder.WriteRow(out, {&source.bytes[y * width], width}, previous ? &before : nullptr, std::min(height - y, 4));
  }
  CHECK(out.Ok());
  room.resize(out.Size());
  return room;
}

Bytes EncodedLine(const Bytes& line) {
  TestCanvas source(kIndexed8, line.size(), 1);
  source.bytes = line;
  return Encoded(source);
}

TEST_CASE("the encoder repeats pairs, reuses sets, and amends a set that it has written") {
  const TestCanvas flat(kIndexed8, 80, 4, 7);
  CHECK(Encoded(flat) == Bytes{0x70, 0x13, 7});
  CHECK(Encoded(flat, &flat) == Bytes{0x10, 0x13});
  CHECK(EncodedLine({1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 1}) == Bytes{0x81, 1, 2, 0x40, 0, 0x8F, 0xFF, 0x40});
  // The first block needs three colours, which leaves a place in its set. The third block needs 9
  // as well, so 9 is put into the set already written, and 0xB0 reuses that set instead of sending
  // another.
  CHECK(EncodedLine({5, 6, 7, 5, 0, 0, 0, 0, 5, 9, 7, 6}) ==
        Bytes{0xA0, 5, 6, 7, 9, 0x18, 0, 0, 0, 0x60, 0, 0xB0, 0, 0x39, 0, 0, 0});
}

TEST_CASE("key and inter frames of any size come back whole, within the promised size") {
  std::minstd_rand random;
  for (const auto& [width, height] : {std::pair{7, 4}, {10, 6}, {1, 1}, {1203, 57}}) {
    for (const unsigned colors : {2, 3, 7, 256}) {
      TestCanvas source(kIndexed8, width, height, 0), shown = source;
      for (const bool isKeyFrame : {true, false}) {
        const TestCanvas previous = source;
        for (size_t i = 0; i < source.bytes.size(); ++i) {
          const size_t x = i % width, stretch = x / 40 + i / width / 4;
          if (stretch % 5 == 1 && !isKeyFrame) continue;
          // Stretches are 40 pixels wide and move along by one with each row of blocks. Some copy
          // the pixel two blocks to the left, to bring out repeated pairs; the test on x keeps
          // that copy within its row. Others stay unchanged in inter frames, to bring out skips.
          source.bytes[i] = stretch % 5 == 2 && x >= 8 ? source.bytes[i - 8] : random() % colors + stretch * 3;
        }
        shown.bytes = Drawn(Encoded(source, isKeyFrame ? nullptr : &previous), shown);
        CHECK(shown.bytes == source.bytes);
      }
    }
  }
}

}  // namespace
}  // namespace hvml::codecs::smc

/*
 * Tests the cvid decoder on hand-built frames and the encoder by decoding what it writes. Chunk,
 * Strip and Frame nest bytes into a stream, and Screen keeps one decoder and canvas across frames,
 * so codebooks and skipped blocks carry over as they do in a sequence. Loop feeds generated
 * pictures to an encoder, shows the result on a Screen and measures how close it comes.
 */
#include <random>

#include "codecs/cvid/decoder.h"
#include "codecs/cvid/encoder.h"
#include "codecs/smooth_scene.h"
#include "codecs/test_canvas.h"
#include "harness/test.h"

namespace hvml::codecs::cvid {
namespace {

using enum PixelFormat;
constexpr uint8_t o = TestCanvas::kUntouched;

// The header is one big-endian word, the id in the top byte and the size below it, counting the
// header's own four bytes. Chunk(0x32, {{0}}) is therefore 32 00 00 05 00 in hexadecimal. It is
// stored last, when the size is known.
Bytes Chunk(uint8_t id, std::initializer_list<Bytes> parts) {
  Bytes chunk(4);
  for (const Bytes& part : parts) chunk.insert(chunk.end(), part.begin(), part.end());
  StoreBig<uint32_t>(chunk.data(), id << 24 | chunk.size());
  return chunk;
}

// The eight bytes after the chunk header give the height in the sixth and the width in the eighth.
// The 0x7F chunk between the codebooks is one that the decoder has to step over.
Bytes Strip(uint8_t id, uint8_t width, uint8_t height, const Bytes& v4, const Bytes& v1, const Bytes& blocks) {
  return Chunk(id, {{0, 0, 0, 0, 0, height, 0, width}, v4, Chunk(0x7F, {{1, 2}}), v1, blocks});
}

// The last of the six bytes is the number of strips, and an empty `second` makes it 1. The four
// bytes before the count stay zero, so the picture size comes from the strips and the canvas.
Bytes Frame(uint8_t flags, const Bytes& first, const Bytes& second = {}) {
  return Chunk(flags, {{0, 0, 0, 0, 0, static_cast<uint8_t>(second.empty() ? 1 : 2)}, first, second});
}

/// Shows indexed entries as they are.
struct Screen {
  Screen(PixelFormat format, int width, int height) : canvas(format, width, height), rendering{.format = format} {
    REQUIRE(decoder.Start());
    // The same byte stands in all four places of a cell, so an index shows as itself wherever its
    // pixel lies.
    for (uint32_t i = 0; i < 256; ++i) identity[i] = i * 0x01010101;
    // The table points into this very object, so a Screen must not be copied or moved.
    if (format == kIndexed8) rendering = {.format = format, .table = identity, .tableIsForIndices = true};
  }

  // Reports no error from the decoder; a frame that is refused shows as an unchanged canvas. The
  // reference ends with the Screen, so a temporary one must be compared in the same expression.
  const Bytes& Show(ByteView frame) {
    decoder.Draw(frame, rendering,
                 {canvas.bytes.data(), canvas.rowBytes, canvas.bounds.Width(), canvas.bounds.Height()});
    return canvas.bytes;
  }

  TestCanvas canvas;
  Rendering rendering;
  Decoder decoder;
  uint32_t identity[256];
};

// These chunk ids carry entries of four bytes without colour: two entries for V4 and one for V1.
// The colour chunks further down, 0x20 and 0x22, have six bytes to an entry.
const Bytes kV4Book = Chunk(0x24, {{1, 2, 3, 4, 5, 6, 7, 8}}), kV1Book = Chunk(0x26, {{11, 12, 13, 14}});

TEST_CASE("V4, V1 and skipped blocks draw from codebooks that last and are updated in part") {
  Screen screen(kIndexed8, 7, 4);
  // The block flags start with bits 1 and 0. The first block is V4 and takes entries 0, 1, 1, 0
  // for its quarters; the second is V1 and doubles entry 0 both ways, which the canvas cuts to 3
  // columns.
  const Bytes key = Frame(0, Strip(0x10, 8, 4, kV4Book, kV1Book, Chunk(0x30, {{0x80, 0, 0, 0, 0, 1, 1, 0, 0}})));
  CHECK(screen.Show(key) ==
        Bytes{1, 2, 5, 6, 11, 11, 12, 3, 4, 7, 8, 11, 11, 12, 5, 6, 1, 2, 13, 13, 14, 7, 8, 3, 4, 13, 13, 14});

  // One flag bit for each of 256 entries, in eight words that stand before the next 32 entries.
  // 0x40000000 replaces entry 1 alone, and the 28 zero bytes are the seven other words.
  const Bytes secondEntry = Chunk(0x25, {{0x40, 0, 0, 0, 9, 9, 9, 9}, Bytes(28)});
  const Bytes inter =
      Frame(1, Strip(0x11, 8, 4, secondEntry, Chunk(0x27, {}), Chunk(0x31, {{0x60, 0, 0, 0, 1, 0, 0, 1}})));
  CHECK(screen.Show(inter) ==
        Bytes{1, 2, 5, 6, 9, 9, 1, 3, 4, 7, 8, 9, 9, 3, 5, 6, 1, 2, 1, 2, 9, 7, 8, 3, 4, 3, 4, 9});
}

TEST_CASE("a key frame's later strip starts from the codebooks above it; a wrong chunk stops the frame") {
  const Bytes first = Strip(0x10, 4, 6, kV4Book, kV1Book, Chunk(0x32, {{0}}));
  const Bytes second = Strip(0x11, 4, 4, Chunk(0x25, {}), Chunk(0x27, {}), Chunk(0x32, {{0}}));
  // The first strip is 6 high but has data for one block, so rows 4 and 5 stay untouched. The
  // second strip still starts at row 6 and draws from codebooks it did not send.
  CHECK(Screen(kIndexed8, 1, 9).Show(Frame(0, first, second)) == Bytes{11, 11, 13, 13, o, o, 11, 11, 13});

  const Bytes untouched(9, o);
  CHECK(Screen(kIndexed8, 1, 9).Show(Frame(2, first)) == untouched);
  // The second strip has no block chunk, and not even the complete first strip is drawn.
  CHECK(Screen(kIndexed8, 1, 9).Show(Frame(0, first, Strip(0x11, 4, 4, kV4Book, kV1Book, {}))) == untouched);
  // This codebook chunk claims a size of 0, less than its own header.
  CHECK(Screen(kIndexed8, 1, 9).Show(Frame(0, Strip(0x10, 4, 4, {0x20, 0, 0, 0}, kV1Book, {}))) == untouched);
}

TEST_CASE("a codebook chunk that needs a table the destination lacks leaves the codebook as it was") {
  const Bytes v1Block = Chunk(0x32, {{0}});
  const Bytes colorBooks = Chunk(0x20, {{1, 2, 3, 4, 0, 0}}), colorV1Book = Chunk(0x22, {{200, 200, 200, 200, 0, 0}});
  Screen indexed(kIndexed8, 4, 1);  // Its table is for indices, and has no cells for colours.
  indexed.Show(Frame(0, Strip(0x10, 4, 4, kV4Book, kV1Book, v1Block)));
  // The frame is still drawn, but with the entries of the frame before it.
  CHECK(indexed.Show(Frame(0, Strip(0x10, 4, 4, colorBooks, colorV1Book, v1Block))) == Bytes{11, 11, 12, 12});

  Screen direct(kBgra, 2, 1);  // No table at all.
  // Without chroma a brightness of 200 gives 200 in each colour part, and the codebook without
  // colour in the next frame does not replace it.
  direct.Show(Frame(0, Strip(0x10, 4, 4, colorBooks, colorV1Book, v1Block)));
  CHECK(direct.Show(Frame(0, Strip(0x10, 4, 4, kV4Book, kV1Book, v1Block))) ==
        Bytes{200, 200, 200, 0, 200, 200, 200, 0});
}

TEST_CASE("a colour entry comes out right in each format and at each scale") {
  // The one block is V4 and uses entry 0 for its four quarters, so the top left pair of pixels
  // comes from the first two brightness values.
  const auto frameOf = [](const Bytes& entry) {
    return Frame(0,
                 Strip(0x10, 4, 4, Chunk(0x20, {entry}), Chunk(0x22, {}), Chunk(0x30, {{0x80, 0, 0, 0, 0, 0, 0, 0}})));
  };
  // The last two bytes are signed chroma, 20 and -30. Red is 100 + 2 * -30 = 40, green 100 - 20 /
  // 2 + 30 = 120 and blue 100 + 2 * 20 = 140. In the kB555 case, grey 12 cut to five bits is 1 in
  // each part: 0x0421.
  const Bytes blue = {100, 100, 100, 100, 20, 0xE2}, greys = {4, 12, 20, 100, 0, 0};
  const struct {
    Bytes entry;
    Rendering rendering;
    Bytes topLeftPair;
  } cases[] = {
      {blue, {kArgb}, {0, 40, 120, 140, 0, 40, 120, 140}},
      {blue, {kRgba}, {40, 120, 140, 0, 40, 120, 140, 0}},
      {blue, {kYuvs}, {100, 128 + 23, 100, 128 - 42}},
      {blue, {kYuvu}, {100, 23, 100, 256 - 42}},
      {greys, {kB555}, {0, 0, 0x04, 0x21}},
      {greys, {kB555, Scale::kActual, true}, {0, 0, 0x08, 0x42}},
      {greys, {kL565, Scale::kDouble, true}, {0, 0, 0x61, 0x08}},
      {greys, {kL555, Scale::kHalf, true}, {0x84, 0x10, 0x84, 0x10}},
      {greys, {kBgra, Scale::kHalf}, {4, 4, 4, 0, 4, 4, 4, 0}},
  };
  for (const auto& [entry, rendering, pixels] : cases) {
    Screen screen(rendering.format, 2, 1);
    screen.rendering = rendering;
    CAPTURE(&entry - &cases[0].entry);
    CHECK(screen.Show(frameOf(entry)) == pixels);
  }

  // Entries that an inter frame does not send again follow a change of format.
  Screen screen(kArgb, 1, 1);
  screen.Show(frameOf(blue));
  screen.rendering.format = kBgra;
  // Both codebook chunks are empty, so the decoder has to bring the entry it kept into the new
  // byte order: blue now comes first.
  CHECK(screen.Show(Frame(1, Strip(0x11, 4, 4, Chunk(0x21, {}), Chunk(0x23, {}),
                                   Chunk(0x31, {{0xC0, 0, 0, 0, 0, 0, 0, 0}})))) == Bytes{140, 120, 40, 0});
}

TEST_CASE("on 8 bits a pixel takes its place's byte of its colour's cell, the first place most significant") {
  // Every colour's cell holds the places 0 to 3 as 0x0A to 0x0D.
  const std::vector<uint32_t> cells(kIndexTableEntries, 0x0A0B0C0D);
  const Bytes colour = {90, 90, 90, 90, 10, 20};
  // A V4 block of one entry in all four quarters, then a V1 block.
  const Bytes frame = Frame(0, Strip(0x10, 8, 4, Chunk(0x20, {colour}), Chunk(0x22, {colour}),
                                     Chunk(0x30, {{0x80, 0, 0, 0, 0, 0, 0, 0, 0}})));
  constexpr uint8_t A = 0x0A, B = 0x0B, C = 0x0C, D = 0x0D;
  const struct {
    Scale scale;
    int width, height;
    Bytes shown;
  } cases[] = {
      // A V4 quarter's pixels take the places in reading order; a V1 block's take a pattern over the block.
      {Scale::kActual, 8, 4, {A, B, A, B, D, C, B, A,  //
                              C, D, C, D, A, D, C, B,  //
                              A, B, A, B, C, B, A, D,  //
                              C, D, C, D, B, A, D, C}},
      // At half size the V4 block's pixel for quarter k takes place k.
      {Scale::kHalf, 2, 2, {A, B, C, D}},
  };
  for (const auto& [scale, width, height, shown] : cases) {
    CAPTURE(static_cast<int>(scale));
    Screen screen(kIndexed8, width, height);
    // Here tableIsForIndices is left out, since the cells are for colours, unlike the table that
    // Screen sets up itself.
    screen.rendering = {.format = kIndexed8, .scale = scale, .table = cells.data()};
    CHECK(screen.Show(frame) == shown);
  }
}

/// Compresses frames and shows them.
struct Loop {
  Loop(int width, int height)
      : width(width), height(height), now(kArgb, width, height), before(now), screen(kArgb, width, height) {}

  Encoder::Outcome Next(auto pixelAt, DataRateRecord rate = {}) {
    // The last picture becomes `before` and its buffer is reused for the new one. On the first
    // call `before` is still a blank canvas.
    std::swap(now, before);
    for (int i = 0; i < width * height; ++i) Pixels<kArgb>::Store(now.bytes.data(), i, pixelAt(i % width, i / width));
    const Image previous = {before.bytes.data(), before.rowBytes, width, height};
    // The encoder gets exactly the promised bound as room, so a frame that needs more fails the
    // REQUIRE below.
    Bytes room(MostBytesOfFrame(width, height));
    const Result<Encoder::Outcome> outcome =
        encoder.Write({{now.bytes.data(), now.rowBytes, width, height}, &previous, 24, {}, {1024, 1024}, rate}, room);
    REQUIRE(outcome);
    screen.Show(std::span(room).first(outcome->size));
    return *outcome;
  }

  Encoder::Outcome NextOfScene(int frame, DataRateRecord rate = {}) {
    return Next([&](double x, double y) { return SmoothScene(x / width, y / height, frame); }, rate);
  }

  double Decibels() const {
    const auto reader = [&](const Bytes& bytes) {
      // Indexes the pixels as one run, so it relies on canvas rows without padding, as the loop in
      // Next does.
      return [&](int x, int y) { return Pixels<kArgb>::Load(bytes.data(), y * width + x); };
    };
    return Fidelity(width, height, reader(now.bytes), reader(screen.canvas.bytes));
  }

  int width, height;
  TestCanvas now, before;
  Screen screen;
  Encoder encoder;
};

TEST_CASE("smooth motion stays above 30 dB, still blocks are skipped, and a cut makes a key frame") {
  // Neither side is a multiple of 4, so the blocks at the right and bottom edges are only partly
  // covered by the picture.
  Loop loop(322, 181);
  for (int frame = 0; frame < 8; ++frame) {
    const int similarity = loop.NextOfScene(frame).similarity;
    // A similarity of 0 marks a key frame, which just the first may be; the others must score
    // above 64.
    CHECK((frame == 0 ? similarity == 0 : similarity > 256 / 4));
    CHECK(loop.Decibels() > 30);
  }
  // Scene 7 again, the same picture as the loop's last. The size has 81 * 46 = 3,726 blocks, and
  // one skip bit for each takes 466 bytes, which is why 600 is enough.
  const Encoder::Outcome still = loop.NextOfScene(7);
  CHECK((still.similarity == 254 && still.size < 600));

  CHECK(loop.Next([](int x, int) { return x < 100 ? 0 : kRgbBits; }).similarity == 0);
  CHECK(loop.Decibels() > 30);
}

TEST_CASE("frames follow a data rate, and noise of any shape fits the promised size") {
  Loop loop(160, 120);
  size_t total = 0;
  loop.NextOfScene(0, {.bytesPerSecond = 40'960, .frameMilliseconds = 100});
  for (int frame = 1; frame <= 10; ++frame)
    total += loop.NextOfScene(frame, {.bytesPerSecond = 40'960, .frameMilliseconds = 100}).size;
  // At 100 milliseconds a frame's share is 4,096 bytes, so the ten counted frames may take 40,960.
  // The lower bound catches an encoder that leaves most of the rate unused. The opening key frame
  // is not counted.
  CHECK((total > 20'000 && total <= 40'960));

  std::minstd_rand random;
  // From a single pixel to very wide pictures, whose five rows need two rows of blocks. The huge
  // data rate leaves the encoder free to spend bytes, which puts the size bound to the test.
  for (const auto& [width, height] : {std::pair{1, 1}, {4000, 5}, {12000, 5}, {96, 64}}) {
    Loop noise(width, height);
    for (int frame = 0; frame < 3; ++frame)
      noise.Next([&](int, int) { return random(); }, {.bytesPerSecond = INT32_MAX, .frameMilliseconds = 1000});
  }

  // Any answer but 0 from the progress routine stops the frame, and a positive one is no size.
  TestCanvas still(kArgb, 16, 16);
  Bytes room(MostBytesOfFrame(16, 16));
  for (const Error answer : {static_cast<Error>(1), Error::kOutOfMemory}) {
    // The routine captures nothing and gets its answer through the pointer that is passed along.
    // It answers update messages alone with it.
    const ProgressRecord progress = {[](ProgressMessage message, Fixed, void* answer) {
                                       return message == ProgressMessage::kUpdate ? *static_cast<Error*>(answer)
                                                                                  : Error::kNone;
                                     },
                                     const_cast<Error*>(&answer)};
    const Result<Encoder::Outcome> outcome = Encoder().Write({.source = {still.bytes.data(), still.rowBytes, 16, 16},
                                                              .depth = 24,
                                                              .qualities = {1024},
                                                              .progress = progress},
                                                             room);
    // A real error code comes back as it is, while the positive answer 1 is turned into
    // kCodecAborted.
    CHECK(outcome.error() == (answer == Error::kOutOfMemory ? answer : Error::kCodecAborted));
  }

  // No data rate is given, so these targets rest on the picture size and quality and the two
  // flags.
  const FrameTask task = {.source = {.width = 320, .height = 240}, .qualities = {512}};
  CHECK(std::vector{ByteTargetOf(task, false, true), ByteTargetOf(task, true, false)} == std::vector{13'952, 9'766});
  CHECK(MostBytesOfFrame(320, 240) == 29'796);
}

}  // namespace
}  // namespace hvml::codecs::cvid

/*
 * Draws small test images through decompression sequences and compares the scene with what the
 * image and a Way (matrix, mode, colour, mask and source rectangle) should give. The first tests
 * sweep depths, formats, modes and geometries with a new sequence for each draw. The later ones
 * keep a sequence open while its settings, port, buffers or data change, because what it remembers
 * from one frame must not spoil the next. Scenes are repainted between draws wherever old pixels
 * could hide a mistake, and refused frames must leave them untouched.
 */
#include "compression/sequences/scene.h"
#include "hvml/color.h"
#include "hvml/compression_sequences.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr PixelFormat kFormats[] = {kIndexed1, kIndexed2, kIndexed4, kIndexed8, kB555, kL555, kL565,
                                    kRgb,      kBgr,      kArgb,     kBgra,     kAbgr, kRgba};
constexpr int kDepths[] = {1, 2, 4, 8, 16, 24, 32, 33, 40};
// The order is top, left, bottom, right. The corner lies at negative coordinates, so confusing
// port coordinates with offsets into the pixels would show.
constexpr Rect kSmallScene = {-2, -3, 16, 19};
constexpr int kWidth = 9;
constexpr int kHeight = 6;

struct Geometry {
  const char* name;
  TransformMatrix3x3 matrix;
  Rect source{};
};

// MovedBy(-5, 12) puts the 9 by 6 image at columns -5 to 3 and rows 12 to 17, so the small scene
// cuts off two columns at the left and two rows at the bottom. The scaled case takes 8 of the 9
// columns because 8 * 1.5 is a whole 12, while 9 * 1.5 would end in the middle of a pixel.
constexpr Geometry kGeometries[] = {
    {"actual", MovedBy(3, 1)},
    {"over the edge", MovedBy(-5, 12)},
    {"part", MovedBy(2, 2), {1, 2, 5, 8}},
    {"doubled", Affine(2, 0, 0, 2, 0, 1)},
    {"scaled", Affine(1.5, 0, 0, 1.5, 2, 1), {0, 0, 6, 8}},
    {"flipped", Affine(-1, 0, 0, -1, 10, 8)},
    {"rotated", Affine(0, 1, -1, 0, 9, 1)},
};

/// Answers a line for each way in which the image does not come out right.
std::string Flaws(int depth, PixelFormat format, int16_t mode, RgbColor color = {}) {
  RawImage image(depth, kWidth, kHeight, DepthOf(format));
  // Rows above 4 keep the columns left of 6, later rows keep those from 5 on, and a small island
  // lies at rows 13 and 14. The region is thus no rectangle, and it reaches past the scene's
  // edges.
  const TestRegion notched = {{-9, -9, 4, 6}, {4, 5, 99, 99}, {13, -2, 15, 1}};
  Scene scene(format, kSmallScene);
  if (mode == kModeTransparent) {
    image.ClearAlpha();  // The imaging layer compares whole pixels with the key.
    // The key is a colour of the image itself, so that some pixels do match it. It replaces the
    // colour that the caller passed.
    color = format == kIndexed1 ? kWhiteRgb : RgbColorOf(image.Argb(4, 2));
  }

  std::string flaws;
  for (const Geometry& geometry : kGeometries) {
    // There is no blitter to turn 16-bit pixels into deeper ones.
    if (depth == 16 && DepthOf(format) != 16 && DepthOf(format) != 8 && geometry.matrix.m[0][0] <= 0) continue;
    for (const RegionHandle mask : {RegionHandle{}, RegionHandle{notched}}) {
      const Way way = {geometry.matrix, mode, color, mask, geometry.source};
      // All ways share one scene, so pixels left by the previous way could pass for this one's.
      scene.PaintBackground();
      const Error result = TestSequence(image.Description(), scene.port, way).Draw(image.data);
      // A failed draw is reported by its error number, and the pixels are compared only after a
      // successful one.
      const std::string flaw = Failed(result) ? std::to_string(static_cast<int>(result)) : scene.Flaw(image, way);
      if (!flaw.empty()) flaws += geometry.name + std::string(mask ? ", masked: " : ": ") + flaw + "\n";
    }
  }
  // Flaws are gathered instead of stopping at the first, so one failed check lists every bad
  // placement for that depth, format and mode.
  return flaws;
}

std::string NameOf(PixelFormat format) {
  const auto code = static_cast<uint32_t>(format);
  if (!IsFourCharacterFormat(format)) return std::to_string(code);
  // The highest byte comes first: 0x726C6520 gives "rle ". The test of compressed frames passes
  // codec types through here as well.
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Each of the 9 * 13 pairs goes through up to seven geometries, with and without a mask.
TEST_CASE_FIXTURE(Started, "frames of every depth are copied into every format, however they are placed") {
  for (const int depth : kDepths) {
    for (const PixelFormat format : kFormats) {
      INFO(depth, " into ", NameOf(format));
      CHECK(Flaws(depth, format, kModeCopy) == "");
    }
  }
}

TEST_CASE_FIXTURE(Started, "every mode is carried out on the destination's own pixels, however the frame is placed") {
  constexpr int16_t kModes[] = {kModeDitherFlag,   kModeAlphaStraight, kModeAlphaWhite,  kModeAlphaBlack,
                                kModeAlphaOpColor, kModeComposed,      kModeTransparent, kModeBlend};
  for (const int16_t mode : kModes) {
    for (const PixelFormat format : kFormats) {
      // Few colours have no room for mixtures.
      const bool isIndexed = DepthOf(format) <= 8;
      if (DepthOf(format) < 8 && mode == kModeBlend) continue;
      INFO("mode ", mode, " into ", NameOf(format));
      // The three channels get different weights, so a mix-up of red, green and blue would show.
      // In transparent mode Flaws chooses its own colour.
      CHECK(Flaws(32, format, mode, isIndexed ? kWhiteRgb : RgbColor{0x4040, 0x8080, 0xE0E0}) == "");
    }
  }
}

TEST_CASE_FIXTURE(Started, "each frame lands as the sequence has been told since the last") {
  const TestRegion ring = {{0, 0, 3, 30}, {3, 0, 9, 4}, {9, 0, 20, 30}};
  const TestRegion strip = {{4, -9, 11, 12}};
  // Some neighbours differ in a single setting: the third way adds only a mask, the fifth changes
  // only the mask, the sixth only the source rectangle and the ninth only the colour. A setting
  // that the sequence fails to take up therefore shows at its own step. The last way returns to
  // the defaults, so nothing may linger.
  const Way ways[] = {
      {},
      {MovedBy(9, 4)},
      {MovedBy(9, 4), kModeCopy, {}, ring},
      {Affine(2, 0, 0, 2, 0, 0), kModeAlphaStraight, {}, ring},
      {Affine(2, 0, 0, 2, 0, 0), kModeAlphaStraight, {}, strip},
      {Affine(2, 0, 0, 2, 0, 0), kModeAlphaStraight, {}, strip, {3, 3, 9, 9}},
      {Affine(0, 1, -1, 0, 14, 0), kModeAlphaStraight, {}, strip},
      {MovedBy(1, 1), kModeBlend, {0x8080, 0x8080, 0x8080}},
      {MovedBy(1, 1), kModeBlend, {0xFFFF, 0, 0x2020}},
      {Affine(-1, 0, 0, 1, 20, 2)},
      {},
  };
  for (const PixelFormat format : {kBgra, kL565, kRgb}) {
    Scene scene(format);
    TestSequence sequence(RawImage(32, 12, 9).Description(), scene.port);
    int step = 0;
    for (const Way& way : ways) {
      INFO("step ", step, " into ", NameOf(format));
      // The step number varies the picture, so a frame left over from the step before cannot pass
      // for the new one.
      const RawImage image(32, 12, 9, 32, ++step);
      // An empty source means the whole image. It has to be spelled out here because the sequence
      // would otherwise keep the rectangle of an earlier step.
      const Rect source = way.source.IsEmpty() ? image.Bounds() : way.source;
      SetSequenceMatrix(sequence, &way.matrix);
      SetSequenceMask(sequence, way.mask);
      SetSequenceSourceRect(sequence, &source);
      SetSequenceTransferMode(sequence, way.mode, &way.color);
      scene.PaintBackground();
      CHECK(sequence.Draw(image.data) == Error::kNone);
      CHECK(scene.Flaw(image, way) == "");
    }
    // Some steps blend with other colours, yet the port must end up with the background and
    // operation colours it had before.
    CHECK(scene.port->backRgb == kWhiteRgb);
    CHECK((*scene.port->extension)->operationColor == kBlackRgb);
  }
}

TEST_CASE_FIXTURE(Started, "a frame keeps to the port's visible region as it is now, and ignores its clip") {
  Scene scene(kBgra);
  const RawImage image(24, 13, 9);
  TestSequence sequence(image.Description(), scene.port);
  // The clip leaves a single pixel, but the whole image is expected all the same.
  SetRegionToCoords(scene.port->clipRegion, 0, 0, 1, 1);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  CHECK(scene.Flaw(image, {}) == "");

  const TestRegion visible = {{0, 0, 4, 4}, {4, 4, 8, 20}};
  // The region changes behind the sequence's back: no sequence call announces it, so the next draw
  // has to notice by itself.
  CopyRegionData(visible, scene.port->visibleRegion);
  scene.PaintBackground();
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  CHECK(scene.Flaw(image, {.mask = visible}) == "");
}

TEST_CASE_FIXTURE(Started, "a matte lets the frame through where it is black") {
  const RawImage image(32, 12, 9);
  const TestWorld matte(kIndexed8, 12, 10);
  // Index 0xFF is black in the standard 8-bit colours, so the matte opens columns 0 to 4. It moves
  // with the frame: shifted right by 2, the opening ends at column 7, the right edge of the
  // expected mask.
  matte.Paint([](int h, int) { return h < 5 ? 0xFF : 0; });
  for (const int16_t mode : {kModeCopy, kModeAlphaStraight}) {
    Scene scene(kBgra);
    TestSequence sequence(image.Description(), scene.port, {MovedBy(2, 1), mode});
    SetSequenceMatte(sequence, matte.port->pixelMap, nullptr);
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    CHECK(scene.Flaw(image, {MovedBy(2, 1), mode, {}, TestRegion{{0, 0, 99, 7}}}) == "");
  }
}

TEST_CASE_FIXTURE(Started, "a frame that the matrix throws off the plane of coordinates is refused") {
  const RawImage image(32, 12, 9);
  const TestRegion notched = {{0, 0, 4, 6}, {4, 0, 99, 99}};
  // The first matrix would stretch 12 columns to 360000, far beyond 16-bit coordinates. The second
  // divides by 0x700 / 2^30, which enlarges about 600000 times. In the third the divisor is 1 - h
  // / 4, which reaches zero at column 4, inside the image.
  constexpr TransformMatrix3x3 kOffThePlane[] = {
      Affine(30000, 0, 0, 30000, 0, 0),
      {{{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {0, 0, 0x700}}},                   // All but a division by zero.
      {{{kFixedOne, 0, -kFractOne / 4}, {0, kFixedOne, 0}, {0, 0, kFractOne}}},  // The horizon runs through it.
  };
  for (const TransformMatrix3x3& matrix : kOffThePlane) {
    Scene scene(kBgra);
    TestSequence sequence(image.Description(), scene.port, {matrix, kModeCopy, {}, notched});
    CHECK(sequence.Draw(image.data) == Error::kCodecCannotDo);
    CHECK(scene.IsUntouched());

    // The same sequence has to recover once it gets a usable matrix. The mask given at the start
    // still applies.
    const Way moved = {MovedBy(2, 1), kModeCopy, {}, notched};
    SetSequenceMatrix(sequence, &moved.matrix);
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    CHECK(scene.Flaw(image, moved) == "");
  }
}

TEST_CASE_FIXTURE(Started, "a classic port is followed from frame to frame") {
  const RawImage image(8, 12, 9, 1);
  Scene scene(kIndexed1);
  DrawingPort classic;
  OpenDrawingPort(&classic);
  // The classic port draws into the scene's own pixel memory, so the scene can judge the result.
  const BitMapRecord bits = {scene.Map().baseAddress, static_cast<uint16_t>(scene.Map().RowBytes()), scene.Bounds()};
  SetPortBitMap(&bits);
  {
    // A null port stands for the current one, here the classic port. The block closes the sequence
    // before that port is closed.
    TestSequence sequence(image.Description(), nullptr);
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    CHECK(scene.Flaw(image, {}) == "");
    CHECK(GetCurrentPort(nullptr) == &classic);

    scene.PaintBackground();
    // With the bounds moved by (-4, -3), the port's origin lands at (4, 3) in the scene. The
    // visible region's right edge moves along, from 7 to 7 + 4 = 11.
    classic.bits.bounds = Offset(bits.bounds, -4, -3);
    SetRegionToCoords(classic.visibleRegion, 0, 0, 7, 99);
    REQUIRE(sequence.Draw(image.data) == Error::kNone);
    CHECK(scene.Flaw(image, {.matrix = MovedBy(4, 3), .mask = TestRegion{{0, 0, 99, 11}}}) == "");
  }
  // The port is a local variable, so it must not stay current once it is closed.
  SetCurrentPort(nullptr);
  CloseDrawingPort(&classic);
}

TEST_CASE_FIXTURE(Started, "a frame can be kept in the image buffer and shown later") {
  Scene scene(kL565);
  const RawImage image(24, 13, 9);
  TestSequence sequence(image.Description(), scene.port);
  constexpr uint16_t kShow = kCallerShowsBufferOnly | kCallerForbidsNewBuffer | kCallerWantsImageBuffer;
  const auto show = [&] {
    // The pointer of -1 stands for no new data: only what the image buffer already holds is to be
    // shown.
    return DecompressNextFrame(sequence, reinterpret_cast<uint8_t*>(-1), kShow, nullptr, nullptr);
  };
  OffscreenWorld buffer = nullptr;
  // No frame has been drawn yet, so there is no buffer to hand out, and show, which forbids making
  // one, is refused too.
  CHECK(GetSequenceImageBuffer(sequence, &buffer) == Error::kBadParameter);
  CHECK(show() == Error::kCodecBufferRefused);
  CHECK(sequence.Draw(image.data, kCallerWantsImageBuffer | kCallerForbidsBuffer) == Error::kCodecBufferRefused);

  REQUIRE(sequence.Draw(image.data, kCallerDrawsBufferOnly) == Error::kNone);
  CHECK(sequence.outFlags == (kFrameUsedImageBuffer | kFrameMadeImageBuffer));
  CHECK(scene.IsUntouched());
  CHECK(GetSequenceImageBuffer(sequence, &buffer) == Error::kNone);
  CHECK(GetSequenceScreenBuffer(sequence, &buffer) == Error::kBadParameter);

  const Way moved = {MovedBy(7, 5)};
  // The matrix changes after the frame was decoded, and show still places it correctly, so the
  // buffer must hold the image before placement.
  SetSequenceMatrix(sequence, &moved.matrix);
  REQUIRE(show() == Error::kNone);
  CHECK(scene.Flaw(image, moved) == "");

  SequenceId chained = nullptr, found = nullptr;
  GetChainedSequence(sequence, &chained, ChainLink::kLast);
  REQUIRE(sequence.Draw(image.data, kCallerWantsScreenBuffer) == Error::kNone);
  // The image buffer of the earlier draw is used again, so the flag for a newly made one is
  // absent.
  CHECK(sequence.outFlags == kFrameUsedImageBuffer);
  CHECK(GetSequenceScreenBuffer(sequence, &buffer) == Error::kNone);
  GetChainedSequence(sequence, &found, ChainLink::kChained);
  // Adding a screen buffer must leave the chain as it was: the earlier last link still follows the
  // sequence, and its first link is still the sequence itself.
  CHECK(found == chained);
  GetChainedSequence(chained, &found, ChainLink::kFirst);
  CHECK(found == SequenceId{sequence});
}

TEST_CASE_FIXTURE(Started, "a frame goes through a short buffer in bands") {
  const RawImage image(32, 30, 27);
  const TestRegion mask = {{8, 0, 15, 20}, {15, 9, 24, 99}};
  Scene scene(kArgb);
  const Way way = {MovedBy(1, 2), kModeAlphaStraight, {}, mask};
  TestSequence sequence(image.Description(), scene.port, way);
  REQUIRE(sequence.Draw(image.data) == Error::kNone);

  // As if there had been memory for no more.
  OffscreenWorld buffer = nullptr;
  // The buffer exists only after a first draw, so it is shortened between two draws. With 5 rows
  // at a time, the 27 rows of the image take six bands, the last of them 2 rows high. The mask
  // changes at scene rows 8, 15 and 24, which are image rows 6, 13 and 22, so each change falls
  // inside a band and not between two.
  REQUIRE(GetSequenceImageBuffer(sequence, &buffer) == Error::kNone);
  (*buffer->pixelMap)->bounds.bottom = 5;
  scene.PaintBackground();
  REQUIRE(sequence.Draw(image.data) == Error::kNone);
  CHECK(scene.Flaw(image, way) == "");
}

TEST_CASE_FIXTURE(Started, "compressed frames that build on one another come out as raw ones do") {
  const TestRegion mask = {{0, 0, 7, 9}, {7, 4, 20, 30}};
  const Way ways[] = {{MovedBy(3, 1)},
                      {MovedBy(-6, 25)},
                      {Affine(2, 0, 0, 2, 0, 0), kModeCopy, {}, mask},
                      {Affine(1.5, 0, 0, 1.5, 0, 0), kModeCopy, {}, nullptr, {2, 2, 8, 12}},
                      {Affine(0, 1, -1, 0, 12, 0)}};
  const std::pair<FourCc, int> codecs[] = {{"rle "_cc, 8}, {"rle "_cc, 16}, {"rle "_cc, 24}, {"smc "_cc, 8}};
  for (const auto& [type, depth] : codecs) {
    const RawImage images[] = {{32, 13, 9, 8, 1}, {32, 13, 9, 8, 2}};
    const TestWorld source(depth == 8 ? kIndexed8 : kArgb, 13, 9);
    const OwnedHandleTo<ImageDescription> description(AllocateRecordHandle<ImageDescription>());
    SequenceId compression = nullptr;
    REQUIRE(OpenCompressionSequence(&compression, source.port->pixelMap, nullptr, nullptr, nullptr, depth, type,
                                    kFirstCodec, kQualityLossless, kQualityLossless, 0, nullptr, 0,
                                    description.Get()) == Error::kNone);
    std::vector<Bytes> frames;
    for (const RawImage& image : images) {
      TestSequence(image.Description(), source.port).Draw(image.data);
      // The raw pixels would take 13 * 9 * 4 = 468 bytes at most, so 4096 leaves ample room. The
      // frame is cut to its real size afterwards, since Draw passes on the size of what it gets.
      Bytes& frame = frames.emplace_back(4096);
      int32_t size = 0;
      // Keeping the previous source lets the second frame be coded as changes to the first.
      REQUIRE(CompressNextFrame(compression, source.port->pixelMap, nullptr, kCallerKeepsPreviousSource, frame.data(),
                                &size, nullptr, nullptr) == Error::kNone);
      frame.resize(size);
    }
    CloseSequence(compression);

    for (const PixelFormat format : {kIndexed8, kL565, kBgr, kBgra}) {
      for (const Way& way : ways) {
        // There is no blitter to turn 16-bit pixels into deeper ones.
        if (depth == 16 && format == kBgr && way.matrix.m[0][0] == 0) continue;
        INFO(NameOf(PixelFormat{type}), depth, " into ", NameOf(format), ", way ", &way - ways);
        Scene scene(format);
        TestSequence sequence(description.Get(), scene.port, way);
        // Both frames are needed, in this order, because the second may hold only the differences.
        // Just the final picture is compared.
        for (const Bytes& frame : frames) CHECK(sequence.Draw(frame) == Error::kNone);
        CHECK(scene.Flaw(images[1], way) == "");
      }
    }
  }
}

TEST_CASE_FIXTURE(Started, "a bad frame is refused without touching a pixel, and the next good one draws") {
  Scene scene(kBgra);
  const RawImage image(32, 12, 9);
  // The first way is a plain copy, the second scales and uses alpha, so refusals are tested on a
  // simple and on a more involved route.
  for (const Way& way : {Way{}, Way{Affine(2, 0, 0, 2, 0, 0), kModeAlphaStraight}}) {
    scene.PaintBackground();
    TestSequence sequence(image.Description(), scene.port, way);
    CHECK(sequence.Draw(ByteView(image.data).first(image.data.size() - 1)) == Error::kBadParameter);
    CHECK(sequence.Draw({}) == Error::kBadParameter);

    // The image has 9 rows, so a bottom of 10 reaches one row too far. The rectangle stays set
    // after the refusal and has to be put back before the next check.
    const Rect beyond = {0, 0, 10, 12};
    SetSequenceSourceRect(sequence, &beyond);
    CHECK(sequence.Draw(image.data) == Error::kBadParameter);
    const Rect whole = image.Bounds();
    SetSequenceSourceRect(sequence, &whole);

    const DataLoadingRecord failing = {[](const uint8_t**, int32_t, void*) { return Error::kEndOfFile; }};
    // The frame takes 12 * 9 * 4 = 432 bytes, so 200 are not enough and the loading procedure must
    // be asked for more. Its own error is reported as kCodecDataFlow.
    SetSequenceDataLoadingProc(sequence, &failing, 200);
    CHECK(DecompressNextFrame(sequence, image.data.data(), 0, nullptr, nullptr) == Error::kCodecDataFlow);
    SetSequenceDataLoadingProc(sequence, nullptr, 0);

    const ProgressRecord cancelling = {[](ProgressMessage, Fixed, void*) { return Error::kCancelled; }};
    // This comes before the cancelled draw, because the test makes no promise about the pixels
    // after a cancellation.
    CHECK(scene.IsUntouched());
    SetCompressionCallbackRecord(sequence, &cancelling);
    CHECK(sequence.Draw(image.data, kCallerWantsAllProgress) == Error::kCodecAborted);
    SetCompressionCallbackRecord(sequence, nullptr);

    scene.PaintBackground();
    CHECK(DecompressNextFrame(sequence, image.data.data(), 0, nullptr, nullptr) == Error::kNone);
    CHECK(scene.Flaw(image, way) == "");
  }
}

TEST_CASE_FIXTURE(Started, "impossible descriptions and closed sequences answer errors") {
  Scene scene(kBgra);
  const RawImage image(32, 12, 9);
  const ImageDescription good = **image.Description();
  // Each case starts again from the good description, since all of them spoil the same handle. An
  // impossible description may be refused on opening or at the first frame, and the result is
  // whichever error comes first.
  const auto draw = [&](auto spoil) {
    **image.Description() = good;
    spoil(**image.Description());
    SequenceId sequence = nullptr;
    Error result = OpenDecompressionSequenceSized(&sequence, image.Description(), image.data.data(), image.data.size(),
                                                  scene.port, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, {});
    if (Failed(result)) return result;
    result = DecompressNextFrameSized(sequence, image.data.data(), image.data.size(), 0, nullptr, nullptr);
    CHECK(CloseSequence(sequence) == Error::kNone);
    // A closed sequence must be recognised as such, both when it is closed again and when a frame
    // is drawn with it.
    CHECK(CloseSequence(sequence) == Error::kBadParameter);
    CHECK(DecompressNextFrame(sequence, image.data.data(), 0, nullptr, nullptr) == Error::kBadParameter);
    return result;
  };
  CHECK(draw([](ImageDescription& d) { d.codecType = "none"_cc; }) == Error::kNoCodec);
  CHECK(Failed(draw([](ImageDescription& d) { d.width = 0; })));
  CHECK(Failed(draw([](ImageDescription& d) { d.height = -9; })));
  CHECK(Failed(draw([](ImageDescription& d) { d.depth = 7; })));
  // At 32 bits this image would need 32767 * 32767 * 4 = 4294705156 bytes, more than a signed
  // 32-bit size can hold.
  CHECK(Failed(draw([](ImageDescription& d) { d.width = d.height = INT16_MAX; })));
  // This case must stay last: the handle remains shorter than the record, and another call of draw
  // would write the whole good description into it.
  CHECK(draw([&](ImageDescription&) { ResizeHandle(image.Description(), 85); }) == Error::kBadParameter);
  CHECK(scene.IsUntouched());
}

}  // namespace
}  // namespace hvml

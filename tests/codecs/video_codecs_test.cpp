// The four compressing codecs as a host meets them: through sequences, into worlds of every kind.
#include "codecs/smooth_scene.h"
#include "compression/sequences/scene.h"
#include "harness/codec_driver.h"
#include "harness/unreadable.h"
#include "hvml/codec_search.h"
#include "hvml/compression_sequences.h"
#include "hvml/image_description.h"
#include "hvml/memory.h"
#include "support/byte_order.h"

#include <list>

namespace hvml {
namespace {

using enum PixelFormat;
// Neither side is a multiple of four, so a codec that works in blocks of 4 by 4 meets cut blocks
// at the right and at the bottom.
constexpr int kWidth = 38, kHeight = 26, kFrames = 3;

/// A key frame and inter frames of the smooth scene.
struct Clip {
  // Opening the sequence also fills in `description`, which later decompression relies on. The
  // frames come from one sequence in order, since an inter frame builds on the one before it. The
  // buffer of 20,000 bytes is about five times the 3,952 of the source's pixels and is cut to the
  // size reported.
  Clip(FourCc codecType, int16_t depth) {
    SequenceId sequence = nullptr;
    REQUIRE(OpenCompressionSequence(&sequence, source.port->pixelMap, nullptr, nullptr, nullptr, depth, codecType,
                                    kFirstCodec, kQualityLossless, codecType == "yuv2"_cc ? 0 : kQualityLossless, 100,
                                    nullptr, 0, description.Get()) == Error::kNone);
    for (int number = 0; number < kFrames; ++number) {
      source.Paint([=](double x, double y) { return Tint(SmoothScene(x / 200, y / kHeight, number), depth); });
      Bytes& frame = frames.emplace_back(20'000);
      int32_t size = 0;
      REQUIRE(CompressNextFrame(sequence, source.port->pixelMap, nullptr, kCallerKeepsPreviousSource, frame.data(),
                                &size, nullptr, nullptr) == Error::kNone);
      frame.resize(size);
    }
    CloseSequence(sequence);
  }

  // Depth 40 is 8-bit grey, so the source is painted grey too, or the comparison would count the
  // lost colour as error. The multiplication copies green into all three channels: 0x50 becomes
  // 0x505050.
  static uint32_t Tint(uint32_t color, int depth) { return depth == 40 ? GreenOf(color) * 0x010101 : color; }

  /// How near a world that shows the last frame at this scale comes to the source.
  double Decibels(const TestWorld& shown, double scale) const {
    // A pixel of the scaled picture is divided by the scale to find its source pixel. The 4 and 2
    // are the offsets at which the test draws the picture, and have to match its matrix.
    return Fidelity(
        kWidth * scale, kHeight * scale, [&](int x, int y) { return source.Rgb(x / scale, y / scale); },
        [&](int x, int y) { return shown.Rgb(x + 4, y + 2); });
  }

  TestWorld source{kArgb, kWidth, kHeight};
  OwnedHandleTo<ImageDescription> description{AllocateRecordHandle<ImageDescription>()};
  std::vector<Bytes> frames;
};

TEST_CASE_FIXTURE(Started, "each codec's frames reach every kind of world at half, actual, odd and double size") {
  const std::pair<FourCc, int16_t> kinds[] = {{"cvid"_cc, 24}, {"cvid"_cc, 40}, {"cvid"_cc, 8}, {"yuv2"_cc, 24},
                                              {"rle "_cc, 16}, {"rle "_cc, 24}, {"smc "_cc, 40}};
  for (const auto& [codecType, depth] : kinds) {
    CAPTURE(codecType >> 24);
    CAPTURE(depth);
    const Clip clip(codecType, depth);
    for (const PixelFormat format : {kBgra, kArgb, kL565, kBgr, kIndexed8}) {
      for (const double scale : {0.5, 1.0, 1.5, 2.0}) {
        CAPTURE(format);
        CAPTURE(scale);
        // The world leaves a margin around the picture: 4 columns and 2 rows before it, 5 and 3
        // after it. At scale 1.5 the picture is 57 by 39 in a world of 66 by 44.
        TestWorld shown(format, kWidth * scale + 9, kHeight * scale + 5);
        TestSequence sequence(clip.description.Get(), shown.port, {Affine(scale, 0, 0, scale, 4, 2), kModeDitherFlag});
        // All frames go through one sequence in order, and the picture is judged after the last of
        // them, so an error in an early frame that later ones build on is seen as well.
        for (const Bytes& frame : clip.frames) CHECK(sequence.Draw(frame) == Error::kNone);

        // A palette of 256 colours on either side limits how near the copy can come, whatever the
        // codec does, so the bound is lower there.
        const bool isCoarse = format == kIndexed8 || depth == 8;
        CHECK(clip.Decibels(shown, scale) > (isCoarse     ? 18
                                             : scale == 1 ? 30
                                                          : 22));  // Scaling may shift the edge of the still third.
        // The first column and row past the picture. The four pixels looked at touch its left,
        // right, top and bottom edges and must still be 0, so a picture that is a pixel too large
        // fails.
        const int right = 4 + kWidth * scale, bottom = 2 + kHeight * scale;
        CHECK(std::vector{shown.Pixel(3, 2), shown.Pixel(right, 2), shown.Pixel(4, 1), shown.Pixel(4, bottom)} ==
              std::vector(4, 0u));
      }
    }
  }
}

TEST_CASE_FIXTURE(Started,
                  "component video of an odd width shows each pair in its own colour, in every row and column") {
  // Strong colours that differ most in their chroma, one for each pair of pixels, so that 4:2:2 keeps them.
  constexpr uint32_t kColors[] = {0xC82828, 0x2005C8, 0x20C828, 0xC8C820, 0x2080C8, 0xC820C8};
  // Both pixels of a pair get one colour, and the row shifts the choice by one, so neighbouring
  // pairs and rows differ. Column 3 of row 1 gives 1 + 1, the third colour.
  const auto colorAt = [&](int h, int v) { return kColors[(h / 2 + v) % std::size(kColors)]; };
  // Compares the three colour channels one by one and leaves the top byte out.
  const auto within = [](uint32_t a, uint32_t b, int most) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > most) return false;
    }
    return true;
  };
  // With an odd width the last pixel of a row has a pair to itself: 7 pixels take four pairs.
  for (const int width : {7, 33}) {
    constexpr int kRows = 4;
    TestWorld source(kArgb, width, kRows);
    source.Paint(colorAt);
    OwnedHandleTo<ImageDescription> description{AllocateRecordHandle<ImageDescription>()};
    SequenceId compressing = nullptr;
    REQUIRE(OpenCompressionSequence(&compressing, source.port->pixelMap, nullptr, nullptr, nullptr, 24, "yuv2"_cc,
                                    kFirstCodec, kQualityLossless, 0, 100, nullptr, 0,
                                    description.Get()) == Error::kNone);
    Bytes frame(20'000);
    int32_t size = 0;
    REQUIRE(CompressNextFrame(compressing, source.port->pixelMap, nullptr, kCallerKeepsPreviousSource, frame.data(),
                              &size, nullptr, nullptr) == Error::kNone);
    frame.resize(size);
    CloseSequence(compressing);

    for (const PixelFormat format : {kArgb, kBgra, kL565}) {
      // At an even column and at an odd one, so that the aligned groups of the destination begin on either pixel of a
      // pair.
      for (const int left : {0, 3}) {
        CAPTURE(width);
        CAPTURE(format);
        CAPTURE(left);
        TestWorld shown(format, width + 4, kRows);
        TestSequence sequence(description.Get(), shown.port, {MovedBy(left, 0)});
        CHECK(sequence.Draw(frame) == Error::kNone);
        int wrong = 0;
        for (int v = 0; v < kRows; ++v) {
          for (int h = 0; h < width; ++h) {
            // 5-6-5 is allowed twice the difference, because its red and blue move in steps of 8
            // before the codec adds any error of its own.
            if (within(shown.Rgb(left + h, v), colorAt(h, v), format == kL565 ? 24 : 12)) continue;
            char text[64];
            std::snprintf(text, sizeof text, "(%d, %d) is %06X for %06X", h, v, shown.Rgb(left + h, v), colorAt(h, v));
            // The first four misses are printed, so that one fault does not flood the output; the
            // check after the loops still counts them all.
            if (++wrong <= 4) FAIL_CHECK(text);
          }
        }
        CHECK(wrong == 0);
      }
    }
  }
}

TEST_CASE_FIXTURE(Started, "scheduled frames end on the picture that immediate ones give") {
  for (const FourCc codecType : {"cvid"_cc, "yuv2"_cc}) {
    const Clip clip(codecType, 24);
    TestWorld atOnce(kBgra, kWidth, kHeight), later(kBgra, kWidth, kHeight);
    // The clock and the completions are declared before the sequences and so are destroyed after
    // them, which keeps them there for any frame still waiting.
    SlowTime time;
    Completions completions;
    const CompletionRecord completion = completions.Record();
    TestSequence immediate(clip.description.Get(), atOnce.port), scheduled(clip.description.Get(), later.port);
    for (int number = 0; number < kFrames; ++number) {
      CHECK(immediate.Draw(clip.frames[number]) == Error::kNone);
      // The frames are due at times 1, 2 and 3, and the clock has not moved yet, so nothing may be
      // drawn before GoTo.
      CHECK(scheduled.Draw(clip.frames[number], 0, &completion, time.At(number + 1)) == Error::kNone);
    }
    CHECK(later.Pixel(0, 0) == 0);
    time.GoTo(kFrames);
    // The drawing need not be finished when GoTo returns, hence the waiting. One matching pixel
    // does not prove a whole picture, so after the three completions the bytes from the first row
    // to the end of the last are compared, at four bytes a pixel.
    CHECK(Eventually([&] { return later.Pixel(kWidth - 1, kHeight - 1) == atOnce.Pixel(kWidth - 1, kHeight - 1); }));
    CHECK(completions.Reach(kFrames));
    CHECK(Eventually([&] { return std::equal(later.Row(0), later.Row(kHeight - 1) + 4 * kWidth, atOnce.Row(0)); }));
  }
}

TEST_CASE_FIXTURE(Started, "component video swaps fields, and is drawn while it loads") {
  CodecDriver driver("yuv2"_cc);
  driver.Describe(1, 2, 24);
  // Two rows of one pixel. A row still takes a whole pair of four bytes, in which the first is the
  // pixel's brightness; with no colour, 10 and 200 come out as plain greys.
  const Bytes frame = {10, 0, 0, 0, 200, 0, 0, 0};
  Bytes swapped(8);
  const ImageDescriptionHandle image = driver.description.Get();
  // Both flags together send each field to the other's rows, which for two rows is a plain swap. A
  // size of 7 is one byte short of two rows and is refused.
  const auto combine = [&](int32_t size) {
    return CombineFields(driver.codec, kEvenFieldToOdd | kOddFieldToEven, frame.data(), size, image, nullptr, 0,
                         nullptr, swapped.data(), nullptr, image);
  };
  CHECK(combine(7) == Error::kCodecUnimplemented);
  CHECK(combine(8) == Error::kNone);
  CHECK(swapped == Bytes{200, 0, 0, 0, 10, 0, 0, 0});

  driver.DrawInto(kArgb, RectOfSize(1, 2));
  // Having a loading routine is what makes this a draw from data that is still arriving. The
  // routine reports success at once and brings nothing, since the whole frame is already in
  // memory.
  driver.params.dataLoading = {[](const uint8_t**, int32_t, void*) { return Error::kNone; }};
  REQUIRE(driver.Prepare() == Error::kNone);
  // Each row is reported once it is drawn, and the band once more at its end.
  std::vector<Bytes> seen;
  // Keeps a copy of the pixels at the moment of each report, so the checks below can tell that row
  // 0 was reported before row 1 was drawn.
  driver.completions.onCompletion = [&] { seen.push_back(driver.pixels); };
  CHECK(driver.Draw(frame) == Error::kNone);
  CHECK(driver.pixels == Bytes{0, 10, 10, 10, 0, 200, 200, 200});
  CHECK(driver.completions.Results() == std::vector<Error>(3, Error::kNone));
  REQUIRE(seen.size() == 3);
  CHECK(seen[0] == Bytes{0, 10, 10, 10, 0, 0, 0, 0});
  CHECK(seen[1] == driver.pixels);
}

TEST_CASE_FIXTURE(Started, "a short component-video frame draws the whole rows it holds, and one without a row fails") {
  CodecDriver driver("yuv2"_cc);
  driver.Describe(1, 2, 24);
  driver.DrawInto(kArgb, RectOfSize(1, 2));
  REQUIRE(driver.Prepare() == Error::kNone);
  // The last whole row stands in for those that are missing; the half row after it is not read.
  CHECK(driver.Draw(Bytes{10, 0, 0, 0, 200, 0}) == Error::kNone);
  CHECK(driver.pixels == Bytes{0, 10, 10, 10, 0, 10, 10, 10});

  // Starts again from pixels of 0. Three bytes are less than one row of four, so there is no row
  // to repeat, and the pixels must stay 0.
  driver.DrawInto(kArgb, RectOfSize(1, 2));
  CHECK(driver.Draw(Bytes{10, 0, 0}) == Error::kCodecDataFlow);
  CHECK(driver.pixels == Bytes(8, 0));
}

TEST_CASE_FIXTURE(Started, "component-video instances share their tables, of which 23 can be in use at once") {
  // One grey pixel pair, Y 100 and no colour.
  const Bytes grey = {100, 0, 100, 0};
  // The same driver may be prepared again with another gamma, so an extension from an earlier call
  // is removed before the new one is added. The outcome is returned and not checked here, because
  // some callers expect a failure.
  const auto prepare = [&](CodecDriver& driver, Fixed gamma) {
    driver.Describe(2, 1, 24);
    OwnedHandle extension(AllocateHandle(sizeof gamma));
    StoreBig<Fixed>(extension.Get().Data(), gamma);
    RemoveDescriptionExtension(driver.description.Get(), "gama"_cc, 1);
    REQUIRE(AddDescriptionExtension(driver.description.Get(), extension.Get(), "gama"_cc) == Error::kNone);
    driver.DrawInto(kArgb, RectOfSize(2, 1));
    return driver.Prepare();
  };
  // The values are 16.16 fixed point, so each step adds a sixteenth: number 0 is 1.0 and number 22
  // is 2.375.
  const auto gammaNumbered = [](int i) { return kFixedOne + i * 0x1000; };

  // Each gamma has a ramp of its own, and all share one table of chroma terms: 22 gammas fill the 23 slots.
  std::list<CodecDriver> drivers;
  // A list builds each driver in place and does not move it when others are added. The drivers
  // stay open, which keeps their tables in use.
  for (int i = 0; i < 22; ++i) {
    CAPTURE(i);
    REQUIRE(prepare(drivers.emplace_back("yuv2"_cc), gammaNumbered(i)) == Error::kNone);
  }
  CodecDriver another("yuv2"_cc);
  // A new gamma would need a slot for its ramp, and 22 ramps with the chroma table take all 23.
  CHECK(prepare(another, gammaNumbered(22)) == Error::kOutOfMemory);
  // Works although the slots are full, because the first driver already holds the ramp for this
  // gamma.
  CHECK(prepare(another, gammaNumbered(0)) == Error::kNone);
  CHECK(another.Draw(grey) == Error::kNone);
  CHECK(another.pixels == Bytes{0, 100, 100, 100, 0, 100, 100, 100});

  // A table that nobody uses makes way for another.
  drivers.pop_back();
  // The driver removed was the one user of gamma 21, so its slot can go to gamma 22. That fills
  // the table again: gammas 0 to 20, gamma 22 and the chroma terms make 23, and gamma 23 is turned
  // away.
  CHECK(prepare(another, gammaNumbered(22)) == Error::kNone);
  CHECK(prepare(drivers.emplace_back("yuv2"_cc), gammaNumbered(23)) == Error::kOutOfMemory);
  drivers.clear();
  another.Close();

  // Tables that stay behind unused may be purged, and are built again.
  int32_t growth = 0;
  // By now all the drivers are gone or closed, so no table is in use when memory is purged. The
  // driver made next has to get correct tables all the same.
  PurgeAllAndGetFreeBytes(&growth);
  CodecDriver last("yuv2"_cc);
  REQUIRE(prepare(last, kFixedOne) == Error::kNone);
  CHECK(last.Draw(grey) == Error::kNone);
  CHECK(last.pixels == Bytes{0, 100, 100, 100, 0, 100, 100, 100});
}

TEST_CASE_FIXTURE(Started, "a vector-quantised frame ends at its data, and one that cannot be opened draws nothing") {
  // One block of one colour: V4 and V1 codebooks of one entry, then the V1 block.
  const Bytes entry = {100, 100, 100, 100, 20, 0xE2};
  // The lengths nest. The frame's 47 bytes are 10 of header and a strip of 37, which is 12 of
  // header, two codebooks of 10 and a block chunk of 5. In the entry, brightness is 100 and the
  // signed colour bytes are 20 and -30: red is 100 - 60 = 40, green 100 - 10 + 30 = 120 and blue
  // 100 + 40 = 140.
  Bytes frame = {0, 0, 0, 47, 0, 4, 0, 4, 0, 1, 0x10, 0, 0, 37, 0, 0, 0, 0, 0, 4, 0, 4, 0x20, 0, 0, 10};
  for (const Bytes& part : {entry, Bytes{0x22, 0, 0, 10}, entry, Bytes{0x32, 0, 0, 5, 0}})
    frame.insert(frame.end(), part.begin(), part.end());
  Bytes lengthened = frame, unknownKind = frame;
  lengthened[1] = lengthened[2] = lengthened[3] = 0xFF;
  unknownKind[0] = 2;

  CodecDriver driver("cvid"_cc);
  driver.Describe(4, 4, 24);
  const auto draw = [&](const Bytes& bytes) {
    driver.DrawInto(kBgra, RectOfSize(4, 4));
    REQUIRE(driver.Prepare() == Error::kNone);
    CHECK(driver.Draw(bytes) == Error::kNone);
    // The data pointer must end just past the frame in all three cases, even when the length
    // claims more or nothing was drawn.
    CHECK(driver.params.data == bytes.data() + frame.size());
    return driver.pixels;
  };
  Bytes shown;
  for (int i = 0; i < 16; ++i) shown.insert(shown.end(), {140, 120, 40, 0});
  CHECK(draw(frame) == shown);
  CHECK(draw(lengthened) == shown);  // Not refused, but read no further than the data.
  CHECK(draw(unknownKind) == Bytes(shown.size(), 0));
}

TEST_CASE_FIXTURE(Started,
                  "each compressor corrects the qualities that it would use, and a decompressor measures a frame") {
  struct Case {
    FourCc codecType;
    int16_t depth;
    CodecQuality spatial, temporal;
  };
  // Asked for the lowest spatial and normal temporal quality.
  for (const Case c : {Case{"cvid"_cc, 24, kQualityLowest, kQualityNormal},
                       {"yuv2"_cc, 24, kQualityHigh, kQualityLossless},
                       {"rle "_cc, 8, kQualityLossless, kQualityLossless},
                       {"rle "_cc, 24, 1, kQualityNormal},
                       {"smc "_cc, 8, kQualityLossless, kQualityLossless}}) {
    CAPTURE(c.codecType >> 24);
    CAPTURE(c.depth);
    const Rect rect = RectOfSize(kWidth, kHeight);
    // Both qualities go in as requests and come back corrected, so they are set afresh for each
    // case. The 99 shows that the time really is written as 0.
    CodecQuality spatial = kQualityLowest, temporal = kQualityNormal;
    uint32_t time = 99;
    CHECK(QueryCompressionCost(nullptr, &rect, c.depth, c.codecType, kFirstCodec, &spatial, &temporal, &time) ==
          Error::kNone);
    CHECK(spatial == c.spatial);
    CHECK(temporal == c.temporal);
    CHECK(time == 0);
  }

  const OwnedHandleTo<ImageDescription> description{AllocateRecordHandle<ImageDescription>()};
  **description.Get() = {.descriptionSize = sizeof(ImageDescription), .codecType = "yuv2"_cc, .width = 5, .height = 3};
  // Component video is measured from the description's width and height, so these bytes do not
  // affect the first result. For the other codec they are a flags byte and a length of 0x120.
  const uint8_t header[4] = {0x01, 0x00, 0x01, 0x20};
  int32_t size = 0;
  CHECK(MeasureCompressedImageSize(description.Get(), header, 4, nullptr, &size) == Error::kNone);
  CHECK(size == 3 * 12);  // Five pixels take three pairs of four bytes.
  (*description.Get())->codecType = "cvid"_cc;
  CHECK(MeasureCompressedImageSize(description.Get(), header, 4, nullptr, &size) == Error::kNone);
  CHECK(size == 0x120);  // The frame's length follows its flags byte.
  CHECK(MeasureCompressedImageSize(description.Get(), header, 4, nullptr, nullptr) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Started, "a frame's length word is read only where the buffer holds it, or its routine brings it") {
  // The first two bytes of a frame against the end of memory; the routine brings all four of them.
  const AgainstUnreadable start(Bytes{0x00, 0x00});
  const uint8_t word[4] = {0x00, 0x00, 0x01, 0x20};
  struct Loader {
    // Hands over its own four bytes by redirecting the caller's pointer, and notes how many were
    // asked for. A static member fits the plain function pointer of the record, and the object
    // comes back through the last argument.
    static Error Bring(const uint8_t** data, int32_t count, void* self) {
      auto& loader = *static_cast<Loader*>(self);
      loader.asked = count;
      *data = loader.word;
      return loader.answer;
    }
    const uint8_t* word;
    Error answer;
    int32_t asked = 0;
  };
  const OwnedHandleTo<ImageDescription> description{AllocateRecordHandle<ImageDescription>()};
  for (const FourCc type : {"smc "_cc, "cvid"_cc}) {
    CAPTURE(type >> 24);
    **description.Get() = {.descriptionSize = sizeof(ImageDescription), .codecType = type, .width = 4, .height = 4};
    int32_t size = 0;
    // With two bytes and no routine the length word cannot be had, so the call must fail without
    // reading a third byte.
    CHECK(MeasureCompressedImageSize(description.Get(), start.Data(), 2, nullptr, &size) == Error::kCodecUnimplemented);

    Loader loader = {word, Error::kNone};
    const DataLoadingRecord loading = {Loader::Bring, &loader};
    CHECK(MeasureCompressedImageSize(description.Get(), start.Data(), 2, &loading, &size) == Error::kNone);
    CHECK(size == 0x120);
    CHECK(loader.asked == 4);
    // The record points at `loader`, so the changed answer takes effect in the next call. The
    // routine's own error is not passed on but becomes kCodecDataFlow.
    loader.answer = Error::kEndOfFile;
    CHECK(MeasureCompressedImageSize(description.Get(), start.Data(), 2, &loading, &size) == Error::kCodecDataFlow);
  }
}

}  // namespace
}  // namespace hvml

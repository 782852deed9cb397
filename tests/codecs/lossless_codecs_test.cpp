// The run-length and colour-cache components, driven as the image compression manager drives them.
#include <random>

#include "harness/codec_driver.h"
#include "harness/unreadable.h"

namespace hvml {
namespace {

constexpr int kWidth = 22, kHeight = 13, kBandLines = 4;
constexpr Rect kFrame = RectOfSize(kWidth, kHeight);

enum class Road { kWhole, kBands, kRoutine, kScheduled };

/// Stands for a file behind a flush routine or a data-loading routine.
struct Spool {
  static Error Flush(const uint8_t* data, int32_t count, void* self) {
    Spool& spool = *static_cast<Spool*>(self);
    if (!data) return spool.position = count, Error::kNone;
    spool.file.resize(std::max<size_t>(spool.file.size(), spool.position + count));
    std::copy_n(data, count, &spool.file[std::exchange(spool.position, spool.position + count)]);
    return Error::kNone;
  }

  /// Gives exactly what is asked for, each time at a new address.
  static Error Load(const uint8_t** data, int32_t count, void* self) {
    Spool& spool = *static_cast<Spool*>(self);
    if (!spool.window.empty()) spool.position += *data - spool.window.data();
    if (spool.position + count > spool.file.size()) return Error::kEndOfFile;
    spool.window = Bytes(&spool.file[spool.position], &spool.file[spool.position] + count);
    *data = spool.window.data();
    return Error::kNone;
  }

  Bytes file, window;
  size_t position = 0;
};

struct Scene {
  explicit Scene(int depth) : map(MapOver(pixels, FormatOfDepth(depth), kFrame)) {}

  void Scribble(int firstLine, int endLine) {
    for (int i = firstLine * map.RowBytes(); i < endLine * map.RowBytes(); ++i) pixels[i] = random() % 3 * (i % 7 + 1);
  }

  std::minstd_rand random;
  Bytes pixels;
  PixelMapRecord map;
};

Bytes Compress(FourCc type, Scene& scene, const Bytes* previous, Road road, Fixed* similarity = nullptr) {
  CodecDriver driver(type, kCompressorType);
  driver.Describe(kWidth, kHeight, scene.map.pixelSize);
  int32_t most = 0;
  REQUIRE(MaxCompressedSize(driver.codec, nullptr, &kFrame, scene.map.pixelSize, 0, &most) == Error::kNone);

  Spool spool;
  Bytes output(road == Road::kRoutine ? 120 : most), before = previous ? *previous : Bytes();
  CompressParams params = {.description = driver.description.Get(),
                           .data = output.data(),
                           .capabilities = &driver.capabilities,
                           .source = scene.map,
                           .previous = scene.map,
                           .spatialQuality = kQualityLossless,
                           .temporalQuality = previous ? kQualityLossless : 0};
  params.previous.baseAddress = previous ? before.data() : nullptr;
  if (road == Road::kRoutine) params.flush = {Spool::Flush, &spool};
  REQUIRE(PrepareCompress(driver.codec, &params) == Error::kNone);

  for (const int lines = road == Road::kWhole ? kHeight : kBandLines; params.endLine < kHeight;) {
    params.firstLine = std::exchange(params.endLine, std::min(params.endLine + lines, kHeight));
    params.conditions = (params.firstLine == 0 ? kBandIsFirst : 0u) | (params.endLine == kHeight ? kBandIsLast : 0u);
    params.source.bounds = params.previous.bounds = RectOf(params.firstLine, 0, params.endLine, kWidth);
    params.dataSize = output.size();
    REQUIRE(CompressBand(driver.codec, &params) == Error::kNone);
  }
  if (similarity) *similarity = params.similarity;

  Bytes frame = road == Road::kRoutine ? spool.file : output;
  frame.resize(driver.Image().dataSize);
  int32_t measured = 0;
  CHECK(MeasureCompressedImage(driver.codec, params.description, frame.data(), 0, nullptr, &measured) == Error::kNone);
  CHECK(measured == frame.size());
  return frame;
}

void Decompress(CodecDriver& driver, const Bytes& frame, Road road) {
  DecompressParams& params = driver.params;
  if (road == Road::kWhole) {
    CHECK(driver.Draw(frame) == Error::kNone);
    return;
  }

  Spool spool = {.file = frame};
  params.data = frame.data();
  params.dataSize = road == Road::kRoutine ? 40 : frame.size();
  params.dataLoading = road == Road::kRoutine ? DataLoadingRecord{Spool::Load, &spool} : DataLoadingRecord{};
  for (params.endLine = 0; params.endLine < kHeight;) {
    params.firstLine = std::exchange(params.endLine, std::min(params.endLine + kBandLines, kHeight));
    params.conditions = params.firstLine == 0 ? kBandIsFirst : 0u;
    params.destinationRect = RectOf(params.firstLine, 0, params.endLine, kWidth);
    CHECK(DecompressBand(driver.codec, &params) == Error::kNone);
  }
}

TEST_CASE_FIXTURE(Started, "a key frame and an inter frame come out the same by every road, there and back") {
  for (const auto& [type, depth] : {std::pair{"rle "_cc, 32}, {"rle "_cc, 8}, {"smc "_cc, 8}}) {
    Bytes expected;
    for (const Road road : {Road::kWhole, Road::kBands, Road::kRoutine, Road::kScheduled}) {
      CAPTURE(depth);
      CAPTURE(road);
      Scene scene(depth);
      scene.Scribble(0, kHeight);
      const Bytes first = scene.pixels;
      const Bytes key = Compress(type, scene, nullptr, road);
      scene.Scribble(5, 10);
      const Bytes inter = Compress(type, scene, &first, road);
      CHECK(inter.size() < key.size());

      SlowTime time;
      CodecDriver driver(type);
      driver.Describe(kWidth, kHeight, depth);
      driver.DrawInto(PixelFormat::kArgb, kFrame);
      REQUIRE(driver.Prepare() == Error::kNone);
      if (road == Road::kScheduled) {
        CHECK(driver.Draw(key, time.At(1)) == Error::kNone);
        CHECK(driver.Draw(inter, time.At(2)) == Error::kNone);
        CHECK(driver.Draw(key, time.At(3)) == Error::kNone);
        time.GoTo(2);
        CHECK(driver.completions.Reach(2));
        FlushQueuedBands(driver.codec);
        CHECK(driver.completions.Results() == std::vector{Error::kNone, Error::kNone, Error::kFailed});
      } else {
        Decompress(driver, key, road);
        Decompress(driver, inter, road);
      }

      if (road == Road::kWhole) expected = depth == 32 ? scene.pixels : driver.pixels;
      CHECK(driver.pixels == expected);
      CHECK(std::ranges::count(driver.pixels, 0) < std::ssize(driver.pixels));
    }
  }
}

TEST_CASE_FIXTURE(Started, "a frame says what changed, and one without a change says only that") {
  Scene scene(8);
  scene.Scribble(0, kHeight);
  const Bytes before = scene.pixels;
  Fixed similarity = -1;
  CHECK(Compress("rle "_cc, scene, nullptr, Road::kWhole, &similarity)[0] == 0x40);
  CHECK(similarity == 0);
  CHECK(Compress("rle "_cc, scene, &before, Road::kWhole, &similarity) == Bytes{0, 0, 0, 7, 0, 0, 0});
  CHECK(similarity == 255 * kFixedOne);
  CHECK(Compress("smc "_cc, scene, &before, Road::kWhole, &similarity) ==
        Bytes{0x60, 0, 0, 12, 4, 0, 4, 0, 4, 0, 4, 0});
  CHECK(similarity == 255 * kFixedOne);

  scene.Scribble(7, 10);
  const Bytes frame = Compress("rle "_cc, scene, &before, Road::kWhole);
  CHECK(Bytes(&frame[4], &frame[14]) == Bytes{0, 8, 0, 7, 0, 0, 0, 3, 0, 0});
}

TEST_CASE_FIXTURE(Started, "a refused frame is reported, and the next one draws") {
  CodecDriver driver("rle "_cc);
  driver.Describe(1, 1, 16);
  driver.DrawInto(PixelFormat::kL555, RectOfSize(1, 1));
  REQUIRE(driver.Prepare() == Error::kNone);
  const Bytes plain = {0, 0, 0, 11, 0, 0, 1, 1, 0, 5, 0xFF}, checked = {1, 0, 0, 11, 0, 0, 1, 1, 0, 6, 0xFF};
  CHECK(driver.Draw(checked) == Error::kCodecUnimplemented);
  CHECK(driver.Draw(plain) == Error::kNone);
  CHECK(driver.Draw(checked) == Error::kNone);
  CHECK(driver.pixels[0] == 6);
  CHECK(driver.completions.Results() == std::vector{Error::kCodecUnimplemented, Error::kNone, Error::kNone});

  Flag hit = 0;
  CHECK(HitTestImage(driver.codec, driver.description.Get(), plain.data(), 0, {0, 0}, &hit) == Error::kNone);
  CHECK(hit == 1);
}

TEST_CASE_FIXTURE(Started, "damaged run-length input and a failing routine get their own errors") {
  CodecDriver driver("rle "_cc);
  driver.Describe(1, 1, 12);
  driver.DrawInto(PixelFormat::kL555, RectOfSize(1, 1));
  REQUIRE(driver.Prepare() == Error::kNone);
  CHECK(driver.Draw(Bytes{0, 0, 0, 6, 0, 0, 0}) == Error::kCodecUnimplemented);
  CHECK(driver.completions.Results() == std::vector{Error::kCodecUnimplemented});

  const auto measure = [&](const Bytes& frame, const DataLoadingRecord* loading) {
    int32_t size = 0;
    return MeasureCompressedImage(driver.codec, driver.description.Get(), frame.data(), 4, loading, &size);
  };
  const DataLoadingRecord failing = {[](const uint8_t**, int32_t, void*) { return Error::kEndOfFile; }};
  CHECK(measure(Bytes{0x80, 0, 0, 0, 0, 0, 0, 6}, nullptr) == Error::kCodecUnimplemented);
  CHECK(measure(Bytes{0x80, 0, 0, 8, 0, 0, 0, 0}, &failing) == Error::kCodecDataFlow);

  // Through a flush routine, the buffer must hold the longest line that the codec can write.
  CodecDriver compressor("rle "_cc, kCompressorType);
  Scene scene(32);
  compressor.Describe(kWidth, kHeight, 32);
  Spool spool;
  Bytes output(kWidth * 4);
  CompressParams params = {.description = compressor.description.Get(),
                           .data = output.data(),
                           .dataSize = static_cast<int32_t>(output.size()),
                           .endLine = kHeight,
                           .conditions = kBandIsFirst | kBandIsLast,
                           .capabilities = &compressor.capabilities,
                           .flush = {Spool::Flush, &spool},
                           .source = scene.map,
                           .spatialQuality = kQualityLossless};
  REQUIRE(PrepareCompress(compressor.codec, &params) == Error::kNone);
  CHECK(CompressBand(compressor.codec, &params) == Error::kCodecDataFlow);
  CHECK(spool.file.empty());
}

TEST_CASE_FIXTURE(Started, "a run-length frame is measured and hit-tested no further than its known size") {
  // A prefix chunk that claims 256 bytes, where there are 8.
  const AgainstUnreadable frame(Bytes{0x80, 0, 1, 0, 0, 0, 0, 0});
  CodecDriver driver("rle "_cc);
  driver.Describe(4, 4, 8);
  int32_t size = 0;
  CHECK(MeasureCompressedImage(driver.codec, driver.description.Get(), frame.Data(), 8, nullptr, &size) ==
        Error::kCodecUnimplemented);

  driver.Image().dataSize = 8;
  Flag hit = false;
  CHECK(HitTestImage(driver.codec, driver.description.Get(), frame.Data(), 0, Point{1, 1}, &hit) ==
        Error::kCodecUnimplemented);
  CHECK_FALSE(hit);
}

}  // namespace
}  // namespace hvml

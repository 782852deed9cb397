#include <cstring>
#include <string>

#include "harness/codec_driver.h"
#include "harness/spooled_compression.h"
#include "harness/worlds.h"
#include "hvml/codec_services.h"
#include "hvml/color.h"
#include "hvml/compressed_images.h"

namespace hvml {
namespace {

using enum PixelFormat;
using Results = std::vector<Error>;

constexpr TransformMatrix3x3 kTranspose = {{{0, kFixedOne, 0}, {kFixedOne, 0, 0}, {0, 0, kFractOne}}};

/// Draws 32-bit frames whose pixels are numbered from 1, and reads the numbers back.
struct NumberedFrames : Started, CodecDriver {
  NumberedFrames() : CodecDriver(kRawCodecType) {}

  void SetUp(int width, int height, const Rect& bounds) {
    Describe(width, height, 32);
    DrawInto(kBgra, bounds);
    frame.resize(width * height * 4);
    for (int i = 0; i < width * height; ++i) Pixels<kArgb>::Store(frame.data(), i, i + 1);
  }

  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (size_t i = 0; i < pixels.size() / 4; ++i) numbers.push_back(Pixels<kBgra>::Load(pixels.data(), i) & kRgbBits);
    return numbers;
  }

  Bytes frame;
};

/// Hands a frame over through a window, and spoils what it has not been asked for.
struct Loader {
  Loader(ByteView all, int windowSize) : frame(all), window(windowSize) {}

  static Error Load(const uint8_t** data, int32_t count, void* refCon) {
    Loader& loader = *static_cast<Loader*>(refCon);
    loader.position += *data - loader.window.data();
    if (loader.position + count > loader.frame.size() || count > std::ssize(loader.window)) return Error::kEndOfFile;
    std::ranges::fill(loader.window, 0xEE);
    std::memcpy(loader.window.data(), &loader.frame[loader.position], count);
    *data = loader.window.data();
    return Error::kNone;
  }

  ByteView frame;
  Bytes window;
  size_t position = 0;
};

TEST_CASE_FIXTURE(Started, "the raw codec is registered for every format, and describes itself") {
  ComponentKey key = {.type = kDecompressorType, .flags = 0x00407BFF, .flagsMask = ~0u};
  CHECK(CountMatchingComponents(&key) == 18);

  CodecDriver driver(kRawCodecType, kCompressorType);
  for (int round = 0; round < 3; ++round) {
    if (round == 2) EmptyHandle(static_cast<uint8_t**>(ComponentRefconGet(driver.codec)));
    CodecInfoRecord info{};
    REQUIRE(DescribeCodec(driver.codec, &info) == Error::kNone);
    CHECK(info.codecName.View() == "None");
    CHECK(info.compressCapabilities == 0x0060003F);
    CHECK(info.decompressSpeed == 100);
    CHECK(info.minimumWidth == 1);
  }
  CHECK(DescribeCodec(driver.codec, nullptr) == Error::kBadParameter);
  CHECK(ComponentCanDo(driver.codec, TrimCompressedImage.kSelector) == 0);

  const Rect rect = RectOfSize(10, 10);
  for (const auto& [asked, used] :
       {std::pair<CodecQuality, CodecQuality>{0x1FF, kQualityLowest}, {kQualityNormal, kQualityHighest}}) {
    CodecQuality spatial = asked;
    CodecQuality temporal = kQualityHigh;
    uint32_t time = 1;
    CHECK(EstimateCompression(driver.codec, nullptr, &rect, 24, &spatial, &temporal, &time) == Error::kNone);
    CHECK(spatial == used);
    CHECK(temporal == 0);
    CHECK(time == 0);
  }
  int32_t size = 0;
  CHECK(MaxCompressedSize(driver.codec, nullptr, &rect, 24, kQualityNormal, &size) == Error::kNone);
  CHECK(size == 324);
  CHECK(MaxCompressedSize(driver.codec, nullptr, &rect, 12, kQualityNormal, &size) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Started, "an image world holds the source rect in the image's own format") {
  CodecDriver driver("L565"_cc);
  driver.Describe(5, 4, 16);
  driver.params.sourceRect = {1, 2, 3, 5};
  ColorDrawingPort* world = nullptr;
  REQUIRE(MakeImageWorld(driver.codec, &driver.params, &world, 0) == Error::kNone);
  CHECK((*world->pixelMap)->pixelFormat == kL565);
  CHECK((*world->pixelMap)->bounds.Width() == 3);
  CHECK((*world->pixelMap)->bounds.Height() == 2);
  CHECK(DisposeImageWorld(driver.codec, world) == Error::kNone);
}

TEST_CASE_FIXTURE(Started, "part of a packed 24-bit frame lands at its place in the map") {
  CodecDriver driver("24BG"_cc);
  driver.Describe(3, 3, 24);
  driver.DrawInto(kArgb, {-1, 10, 2, 13});
  driver.params.sourceRect = {1, 1, 3, 3};
  driver.Transform({{{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {10 * kFixedOne, -kFixedOne, kFractOne}}});
  REQUIRE(driver.Prepare() == Error::kNone);
  CHECK(driver.WantedFormats().front() == kArgb);

  const Bytes frame = Counting(27);
  CHECK(driver.Draw(frame) == Error::kNone);
  CHECK(driver.pixels == Bytes{0, 0, 0, 0, 0, 0,  0,  0,  0, 0,  0,  0,   //
                               0, 0, 0, 0, 0, 15, 14, 13, 0, 18, 17, 16,  //
                               0, 0, 0, 0, 0, 24, 23, 22, 0, 27, 26, 25});
  CHECK(driver.params.data == frame.data() + frame.size());
  CHECK(driver.completions.Results() == Results{Error::kNone});
}

/// Frames of every format into maps of every format. Each pixel is one of the eight colours that all formats hold
/// exactly, so that a pixel out of place, or in the wrong byte order, shows as a wrong colour.
TEST_CASE_FIXTURE(Started, "frames of every format land in maps of every format, upright, flipped and turned") {
  constexpr int kWidth = 3;
  constexpr int kHeight = 2;
  const auto colorOf = [](int x, int y) { return (x + kWidth * y + 1) % 8; };
  const auto corner = [](int n) { return Argb(0, n & 4 ? 255 : 0, n & 2 ? 255 : 0, n & 1 ? 255 : 0); };
  std::vector<RgbColor> corners;
  for (int n = 0; n < 8; ++n)
    corners.push_back({uint16_t(n & 4 ? 0xFFFF : 0), uint16_t(n & 2 ? 0xFFFF : 0), uint16_t(n & 1 ? 0xFFFF : 0)});

  const auto frameOf = [&](PixelFormat format) {
    const int rowBytes = DepthOf(format) == 24 ? 3 * kWidth : static_cast<int>(PaddedRowBytes(kWidth, DepthOf(format)));
    Bytes frame(rowBytes * kHeight, 0xEE);
    WithFormat(kDrawableFormats, format, [&]<PixelFormat kFormat> {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          uint8_t* row = &frame[y * rowBytes];
          if constexpr (Pixels<kFormat>::kIndexed)
            Pixels<kFormat>::Put(row, x, colorOf(x, y));
          else
            Pixels<kFormat>::StoreWide(row, x, corner(colorOf(x, y)));
        }
      }
    });
    return frame;
  };

  // Where a pair has no blitter for flips and turns, the manager has to do them.
  const auto turnsItself = [](PixelFormat from, PixelFormat to) {
    if (to == kIndexed8) return from == kIndexed8 || from == kB555 || from == kRgb || from == kArgb;
    if (DepthOf(to) == 16) return DepthOf(from) == 16 || from == kRgb || from == kArgb;
    return DepthOf(to) == 32 && DepthOf(from) >= 24;
  };

  const struct {
    const char* name;
    bool isUpright;
    TransformMatrix3x3 matrix;
    Point (*sourceOf)(int column, int row);  ///< In the destination rect.
  } ways[] = {
      {"upright",
       true,
       {{{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {kFixedOne, kFixedOne, kFractOne}}},
       [](int column, int row) { return PointAt(column, row); }},
      {"flipped",
       false,
       {{{-kFixedOne, 0, 0}, {0, -kFixedOne, 0}, {(kWidth + 1) * kFixedOne, (kHeight + 1) * kFixedOne, kFractOne}}},
       [](int column, int row) { return PointAt(kWidth - 1 - column, kHeight - 1 - row); }},
      {"turned",
       false,
       {{{0, kFixedOne, 0}, {kFixedOne, 0, 0}, {kFixedOne, kFixedOne, kFractOne}}},
       [](int column, int row) { return PointAt(row, column); }},
      // Each pixel comes from the source pixel under its centre.
      {"turned a quarter",
       false,
       {{{0, kFixedOne, 0}, {-kFixedOne, 0, 0}, {(kHeight + 1) * kFixedOne, kFixedOne, kFractOne}}},
       [](int column, int row) { return PointAt(row, kHeight - 1 - column); }},
  };

  for (const PixelFormat from : {kIndexed4, kIndexed8, kB555, kL555, kL565, kRgb, kBgr, kArgb, kBgra, kAbgr, kRgba}) {
    const Bytes frame = frameOf(from);
    for (const PixelFormat to : {kIndexed8, kB555, kL555, kL565, kRgb, kBgr, kArgb, kBgra, kAbgr, kRgba}) {
      for (const auto& way : ways) {
        if (!way.isUpright && !turnsItself(from, to)) continue;
        INFO(std::string_view(way.name), " from ", from, " to ", to);
        CodecDriver driver(IsFourCharacterFormat(from) ? static_cast<FourCc>(from) : kRawCodecType);
        driver.Describe(kWidth, kHeight, DepthOf(from));
        if (IsIndexed(from))
          REQUIRE(SetDescriptionColorTable(driver.description.Get(), MakeColorTable(corners)) == Error::kNone);
        TestWorld world(to, 6, 5);
        world.MakeCurrent();
        world.Fill(RgbToColorIndex(&kWhiteRgb));
        driver.params.port = world.port;
        driver.params.destination = world.Map();
        driver.Transform(way.matrix);
        REQUIRE(driver.Prepare() == Error::kNone);
        CHECK(driver.Draw(frame) == Error::kNone);

        const Rect& drawn = driver.params.destinationRect;
        std::string wrong;
        for (int v = 0; v < 5; ++v) {
          for (int h = 0; h < 6; ++h) {
            uint32_t expected = 0xFFFFFF;
            if (Contains(drawn, PointAt(h, v))) {
              const Point source = way.sourceOf(h - drawn.left, v - drawn.top);
              expected = corner(colorOf(source.h, source.v));
            }
            if (world.Rgb(h, v) != expected) wrong += " (" + std::to_string(h) + "," + std::to_string(v) + ")";
          }
        }
        CHECK_MESSAGE(wrong.empty(), "wrong pixels:", wrong);
      }
    }
  }
}

TEST_CASE_FIXTURE(NumberedFrames, "each frame follows the matrix and the mask of its moment") {
  SetUp(3, 2, RectOfSize(3, 3));
  const auto draw = [&](uint32_t conditions) {
    std::ranges::fill(pixels, 0);
    CHECK(Draw(frame, nullptr, conditions) == Error::kNone);
    return Numbers();
  };

  Transform(kTranspose);
  REQUIRE(Prepare() == Error::kNone);
  CHECK(draw(0) == std::vector{1, 4, 0, 2, 5, 0, 3, 6, 0});

  uint8_t bits[] = {0x80, 0, 0x40, 0, 0xC0, 0};
  BitMapRecord mask = {bits, 2, RectOfSize(2, 3)};
  params.maskBits = &mask;
  REQUIRE(Prepare() == Error::kNone);
  CHECK(draw(kBandHasNewMask) == std::vector{1, 0, 0, 0, 5, 0, 3, 6, 0});
  bits[0] = 0x40;
  CHECK(draw(kBandHasNewMask) == std::vector{0, 4, 0, 0, 5, 0, 3, 6, 0});

  params.maskBits = nullptr;
  Transform({{{-kFixedOne, 0, 0}, {0, kFixedOne, 0}, {3 * kFixedOne, 0, kFractOne}}});
  REQUIRE(Prepare() == Error::kNone);
  CHECK(draw(kBandHasNewMatrix) == std::vector{3, 2, 1, 6, 5, 4, 0, 0, 0});
}

TEST_CASE_FIXTURE(NumberedFrames, "a shrink shows the pixels at both ends of the image, and none twice") {
  SetUp(6, 6, RectOfSize(4, 4));
  params.accuracy = kQualityNormal;
  const auto draw = [&](const TransformMatrix3x3& shrink) {
    Transform(shrink);
    REQUIRE(Prepare() == Error::kNone);
    std::ranges::fill(pixels, 0);
    CHECK(Draw(frame, nullptr, kBandHasNewMatrix) == Error::kNone);
    return Numbers();
  };
  // Columns and rows 0, 1, 3 and 5 of six.
  const Fixed twoThirds = 2 * kFixedOne / 3;
  CHECK(draw({{{twoThirds, 0, 0}, {0, twoThirds, 0}, {0, 0, kFractOne}}}) ==
        std::vector{1, 2, 4, 6, 7, 8, 10, 12, 19, 20, 22, 24, 31, 32, 34, 36});
  CHECK(draw({{{-twoThirds, 0, 0}, {0, twoThirds, 0}, {4 * kFixedOne, 0, kFractOne}}}) ==
        std::vector{6, 5, 3, 1, 12, 11, 9, 7, 24, 23, 21, 19, 36, 35, 33, 31});
}

TEST_CASE_FIXTURE(Started, "a packed 24-bit frame of odd width can be turned") {
  CodecDriver driver(kRawCodecType);
  driver.Describe(3, 2, 24);
  driver.DrawInto(kArgb, RectOfSize(2, 3));
  driver.Transform(kTranspose);
  REQUIRE(driver.Prepare() == Error::kNone);
  CHECK(driver.WantedFormats().front() == kArgb);

  CHECK(driver.Draw(Counting(18)) == Error::kNone);
  CHECK(driver.pixels == Bytes{0, 1, 2, 3, 0, 10, 11, 12,  //
                               0, 4, 5, 6, 0, 13, 14, 15,  //
                               0, 7, 8, 9, 0, 16, 17, 18});
}

TEST_CASE_FIXTURE(NumberedFrames, "each frame takes the source rect of its moment") {
  SetUp(3, 2, RectOfSize(3, 3));
  const auto draw = [&](const Rect& from) {
    params.sourceRect = from;
    Transform(matrix);
    std::ranges::fill(pixels, 0);
    CHECK(Draw(frame, nullptr, kBandHasNewSourceRect) == Error::kNone);
    return Numbers();
  };

  REQUIRE(Prepare() == Error::kNone);
  CHECK(draw(RectOfSize(3, 2)) == std::vector{1, 2, 3, 4, 5, 6, 0, 0, 0});
  CHECK(draw({1, 1, 2, 3}) == std::vector{0, 0, 0, 0, 5, 6, 0, 0, 0});

  Transform(kTranspose);
  REQUIRE(Prepare() == Error::kNone);
  CHECK(draw(RectOfSize(3, 2)) == std::vector{1, 4, 0, 2, 5, 0, 3, 6, 0});
  CHECK(draw({0, 1, 2, 3}) == std::vector{0, 0, 0, 2, 5, 0, 3, 6, 0});
}

TEST_CASE_FIXTURE(Started, "each frame takes the transfer mode of its moment") {
  CodecDriver driver(kRawCodecType);
  TestWorld world(kArgb, 2, 1);
  world.MakeCurrent();
  const RgbColor red = {0xFFFF, 0, 0};
  SetBackRgb(&red);
  driver.params.port = world.port;
  driver.params.destination = world.Map();
  driver.Describe(2, 1, 32);
  const Bytes frame = {128, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF};  // Half-transparent red, opaque blue.

  const auto draw = [&](int16_t mode) {
    driver.params.transferMode = mode;
    REQUIRE(driver.Prepare() == Error::kNone);
    world.Paint([](int, int) { return 0xFFFFFF; });
    CHECK(driver.Draw(frame, nullptr, kBandHasNewMode) == Error::kNone);
    return std::vector{world.Rgb(0, 0), world.Rgb(1, 0)};
  };
  CHECK(draw(kModeCopy) == std::vector<uint32_t>{0xFF0000, 0x0000FF});
  CHECK(draw(kModeTransparent) == std::vector<uint32_t>{0xFFFFFF, 0x0000FF});
  CHECK(draw(kModeAlphaStraight) == std::vector<uint32_t>{0xFF7F7F, 0x0000FF});
  CHECK(draw(kModeCopy) == std::vector<uint32_t>{0xFF0000, 0x0000FF});
}

TEST_CASE_FIXTURE(NumberedFrames, "a frame drawn in pieces, for its data or for progress, draws as it does whole") {
  SetUp(3, 23, RectOfSize(12, 46));
  SUBCASE("all of it") {}
  SUBCASE("some of its rows") { params.sourceRect = {3, 1, 20, 3}; }
  SUBCASE("some of its rows, whole") { params.sourceRect = {3, 0, 20, 3}; }
  const ProgressRecord progress = {[](ProgressMessage, Fixed, void*) { return Error::kNone; }, nullptr};
  const auto scaled = [](Fixed across, Fixed down) {
    return TransformMatrix3x3{{{across, 0, 0}, {0, down, 0}, {0, 0, kFractOne}}};
  };
  // Doubling blends each row with the next, which a piece has to bring along; other scales walk the whole frame.
  const TransformMatrix3x3 transforms[] = {kIdentityMatrix,
                                           kTranspose,
                                           scaled(2 * kFixedOne, 2 * kFixedOne),
                                           scaled(kFixedOne / 2, kFixedOne / 2),
                                           scaled(2 * kFixedOne / 3, 2 * kFixedOne / 3),
                                           scaled(3 * kFixedOne / 4, 3 * kFixedOne / 4),
                                           scaled(3 * kFixedOne / 2, 3 * kFixedOne / 2)};

  for (const CodecQuality accuracy : {kQualityNormal, kQualityHigh}) {
    for (const TransformMatrix3x3& transform : transforms) {
      INFO("accuracy ", accuracy, ", scale ", transform.m[1][1]);
      Transform(transform);
      REQUIRE(Prepare() == Error::kNone);
      params.accuracy = accuracy;
      params.dataLoading = {};
      params.progress = {};
      std::ranges::fill(pixels, 0);
      REQUIRE(Draw(frame) == Error::kNone);
      const auto whole = Numbers();

      std::ranges::fill(pixels, 0);
      params.progress = progress;
      CHECK(Draw(frame) == Error::kNone);
      CHECK(Numbers() == whole);

      std::ranges::fill(pixels, 0);
      Loader loader(frame, 4 * 8);
      params.dataLoading = {Loader::Load, &loader};
      CHECK(Draw(loader.window) == Error::kNone);
      CHECK(Numbers() == whole);
    }
  }
}

TEST_CASE_FIXTURE(NumberedFrames, "a bad band is answered and reported, and the next good one draws") {
  SetUp(2, 20, RectOfSize(2, 20));
  REQUIRE(Prepare() == Error::kNone);
  std::vector<ProgressMessage> messages;
  Loader loader(ByteView(frame).first(5 * 8), 4 * 8);
  Error expected = Error::kBadParameter;
  ByteView data = frame;
  int drawnRows = 0;

  SUBCASE("short") { data = data.first(data.size() - 1); }
  SUBCASE("of no known depth") { Image().depth = 12; }
  SUBCASE("with a source rect outside the image") { params.sourceRect.bottom = 21; }
  SUBCASE("with a buffer of one row") {
    params.dataLoading = {Loader::Load, &loader};
    data = ByteView(loader.window).first(8);
    expected = Error::kCodecFailed;
  }
  SUBCASE("whose data run out") {
    params.dataLoading = {Loader::Load, &loader};
    data = loader.window;
    expected = Error::kCodecDataFlow;
    drawnRows = 3;
  }
  SUBCASE("cancelled") {
    params.progress = {[](ProgressMessage message, Fixed, void* log) {
                         static_cast<decltype(messages)*>(log)->push_back(message);
                         return message == ProgressMessage::kUpdate ? Error::kCancelled : Error::kNone;
                       },
                       &messages};
    expected = Error::kCodecAborted;
    drawnRows = 8;
  }
  CHECK(Draw(data) == expected);
  CHECK(std::ranges::count(Numbers(), 0) == 2 * (20 - drawnRows));
  if (params.progress)
    CHECK(messages == std::vector{ProgressMessage::kOpen, ProgressMessage::kUpdate, ProgressMessage::kClose});

  params.progress = {};
  params.dataLoading = {};
  Describe(2, 20, 32);
  CHECK(Draw(frame) == Error::kNone);
  CHECK(Numbers().back() == 40);
  CHECK(completions.Results() == Results{expected, Error::kNone});
}

TEST_CASE_FIXTURE(Started, "a data-loading routine needs a buffer of two rows, whoever draws") {
  constexpr int kWidth = 4, kHeight = 6;
  const struct {
    const char* name;
    CodecQuality accuracy;
    TransformMatrix3x3 matrix;
  } roads[] = {
      {"blitter", kQualityNormal, kIdentityMatrix},
      {"imaging layer", kQualityHigh, {{{kFixedOne / 2, 0, 0}, {0, kFixedOne / 2, 0}, {0, 0, kFractOne}}}},
      {"turned a quarter",
       kQualityNormal,
       {{{0, kFixedOne, 0}, {-kFixedOne, 0, 0}, {kHeight * kFixedOne, 0, kFractOne}}}},
  };
  for (const int depth : {8, 16, 24, 32}) {
    const int rowBytes = depth == 24 ? 3 * kWidth : kWidth * depth / 8;
    const Bytes frame = Counting(rowBytes * kHeight);
    for (const auto& road : roads) {
      for (const int buffer : {rowBytes, 2 * rowBytes - 1, 2 * rowBytes}) {
        INFO(std::string_view(road.name), ", depth ", depth, ", buffer ", buffer);
        CodecDriver driver(kRawCodecType);
        driver.Describe(kWidth, kHeight, depth);
        TestWorld world(kBgra, kHeight, kHeight);
        world.MakeCurrent();
        world.Fill(0x123456);
        driver.params.port = world.port;
        driver.params.destination = world.Map();
        driver.params.accuracy = road.accuracy;
        driver.Transform(road.matrix);
        REQUIRE(driver.Prepare() == Error::kNone);
        Loader loader(frame, buffer);
        driver.params.dataLoading = {Loader::Load, &loader};

        const bool isEnough = buffer == 2 * rowBytes;
        CHECK(driver.Draw(loader.window) == (isEnough ? Error::kNone : Error::kCodecFailed));
        bool isUntouched = true;
        for (int v = 0; v < kHeight; ++v) {
          for (int h = 0; h < kHeight; ++h) isUntouched &= world.Pixel(h, v) == 0x123456;
        }
        CHECK(isUntouched == !isEnough);
      }
    }
  }
}

TEST_CASE_FIXTURE(NumberedFrames, "scheduled frames appear in turn, each at its time") {
  int direction = 1;
  SUBCASE("forwards") {}
  SUBCASE("backwards") { direction = -1; }
  SlowTime time(direction * kFixedOne);
  time.GoTo(10);
  SetUp(1, 1, RectOfSize(4, 1));
  REQUIRE(Prepare() == Error::kNone);
  for (int i = 0; i < 4; ++i) {
    params.destinationRect = RectOf(0, i, 1, i + 1);
    REQUIRE(Draw(frame, time.At(10 + direction * (2 * i + 1))) == Error::kNone);
  }
  CHECK(Numbers() == std::vector{0, 0, 0, 0});

  CompleteQueuedBand(codec);
  time.GoTo(10 + direction * 4);
  REQUIRE(completions.Reach(3));
  FlushQueuedBands(codec);
  CHECK(Numbers() == std::vector{1, 1, 0, 0});
  CHECK(completions.Results() == Results{Error::kFailed, Error::kNone, Error::kNone, Error::kFailed});
  Close();
}

TEST_CASE_FIXTURE(NumberedFrames, "thirty frames can wait, and closing reports them") {
  SlowTime time;
  SetUp(1, 1, RectOfSize(1, 1));
  REQUIRE(Prepare() == Error::kNone);
  for (int i = 1; i <= 30; ++i) REQUIRE(Draw(frame, time.At(i)) == Error::kNone);
  CHECK(Draw(frame, time.At(31)) == Error::kCodecQueueFull);
  params.transferMode = kModeXor;
  CHECK(Draw(frame, time.At(31)) == Error::kCodecCannotSchedule);

  Close();
  Results expected = {Error::kCodecQueueFull, Error::kCodecCannotSchedule};
  expected.resize(32, Error::kFailed);
  CHECK(completions.Results() == expected);
  CHECK(Numbers() == std::vector{0});
}

TEST_CASE_FIXTURE(NumberedFrames, "what no blitter can do is drawn by the imaging layer, whatever the port's colours") {
  SetUp(2, 2, RectOfSize(2, 2));
  OffscreenWorld world = nullptr;
  REQUIRE(MakeOffscreenWorldOnBuffer(&world, kBgra, &params.destination.bounds, nullptr, nullptr, 0, pixels.data()) ==
          Error::kNone);
  SetCurrentWorld(world, nullptr);
  const RgbColor red = {0xFFFF, 0, 0};
  SetForeRgb(&red);
  params.port = world;

  SUBCASE("a mask without a general transform") {
    uint8_t bits[] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    BitMapRecord mask = {bits, 4, RectOfSize(2, 2)};
    params.maskBits = &mask;
    REQUIRE(Prepare() == Error::kNone);
    CHECK(Draw(frame) == Error::kNone);
    CHECK(Numbers() == std::vector{0, 2, 3, 0});
  }
  SUBCASE("a rect that leaves the map") {
    params.destinationRect = {1, 1, 3, 3};
    REQUIRE(Prepare() == Error::kNone);
    CHECK(Draw(frame) == Error::kNone);
    CHECK(Numbers() == std::vector{0, 0, 0, 1});
  }
  SUBCASE("a one-bit frame") {
    Describe(2, 2, 1);
    REQUIRE(Prepare() == Error::kNone);
    CHECK(Draw(Bytes{0x80, 0, 0, 0, 0x40, 0, 0, 0}) == Error::kNone);
    CHECK(Numbers() == std::vector{0, 0xFFFFFF, 0xFFFFFF, 0});
  }
  CHECK(world->foreRgb == red);
  CHECK(completions.Results() == Results{Error::kNone});
  SetCurrentWorld(nullptr, nullptr);
  DestroyOffscreenWorld(world);
}

/// Draws into an 8-bit world, in colours that its standard table has exactly.
struct OntoIndices : Started, CodecDriver {
  OntoIndices() : CodecDriver(kRawCodecType) {
    world.MakeCurrent();
    params.port = world.port;
    params.destination = world.Map();
    params.destination.rowBytes &= kRowBytesMask;
  }

  std::vector<uint32_t> Colors() const { return {world.Rgb(0, 0), world.Rgb(1, 0)}; }

  TestWorld world{kIndexed8, 2, 1};
};

TEST_CASE_FIXTURE(OntoIndices, "indices follow the description's colours from frame to frame, also when scheduled") {
  SlowTime time;
  Describe(2, 1, 8);
  const Bytes frame = {1, 0, 0, 0};
  REQUIRE(SetDescriptionColorTable(description.Get(), MakeColorTable({{0xFFFF, 0, 0}, {0, 0, 0xFFFF}})) ==
          Error::kNone);
  REQUIRE(Prepare() == Error::kNone);
  CHECK(Draw(frame) == Error::kNone);
  CHECK(Colors() == std::vector<uint32_t>{0x0000FF, 0xFF0000});

  const int32_t seed = NextColorTableSeed();
  CHECK(Draw(frame) == Error::kNone);
  CHECK_MESSAGE(NextColorTableSeed() == seed + 1, "an unchanged table was copied again");

  REQUIRE(SetDescriptionColorTable(description.Get(), MakeColorTable({{0, 0xFFFF, 0}, kBlackRgb})) == Error::kNone);
  CHECK(Draw(frame, time.At(1)) == Error::kNone);
  time.GoTo(1);
  REQUIRE(completions.Reach(3));
  CHECK(Colors() == std::vector<uint32_t>{0x000000, 0x00FF00});
  Close();
}

TEST_CASE_FIXTURE(OntoIndices, "a frame like the last one takes no memory") {
  for (const int depth : {8, 32}) {
    Describe(2, 1, depth);
    REQUIRE(Prepare() == Error::kNone);
    const Bytes frame(8, 1);
    REQUIRE(Draw(frame) == Error::kNone);
    const int32_t free = GetFreeBytes();
    const int32_t seed = NextColorTableSeed();
    for (int i = 0; i < 3; ++i) REQUIRE(Draw(frame) == Error::kNone);
    CHECK(GetFreeBytes() == free);
    CHECK(NextColorTableSeed() == seed + 1);
  }
}

TEST_CASE_FIXTURE(OntoIndices, "direct colour without dither takes the nearest index of its cell") {
  ColorIndexTableHandle table = nullptr;
  REQUIRE(AcquireColorIndexTable(nullptr, world.Device(), &table, 0, nullptr) == Error::kNone);
  // A colour between the table's own, so that the places of its cell differ; the cell's first place is the nearest.
  constexpr int kCells = 32 * 32 * 16;
  int key = 0;
  while (key < kCells && ((*table)->Entries()[key] & 0xFF) == (*table)->Entries()[key] >> 24) ++key;
  REQUIRE(key < kCells);
  const uint8_t nearest = (*table)->Entries()[key] & 0xFF;
  ReleaseColorIndexTable(table);
  const auto widen = [](int five) { return five * 8 + five / 4; };
  const uint32_t color = Argb(0, widen(key >> 9), widen(key >> 4 & 31), (key & 15) * 17);

  Describe(2, 1, 32);
  Bytes frame(8);
  for (int i = 0; i < 2; ++i) Pixels<kArgb>::Store(frame.data(), i, color);
  REQUIRE(Prepare() == Error::kNone);
  CHECK(Draw(frame) == Error::kNone);
  CHECK(world.Pixel(0, 0) == nearest);
  CHECK(world.Pixel(1, 0) == nearest);
  const RgbColor wide = {static_cast<uint16_t>(RedOf(color) * 0x101), static_cast<uint16_t>(GreenOf(color) * 0x101),
                         static_cast<uint16_t>(BlueOf(color) * 0x101)};
  CHECK(nearest == RgbToColorIndex(&wide));
}

TEST_CASE_FIXTURE(OntoIndices, "alpha blends with the colour that an index stands for") {
  Describe(2, 1, 32);
  world.Fill(RgbToColorIndex(&kWhiteRgb));
  params.transferMode = kModeAlphaBlack;
  REQUIRE(Prepare() == Error::kNone);
  CHECK(Draw(Bytes{1, 0, 0, 0, 255, 0, 0, 0}) == Error::kNone);
  CHECK(Colors() == std::vector<uint32_t>{0xFFFFFF, 0x000000});
}

struct Compression : Started, CodecDriver {
  Compression() : CodecDriver(kRawCodecType, kCompressorType) {
    job = {.description = description.Get(), .endLine = 2, .conditions = kBandIsLast, .capabilities = &capabilities};
    job.source = MapOver(pixels, kBgra, RectOfSize(4, 3));
    std::ranges::copy(Counting(pixels.size()), pixels.begin());
    job.source.bounds = {1, 1, 3, 4};
  }

  Bytes Compress(int depth) {
    Describe(3, 2, depth);
    int32_t size = 0;
    REQUIRE(MeasureCompressedImage(codec, description.Get(), nullptr, 0, nullptr, &size) == Error::kNone);
    Bytes output(size, 0xEE);
    job.data = output.data();
    CHECK(CompressBand(codec, &job) == Error::kNone);
    CHECK(Image().dataSize == output.size());
    return output;
  }

  CompressParams job;
};

TEST_CASE_FIXTURE(Compression, "the compressor stores the source rect at the description's depth") {
  const Bytes packed = {23, 22, 21, 27, 26, 25, 31, 30, 29, 39, 38, 37, 43, 42, 41, 47, 46, 45};
  CHECK(Compress(24) == packed);

  // No blitter does this pair; and each frame has a buffer of its own.
  const Bytes narrowed = {0x08, 0x42, 0x0C, 0x63, 0x0C, 0x63, 0, 0, 0x10, 0x84, 0x14, 0xA5, 0x14, 0xA5, 0, 0};
  const Bytes first = Compress(16);
  CHECK(first == narrowed);
  CHECK(Compress(16) == narrowed);

  Bytes flushed;
  job.flush = {[](const uint8_t* data, int32_t size, void* sink) {
                 static_cast<Bytes*>(sink)->insert(static_cast<Bytes*>(sink)->end(), data, data + size);
                 return Error::kNone;
               },
               &flushed};
  Compress(24);
  CHECK(flushed == packed);

  job.flush.routine = [](const uint8_t*, int32_t, void*) { return Error::kDiskFull; };
  job.data = flushed.data();
  CHECK(CompressBand(codec, &job) == Error::kCodecDataFlow);
  job.previous = job.source;
  CHECK(CompressBand(codec, &job) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Compression, "a source that no blitter packs is packed by the imaging layer") {
  job.source = MapOver(pixels, PixelFormat::kB555, RectOfSize(4, 3));
  for (int i = 0; i < 12; ++i) Pixels<PixelFormat::kB555>::Store(pixels.data(), i, i % 3 ? 0x7FFF : 0x7C00);
  job.source.bounds = {1, 1, 3, 4};
  Describe(3, 2, 24);
  REQUIRE(PrepareCompress(codec, &job) == Error::kNone);
  CHECK(capabilities.wantedDepth == 32);
  CHECK(Compress(24) == Bytes{255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255});
}

TEST_CASE_FIXTURE(Compression, "direct colour is compressed to the indices of the description's table") {
  job.source.pixelFormat = kArgb;
  for (int i = 0; i < 12; ++i) Pixels<kArgb>::Store(pixels.data(), i, i % 2 ? 0xFF0000 : 0x0000FF);
  Describe(3, 2, 8);
  const ColorTableHandle colors = MakeColorTable({kWhiteRgb, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}, kBlackRgb});
  REQUIRE(SetDescriptionColorTable(description.Get(), colors) == Error::kNone);

  for (const CodecQuality quality : {kQualityNormal, kQualityHigh}) {
    job.spatialQuality = quality;
    REQUIRE(PrepareCompress(codec, &job) == Error::kNone);
    CHECK(Compress(8) == Bytes{1, 2, 1, 0, 1, 2, 1, 0});
  }
}

TEST_CASE_FIXTURE(Started, "through a flush routine the buffer must hold a row, and nothing is written past it") {
  for (const Rect bounds : {RectOfSize(33, 3), RectOfSize(13, 9), RectOfSize(1, 1)}) {
    TestWorld source(kArgb, bounds);
    source.Paint([](int h, int v) { return 0x10101 * (h * 7 + v * 31) ^ 0x5A3C96; });
    for (const int16_t depth : {1, 2, 4, 8, 16, 24, 32}) {
      CAPTURE(bounds.right);
      CAPTURE(depth);
      int32_t whole = 0;
      const PixelMapHandle map = source.port->pixelMap;
      REQUIRE(QueryMaxCompressedSize(map, nullptr, depth, kQualityNormal, kRawCodecType, kFirstCodec, &whole) ==
              Error::kNone);
      Bytes expected(whole);
      const OwnedHandleTo<ImageDescription> description(AllocateHandle(0).As<ImageDescription>());
      REQUIRE(CompressImageDataFull(map, nullptr, depth, kQualityNormal, kRawCodecType, kFirstCodec, nullptr, 0, 0,
                                    nullptr, nullptr, description.Get(), expected.data()) == Error::kNone);
      expected.resize((*description.Get())->dataSize);
      const int32_t rowBytes = expected.size() / bounds.bottom;

      for (const int32_t room : {1, rowBytes / 2, rowBytes - 1}) {
        if (room < 1) continue;
        CAPTURE(room);
        const Spooled spooled(source, kRawCodecType, depth, room);
        CHECK(spooled.result == Error::kCodecDataFlow);
        CHECK(spooled.Untouched());
        CHECK(spooled.flushed.empty());
      }
      for (const int32_t room : {rowBytes, rowBytes + 3}) {
        CAPTURE(room);
        const Spooled spooled(source, kRawCodecType, depth, room);
        CHECK(spooled.result == Error::kNone);
        CHECK(spooled.flushed == expected);
        CHECK(spooled.GuardsHold());
      }
    }
  }
}

}  // namespace
}  // namespace hvml

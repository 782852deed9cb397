#include "hvml/compression_sequences.h"

#include "compression/manager/stand_in_codec.h"
#include "harness/worlds.h"
#include "hvml/sequences.h"

namespace hvml {
namespace {

using enum PixelFormat;

/// A pixel of a map as a compressor is told of it.
template <PixelFormat kFormat>
uint32_t PixelIn(const PixelMapRecord& map, int x, int y) {
  // The corner of the bounds is an offset from the base address: with bounds that start at (1, 1),
  // pixel (0, 0) is read from row 1, column 1 of the memory.
  return Pixels<kFormat>::Load(map.baseAddress + (map.bounds.top + y) * map.RowBytes(), map.bounds.left + x);
}

/// A sequence through a compressor that notes 'K' for a key frame and 'd' for any other.
struct Stream : Started {
  Stream() {
    // A temporal quality of 0 is how the sequence asks for a key frame. The sizes 100 and 10 let a
    // test tell which attempt's result was kept. They are only reported: no byte is written to the
    // output, which holds just 16. The callback captures this object, so a Stream must stay where
    // it was made.
    codec.compress = [this](CompressParams& params) {
      const bool isKey = params.temporalQuality == 0;
      diary += isKey ? 'K' : 'd';
      params.similarity = isKey ? 0 : likeness;
      (*params.description)->dataSize = isKey ? 100 : 10;
      if (inspect) inspect(params);
      return Error::kNone;
    };
  }
  // Runs before the members are destroyed, so the compressor and the description still exist while
  // the sequence closes.
  ~Stream() { CloseSequence(sequence); }

  Error Open(const TestWorld& source, int16_t depth, CodecQuality temporal = 0, int32_t keyFrameRate = 0,
             PixelMapHandle previous = nullptr) {
    // Lets a test open one sequence after another. On the first call the sequence is still null,
    // and the result is ignored.
    CloseSequence(sequence);
    return OpenCompressionSequence(&sequence, source.port->pixelMap, previous, nullptr, nullptr, depth, kTestCodecType,
                                   kFirstCodec, kQualityNormal, temporal, keyFrameRate, nullptr, 0, description);
  }

  Error Frame(const TestWorld& source, uint16_t flags = 0, const Rect* rect = nullptr,
              const CompletionRecord* completion = nullptr) {
    return CompressNextFrame(sequence, source.port->pixelMap, rect, flags, output, &size, &similarity, completion);
  }

  std::string Frames(int count, uint16_t flags = 0) {
    // Compresses the same world each time. A frame that is tried twice adds two letters, so the
    // diary can be longer than the count.
    for (int i = 0; i < count; ++i) CHECK(Frame(world, flags) == Error::kNone);
    return std::exchange(diary, {});
  }

  StandInCodec codec{kCompressorType, kCodecDoesTemporal};
  TestWorld world{kArgb, 6, 3};
  const ImageDescriptionHandle description = AllocateHandle(0).As<ImageDescription>();
  SequenceId sequence = nullptr;

  // What the compressor reports for a frame that is not a key frame. It is a Fixed, while the
  // sequence answers with a byte: 200.0 comes back as 200.
  Fixed likeness = 200 * kFixedOne;
  std::function<void(CompressParams&)> inspect;
  std::string diary;
  uint8_t output[16];
  int32_t size = 0;
  uint8_t similarity = 0;
};

struct Completions {
  int count = 0;
  // The record carries a pointer to this very object, so a copy would go on counting in the
  // original.
  CompletionRecord record = {[](Error result, uint16_t flags, void* self) {
                               CHECK((result == Error::kNone && flags == kFrameDone));
                               ++static_cast<Completions*>(self)->count;
                             },
                             this};
};

TEST_CASE_FIXTURE(Stream, "key frames come at their interval, and when they are asked for") {
  for (const uint16_t flags : {uint16_t{0}, uint16_t{kCallerKeysByInterval}}) {
    REQUIRE(Open(world, 0, kQualityNormal, 4) == Error::kNone);
    // An interval of 4 puts keys at frames 1, 5 and 9, which leaves the tenth as the first after a
    // key. The forced key below is the eleventh.
    CHECK(Frames(10, flags) == "KdddKdddKd");
    CHECK((size == 10 && similarity == 200));
    CHECK(Frames(1, flags | kCallerForcesKeyFrame) == "K");
    CHECK((size == 100 && similarity == 0));

    int32_t number = 0;
    GetCompressionFrameNumber(sequence, &number);
    CHECK(number == 11);
  }
}

TEST_CASE_FIXTURE(Stream, "a frame that is unlike the last is done again as a key frame") {
  REQUIRE(Open(world, 0, kQualityNormal, 6) == Error::kNone);
  likeness = 25 * kFixedOne;
  // Five frames give six letters: the fifth was tried as a difference and then done again as a
  // key. The same likeness of 25 was enough for the second to the fourth, so more is demanded as
  // the key frame at 6 comes nearer.
  CHECK(Frames(5) == "KddddK");

  likeness = kFixedOne / 2;
  Completions done;
  CHECK(Frame(world, 0, nullptr, &done.record) == Error::kNone);
  CHECK(std::exchange(diary, {}) == "dK");
  // The caller hears of the frame once, with the size of the key frame and not that of the attempt
  // given up.
  CHECK((done.count == 1 && size == 100 && similarity == 0));
  // With keys left to the interval, even so unlike a frame is kept as it is.
  CHECK(Frames(1, kCallerKeysByInterval) == "d");

  const FlushRecord refusing = {[](const uint8_t*, int32_t, void*) { return Error::kFailed; }, nullptr};
  SetCompressionFlushProc(sequence, &refusing, sizeof output);
  // A flush procedure also keeps the frame from being done again. The likeness of one half is
  // answered as 1, which stays distinct from the 0 of a key frame.
  CHECK(Frames(1) == "d");
  CHECK((size == 10 && similarity == 1));
}

TEST_CASE_FIXTURE(Stream, "the compressor is shown the previous frame, the sequence's or the caller's") {
  // Larger than the world and with its corner at (-1, -1), so the caller's map matches the source
  // neither in size nor in origin.
  TestWorld callers(kArgb, RectOf(-1, -1, 5, 9));
  for (const PixelMapHandle previous : {PixelMapHandle{}, callers.port->pixelMap}) {
    REQUIRE(Open(world, 0, kQualityNormal, 100, previous) == Error::kNone);
    std::vector<uint32_t> seen;
    inspect = [&](CompressParams& params) {
      // The key frame that opens the sequence is given no previous frame and so adds nothing here.
      if (params.previous.baseAddress) seen.push_back(PixelIn<kArgb>(params.previous, 5, 2) & kRgbBits);
    };
    for (const uint32_t pixel : {1, 2, 3, 4}) {
      world.SetPixel(5, 2, pixel);
      Frames(1, pixel == 3 ? 0 : kCallerKeepsPreviousSource);
    }
    // The second frame sees 1 and the third sees 2. The third is not kept, so the fourth sees 2
    // again instead of 3.
    CHECK(seen == std::vector<uint32_t>{1, 2, 2});

    OffscreenWorld buffer = nullptr;
    // The sequence has a buffer to hand out only if the caller did not bring one.
    CHECK(Failed(GetCompressionPreviousBuffer(sequence, &buffer)) == (previous != nullptr));
  }
  CHECK(callers.Rgb(5, 2) == 4);

  // As large as the image, 6 by 3, but one row and one column past the map's end at 5 and 9. Such
  // a previous frame is not used, so a key frame comes long before the interval of 100.
  const Rect reachesOut = RectOf(3, 4, 6, 10);
  SetCompressionPreviousFrame(sequence, callers.port->pixelMap, &reachesOut);
  CHECK(Frames(1) == "K");
}

TEST_CASE_FIXTURE(Stream, "the previous frame can be the frame as it decompresses") {
  // Compresses to the raw type, so the library can decompress the result. It writes 0x55 bytes
  // whatever the source holds, which tells the decoded frame from a copy of the source.
  StandInCodec asRaw(kCompressorType, kCodecDoesTemporal, kRawCodecType);
  asRaw.compress = [](CompressParams& params) {
    std::fill_n(params.data, 4, 0x55);
    (*params.description)->dataSize = 4;
    return Error::kNone;
  };
  const TestWorld pixel(kArgb, 1, 1);
  REQUIRE(OpenCompressionSequence(&sequence, pixel.port->pixelMap, nullptr, nullptr, nullptr, 0, kRawCodecType,
                                  asRaw.component, 0, kQualityNormal, 0, nullptr, 0, description) == Error::kNone);
  CHECK(Frame(pixel, kCallerKeepsPreviousDecoded) == Error::kNone);

  OffscreenWorld buffer = nullptr;
  REQUIRE(GetCompressionPreviousBuffer(sequence, &buffer) == Error::kNone);
  CHECK((PixelIn<kArgb>(**buffer->pixelMap, 0, 0) & kRgbBits) == 0x555555);
  CHECK(size == 4);
  // The local compressor is destroyed before the fixture's destructor runs, so the sequence has to
  // be closed here.
  CloseSequence(sequence);
}

TEST_CASE_FIXTURE(Stream, "the source is read in place only if the compressor can take it as it is") {
  TestWorld bits(kIndexed1, 64, 4), reordered(kBgra, 6, 3);
  const struct {
    const TestWorld& source;
    Rect rect;
    CodecCapabilities capabilities;
    uint16_t flags;
    bool inPlace;
  } kCases[] = {
      {world, RectOf(1, 1, 3, 4), {.wantedDepth = 32}, 0, true},
      {world, RectOf(1, 1, 3, 4), {.wantedDepth = 16}, 0, false},
      {world, RectOf(1, 1, 9, 4), {.wantedDepth = 32}, 0, false},
      {world, RectOf(1, 1, 3, 4), {.wantedDepth = 32, .extraColumns = 1}, 0, false},
      {world, RectOf(1, 1, 3, 4), {.wantedDepth = 32, .extraColumns = 1}, kCallerKeysByInterval, true},
      {world, RectOf(1, 1, 3, 4), {.wantedDepth = 32, .extraRows = 1}, kCallerKeysByInterval, false},
      {reordered, RectOf(0, 0, 3, 6), {.wantedDepth = 32}, 0, false},
      {bits, RectOf(0, 32, 4, 40), {.wantedDepth = 1}, 0, true},
      {bits, RectOf(0, 3, 4, 40), {.wantedDepth = 1}, 0, false},
      {bits, RectOf(0, 3, 4, 40), {.flags = kCapabilityAnyAlignment, .wantedDepth = 1}, 0, true},
  };
  for (const auto& c : kCases) {
    CAPTURE(&c - kCases);
    codec.capabilities = c.capabilities;
    inspect = [&](CompressParams& params) {
      // In place, the compressor gets the caller's own memory, with the rectangle as bounds.
      // Otherwise it gets a buffer of the rectangle's size whose bounds start at 0.
      CHECK((params.source.baseAddress == c.source.Map().baseAddress) == c.inPlace);
      CHECK(params.source.bounds == (c.inPlace ? c.rect : RectOfSize(c.rect.Width(), c.rect.Height())));
      CHECK(params.source.pixelSize == c.capabilities.wantedDepth);
      // The whole image comes as one band, and each case opens its own sequence, so each frame is
      // a first one.
      CHECK(params.conditions == (kBandIsFirst | kBandIsLast | kBandOfFirstFrame));
    };
    REQUIRE(Open(c.source, 0) == Error::kNone);
    CHECK(Frame(c.source, c.flags, &c.rect) == Error::kNone);
    CHECK(std::exchange(diary, {}) == "K");
  }
}

TEST_CASE_FIXTURE(Stream, "the buffer repeats the image's edges, and is dithered down to indexed colour") {
  // Each pixel spells out its place: row 1, column 5 is 0x105.
  world.Paint([](int h, int v) { return v << 8 | h; });
  // Makes a buffer of 8 by 4 from the image of 6 by 3. Columns 6 and 7 repeat column 5, row 3
  // repeats row 2, and the corner at (7, 3) repeats the last pixel, 0x205.
  codec.capabilities = {.wantedDepth = 32, .extraColumns = 2, .extraRows = 1, .bandHeight = 4, .bandIncrement = 4};
  inspect = [](CompressParams& params) {
    CHECK(PixelIn<kArgb>(params.source, 7, 1) == 0x105);
    CHECK(PixelIn<kArgb>(params.source, 2, 3) == 0x202);
    CHECK(PixelIn<kArgb>(params.source, 7, 3) == 0x205);
  };
  REQUIRE(Open(world, 0) == Error::kNone);
  CHECK(Frames(1) == "K");

  world.Fill(0x1A801A);
  codec.capabilities = {.wantedDepth = 8};
  bool isEven = false;
  inspect = [&](CompressParams& params) {
    const auto at = [&](int x) { return PixelIn<kIndexed8>(params.source, x, 0); };
    // The world has a single colour, so neighbours that differ can only come from dithering.
    isEven = at(0) == at(1) && at(1) == at(2) && at(2) == at(3);
  };
  REQUIRE(Open(world, 8) == Error::kNone);
  CHECK((Frames(1) == "K" && !isEven));
  // With keys left to the interval, the same colour is converted without dithering.
  CHECK((Frames(1, kCallerKeysByInterval) == "K" && isEven));
  CHECK((*description)->colorTableId == 8);
}

TEST_CASE_FIXTURE(Stream, "an asynchronous frame's results come with its completion") {
  codec.capabilities.flags = kCapabilityAsynchronous;
  CompletionRecord report{};
  // Keeps a copy of the completion, because the parameters are gone by the time the test signals
  // it.
  inspect = [&](CompressParams& params) { report = params.completion; };
  REQUIRE(Open(world, 0) == Error::kNone);

  Completions done;
  CHECK(CompressNextFrame(sequence, world.port->pixelMap, nullptr, 0, output, &size, nullptr, &done.record) ==
        Error::kNone);
  // The compressor has already returned and set its size of 100, yet nothing reaches the caller
  // before the completion is signalled.
  CHECK((done.count == 0 && size == 0));
  SignalBandComplete(sequence, Error::kNone, kFrameDone, &report);
  CHECK((done.count == 1 && size == 100));
  // The first K is left over from the asynchronous frame, whose letter was never taken; this frame
  // adds the second.
  CHECK(Frames(1) == "KK");
}

TEST_CASE_FIXTURE(Stream, "a compressor that will not be prepared gives way to the next") {
  StandInCodec fastest(kCompressorType);
  // Makes this compressor the slower one, so the other is tried first. The version in the
  // description then shows which of them did the work.
  codec.info.compressSpeed = 9;
  codec.info.version = 5;
  fastest.prepareResult = Error::kCodecCannotDo;
  REQUIRE(Open(world, 0) == Error::kNone);
  CHECK(Frames(2) == "KK");
  CHECK((*description)->version == 5);

  codec.prepareResult = Error::kBadInstance;
  REQUIRE(Open(world, 0) == Error::kNone);
  // With both compressors refusing, opening still succeeds and the frame fails, with an error that
  // is not the compressor's own. The sequence outlives that and works as soon as one can be
  // prepared.
  CHECK(Frame(world) == Error::kOutOfMemory);
  codec.prepareResult = Error::kNone;
  CHECK(Frames(1) == "K");
  // Closed while the second compressor, a local of this test, still exists.
  CloseSequence(sequence);
}

TEST_CASE_FIXTURE(Stream, "settings reach the compressor, and a closed sequence takes none") {
  REQUIRE(Open(world, 0) == Error::kNone);
  const DataRateRecord rate = {.bytesPerSecond = 9000};
  CHECK(SetCompressionDataRate(sequence, &rate) == Error::kNone);
  CHECK(SetCompressionQuality(sequence, 77, 0) == Error::kNone);
  CHECK(SetSequenceFrameParameter(sequence, 42) == Error::kNone);
  CHECK(SetCompressionFrameNumber(sequence, 8) == Error::kNone);
  inspect = [](CompressParams& params) {
    CHECK((params.dataRate->bytesPerSecond == 9000 && params.spatialQuality == 77));
    CHECK((params.frameParameter == 42 && params.frameNumber == 8));
  };
  // The checks sit in the callback, so the K also proves that they ran.
  CHECK(Frames(1) == "K");

  CloseSequence(sequence);
  // The id still has its old value here, and calls that use it are refused.
  CHECK(SetKeyFrameInterval(sequence, 1) == Error::kBadParameter);
  CHECK(Frame(world) == Error::kBadParameter);
  // Closing has to give back the component instance that the sequence opened.
  CHECK(OpenInstanceCount(codec.component) == 0);

  codec.info.formatCapabilities = 1;
  StandInCodec changesRegistry(kCompressorType, 0, "more"_cc);
  CHECK(Open(world, 0) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Started, "a moving square survives the library's own temporal codecs") {
  const struct {
    FourCc type;
    int16_t depth;
  } kCases[] = {{"rle "_cc, 32}, {"rle "_cc, 16}, {"rle "_cc, 1}, {"smc "_cc, 8}};

  for (const auto& c : kCases) {
    for (const uint16_t flags : {kCallerKeepsPreviousSource, kCallerKeepsPreviousDecoded}) {
      CAPTURE(c.depth);
      CAPTURE(flags);
      // Both are 37 by 14, but the source starts at (5, 5) and the screen at (0, 0), so a mix-up
      // of origins would show.
      TestWorld source(kBgra, RectOf(5, 5, 19, 42)), shown(kArgb, 37, 14);
      const PixelMapHandle map = source.port->pixelMap;
      const auto description = AllocateHandle(0).As<ImageDescription>();
      SequenceId writer = nullptr, reader = nullptr;
      REQUIRE(OpenCompressionSequence(&writer, map, nullptr, nullptr, nullptr, c.depth, c.type, kFirstCodec,
                                      kQualityLossless, kQualityLossless, 3, nullptr, 0, description) == Error::kNone);
      int32_t size = 0;
      REQUIRE(QueryMaxCompressedSize(map, nullptr, c.depth, kQualityLossless, c.type, kFirstCodec, &size) ==
              Error::kNone);
      // Sized for the largest result that the library predicts. From here on, size holds the
      // length of the latest frame.
      Bytes frame(size);

      for (int step = 0; step < 5; ++step) {
        // A black square of 4 by 4 on white moves right by one pixel each step. These two colours
        // survive every depth tested, down to 1 bit.
        source.Paint(
            [&](int h, int v) { return Contains(RectOf(8, 9 + step, 12, 13 + step), PointAt(h, v)) ? 0 : ~0u; });
        uint8_t similarity = 0;
        REQUIRE(CompressNextFrame(writer, map, nullptr, flags, frame.data(), &size, &similarity, nullptr) ==
                Error::kNone);
        // With an interval of 3, steps 0 and 3 are key frames, which answer a similarity of 0.
        CHECK((similarity == 0) == (step % 3 == 0));
        // The reader waits for the first compressed frame, because it is opened from the
        // description that the writer fills in.
        if (!reader) {
          OpenDecompressionSequence(&reader, description, shown.port, nullptr, nullptr, nullptr, kModeCopy, nullptr, 0,
                                    kQualityNormal, Component::kNone);
        }
        CHECK(DecompressNextFrameSized(reader, frame.data(), size, 0, nullptr, nullptr) == Error::kNone);
        // Compared after each step, since a difference frame builds on what earlier ones left on
        // the screen.
        CHECK(shown.Sketch() == source.Sketch());
      }
      CloseSequence(reader);
      CloseSequence(writer);
    }
  }
}

TEST_CASE("a sequence that is left open goes with the library") {
  SequenceId sequence = nullptr;
  {
    const Started library;
    const TestWorld source(kBgra, 4, 4);
    const auto description = AllocateHandle(0).As<ImageDescription>();
    REQUIRE(OpenCompressionSequence(&sequence, source.port->pixelMap, nullptr, nullptr, nullptr, 8, kRawCodecType,
                                    kFirstCodec, 0, 0, 0, nullptr, 0, description) == Error::kNone);
    uint8_t output[32];
    CHECK(CompressNextFrame(sequence, source.port->pixelMap, nullptr, 0, output, nullptr, nullptr, nullptr) ==
          Error::kNone);
  }
  // A new run of the library must refuse the id of a sequence that ended with the old run.
  const Started again;
  CHECK(CloseSequence(sequence) == Error::kBadParameter);
}

}  // namespace
}  // namespace hvml

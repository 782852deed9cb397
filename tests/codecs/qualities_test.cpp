// What the qualities of a compression sequence make of the built-in compressors' frames.
#include "harness/worlds.h"
#include "hvml/compression_sequences.h"
#include "hvml/sequences.h"

namespace hvml {
namespace {

using enum PixelFormat;

/// A still background, with a square that moves on by 8 pixels a frame.
uint32_t SceneAt(int h, int v, int frame, bool indexed) {
  const bool square = h >= 8 + 8 * frame && h < 24 + 8 * frame && v >= 16 && v < 32;
  const uint32_t ground = (h * 7 + v * 13) % 200;
  if (indexed) return square ? 35 : 16 + ground;
  return square ? 0xFFFF9020 : 0xFF000000 | ground << 16 | (200 - ground) << 8 | (ground ^ v);
}

TEST_CASE_FIXTURE(Started,
                  "temporal quality 0 makes every frame a key frame, and any other builds frames on the last") {
  // Each codec's frame says in its first byte whether it is a key frame.
  const struct {
    FourCc type;
    int16_t depth;
    bool (*isKey)(uint8_t first);
  } kCodecs[] = {{"cvid"_cc, 32, [](uint8_t first) { return first == 0; }},
                 {"rle "_cc, 32, [](uint8_t first) { return first == 0x40; }},
                 {"smc "_cc, 8, [](uint8_t first) { return (first & 0x40) == 0; }}};
  for (const auto& c : kCodecs) {
    for (const CodecQuality temporal : {kQualityLowest, kQualityNormal}) {
      CAPTURE(c.type >> 24);
      CAPTURE(temporal);
      const bool indexed = c.depth == 8;
      const TestWorld source(indexed ? kIndexed8 : kArgb, 128, 64);
      const PixelMapHandle map = source.port->pixelMap;
      const auto description = AllocateHandle(0).As<ImageDescription>();
      SequenceId sequence = nullptr;
      REQUIRE(OpenCompressionSequence(&sequence, map, nullptr, nullptr, nullptr, c.depth, c.type, kFirstCodec,
                                      kQualityNormal, temporal, 0, nullptr, 0, description) == Error::kNone);
      int32_t room = 0;
      REQUIRE(QueryMaxCompressedSize(map, nullptr, c.depth, kQualityNormal, c.type, kFirstCodec, &room) ==
              Error::kNone);
      Bytes frame(room);
      int32_t keySize = 0;
      for (int number = 0; number < 4; ++number) {
        CAPTURE(number);
        source.Paint([&](int h, int v) { return SceneAt(h, v, number, indexed); });
        int32_t size = 0;
        uint8_t similarity = 0xEE;
        REQUIRE(CompressNextFrame(sequence, map, nullptr, kCallerKeepsPreviousSource, frame.data(), &size, &similarity,
                                  nullptr) == Error::kNone);
        const bool key = temporal == 0 || number == 0;
        CHECK(c.isKey(frame[0]) == key);
        CHECK((similarity == 0) == key);
        if (number == 0) keySize = size;
        if (!key) CHECK(size < keySize / 2);
      }
      CloseSequence(sequence);
      ReleaseHandle(Handle(description));
    }
  }

  // These have no frames that build on others.
  const TestWorld source(kArgb, 16, 8);
  for (const FourCc type : {"raw "_cc, "yuv2"_cc}) {
    CAPTURE(type >> 24);
    for (const CodecQuality temporal : {kQualityLowest, kQualityNormal}) {
      const auto description = AllocateHandle(0).As<ImageDescription>();
      SequenceId sequence = nullptr;
      CHECK(OpenCompressionSequence(&sequence, source.port->pixelMap, nullptr, nullptr, nullptr, 0, type, kFirstCodec,
                                    kQualityNormal, temporal, 0, nullptr, 0,
                                    description) == (temporal == 0 ? Error::kNone : Error::kNoCodec));
      CloseSequence(sequence);
      ReleaseHandle(Handle(description));
    }
  }
}

}  // namespace
}  // namespace hvml

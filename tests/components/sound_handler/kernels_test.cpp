/*
 * Checks the sample kernels without a movie: conversion for an output, reversal of frames, and the
 * layout read from a description. The conversion and reversal cases change a byte buffer in place,
 * while the SampleForm passed beside it keeps step with what the bytes have become. Two more cases
 * drive a SoundTime with a microsecond counter of their own, so ten minutes of sound pass without
 * waiting.
 */
#include <vector>

#include "components/clocks/sound_time.h"
#include "components/sound_handler/samples.h"
#include "harness/test.h"

namespace hvml::sound_handler {
namespace {

using Bytes = std::vector<uint8_t>;

SampleForm FormOf(FourCc format, int16_t channels, int16_t bits, const Bytes& bytes) {
  const Layout layout = {.packetFrames = 1, .packetBytes = channels * bits / 8};
  return {format, channels, bits, layout, static_cast<int32_t>(bytes.size())};
}

TEST_CASE("samples are converted only as far as the output needs") {
  // Read as 16-bit big-endian, the high bytes are 0x10, 0xF0, 0x7F and 0x80. For an 8-bit output
  // they become unsigned, 0x90, 0x70, 0xFF and 0x00, and mixing each pair to mono leaves 0x80 and
  // 0x7F. The 24-bit and kSoundInteger32 rows stay as stored even for an output with neither
  // ability.
  const Bytes stored = {0x10, 0x01, 0xF0, 0x03, 0x7F, 0x05, 0x80, 0x07};
  const struct {
    FourCc format;
    int16_t channels;
    int16_t bits;
    OutputAbilities output;
    Bytes converted;
    int32_t frameBytes;
  } cases[] = {
      {kSoundBigEndian, 2, 16, {true, true}, stored, 4},
      {kSoundBigEndian, 2, 16, {true, false}, {0x90, 0x70, 0xFF, 0x00}, 2},
      {kSoundBigEndian, 2, 16, {false, false}, {0x80, 0x7F}, 1},
      {kSoundLittleEndian, 1, 16, {true, false}, {0x81, 0x83, 0x85, 0x87}, 1},
      {kSoundBigEndian, 1, 32, {true, true}, {0x10, 0xF0, 0x7F, 0x80}, 2},
      {kSoundLittleEndian, 1, 32, {true, true}, {0x01, 0x03, 0x05, 0x07}, 2},
      {kSoundLittleEndian, 1, 32, {false, false}, {0x83, 0x87}, 1},
      {kSoundBigEndian, 2, 24, {false, false}, stored, 6},
      {kSoundInteger32, 1, 32, {false, false}, stored, 4},
  };
  for (const auto& [format, channels, bits, output, converted, frameBytes] : cases) {
    Bytes bytes = stored;
    SampleForm form = FormOf(format, channels, bits, bytes);
    ConvertForOutput(form, bytes.data(), output);
    // Conversion can shrink the sound within its buffer, so the bytes past the new byteCount are
    // leftovers and must not be compared.
    bytes.resize(form.byteCount);
    CHECK(bytes == converted);
    CHECK(form.layout.packetBytes == frameBytes);
  }
}

TEST_CASE("frames are turned once for each change of direction") {
  const auto reversed = [](FourCc format, int16_t channels, int16_t bits, Bytes bytes) {
    SampleForm form = FormOf(format, channels, bits, bytes);
    SetOrder(form, bytes.data(), false);
    // The form remembers which way its frames lie, so asking again for the same direction does
    // nothing. A second turn would bring 3, 2, 1 back to 1, 2, 3.
    SetOrder(form, bytes.data(), false);
    return bytes;
  };
  CHECK(reversed(kSoundRaw, 1, 8, {1, 2, 3}) == Bytes{3, 2, 1});
  CHECK(reversed(kSoundBigEndian, 1, 16, {1, 2, 3, 4, 5, 6}) == Bytes{5, 6, 3, 4, 1, 2});
  CHECK(reversed(kSoundBigEndian, 1, 24, {1, 2, 3, 4, 5, 6}) == Bytes{1, 2, 3, 4, 5, 6});
  // Here bytes change as well as move: the 0xFF at the end comes out in front as 0xDF.
  CHECK(reversed(kSoundTove6, 1, 8, {0x01, 0x00, 0x55, 0x01, 0xFF}) == Bytes{0xDF, 0x00, 0x55, 0x20, 0x00});
}

TEST_CASE("a description with senseless counts has no layout") {
  const SoundSampleDescription good = {.header = {52, kSoundIma4},
                                       .version = 1,
                                       .channelCount = 1,
                                       .sampleSize = 16,
                                       .sampleRate = 22050u << 16,
                                       .samplesPerPacket = 64,
                                       .bytesPerFrame = 34};
  // 130 frames hold two whole packets of 64, which makes 2 * 34 = 68 bytes; the two frames left
  // over add nothing.
  CHECK(LayoutOf(good)->BytesOf(130) == 68);
  for (const auto spoil :
       {+[](SoundSampleDescription& d) { d.channelCount = 0; }, +[](SoundSampleDescription& d) { d.sampleSize = -8; },
        +[](SoundSampleDescription& d) { d.samplesPerPacket = -1; },
        +[](SoundSampleDescription& d) { d.bytesPerFrame = 0; }}) {
    // A fresh copy each time, so that one senseless field alone has to be enough for the error.
    SoundSampleDescription bad = good;
    spoil(bad);
    CHECK(LayoutOf(bad).error() == Error::kBadSoundCompression);
  }
  const ByteView cut(reinterpret_cast<const uint8_t*>(&good), 35);
  CHECK(ReadDescription(cut).error() == Error::kBadSoundCompression);
  // What needs no layout takes the fields that are whole.
  const SoundSampleDescription fields = ReadFields(cut);
  CHECK(fields.channelCount == 1);
  CHECK(fields.sampleSize == 16);
  CHECK(fields.sampleRate == 0);
}

TEST_CASE("sound time keeps within a frame of an output that runs fast or slow") {
  constexpr uint32_t kStep = 20'000;
  constexpr double kPictureFrame = 1e6 / 30;
  for (const uint32_t rate : {22050u << 16, kSoundReferenceRate}) {
    // A time that ignored the reports would be 3 seconds out after 30,000 steps of 20 ms at speed
    // 0.995, about ninety picture frames.
    for (const double speed : {0.995, 1.0, 1.005}) {
      clocks::SoundTime time;
      uint32_t now = 0xFF000000;  // Soon wraps.
      CHECK(time.Read(now) == 0);

      uint64_t last = 0;
      double worst = 0;
      bool advances = true;
      for (int step = 0; step < 30'000; ++step, now += kStep) {
        const double played = speed * step * kStep;
        time.Report(now, static_cast<int64_t>(played / 1e6 * rate / kFixedOne), rate);
        // By the first such report the other output has played about a second, so a count of 5
        // frames must not pull the time back.
        if (step % 100 == 50) time.Report(now, 5, rate);  // A second output starts.
        const uint64_t told = time.Read(now);
        advances &= step == 0 || told > last;
        last = told;
        worst = std::max(worst, std::abs(static_cast<double>(told) - played));
      }
      CHECK(advances);
      CHECK(worst < kPictureFrame);
    }
  }
}

TEST_CASE("sound time read many times a millisecond keeps real time, and rises within the millisecond") {
  constexpr uint32_t kMillisecond = 1000;
  for (const int reads : {2, 999, 5000}) {
    CAPTURE(reads);
    clocks::SoundTime time;
    uint32_t now = 0xFFFF0000;  // Soon wraps.
    time.Report(now, 0, 22050u << 16);
    uint64_t last = 0;
    bool rises = true;
    bool keepsTime = true;
    for (uint64_t elapsed = 0; elapsed < 200 * kMillisecond; elapsed += kMillisecond, now += kMillisecond) {
      for (int read = 0; read < reads; ++read) {
        const uint64_t told = time.Read(now);
        // The counter stands still within a millisecond, so each read has to add something itself.
        // Only 1000 different microseconds fit before the next one, hence reads from the 1000th on
        // may repeat the last answer.
        rises &= told > last || (last == 0 && told == 0) || read >= static_cast<int>(kMillisecond);
        keepsTime &= told >= elapsed && told < elapsed + kMillisecond;
        last = told;
      }
    }
    CHECK(rises);
    CHECK(keepsTime);
  }
}

}  // namespace
}  // namespace hvml::sound_handler

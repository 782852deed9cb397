/*
 * Checks the sound codecs and the resampler against known values, against slow models written out
 * from the formulas, and against themselves. The G.711 tables and encoders are held to intervals
 * computed for each code, and the resampler to a model that sees the whole stream at once. IMA,
 * TOVE and the resampler carry state from call to call, so the same data is also run in pieces,
 * where a lost or stale state would show as a difference. Lossy codecs are compared with a sine
 * tone within a tolerance.
 */
#include <cmath>

#include "harness/test.h"
#include "sound/codecs/g711.h"
#include "sound/codecs/ima.h"
#include "sound/codecs/pcm.h"
#include "sound/codecs/resampler.h"
#include "sound/codecs/tove.h"

namespace hvml::sound {
namespace {

using Samples = std::vector<int16_t>;

// A sine of amplitude 20000 that starts at 0, one channel, truncated towards zero. At 0.05 radians
// a period is about 126 frames; at 2.9, close to pi, neighbouring samples nearly alternate in
// sign, which is hard on interpolation.
Samples Tone(int frames, double radiansPerFrame) {
  Samples tone(frames);
  for (int i = 0; i < frames; ++i) tone[i] = static_cast<int16_t>(20000 * std::sin(i * radiansPerFrame));
  return tone;
}

TEST_CASE("G.711 gives the standard's code words and values") {
  // 255 and 256 lie on either side of the border between segments 0 and 1. Both of the most
  // negative samples share a code, since their interval is 1024 wide.
  const std::pair<int16_t, uint8_t> aLaw[] = {{-32768, 0x2A}, {-32767, 0x2A}, {0, 0xD5},   {1, 0xD5},
                                              {-1, 0x55},     {255, 0xDA},    {256, 0xC5}, {32767, 0xAA}};
  for (const auto& [sample, byte] : aLaw) CHECK(EncodeALaw(sample) == byte);
  const std::pair<int16_t, uint8_t> muLaw[] = {{0, 0xFF},     {1, 0xFF},      {-1, 0x7F},    {32767, 0x80},
                                               {32635, 0x80}, {-32768, 0x02}, {-32767, 0x02}};
  for (const auto& [sample, byte] : muLaw) CHECK(EncodeMuLaw(sample) == byte);

  // Codes decode to the middle of their interval, so A-law has no zero: its two smallest codes
  // give 8 and -8. In µ-law the two smallest both give 0.
  CHECK(Samples{kALawSamples[0xD5], kALawSamples[0x55], kALawSamples[0x2A]} == Samples{8, -8, -32256});
  CHECK(Samples{kMuLawSamples[0xFF], kMuLawSamples[0x7F], kMuLawSamples[0], kMuLawSamples[0x80], kMuLawSamples[2]} ==
        Samples{0, 0, -32124, 32124, -30076});

  // Byte 0 is left out because µ-law never encodes to it: -32124 goes out as 0x02. 0x7F is left
  // out for µ-law since it decodes to 0, which encodes as 0xFF.
  for (int byte = 1; byte < 256; ++byte) {
    CHECK(EncodeALaw(kALawSamples[byte]) == byte);
    if (byte != 0x7F) CHECK(EncodeMuLaw(kMuLawSamples[byte]) == byte);
  }
}

/// A quantisation interval of G.711, in 16-bit magnitudes: a code stands for [low, high) and decodes to its middle.
struct Interval {
  int low, high, middle;
  bool positive;

  int Value() const { return positive ? middle : -middle; }
};

/// A-law: the even bits are inverted on the line, and a set sign bit means positive. Segment 0 has the width of
/// segment 1; each segment after it is twice as wide as the one before.
Interval ALawInterval(uint8_t byte) {
  // For 0xC5 the character is 0x90: positive, segment 1, step 0. The segment starts at 128 << 1 =
  // 256 with steps of 16, so the code stands for [256, 272) and decodes to 264.
  const int character = byte ^ 0x55, segment = character >> 4 & 7, step = character & 0xF;
  const int start = segment == 0 ? 0 : 128 << segment, width = segment == 0 ? 16 : 8 << segment;
  return {start + step * width, start + (step + 1) * width, start + step * width + width / 2, (character & 0x80) != 0};
}

/// µ-law: the magnitude bits are inverted on the line. The segments end at 31, 95, 223 .. 8159 in 14-bit units, each
/// of 16 steps of 2, 4, 8 .. 256, and the first step of all is half as wide, centred on 0.
Interval MuLawInterval(uint8_t byte) {
  // The sign bit is not inverted. 0xFE gives 0x81: segment 0, step 1, with start -1 and width 2,
  // so 1 to 3 in 14-bit units. Times 4 that is [4, 12), with its middle at 8.
  const int character = byte ^ 0x7F, segment = character >> 4 & 7, step = character & 0xF;
  const int start = (32 << segment) - 33, width = 2 << segment;
  // The first step would run from -1 to 1; cutting it at 0 leaves [0, 4) in 16-bit units, while
  // its middle stays 0.
  return {4 * std::max(start + step * width, 0), 4 * (start + (step + 1) * width),
          4 * (start + step * width + width / 2), (character & 0x80) != 0};
}

TEST_CASE("G.711 codes every sample into the interval that holds it, and decodes to the interval's middle") {
  for (int byte = 0; byte < 256; ++byte) {
    CAPTURE(byte);
    CHECK(kALawSamples[byte] == ALawInterval(byte).Value());
    CHECK(kMuLawSamples[byte] == MuLawInterval(byte).Value());
  }

  // The counter is an int, because an int16_t could never pass INT16_MAX and end the loop.
  for (int sample = INT16_MIN; sample <= INT16_MAX; ++sample) {
    CAPTURE(sample);
    const auto holds = [sample](Interval interval, int largest) {
      // Magnitudes past the code's range are clipped first, as the last interval is open at its
      // top: 32768 for A-law, so -32768 counts as 32767, and 32636 for µ-law, so anything beyond
      // 32635 counts as that.
      const int magnitude = std::min(std::abs(sample), largest);
      return interval.low <= magnitude && magnitude < interval.high && interval.positive == (sample >= 0);
    };
    CHECK(holds(ALawInterval(EncodeALaw(sample)), 32767));
    // The code of the most negative samples is all zeros, which goes out as 0x02.
    const uint8_t muLaw = EncodeMuLaw(sample);
    // The inequality works as an exclusive or. For -30000 the code 0x02 is right in its own
    // interval; for -32000 the same byte stands in for code 0, and the interval of code 0 must
    // hold the sample instead.
    CHECK(holds(MuLawInterval(muLaw), 32635) != (muLaw == 0x02 && holds(MuLawInterval(0), 32635)));
  }
}

TEST_CASE("IMA decodes hand-built packets, left then right") {
  // Two packets of 34 bytes, one for each channel: a big-endian header of 2 bytes, then 64 codes
  // of 4 bits, low half first. The header keeps the predictor in its top 9 bits and the step index
  // in the low 7.
  Bytes packets(68);
  // Predictor 256 at step 7, codes 7, 7, 8+2; and the greatest predictor with an impossible index, codes 7 and 8+0.
  std::ranges::copy(Bytes{0x01, 0x00, 0x77, 0x0A}, packets.begin());
  std::ranges::copy(Bytes{0x7F, 0xFF, 0x87}, packets.begin() + 34);
  Samples samples(128);
  ImaCodec().Decode(packets.data(), 64, 2, samples.data());
  // Code 7 at step 7 adds 7 + 3 + 1 + 0 = 11 and raises the index to 8, where the step is 16.
  // There code 7 adds 16 + 8 + 4 + 2 = 30, and at step 34 code 8+2 takes off 17 + 4 = 21.
  CHECK(Samples{samples[0], samples[2], samples[4]} == Samples{256 + 11, 267 + 30, 297 - 21});
  // The impossible index is held to the last one, 88, whose step is 32767. Code 7 then hits the
  // upper limit, and code 8+0 takes off an eighth of the step, 4095.
  CHECK(Samples{samples[1], samples[3]} == Samples{32767, 32767 - 4095});

  Bytes narrow(128);
  ImaCodec().Decode(packets.data(), 64, 2, narrow.data());
  // Narrow output is the top byte of the sample, made unsigned: 267 is 0x010B, which gives 0x01 +
  // 0x80.
  CHECK(Bytes{narrow[0], narrow[1]} == Bytes{0x81, 0xFF});
}

TEST_CASE("IMA climbs its step table, and clamps the predictor at either end") {
  // From the smallest predictor at step 7, code 7 raises the index by 8 each time; three codes 15 then fall.
  Bytes packet(34);
  std::ranges::copy(Bytes{0x80, 0x00, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0xFF, 0x0F}, packet.begin());
  Samples samples(64);
  ImaCodec().Decode(packet.data(), 64, 1, samples.data());
  // The twelfth code 7 would pass the top and stops at 32767. Code 15 at the greatest step takes
  // off 61436, giving -28669, and the next two stop at the bottom.
  CHECK(Samples(samples.begin(), samples.begin() + 15) == Samples{-32757, -32727, -32664, -32528, -32235, -31604,
                                                                  -30247, -27337, -21101, -7729, 20937, 32767, -28669,
                                                                  -32768, -32768});

  // An index that disagrees with the carried state resets it, even when the predictors agree.
  ImaCodec codec;
  Bytes quiet(34);
  codec.Decode(quiet.data(), 64, 1, samples.data());
  // Header index 10 against a carried index of 0, with the predictor 0 in both. Step 10 of the
  // table is 19, so code 0 adds 19 / 8 = 2; going on from the carried index would add nothing.
  quiet[1] = 0x0A;
  codec.Decode(quiet.data(), 64, 1, samples.data());
  CHECK(samples[0] == 19 / 8);
  Bytes narrow(64);
  codec.Decode(packet.data(), 64, 1, narrow.data());
  CHECK(Bytes{narrow[0], narrow[11], narrow[13]} == Bytes{0x00, 0xFF, 0x00});
}

TEST_CASE("IMA follows a tone, and decodes the same whole as packet by packet") {
  const Samples tone = Tone(640, 0.05);
  Bytes packets(340);
  ImaCodec().Encode(tone.data(), 640, 1, packets.data());

  Samples whole(640), piecewise(640);
  ImaCodec().Decode(packets.data(), 640, 1, whole.data());
  ImaCodec decoder;
  // One decoder takes the ten packets, so its state must pass from call to call just as it does
  // inside the single call.
  for (int packet = 0; packet < 10; ++packet) decoder.Decode(&packets[packet * 34], 64, 1, &piecewise[packet * 64]);
  CHECK(whole == piecewise);
  // A header repeats the predictor that the packet before ended with, in 9 bits, so the low 7 bits
  // are masked on both sides. This ties the encoder's state to what the decoder has reached.
  CHECK((LoadBig<int16_t>(&packets[3 * 34]) & ~0x7F) == (whole[3 * 64 - 1] & ~0x7F));
  // The first 20 samples are left out, while the step still climbs from its small start towards
  // the tone's slope.
  CHECK(std::equal(tone.begin() + 20, tone.end(), whole.begin() + 20,
                   [](int a, int b) { return std::abs(a - b) < 200; }));
}

TEST_CASE("plain samples change size, sign and direction") {
  Samples wide(4);
  // An 8-bit sample fills both halves of the wide one: 0xFF is 0x7F when signed and becomes
  // 0x7F7F, so full scale stays close to full scale.
  ConvertPcm(Bytes{0x80, 0xFF, 0x00, 0x81}.data(), PcmLayout::kUnsigned8, wide.data(), PcmLayout::kSigned16, 4, 1);
  CHECK(wide == Samples{0, 0x7F7F, static_cast<int16_t>(0x8080), 0x0101});
  // Backwards turns the frames round, not the channels inside them: (1, 2), (3, 4) comes out as
  // (3, 4), (1, 2).
  ConvertPcm(Bytes{1, 2, 3, 4}.data(), PcmLayoutOf(kSoundBigEndian, 8), wide.data(), PcmLayout::kSigned16, 2, 2,
             Direction::kBackward);
  CHECK(wide == Samples{0x0303, 0x0404, 0x0101, 0x0202});

  Bytes bytes(4);
  const int16_t sample = 0x1234;
  Integer32Codec().Encode(&sample, 1, 1, bytes.data());
  CHECK(bytes == Bytes{0x12, 0x34, 0x12, 0x34});
  Integer32Codec{.littleEndian = true}.Encode(&sample, 1, 1, bytes.data());
  CHECK(bytes == Bytes{0x34, 0x12, 0x34, 0x12});
}

/// The whole stream at once, the slow way.
Samples ModelResample(const Samples& source, int channels, int64_t step, bool interpolate) {
  Samples out;
  for (int64_t at = 0; (at >> 16) * channels < std::ssize(source); at += step) {
    for (int side = 0; side < channels; ++side) {
      // 64 bits are needed: a difference of up to 65535 times a fraction of up to 65535 does not
      // fit in 32.
      const int64_t current = source[(at >> 16) * channels + side];
      // Interpolation runs from the frame before to the current one, so the output lags by a
      // frame; frame 0 is its own predecessor. For 100, 300 at half a step it gives 100, 100, 100,
      // 200.
      const int64_t previous = source[std::max<int64_t>((at >> 16) - 1, 0) * channels + side];
      out.push_back(
          static_cast<int16_t>(interpolate ? previous + ((current - previous) * (at & 0xFFFF) >> 16) : current));
    }
  }
  return out;
}

TEST_CASE("resampling leaves no seam, however the stream is cut into blocks and pulls") {
  Samples source = Tone(600, 2.9);
  // Leaps over the whole 16-bit range, where a difference taken in 16 bits would overflow.
  source[10] = INT16_MAX, source[11] = INT16_MIN, source[12] = INT16_MIN, source[13] = INT16_MAX;

  for (const uint32_t step : {0x1234u, 0x8000u, 0xFFFFu, 0x1FB4Bu, 0x30000u, 0x3FFFC0u}) {
    for (const int channels : {1, 2}) {
      for (const bool interpolate : {false, true}) {
        Resampler<int16_t> resampler;
        Samples out;
        // Blocks of 1, 3, 9, 27, 40, 38 .. frames. As 41 is prime, the size never becomes 0, which
        // would leave start where it is for ever.
        for (size_t start = 0, frames = 1; start < source.size();
             start += frames * channels, frames = frames * 3 % 41) {
          const Samples block(source.begin() + start,
                              source.begin() + std::min(start + frames * channels, source.size()));
          const int count = static_cast<int>(block.size()) / channels;
          int16_t pulled[7 * 2];
          // Pulls of at most 7 frames until the block has no more to give. With the largest step,
          // almost 64 frames, some blocks give nothing at all, and the position has to be carried
          // over them.
          while (const int made = resampler.Resample(block.data(), count, channels, step, interpolate, pulled, 7)) {
            out.insert(out.end(), pulled, pulled + made * channels);
          }
          resampler.LeaveBlock(count);
        }
        CAPTURE(step);
        // A step of half a frame is interpolated whether asked for or not, and a step of exactly
        // three frames never is; the others follow the argument.
        CHECK(out == ModelResample(source, channels, step, step == 0x8000 || (interpolate && step != 0x30000)));
      }
    }
  }
  // A step of 0 holds the sample for as long as it is pulled.
  Resampler<int16_t> held;
  int16_t pulled[5];
  CHECK(held.Resample(Samples{7, 9}.data(), 2, 1, 0, true, pulled, 5) == 5);
  CHECK((Samples(pulled, pulled + 5) == Samples(5, 7) && held.Position() == 0));

  // 44100 over about 22254.5 is 1.9816, or 0x1FB4B in 16.16 fixed point. The next case asks for
  // 100 frames at a time and gets the greatest step, just under 64.
  CHECK(Resampler<int16_t>::StepFor(44100u << 16, 0x10000, 0x56EE8BA3) == 0x1FB4B);
  CHECK(Resampler<int16_t>::StepFor(0x56220000, 100 << 16, 0x56220000) == 0x3FFFC0);
}

/// How a new sound comes after an old one.
enum class Join { kStraightOn, kAfterSilentBlock, kRestartedAfterSilence };

/// The old sound, the join, and then the new sound at half its rate, interpolated.
template <typename Sample>
std::vector<Sample> ResampleAcross(std::vector<Sample> old, std::vector<Sample> next, int channels, Join join) {
  Resampler<Sample> resampler;
  Sample out[8 * kMaxChannels];
  const auto frames = [=](const std::vector<Sample>& block) { return static_cast<int32_t>(block.size()) / channels; };
  // The old sound is played out at its own rate and its output dropped; what matters is the last
  // frame that the resampler remembers from it.
  while (resampler.Resample(old.data(), frames(old), channels, 0x10000, true, out, 8) > 0) {
  }
  resampler.LeaveBlock(frames(old));
  if (join == Join::kAfterSilentBlock) {
    // Silence has no samples, so a null pointer stands for the block, and the resampler passes its
    // 5 frames without reading any.
    resampler.Skip(nullptr, 5, channels, 5);
    resampler.LeaveBlock(5);
  }
  if (join == Join::kRestartedAfterSilence) resampler.RestartAfterSilence();
  const int made = resampler.Resample(next.data(), frames(next), channels, 0x8000, true, out, 8);
  return std::vector<Sample>(out, out + made * channels);
}

TEST_CASE("a new sound after silence is interpolated from silence, and one that follows straight on from the last") {
  using Wide = std::vector<int16_t>;
  using Narrow = std::vector<uint8_t>;
  const struct {
    Join join;
    Wide mono, stereo;
    Narrow unsignedMono;
  } cases[] = {
      {Join::kStraightOn,
       {24000, 12050, 100, 200},
       {24000, -24000, 12050, -12050, 100, -100, 200, -200},
       {0xF0, 0xC0, 0x90, 0xA0}},
      {Join::kAfterSilentBlock, {0, 50, 100, 200}, {0, 0, 50, -50, 100, -100, 200, -200}, {0x80, 0x88, 0x90, 0xA0}},
      {Join::kRestartedAfterSilence,
       {0, 50, 100, 200},
       {0, 0, 50, -50, 100, -100, 200, -200},
       {0x80, 0x88, 0x90, 0xA0}},
  };
  for (const auto& [join, mono, stereo, unsignedMono] : cases) {
    CAPTURE(static_cast<int>(join));
    // Straight on, the new sound starts from the old one's last sample: 24000, then (24000 + 100)
    // / 2 = 12050, then 100 and 200. After silence it starts from 0, or from 0x80 in unsigned
    // samples. The 300 itself does not come out, because of the one-frame lag.
    CHECK(ResampleAcross<int16_t>({7, 24000}, {100, 300}, 1, join) == mono);
    CHECK(ResampleAcross<int16_t>({7, 7, 24000, -24000}, {100, -100, 300, -300}, 2, join) == stereo);
    CHECK(ResampleAcross<uint8_t>({0x10, 0xF0}, {0x90, 0xB0}, 1, join) == unsignedMono);
  }
}

TEST_CASE("TOVE codes silence from a fresh state") {
  const Bytes silence(6, 0x80);
  Bytes packet(2), samples(6);
  ToveCompressionState compression{};
  Tove3Compress(silence.data(), packet.data(), 6, nullptr, &compression, 1, 1);
  CHECK(packet == Bytes{0xE1, 0xE0});
  CHECK((compression.index == 0 && compression.predictor == 105));
  Tove3Expand(packet.data(), samples.data(), 1, nullptr, nullptr, 1, 1);
  CHECK(samples == silence);

  ToveExpansionState expansion{};
  Tove6Expand(Bytes{0}.data(), samples.data(), 1, &expansion, nullptr, 1, 1);
  CHECK(samples == silence);
  // The samples are silent although the state has moved on from zero, so the state is checked
  // field by field.
  CHECK(std::vector{expansion.index, expansion.predictor, expansion.gain, expansion.lastValue} ==
        std::vector{0, 1, 1518, 38});
}

TEST_CASE("TOVE codes only whole groups, and finds a row of its table from bits 4-10 of the index") {
  const Bytes samples(12, 0x80);
  const struct {
    ToveCompress* compress;
    int count, bytes;
  } groups[] = {{Tove3Compress, 3, 1},
                {Tove3Compress, 2, 0},
                {Tove3Compress, 8, 2},
                {Tove6Compress, 5, 0},
                {Tove6Compress, 12, 2}};
  for (const auto& [compress, count, bytes] : groups) {
    Bytes packets(4, 0xEE);
    compress(samples.data(), packets.data(), count, nullptr, nullptr, 1, 1);
    // Bytes that still hold 0xEE were not written, which gives the packet's length. Eight samples
    // at 3:1 make 2 bytes from the first six, and the last two are not coded.
    CHECK(std::ranges::count(packets, 0xEE) == 4 - bytes);
  }

  // The first sample is the top byte of the difference that the code picks.
  const struct {
    int32_t index;
    uint8_t code, sample;
  } rows[] = {{0, 3, 0x81},     {0x100, 3, 0x82}, {0x400, 3, 0x95}, {0x7F0, 3, 0xFF},
              {0x7F0, 4, 0x00}, {0x810, 3, 0x81}, {0x40F, 2, 0x8D}};
  // 0x7F0 finds the last row, 127. 0x810 is 0x81 after the shift, and keeping 7 bits leaves row 1;
  // 0x40F falls in the same row as 0x400, as the low four bits play no part.
  for (const auto& [index, code, sample] : rows) {
    ToveExpansionState state = {.index = index};
    Bytes expanded(6);
    Tove3Expand(Bytes{code, 0}.data(), expanded.data(), 1, &state, nullptr, 1, 1);
    CAPTURE(index);
    CHECK(+expanded[0] == sample);
  }
}

TEST_CASE("TOVE carries one channel of a tone across calls") {
  constexpr int kFrames = 1200;
  const Samples tone = Tone(kFrames, 0.02);
  Bytes stereo;
  // The tone is in the second channel and the first is a constant 0xFF, so coding the wrong one
  // would show as a large error.
  for (int16_t sample : tone) stereo.insert(stereo.end(), {0xFF, ToSample<uint8_t>(sample)});

  const struct {
    ToveCompress* compress;
    ToveExpand* expand;
    int packetBytes, delay;
  } ratios[] = {{Tove3Compress, Tove3Expand, 2, 0}, {Tove6Compress, Tove6Expand, 1, 4}};
  for (const auto& [compress, expand, packetBytes, delay] : ratios) {
    Bytes packets(kFrames / 6 * packetBytes), whole(kFrames), halves(kFrames);
    compress(stereo.data(), packets.data(), kFrames, nullptr, nullptr, 2, 2);
    expand(packets.data(), whole.data(), kFrames / 6, nullptr, nullptr, 1, 1);

    // Left unset, since the first call is given no state to read and fills this one for the
    // second.
    ToveExpansionState state;
    expand(packets.data(), halves.data(), kFrames / 12, nullptr, &state, 1, 1);
    expand(&packets[packets.size() / 2], &halves[kFrames / 2], kFrames / 12, &state, &state, 1, 1);
    CHECK(halves == whole);

    int error = 0;
    // The first half is skipped to let the codec settle. The 6:1 output runs 4 frames late, so it
    // is compared with the input 4 frames earlier; the mean error must stay below 4 of 256 levels.
    for (int i = kFrames / 2; i < kFrames; ++i) error += std::abs(whole[i] - stereo[(i - delay) * 2 + 1]);
    CHECK(error / (kFrames / 2.0) < 4);
  }
}

}  // namespace
}  // namespace hvml::sound

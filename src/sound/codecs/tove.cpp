// A byte holds three codes, of 3, 2 and 3 bits. Each picks a difference from a row of a table, and the row adapts to
// the signal. At 3:1 a code stands for one sample; at 6:1, for two that were filtered into one.
#include "sound/codecs/tove.h"

#include <array>

#include "sound/codecs/codec.h"
#include "support/checked.h"

namespace hvml::sound {
namespace {

constexpr int kRows = 128;
/// 2^(8/127): from the first row to the last, the tables span a factor of 256.
constexpr double kRowGrowth = 1.0446300614125956;

constexpr auto kSteps = [] {
  std::array<int16_t, kRows> steps{};
  double step = 16384;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): every step is positive.
  for (int row = 0; row < kRows; ++row, step /= kRowGrowth) steps[row] = static_cast<int16_t>(step + 0.5);
  std::ranges::copy(std::array<int16_t, 8>{16384, 15684, 15014, 14373, 13759, 13171, 12608, 12070}, steps.begin());
  std::ranges::copy(std::array<int16_t, 8>{87, 83, 80, 76, 73, 70, 67, 64}, steps.end() - 8);
  return steps;
}();

/// The codes of one width. The lower half are the positive differences, and the upper half their complements.
template <int kCount>
struct Codes {
  static constexpr int kPositive = kCount / 2;
  using Row = std::array<int16_t, kPositive>;

  struct FixedRow {
    int row;
    Row differences;
  };

  constexpr Codes(Row adaptation, std::array<double, kPositive> sizes, std::array<FixedRow, 5> fixedRows)
      : adaptation(adaptation) {
    for (Row& row : rows) {
      for (int code = 0; code < kPositive; ++code) {
        row[code] = static_cast<int16_t>(std::min<double>(sizes[code], INT16_MAX));
        sizes[code] *= kRowGrowth;
      }
    }
    for (const FixedRow& fixed : fixedRows) rows[fixed.row] = fixed.differences;
  }

  static constexpr int Mirrored(int code) { return kCount - 1 - code; }

  /// The difference that `code` stands for. Moves `index` on to suit the next one.
  int Take(int code, int32_t& index) const {
    const int size = std::min(code, Mirrored(code));
    const int difference = rows[index >> 4 & (kRows - 1)][size];
    index = std::max(index - (index >> 5) + adaptation[size], 0);
    return code < kPositive ? difference : ~difference;
  }

  /// The code for a difference: its size in steps is compared with ascending `limits`.
  int Choose(int difference, int index, std::array<int, kPositive - 1> limits) const {
    const int steps = kSteps[std::clamp(index >> 4, 0, kRows - 1)] * difference >> 16;
    const int size = steps < 0 ? ~steps : steps;
    const int code = static_cast<int>(std::ranges::count_if(limits, [size](int limit) { return size > limit; }));
    return steps < 0 ? Mirrored(code) : code;
  }

  Row adaptation;
  std::array<Row, kRows> rows{};
};

constexpr Codes<8> kWideCodes({-13, 8, 76, 222}, {37.654, 116.123, 206.413, 330.548},
                              {{{0, {37, 116, 206, 330}},
                                {1, {39, 121, 216, 346}},
                                {16, {75, 233, 414, 663}},
                                {64, {615, 1898, 3375, 5405}},
                                {127, {9639, 29727, 32767, 32767}}}});
constexpr Codes<4> kNarrowCodes(
    {-18, 140}, {64.904, 216.442},
    {{{0, {64, 216}}, {1, {67, 226}}, {16, {130, 434}}, {64, {1061, 3539}}, {127, {16615, 32767}}}});

/// Where the size of a difference, in steps, moves on to the next code: for each width of code, at 3:1 and at 6:1.
constexpr std::array<int, 3> kWideLimits3 = {19, 40, 67};
constexpr std::array<int, 1> kNarrowLimits3 = {35};
constexpr std::array<int, 3> kWideLimits6 = {21, 43, 72};
constexpr std::array<int, 1> kNarrowLimits6 = {37};

// The compressor lets -32,768 itself through; the expander does not.
int ClampCompressing(int64_t value) { return value < INT16_MIN ? -INT16_MAX : Saturate<int16_t>(value); }
int ClampExpanding(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -INT16_MAX, INT16_MAX)); }

/// At 6:1 the prediction is the last value times a gain, which grows while the difference has the last value's sign.
constexpr int kGainRise = 506;
constexpr int kGainFall = 314;
constexpr int kSignBit = 0x8000;

int64_t NextGain(int32_t gain, int32_t lastValue, int difference) {
  return int64_t{gain} + ((lastValue ^ difference) & kSignBit ? -kGainFall : kGainRise);
}

/// Codes `value` against the prediction, and answers the difference that the expander will get from that code.
template <int kCount>
int Quantize(const Codes<kCount>& codes, std::array<int, kCount / 2 - 1> limits, int value, ToveCompressionState& state,
             int& code) {
  int32_t index = state.index;
  code = codes.Choose(ClampCompressing(value - state.predictor), index, limits);
  const int difference = codes.Take(code, index);
  state.index = static_cast<int16_t>(index);
  return difference;
}

template <int kCount>
int Compress3(const Codes<kCount>& codes, std::array<int, kCount / 2 - 1> limits, uint8_t sample,
              ToveCompressionState& state) {
  int code;
  // Widened to 16 bits, in the middle of the range that the byte stands for.
  const int difference = Quantize(codes, limits, (sample - kUnsignedSilence) * 256 + 128, state, code);
  const int value = ClampCompressing(state.predictor + difference);
  state.predictor = static_cast<int16_t>(value - (value >> 3));
  return code;
}

/// A low-pass filter that takes two samples and gives one.
int16_t HalveRate(uint8_t first, uint8_t second, ToveCompressionState& state) {
  const int64_t a = state.filter[0], b = state.filter[1], c = state.filter[2];
  const int64_t h = ((first - kUnsignedSilence) * 16 - b + a) >> 1;
  const int64_t m = (c >> 1) + b + 2 * a + h;
  const int64_t n = ((second - kUnsignedSilence) * 16 - a + h) >> 1;
  const int64_t e = a + 2 * h + n + (m >> 1);
  std::ranges::transform(std::array{n, h, e, m}, state.filter, [](int64_t word) { return static_cast<int32_t>(word); });
  return static_cast<int16_t>(c + 2 * m + e);
}

template <int kCount>
int Compress6(const Codes<kCount>& codes, std::array<int, kCount / 2 - 1> limits, uint8_t first, uint8_t second,
              ToveCompressionState& state) {
  int code;
  const int difference = Quantize(codes, limits, HalveRate(first, second, state), state, code);
  state.gain = ClampCompressing(NextGain(state.gain, state.lastValue, difference));
  state.lastValue = ClampCompressing(state.predictor + difference);
  state.predictor = static_cast<int16_t>(state.gain * state.lastValue >> 15);
  return code;
}

template <int kCount>
uint8_t Expand3(const Codes<kCount>& codes, int code, ToveExpansionState& state) {
  const int value = ClampExpanding(int64_t{state.predictor} + codes.Take(code, state.index));
  state.predictor = value - (value >> 3);
  return ToSample<uint8_t>(value);
}

/// Writes the two samples that lie either side of the last value.
template <int kCount>
void Expand6(const Codes<kCount>& codes, int code, ToveExpansionState& state, uint8_t* samples) {
  const int difference = codes.Take(code, state.index);
  const int value = ClampExpanding(int64_t{state.predictor} + difference);
  state.gain = ClampExpanding(NextGain(state.gain, state.lastReconstructed, difference));
  state.lastReconstructed = value;
  state.predictor = state.gain * value >> 15;

  const int64_t before = state.valueBeforeLast;
  const int64_t middle = state.lastValue >> 1;
  samples[0] = ToSample<uint8_t>(ClampExpanding((3 * before >> 3) + middle + (value >> 3)));
  samples[1] = ToSample<uint8_t>(ClampExpanding((before >> 3) + middle + (3 * value >> 3)));
  state.valueBeforeLast = state.lastValue;
  state.lastValue = value;
}

/// The state that a call works on: the one to leave behind, else the one given, else `own`.
template <typename State>
State& WorkingState(State* before, State* after, State& own) {
  State& start = before ? *before : own;
  return after ? *after = start : start;
}

ToveCompressionState& CompressionState(ToveCompressionState* before, ToveCompressionState* after,
                                       ToveCompressionState& own) {
  ToveCompressionState& state = WorkingState(before, after, own);
  if (!state.initialized) state = {.marker = -1, .filter = {-1022, -1022, -8177, -8177}, .initialized = 1};
  return state;
}

bool IsChannel(int32_t channel, int32_t channelCount) { return channel >= 1 && channel <= channelCount; }

}  // namespace

void Tove3Compress(const uint8_t* samples, uint8_t* packets, int32_t sampleCount, ToveCompressionState* before,
                   ToveCompressionState* after, int32_t channelCount, int32_t channel) {
  if (sampleCount < 3 || !IsChannel(channel, channelCount)) return;
  ToveCompressionState own{};
  ToveCompressionState& state = CompressionState(before, after, own);
  for (int32_t byte = 0; byte < sampleCount / 3; ++byte) {
    const auto sample = [&](int n) { return samples[(byte * 3 + n) * channelCount + channel - 1]; };
    const int first = Compress3(kWideCodes, kWideLimits3, sample(0), state);
    const int second = Compress3(kNarrowCodes, kNarrowLimits3, sample(1), state);
    const int third = Compress3(kWideCodes, kWideLimits3, sample(2), state);
    packets[byte] = static_cast<uint8_t>(first | second << 3 | third << 5);
  }
}

void Tove6Compress(const uint8_t* samples, uint8_t* packets, int32_t sampleCount, ToveCompressionState* before,
                   ToveCompressionState* after, int32_t channelCount, int32_t channel) {
  if (sampleCount < 6 || !IsChannel(channel, channelCount)) return;
  ToveCompressionState own{};
  ToveCompressionState& state = CompressionState(before, after, own);
  for (int32_t byte = 0; byte < sampleCount / 6; ++byte) {
    const auto sample = [&](int n) { return samples[(byte * 6 + n) * channelCount + channel - 1]; };
    const int first = Compress6(kWideCodes, kWideLimits6, sample(0), sample(1), state);
    const int second = Compress6(kNarrowCodes, kNarrowLimits6, sample(2), sample(3), state);
    const int third = Compress6(kWideCodes, kWideLimits6, sample(4), sample(5), state);
    packets[byte] = static_cast<uint8_t>(first << 5 | second << 3 | third);
  }
}

void Tove3Expand(const uint8_t* packets, uint8_t* samples, int32_t packetCount, ToveExpansionState* before,
                 ToveExpansionState* after, int32_t channelCount, int32_t channel) {
  if (!IsChannel(channel, channelCount)) return;
  ToveExpansionState own{};
  ToveExpansionState& state = WorkingState(before, after, own);
  for (int32_t packet = 0; packet < packetCount; ++packet) {
    const uint8_t* bytes = packets + 2 * (packet * channelCount + channel - 1);
    for (const uint8_t byte : {bytes[0], bytes[1]}) {
      *samples++ = Expand3(kWideCodes, byte & 7, state);
      *samples++ = Expand3(kNarrowCodes, byte >> 3 & 3, state);
      *samples++ = Expand3(kWideCodes, byte >> 5, state);
    }
  }
}

void Tove6Expand(const uint8_t* packets, uint8_t* samples, int32_t packetCount, ToveExpansionState* before,
                 ToveExpansionState* after, int32_t channelCount, int32_t channel) {
  if (!IsChannel(channel, channelCount)) return;
  ToveExpansionState own{};
  ToveExpansionState& state = WorkingState(before, after, own);
  for (int32_t packet = 0; packet < packetCount; ++packet, samples += 6) {
    const uint8_t byte = packets[packet * channelCount + channel - 1];
    Expand6(kWideCodes, byte >> 5, state, samples);
    state.firstOfLastByte = state.lastValue;
    Expand6(kNarrowCodes, byte >> 3 & 3, state, samples + 2);
    Expand6(kWideCodes, byte & 7, state, samples + 4);
  }
}

}  // namespace hvml::sound

/*
 * Computes the tables that turn sums of two samples into output values. The chroma terms and luma
 * cells are fixed and made at compile time; ramps depend on a gamma, and an index table on a ramp
 * and a device's colours. BuildIndexTable runs the conversion once for each cell of luma and
 * chroma, and stores four indices where IndexTablePlace puts them.
 */
#include "codecs/yuv/tables.h"

namespace hvml::codecs::yuv {
namespace {

constexpr int kWhite = 510;
/// A little more than 1/510, so that with a gamma of 1 an even sum gives exactly its half.
constexpr double kPerStep = 0.0019607844f;

using Color = std::array<int, 3>;

/// Each of the four makes up for what those before it missed.
std::array<uint8_t, 4> Approximate(const Color& wanted, const IndexedDevice& device) {
  std::array<uint8_t, 4> indices;
  // The aim carries the error forward: if 100 is wanted and the first index gives 96, the next
  // aims at 100 - 96 + 100 = 104.
  Color aim = wanted;
  for (uint8_t& index : indices) {
    int cell = 0;
    // Packs the top bits of red, green and blue: at a resolution of 4, AB 12 FF in hex becomes
    // cell A1F.
    for (const int channel : aim) cell = cell << device.resolution | channel >> (8 - device.resolution);
    index = device.inverse[cell];
    for (int i = 0; i < 3; ++i)
      aim[i] = std::clamp(aim[i] - static_cast<uint8_t>(device.colors[index] >> (16 - 8 * i)) + wanted[i], 0, 255);
  }
  return indices;
}

/// Keeps equal indices from being neighbours where it can.
std::array<uint8_t, 4> Interleaved(const std::array<uint8_t, 4>& indices) {
  const auto [a, b, c, d] = indices;
  if (a == b) return {b, c, d, a};
  if (c == a || d == b) return {c, d, b, a};
  return d != c ? std::array{d, c, b, a} : std::array{c, b, a, d};
}

}  // namespace

constexpr ChromaTable kChromaTerms = [] {
  ChromaTable terms{};
  for (int sum = kLowestChromaSum; sum < -kLowestChromaSum; ++sum) {
    // The cast truncates towards zero: a V sum of 100 adds 140 to red and takes 71 from green.
    const auto times = [sum](double weight) { return static_cast<int16_t>(weight * sum); };
    terms[sum - kLowestChromaSum] = {{times(1.402), times(-0.71414)}, {times(1.772), times(-0.34414)}};
  }
  return terms;
}();

constexpr LumaCells kLumaCells = [] {
  LumaCells luma{};
  for (int sum = -LumaCells::kBelowZero; uint8_t & cell : luma.cells) {
    // Each cell spans 32 sums, and the mask leaves the low two bits free for the dither phase. A
    // sum of 100 gives 12, which is cell 3 times 4.
    cell = static_cast<uint8_t>(std::clamp(sum, 0, 511) >> 3 & 0x3C);
    ++sum;
  }
  return luma;
}();

Ramp Ramp::OfIntensity(int gamma) {
  Ramp ramp;
  for (int sum = -kBelowZero; uint8_t & value : ramp.values_) {
    value = sum < 0 ? 0 : sum >= kWhite ? 255 : ToByte(255 * Power(sum * kPerStep, gamma / 256.0));
    ++sum;
  }
  return ramp;
}

Ramp Ramp::OfGray(int gamma) {
  Ramp ramp;
  // Starting two lower shifts the curve: ramp[s] holds the value for s - 2, so ramp[512] is the
  // first entry set by the kWhite test.
  for (int sum = -kBelowZero - 2; uint8_t & value : ramp.values_) {
    value = sum < 0 ? 255 : sum >= kWhite ? 0 : ToByte(255 - 255 * Power(sum * kPerStep, gamma / 256.0));
    ++sum;
  }
  return ramp;
}

void BuildIndexTable(const Ramp& ramp, const IndexedDevice& device, ByteSpan table) {
  // U is sampled at the middle of its 16-wide cell, V at the low edge, luma at the middle of its
  // 32. The 32 x 32 x 16 cells of four bytes fill kIndexTableBytes, which `table` must hold.
  for (int uSum = -256 + 8; uSum < 256; uSum += 16) {
    for (int vSum = -256; vSum < 256; vSum += 16) {
      const ChromaOffsets offsets = OffsetsOf(kChromaTerms, uSum, vSum);
      for (int ySum = 16; ySum < 512; ySum += 32) {
        const Color wanted = {ramp[ySum + offsets.red], ramp[ySum + offsets.green], ramp[ySum + offsets.blue]};
        std::ranges::copy(Interleaved(Approximate(wanted, device)),
                          &table[IndexTablePlace(kLumaCells[ySum], uSum, vSum, 0)]);
      }
    }
  }
}

}  // namespace hvml::codecs::yuv

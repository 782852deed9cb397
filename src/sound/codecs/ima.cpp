/*
 * Packs 16-bit samples into 4-bit codes and unpacks them, each code being a move from a predicted
 * value by a fraction of the current step. Encoding and decoding both go through Apply, which
 * looks the move and the next step index up in one table, so both sides follow the same predictor.
 * Each channel's predictor and index carry over from packet to packet and from call to call. A
 * packet opens with a header that states them, and Decode reads it only in the first packet of a
 * call.
 */
#include "sound/codecs/ima.h"

#include <array>
#include <cstdlib>

#include "support/byte_order.h"

namespace hvml::sound {
namespace {

constexpr int16_t kSteps[] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                              25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                              88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                              307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                              1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                              3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                              12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kLastIndex = std::size(kSteps) - 1;
static_assert(kLastIndex == 88);

// Codes for small moves shrink the step little by little, and those for large moves enlarge it
// faster.
constexpr int8_t kIndexChanges[] = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kCodes = 16;
constexpr int kSignBit = 8;
constexpr int kHeaderBytes = 2;
constexpr int kHeaderIndexBits = 0x7F;

/// What one code does at one step index.
struct Transition {
  // The greatest move, at step 32767, is 61436, which fits easily in 24 signed bits.
  int32_t change : 24;
  uint32_t nextIndex : 8;
};

constexpr auto kTransitions = [] {
  std::array<Transition, (kLastIndex + 1) * kCodes> table{};
  for (int index = 0; index <= kLastIndex; ++index) {
    for (int code = 0; code < kCodes; ++code) {
      const int step = kSteps[index];
      // At step 16, code 5 moves by 2 + 16 + 4 = 22, and code 13 by -22. The eighth is always
      // added, so even code 0 moves the predictor by 2.
      const int size = step / 8 + (code & 4 ? step : 0) + (code & 2 ? step / 2 : 0) + (code & 1 ? step / 4 : 0);
      Transition& transition = table[index * kCodes + code];
      transition.change = code & kSignBit ? -size : size;
      transition.nextIndex = std::clamp(index + kIndexChanges[code & ~kSignBit], 0, kLastIndex);
    }
  }
  return table;
}();

}  // namespace

inline int ImaCodec::Channel::Apply(int code) {
  const Transition transition = kTransitions[index * kCodes + code];
  index = transition.nextIndex;
  return predictor = std::clamp<int>(predictor + transition.change, INT16_MIN, INT16_MAX);
}

// Takes off the step, its half and its quarter in turn, wherever they fit. At step 16 a distance
// of 21 leaves 5 after the step, skips 8, and leaves 1 after 4: code 5.
inline int ImaCodec::Channel::Encode(int sample) {
  int code = sample < predictor ? kSignBit : 0;
  int distance = std::abs(sample - predictor);
  for (int bit = 4, step = kSteps[index]; bit != 0; bit /= 2, step /= 2) {
    if (distance < step) continue;
    distance -= step;
    code |= bit;
  }
  // Moves the predictor to what the decoder will arrive at, not to the sample itself. The next
  // code then makes up for this one's error, and errors do not pile up.
  Apply(code);
  return code;
}

// The index is at most 88 and fits in the low seven bits, which the predictor gives up.
uint16_t ImaCodec::Channel::Header() const { return static_cast<uint16_t>((predictor & ~kHeaderIndexBits) | index); }

void ImaCodec::Channel::Synchronize(uint16_t header) {
  // Header 0x1234 states predictor 0x1200 and index 52. Seven bits can hold up to 127, so the
  // index is limited to the last step to stay inside the table.
  const Channel stated = {.predictor = static_cast<int16_t>(header & ~kHeaderIndexBits),
                          .index = std::min(header & kHeaderIndexBits, kLastIndex)};
  // In an unbroken stream the carried predictor is the header's, with the seven bits that the header lacks.
  if (stated.index != index || std::abs(stated.predictor - predictor) > kHeaderIndexBits) *this = stated;
}

void ImaCodec::Encode(const int16_t* samples, int frames, int channels, uint8_t* out) {
  for (int frame = 0; frame < frames; frame += kPacketFrames) {
    for (int side = 0; side < channels; ++side, out += kPacketBytes) {
      Channel channel = channels_[side];
      // Written before any sample of the packet is encoded, because it states where the packet
      // starts from.
      StoreBig<uint16_t>(out, channel.Header());
      int at = frame * channels + side;
      // Each byte takes two samples of the same side, so the position moves on by two whole
      // frames.
      for (int byte = kHeaderBytes; byte < kPacketBytes; ++byte, at += 2 * channels) {
        const int earlier = channel.Encode(samples[at]);
        // The earlier sample goes in the low half of the byte, and Decode takes the halves in that
        // order.
        out[byte] = static_cast<uint8_t>(channel.Encode(samples[at + channels]) << 4 | earlier);
      }
      channels_[side] = channel;
    }
  }
}

template <typename Sample>
void ImaCodec::Decode(const uint8_t* data, int frames, int channels, Sample* out) {
  for (int frame = 0; frame < frames; frame += kPacketFrames) {
    for (int side = 0; side < channels; ++side, data += kPacketBytes) {
      // Later packets go on from the carried state, which has the low predictor bits that their
      // headers lack.
      if (frame == 0) channels_[side].Synchronize(LoadBig<uint16_t>(data));
      Channel channel = channels_[side];
      int at = frame * channels + side;
      for (int byte = kHeaderBytes; byte < kPacketBytes; ++byte, at += 2 * channels) {
        const int codes = data[byte];
        out[at] = ToSample<Sample>(channel.Apply(codes & 0xF));
        out[at + channels] = ToSample<Sample>(channel.Apply(codes >> 4));
      }
      channels_[side] = channel;
    }
  }
}

// The template's body is only in this source file, so the two sample types that callers can link
// against are instantiated here.
template void ImaCodec::Decode(const uint8_t*, int, int, uint8_t*);
template void ImaCodec::Decode(const uint8_t*, int, int, int16_t*);

}  // namespace hvml::sound

// The colour-cache format: 8-bit indices in blocks of 4 x 4, without loss.
//
// After a word of flags and length, opcodes cover each row of blocks from the left. An opcode is a RunType (3 bits), a
// form (1) and a count less one (4). In the second form the first four types take their count from the next byte, and
// the three with a set of colours take that set from a ring of the 256 that were last spelled out.
#pragma once

#include <array>
#include <cstdint>

namespace hvml::codecs::smc {

enum FrameFlags : uint8_t {
  kFlagNoSkips = 0x80,
  kFlagTemporal = 0x40,
  kFlagNoRepeats = 0x20,
  kFlagExtension = 0x10,
  kFlagsResettingRings = kFlagNoSkips | kFlagTemporal,
};

enum class RunType : uint8_t {
  kSkip,
  kRepeat,
  kRepeatPair,
  kFill,
  kTwoColors,
  kFourColors,
  kEightColors,
  kSixteenColors
};

inline constexpr int kHeaderBytes = 4;
inline constexpr int kSecondForm = 0x10;
inline constexpr int kMaxShortRun = 16;
inline constexpr int kMaxLongRun = 256;

inline constexpr int kBlockSide = 4;
inline constexpr int kBlockPixels = kBlockSide * kBlockSide;
using Block = std::array<uint8_t, kBlockPixels>;

inline constexpr int kRings = 3;
inline constexpr int kRingEntries = 256;
using ColorSet = std::array<uint8_t, 8>;

constexpr bool HasColorSet(RunType type) { return type >= RunType::kTwoColors && type <= RunType::kEightColors; }
constexpr int RingOf(RunType type) { return static_cast<int>(type) - static_cast<int>(RunType::kTwoColors); }
constexpr int BitsPerPixel(RunType type) { return RingOf(type) + 1; }
constexpr int SetSize(RunType type) { return 1 << BitsPerPixel(type); }

constexpr int BlocksIn(int pixels) { return pixels > 0 ? (pixels + kBlockSide - 1) / kBlockSide : 0; }

/// A block of sixteen colours is spelled out in full, a pixel to a byte.
inline constexpr int kMostBytesOfBlock = kBlockPixels;

/// A last block that the image's edge cuts always gets an opcode of its own.
constexpr int MostBytesOfBlockRow(int width) {
  return kMostBytesOfBlock * BlocksIn(width) + BlocksIn(width) / kMaxShortRun + 1 + (width % kBlockSide != 0);
}

// A block's places in its set, as one number with the first pixel highest, are stored as they are; except that with
// eight colours the last line is dealt out over the low nibbles of three words that each begin with another line.

constexpr uint64_t StoredOctetPlaces(uint64_t places) {
  const auto word = [=](int line) {
    return (places >> (36 - 12 * line) & 0xFFF) << 4 | (places >> (8 - 4 * line) & 0xF);
  };
  return word(0) << 32 | word(1) << 16 | word(2);
}

constexpr uint64_t OctetPlaces(uint64_t stored) {
  const auto spread = [=](int line) {
    const uint64_t word = stored >> (32 - 16 * line) & 0xFFFF;
    return word >> 4 << (36 - 12 * line) | (word & 0xF) << (8 - 4 * line);
  };
  return spread(0) | spread(1) | spread(2);
}

}  // namespace hvml::codecs::smc

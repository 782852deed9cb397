// How new pixels combine with those already there. Transfers, pens, text, pictures and sequences share these numbers.
#pragma once

#include <cstdint>

namespace hvml {

enum TransferMode : int16_t {
  // The boolean modes. Black source pixels act; the Not forms let the white ones act instead.
  kModeCopy = 0,  ///< Black becomes the fore colour and white the back colour.
  kModeOr = 1,    ///< Paints the fore colour.
  kModeXor = 2,   ///< Inverts.
  kModeBic = 3,   ///< Paints the back colour.
  kModeNotCopy = 4,
  kModeNotOr = 5,
  kModeNotXor = 6,
  kModeNotBic = 7,

  // The same, with the port's pattern as the source.
  kModePatternCopy = 8,
  kModePatternOr = 9,
  kModePatternXor = 10,
  kModePatternBic = 11,
  kModeNotPatternCopy = 12,
  kModeNotPatternOr = 13,
  kModeNotPatternXor = 14,
  kModeNotPatternBic = 15,

  // The arithmetic modes work on each colour component. A one-bit destination draws the nearest boolean mode.
  kModeBlend = 32,        ///< The port's operation colour gives the weight of the source.
  kModeAddPin = 33,       ///< The sum, at most the operation colour.
  kModeAddOver = 34,      ///< The sum, wrapping round.
  kModeSubtractPin = 35,  ///< Destination minus source, at least the operation colour.
  kModeTransparent = 36,  ///< Copies all but the pixels of the back colour.
  kModeMax = 37,
  kModeSubtractOver = 38,  ///< Destination minus source, wrapping round.
  kModeMin = 39,
  kModeHighlight = 50,  ///< Where the source is not the back colour, exchanges the back and highlight colours.
  kModePatternHighlight = 58,

  // The alpha modes, which only sequences and codecs know.
  kModeAlphaStraight = 0x100,
  kModeAlphaWhite = 0x101,    ///< The source is premultiplied against white.
  kModeAlphaBlack = 0x102,    ///< The source is premultiplied against black.
  kModeComposed = 0x103,      ///< Drawn as a copy.
  kModeAlphaOpColor = 0x104,  ///< Straight alpha, scaled for each component by the operation colour.

  // The parts that the numbers above are made of.
  kModeInvertedFlag = 4,
  kModePatternFlag = 8,
  kModeArithmeticFlag = 32,
  kModeDitherFlag = 64,  ///< May be added to any mode of a transfer.
};

constexpr int WithoutDither(int mode) { return mode & ~kModeDitherFlag; }

constexpr bool IsAlphaMode(int mode) {
  const int plain = WithoutDither(mode);
  return plain >= kModeAlphaStraight && plain <= kModeAlphaOpColor && plain != kModeComposed;
}

/// What stands for an arithmetic mode where there are only black and white.
constexpr int16_t NearestBooleanMode(int mode) {
  constexpr int16_t kForms[] = {kModeCopy, kModeBic, kModeXor, kModeOr, kModeOr, kModeBic, kModeXor, kModeOr};
  return kForms[mode & 7];
}

/// Whether anything is drawn in this mode.
constexpr bool IsValidTransferMode(int32_t mode) {
  const uint32_t plain = mode & ~kModeDitherFlag;
  return plain < ((plain & kModeArithmeticFlag) ? 64 : 16);
}

}  // namespace hvml

// The stored form of a picture: a PictureRecord, then opcodes, each followed by its big-endian data.
//
// Version 1 has opcodes of one byte. Every other version has opcodes of two, which start at even offsets.
#pragma once

#include "hvml/pictures.h"
#include "hvml/transfer_modes.h"

namespace hvml::imaging {

inline constexpr int16_t kPictureVersion1 = 1;
inline constexpr int16_t kPictureVersion2 = 0x02FF;
/// The size word of a picture whose recording ran out of memory.
inline constexpr uint16_t kTruncatedPictureSize = 0xFFFF;

enum PictureOpcode : uint16_t {
  kOpNoOp = 0x00,
  kOpClipRegion = 0x01,
  kOpBackPattern = 0x02,
  kOpTextFont = 0x03,
  kOpTextFace = 0x04,
  kOpTextMode = 0x05,
  kOpSpaceExtra = 0x06,
  kOpPenSize = 0x07,
  kOpPenMode = 0x08,
  kOpPenPattern = 0x09,
  kOpFillPattern = 0x0A,
  kOpOvalSize = 0x0B,
  kOpOrigin = 0x0C,  ///< The one pair that is stored h first.
  kOpTextSize = 0x0D,
  kOpForeColor = 0x0E,
  kOpBackColor = 0x0F,
  kOpTextScale = 0x10,
  kOpVersion = 0x11,
  kOpBackPixelPattern = 0x12,
  kOpPenPixelPattern = 0x13,
  kOpFillPixelPattern = 0x14,
  kOpPenFraction = 0x15,
  kOpCharExtra = 0x16,
  kOpForeRgb = 0x1A,
  kOpBackRgb = 0x1B,
  kOpHighlightMode = 0x1C,
  kOpHighlightColor = 0x1D,
  kOpDefaultHighlight = 0x1E,
  kOpOperationColor = 0x1F,

  // The From forms start where the last line ended. The Short forms give the end as two signed bytes, dh and dv.
  kOpLine = 0x20,
  kOpLineFrom = 0x21,
  kOpShortLine = 0x22,
  kOpShortLineFrom = 0x23,

  // The last three move on from the last text's location by unsigned bytes.
  kOpTextAt = 0x28,
  kOpTextRight = 0x29,
  kOpTextDown = 0x2A,
  kOpTextRightDown = 0x2B,
  kOpFontName = 0x2C,
  kOpLineJustify = 0x2D,
  kOpGlyphState = 0x2E,

  // To each of these a verb is added, and kSameShapeFlag may be.
  kOpRect = 0x30,
  kOpRoundRect = 0x40,
  kOpOval = 0x50,
  kOpArc = 0x60,
  kOpPolygon = 0x70,
  kOpRegion = 0x80,

  // The image's header, not the opcode, says how its rows are packed.
  kOpBitsRect = 0x90,
  kOpBitsRegion = 0x91,
  kOpPackedBitsRect = 0x98,
  kOpPackedBitsRegion = 0x99,
  kOpDirectBitsRect = 0x9A,
  kOpDirectBitsRegion = 0x9B,

  kOpShortComment = 0xA0,
  kOpLongComment = 0xA1,
  kOpEnd = 0xFF,

  /// Everything above kOpEnd is left to the opcode-skip routine.
  kOpHeader = 0x0C00,
};

inline constexpr uint16_t kShapeKindBits = 0xF0;
inline constexpr uint16_t kShapeVerbBits = 0x07;
/// The rectangle is left out: it is that of the last rectangle, rounded rectangle, oval or arc.
inline constexpr uint16_t kSameShapeFlag = 0x08;

/// The data of kOpHeader.
struct PictureHeaderRecord {
  static constexpr size_t kStoredBytes = 24;

  int16_t version = kExtendedPictureHeader;
  int16_t reservedWord = 0;
  Fixed horizontalResolution;
  Fixed verticalResolution;
  Rect sourceRect;
  int32_t reservedLong = 0;
};

/// What stands for a pen or text mode where the arithmetic modes are unknown.
constexpr int16_t WithoutArithmetic(int16_t mode) {
  return mode & kModeArithmeticFlag ? NearestBooleanMode(mode) : mode;
}

}  // namespace hvml::imaging

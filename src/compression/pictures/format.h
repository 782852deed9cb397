// The records in which a picture keeps images that its own opcodes cannot describe.
//
// Each has a 32-bit length, a version, a matrix and the size and rectangle of a matte. That of a compressed image goes
// on with a mode, a source rectangle, an accuracy and the size of a mask, and then holds the matte, the mask and the
// image. That of a placement holds only the matte, and is followed by an ordinary image opcode.
#pragma once

#include <cstdint>

namespace hvml::compression {

inline constexpr uint16_t kOpCompressedImage = 0x8200;
inline constexpr uint16_t kOpImagePlacement = 0x8201;
inline constexpr uint16_t kOpOtherCompressedImage = 0x8202;

inline constexpr int16_t kImageRecordVersion = 0;

// The fields between the length and the matte.
inline constexpr uint32_t kPlacementFieldBytes = 50;
inline constexpr uint32_t kCompressedImageFieldBytes = 68;

}  // namespace hvml::compression

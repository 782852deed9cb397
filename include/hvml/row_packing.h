// The run-length packing of pixel rows, and hexadecimal text. These calls clear the imaging error.
#pragma once

#include "hvml/call.h"

namespace hvml {

// Both pointers are moved past what was read and written.

/// Packs `count` bytes into at most count + (count + 127) / 128.
inline constexpr Call<30, 217, void(const uint8_t** source, uint8_t** destination, int16_t count)> PackRowBytes;
/// Produces exactly `count` bytes, stopping inside a packet if need be.
inline constexpr Call<30, 218, void(const uint8_t** source, uint8_t** destination, int16_t count)> UnpackRowBytes;

/// Turns each whole pair of digits into a byte, and answers the address past the last.
inline constexpr Call<30, 110, uint8_t*(uint8_t* destination, const PString* text)> HexTextToBytes;

}  // namespace hvml

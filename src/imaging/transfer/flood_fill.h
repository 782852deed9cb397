// Flood fills of one-bit images made of 16-bit words in host order, bit 15 leftmost. A source 1 is a boundary.
#pragma once

#include <cstdint>

namespace hvml::imaging {

/// Sets exactly the pixels that can be reached from the seed: none when it lies outside.
void SeedFillBits(const uint16_t* source, uint16_t* destination, int16_t sourceRowBytes, int16_t destinationRowBytes,
                  int16_t height, int16_t words, int16_t seedH, int16_t seedV);

/// Sets exactly the pixels that cannot be reached from the edges.
void ComputeEnclosedMask(const uint16_t* source, uint16_t* destination, int16_t sourceRowBytes,
                         int16_t destinationRowBytes, int16_t height, int16_t words);

}  // namespace hvml::imaging

// Pictures built by hand.
#pragma once

#include <string>

#include "harness/test.h"

namespace hvml {

/// Pairs of hexadecimal digits; spaces do not count.
inline Bytes Hex(std::string_view text) {
  Bytes bytes;
  bool high = true;
  for (const char c : text) {
    if (c == ' ') continue;
    const int digit = c <= '9' ? c - '0' : c - 'A' + 10;
    if (high) bytes.push_back(0);
    bytes.back() |= digit << (high ? 4 : 0);
    high = !high;
  }
  return bytes;
}

/// The header of a pixel map. `shape` is its row bytes and bounds; `pixels` its type, size and two component words.
inline std::string MapHeader(const std::string& shape, const std::string& packType, const std::string& pixels) {
  return shape + " 0000 " + packType + " 00000000 00480000 00480000 " + pixels + " 00000000 00000000 00000000 ";
}

}  // namespace hvml

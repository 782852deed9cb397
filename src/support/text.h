// Comparing text. Only the letters A to Z have a case.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace hvml {

constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, UpperCase, UpperCase);
}

/// -1, 0 or 1 by the first unsigned byte that differs once folded; a prefix sorts first.
constexpr int CompareBytesShorterFirst(std::string_view a, std::string_view b, char (*fold)(char) = UpperCase) {
  const auto [inA, inB] = std::ranges::mismatch(a, b, {}, fold, fold);
  if (inA == a.end() || inB == b.end()) return (a.size() > b.size()) - (a.size() < b.size());
  return static_cast<uint8_t>(fold(*inA)) < static_cast<uint8_t>(fold(*inB)) ? -1 : 1;
}

/// What comes before the first zero byte.
constexpr std::string_view UpToTerminator(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace hvml

#pragma once

#include <optional>
#include <string_view>

namespace hvml::packer {

/// Takes one UTF-8 character off the front of `text` and answers its byte in the Roman set, if it has one.
inline std::optional<char> TakeRomanCharacter(std::string_view& text) {
  // The characters from 0x80 up. A question mark stands for each one that the host's code page cannot show.
  constexpr std::string_view kUpperHalf =
      "ÄÅÇÉÑÖÜáàâäãåçéè"
      "êëíìîïñóòôöõúùûü"
      "†°¢£§•¶ß®©™´¨?ÆØ"
      "?±??¥µ?????ªº?æø"
      "¿¡¬?ƒ??«»…\u00A0ÀÃÕŒœ"
      "–—“”‘’÷?ÿŸ?¤‹›??"
      "‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ"
      "?ÒÚÛÙ?ˆ˜????????";
  constexpr int kFirstUpper = 0x80;

  const auto take = [](std::string_view& from) {
    size_t length = 1;
    while (length < from.size() && (from[length] & 0xC0) == 0x80) ++length;
    const std::string_view character = from.substr(0, length);
    from.remove_prefix(length);
    return character;
  };

  const std::string_view wanted = take(text);
  if (static_cast<unsigned char>(wanted[0]) < kFirstUpper) return wanted[0];
  std::string_view candidates = kUpperHalf;
  for (int byte = kFirstUpper; !candidates.empty(); ++byte) {
    if (take(candidates) == wanted) return static_cast<char>(byte);
  }
  return std::nullopt;
}

}  // namespace hvml::packer

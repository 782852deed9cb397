/*
 * Picks URLs, chapter names and colour tables out of stored bytes, checking stored lengths against
 * the bytes at hand.
 */
#include "components/controller/formats.h"

#include "support/byte_reader.h"
#include "support/stored_records.h"
#include "support/text.h"

namespace hvml::controller {

std::optional<std::string_view> UrlOfLink(std::string_view link) {
  const size_t opening = link.find('<');
  if (opening == link.npos) return UpToTerminator(link);
  const size_t closing = link.find('>', opening);
  // An opening bracket without a closing one gives no URL.
  if (closing == link.npos) return std::nullopt;
  return UpToTerminator(link.substr(opening + 1, closing - opening - 1));
}

std::string_view NameInChapterSample(ByteView sample) {
  constexpr size_t kLongestName = 255;
  ByteReader reader(sample);
  const size_t length = reader.U16();
  return AsText(reader.Bytes(std::min({length, kLongestName, reader.Remaining()})));
}

bool ConvertColorSample(ByteSpan sample) {
  constexpr size_t kSeedAndFlagsBytes = 6;
  constexpr size_t kEntryBytes = 8;
  constexpr uint16_t kHighestIndex = 255;

  ByteReader reader(sample);
  reader.Skip(kSeedAndFlagsBytes);
  const uint16_t stored = reader.U16();
  // The last index is at most 255, which reveals the byte order: 00 FF reads as 255, while FF 00
  // reads as 65280 and becomes 255 when swapped, so that table is in the host's order already.
  const bool isBigEndian = stored <= kHighestIndex;
  const uint16_t lastIndex = isBigEndian ? stored : ByteSwapped(stored);
  if (lastIndex > kHighestIndex || !reader.Holds(lastIndex + 1, kEntryBytes)) return false;

  if (isBigEndian) SwapColorTableToHost(sample);
  return true;
}

}  // namespace hvml::controller

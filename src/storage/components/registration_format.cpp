/*
 * Picks platform entries, registration lists and indexed strings out of resource bytes that the
 * caller has loaded, without changing them.
 */
#include "storage/components/registration_format.h"

#include "support/byte_reader.h"

namespace hvml::registry {

std::optional<PlatformEntry> FindPlatformEntry(ByteView thng, int32_t platform) {
  const auto registration = LeadingRecord<VersionedRegistration>(thng);
  if (!registration || !(registration->options & kHasPlatformEntries)) return std::nullopt;

  ByteReader entries(thng.subspan(sizeof(VersionedRegistration)));
  for (auto count = entries.Little<int32_t>(); count > 0; --count) {
    const auto entry = LeadingRecord<PlatformEntry>(entries.Bytes(sizeof(PlatformEntry)));
    // Data that runs out before the count does ends the search with an empty result.
    if (!entry || entry->platform == platform) return entry;
  }
  return std::nullopt;
}

std::vector<ComponentResourceRef> ReadRegistrationOrder(ByteView list) {
  std::vector<ComponentResourceRef> order;
  for (ByteReader reader(list); reader.Holds(1, sizeof(ComponentResourceRef));) {
    // Braces fix the order of evaluation, so the type is read before the id.
    order.push_back({reader.FourCc(), reader.I16()});
  }
  return order;
}

std::string_view FindIndexedString(ByteView list, int index) {
  ByteReader strings(list);
  // An index below 1 is taken as 1, which still fails on an empty list.
  if (std::max(index, 1) > strings.Little<int16_t>()) return {};
  for (int skipped = 1; skipped < index; ++skipped) strings.PString();
  return strings.PString();
}

}  // namespace hvml::registry

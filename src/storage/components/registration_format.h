// The resources that describe components, as the resource manager hands them over: in host byte order.
#pragma once

#include <optional>
#include <vector>

#include "hvml/components.h"
#include "support/bytes.h"

namespace hvml::registry {

inline constexpr FourCc kComponentResource = "thng"_cc;
inline constexpr FourCc kAliasResource = "thga"_cc;
/// A list of ComponentResourceRef, still big-endian: the registrations of its file that go first.
inline constexpr FourCc kRegistrationOrderResource = "thn#"_cc;
/// The name of the exported entry routine, zero-terminated.
inline constexpr FourCc kEntryNameResource = "dlle"_cc;

/// The platform number of 32-bit Windows.
inline constexpr int16_t kOwnPlatform = 4;

enum RegistrationOptions : uint32_t {
  kAutoVersion = 0x01,  ///< Of two components with one description, only the newer stays.
  kWantsUnregisterCall = 0x02,
  kAutoVersionComparesFlags = 0x04,
  kHasPlatformEntries = 0x08,
};

#pragma pack(push, 2)

/// The start of every 'thng' and 'thga'.
struct RegistrationHead {
  ComponentKey key;
  ComponentResourceRef code;
  ComponentResourceRef name;
  ComponentResourceRef info;
  ComponentResourceRef icon;
};
static_assert(sizeof(RegistrationHead) == 44);

/// A 'thng' that is more than its head. A count and that many PlatformEntry may follow.
struct VersionedRegistration {
  RegistrationHead head;
  int32_t version;
  uint32_t options;
  int16_t iconFamily;
};
static_assert(sizeof(VersionedRegistration) == 54);

struct PlatformEntry {
  uint32_t componentFlags;
  ComponentResourceRef code;
  int16_t platform;
};
static_assert(sizeof(PlatformEntry) == 12);

/// A 'thga'.
struct AliasRegistration {
  RegistrationHead head;
  ComponentKey target;
};
static_assert(sizeof(AliasRegistration) == 64);

#pragma pack(pop)

/// The record at the start of `bytes`, if they are long enough.
template <typename Record>
std::optional<Record> LeadingRecord(ByteView bytes) {
  if (bytes.size() < sizeof(Record)) return std::nullopt;
  Record record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

/// The first whole entry of a 'thng' for this platform.
std::optional<PlatformEntry> FindPlatformEntry(ByteView thng, int32_t platform);

/// The whole entries of a 'thn#'.
std::vector<ComponentResourceRef> ReadRegistrationOrder(ByteView list);

/// String `index` of a loaded 'STR#', counted from 1; the first for a lower index, and empty if it is not all there.
std::string_view FindIndexedString(ByteView list, int index);

}  // namespace hvml::registry

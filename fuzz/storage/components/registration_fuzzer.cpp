/*
 * Looks up a platform entry, a registration order and indexed strings in the same bytes, and traps
 * on a foreign platform, a wrong number of references or text that ends past the input.
 */
#include "storage/components/registration_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml::registry;
  const hvml::ByteView resource(data, size);
  if (const auto entry = FindPlatformEntry(resource, kOwnPlatform); entry && entry->platform != kOwnPlatform) {
    __builtin_trap();
  }
  if (ReadRegistrationOrder(resource).size() != size / sizeof(hvml::ComponentResourceRef)) __builtin_trap();
  for (const int index : {0, 2, 300}) {
    const hvml::ByteView text = hvml::AsBytes(FindIndexedString(resource, index));
    if (!text.empty() && text.data() + text.size() > data + size) __builtin_trap();
  }
  return 0;
}

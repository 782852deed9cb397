// The first byte chooses the converter.
#include <vector>

#include "storage/resources/converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using hvml::resources::kBuiltInFlipperTable;
  if (size == 0) return 0;
  std::vector<uint8_t> resource(data + 1, data + size);
  kBuiltInFlipperTable[data[0] % kBuiltInFlipperTable.size()].convert(resource);
  return 0;
}

// The first byte chooses the converter. Whatever a load makes of the data, a write and a load again give back.
#include <vector>

#include "storage/resources/converters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using hvml::FieldSwapper;
  using hvml::resources::kBuiltInFlipperTable;
  if (size == 0) return 0;
  const auto convert = kBuiltInFlipperTable[data[0] % kBuiltInFlipperTable.size()].convert;
  std::vector<uint8_t> loaded(data + 1, data + size);
  convert(loaded, FieldSwapper::kToHost);

  std::vector<uint8_t> again = loaded;
  convert(again, FieldSwapper::kToFile);
  convert(again, FieldSwapper::kToHost);
  if (again != loaded) __builtin_trap();
  return 0;
}

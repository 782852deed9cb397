// The input is unpacked as it is, and must also survive being packed and unpacked again.
#include <vector>

#include "support/row_packing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const hvml::ByteView input(data, size);
  std::vector<uint8_t> row(size);
  hvml::ByteReader hostile(input);
  UnpackRow(hostile, row);

  std::vector<uint8_t> room(hvml::MaxPackedRowSize(size));
  hvml::ByteWriter writer(room);
  PackRow(input, writer);
  hvml::ByteReader packed(writer.Written());
  UnpackRow(packed, row);
  if (!writer.Ok() || !packed.Ok() || !packed.AtEnd() || !std::ranges::equal(row, input)) __builtin_trap();
  return 0;
}

// The parts of a colour icon that is accepted follow one another within its bytes.
#include "toolbox/icons/icon_bits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = hvml::icons::SplitColorIcon({data, size});
  if (!parts) return 0;
  const size_t pixelsOffset = parts->headersAndBits.size() + parts->colorTable.size();
  if (parts->pixels.empty() || parts->pixels.data() != data + pixelsOffset) __builtin_trap();
  if (pixelsOffset + parts->pixels.size() > size) __builtin_trap();
  return 0;
}

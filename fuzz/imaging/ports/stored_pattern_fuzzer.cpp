/*
 * Parses the input as a stored pattern, and traps if its pixels fall short of its rows or pass the
 * input's end.
 */
#include "imaging/ports/stored_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto pattern = hvml::imaging::ParseStoredPattern({data, size}, 28);
  if (!pattern || pattern->map.bounds.IsEmpty()) return 0;
  // Starting from a size_t makes the whole product unsigned and as wide as the sizes it is
  // compared with.
  const size_t rows = size_t{1} * pattern->map.RowBytes() * pattern->map.bounds.Height();
  if (pattern->pixels.size() < rows || pattern->pixels.data() + pattern->pixels.size() > data + size) __builtin_trap();
  return 0;
}

/*
 * Parses the input as an AIFF file through a callback that copies from memory, and aborts if the
 * sound data starts beyond the input.
 */
#include "sound/formats/aiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto read = [=](uint32_t offset, hvml::ByteSpan bytes) {
    if (offset + bytes.size() > size) return hvml::Error::kEndOfFile;
    std::copy_n(data + offset, bytes.size(), bytes.data());
    return hvml::Error::kNone;
  };
  const auto contents = hvml::sound::ReadAiff(read, 0);
  if (contents && contents->dataOffset > size) std::abort();
  return 0;
}

// Any bytes as a vector-quantised frame, drawn twice with any two renderings.
#include "codecs/cvid/decoder.h"
#include "codecs/test_canvas.h"

namespace hvml::codecs::cvid {

// An option byte: the destination format and the scale by its remainders, and these.
constexpr int kIndexedTableOption = 0x40, kNoTableOption = 0x80;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using enum PixelFormat;
  constexpr PixelFormat kFormats[] = {kIndexed8, kB555, kL565, kBgra, kYuvs, kRgb};
  static const std::vector<uint32_t> forIndices(256), forColors(kIndexTableEntries);
  static Decoder decoder;
  if (size < 2 || !decoder.Start()) return 0;

  for (const int options : {data[0], data[1]}) {
    const bool isIndexed = options & kIndexedTableOption;
    const uint32_t* table = options & kNoTableOption ? nullptr : (isIndexed ? forIndices : forColors).data();
    const Rendering rendering = {kFormats[options % 6], static_cast<Scale>(options / 6 % 3), true, table, isIndexed};
    TestCanvas canvas(rendering.format, 19, 13);
    decoder.Draw({data + 2, size - 2}, rendering, {canvas.bytes.data(), canvas.rowBytes, 19, 13});
  }
  return 0;
}

}  // namespace hvml::codecs::cvid

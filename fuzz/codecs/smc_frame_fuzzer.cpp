// Any bytes as a colour-cache frame, of any size, drawn anywhere near a destination of any depth.
#include "codecs/smc/decoder.h"
#include "codecs/test_canvas.h"
#include "support/byte_reader.h"

namespace hvml::codecs::smc {

// The option byte: the destination format by its remainder, and these.
constexpr int kDoublesOption = 0x40, kEndsByLengthOption = 0x80;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr PixelFormat kFormats[] = {PixelFormat::kIndexed8, PixelFormat::kL565, PixelFormat::kBgra};
  ByteReader input({data, size});
  const int width = input.U8(), rows = input.U8() % 8, options = input.U8();
  const Rect rect = {input.I8(), input.I8(), input.I8(), input.I8()};

  FrameStream stream(input.Rest());
  if (!ReadHeader(stream, options & kEndsByLengthOption)) return 0;
  TestCanvas canvas(kFormats[options % 3], 37, 14);
  Rings rings = {};
  SkipRows(stream, rings, width, rows / 4);
  DecodeRows(stream, rings, width, *Drawing::For(canvas.format, nullptr, options & kDoublesOption), canvas.At(rect), 0,
             rows);
  return 0;
}

}  // namespace hvml::codecs::smc

// Any bytes as a run-length frame, of any depth and size, drawn anywhere near a destination of any format.
#include "codecs/rle/decoder.h"
#include "codecs/test_canvas.h"
#include "support/byte_reader.h"

namespace hvml::codecs::rle {

// The option byte: the destination format in its low three bits, the mode in the next two, and these.
constexpr int kDoublesOption = 0x20, kRemapsOption = 0x40, kMaskedOption = 0x80;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using enum PixelFormat;
  constexpr PixelFormat kFormats[] = {kIndexed1, kIndexed2, kIndexed4, kIndexed8, kB555, kL565, kArgb, kBgra};
  constexpr int kModes[] = {kModeCopy, kModeDitherFlag, kModeAlphaStraight, kModeAlphaBlack};
  static const std::vector<uint32_t> entries(kIndexTableEntries);

  ByteReader input({data, size});
  const int depth = input.U8(), width = input.U8(), height = input.U8() % 16, options = input.U8();
  const Rect rect = {input.I8(), input.I8(), input.I8(), input.I8()};
  const Result<Layout> layout = Layout::Of(depth, width);
  if (!layout) return 0;

  TestCanvas canvas(kFormats[options % 8], 37, 9), mask(kIndexed1, 29, 7, static_cast<uint8_t>(width));
  const MaskBits bits = {mask.bytes.data(), mask.rowBytes, 29, 7};
  const bool doubles = options & kDoublesOption;
  const Drawing drawing = {
      ChoosePainter({layout->depth, canvas.format, kModes[options / 8 % 4], doubles, bool(options & kRemapsOption)}),
      doubles ? 2 : 1, entries.data(), options & kMaskedOption ? bits : MaskBits{}};

  static_cast<void>(MeasureFrame(FrameStream(input.Rest())));
  FrameStream stream(input.Rest());
  const Result<FrameHeader> header =
      ReadHeader(stream, height, width % 2, height % 2 ? Reading::kFrame : Reading::kImageMapIfAny);
  if (!header) return 0;
  const Decoder decoder(stream, *layout, *header);
  Decoder(decoder).Draw(drawing, canvas.At(rect), height / 4, height);
  Decoder(decoder).DrawShape(bits, 0, height);
  Decoder(decoder).HitTest(rect.TopLeft());
  return 0;
}

}  // namespace hvml::codecs::rle

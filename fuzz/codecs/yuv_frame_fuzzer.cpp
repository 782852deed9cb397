// Any bytes as component video, with any gamma, scale and source rectangle, drawn anywhere near a destination.
#include "codecs/test_canvas.h"
#include "codecs/yuv/converters.h"
#include "codecs/yuv/rows.h"
#include "support/byte_reader.h"

namespace hvml::codecs::yuv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using enum PixelFormat;
  constexpr PixelFormat kFormats[] = {kIndexed8, kGray8, kL565, kBgra};
  // Static, so the table is allocated once and not again for each input.
  static const std::vector<uint8_t> indexTable(kIndexTableBytes);

  ByteReader input({data, size});
  TestCanvas canvas(kFormats[input.U8() % 4], 37, 5);
  // The range is 1 to 64, so a row is not empty when its bytes divide the input below: a byte of
  // 64 gives width 1.
  const int width = 1 + input.U8() % 64;
  // The ramp has to match the canvas: gray takes its own kind and the other three formats share
  // the intensity ramp.
  const Ramp ramp = (canvas.format == kGray8 ? Ramp::OfGray : Ramp::OfIntensity)(input.I16());
  const Fixed scales[] = {input.Fixed(), input.Fixed()};
  const Rect source = input.Rect(), rect = {input.I8(), input.I8(), input.I8(), input.I8()};
  // Only whole rows count, and they are measured after the parameters have been taken from the
  // input.
  const int rows = static_cast<int>(input.Remaining()) / RowBytesOf(width);
  if (rows == 0) return 0;

  Convert({input.Rest().data(), width, rows, Axis::For(scales[0], width, source.left, source.right, kFixedOne * 3 / 2),
           Axis::For(scales[1], rows, source.top, source.bottom, kFixedOne), RectOfSize(200, 200), canvas.format, &ramp,
           indexTable.data()},
          canvas.At(rect));
  return 0;
}

}  // namespace hvml::codecs::yuv

// Two images from the input: coded against the first, within the promised size, the second must come back exactly.
#include "codecs/rle/decoder.h"
#include "codecs/rle/encoder.h"
#include "codecs/smc/decoder.h"
#include "codecs/smc/encoder.h"
#include "codecs/test_canvas.h"

namespace hvml::codecs {
namespace {

// Shown comes in holding the previous image and is drawn over, so pixels the code skips must
// already be right there.
void RoundTripRle(TestCanvas source, TestCanvas shown) {
  const int height = source.bounds.Height();
  const rle::Layout layout = *rle::Layout::Of(DepthOf(source.format), source.bounds.Width());
  rle::Encoder encoder;
  encoder.Start({.layout = layout});
  std::vector<uint8_t> room(height * layout.MostBytesOfLine());
  ByteWriter out(room);
  // These rows point into the bytes of shown, so all lines must be coded before the decoder draws
  // over them.
  const rle::Rows previous = {shown.bytes.data(), shown.rowBytes, shown.format};
  for (int row = 0; row < height; ++row)
    encoder.WriteLine(out, {source.bytes.data(), source.rowBytes, source.format}, &previous, row);

  rle::Decoder(FrameStream(out.Written()), layout, {.lineCount = height})
      .Draw({rle::ChoosePainter({layout.depth, shown.format}), 1}, shown.Whole(), 0, height);
  // A trap ends the run, which the fuzzer records as a failure for this input.
  if (!out.Ok() || shown.bytes != source.bytes) __builtin_trap();
}

void RoundTripSmc(const TestCanvas& source, TestCanvas shown) {
  const int width = source.bounds.Width(), height = source.bounds.Height();
  smc::Encoder encoder;
  encoder.BeginFrame(width, true);
  std::vector<uint8_t> room(smc::BlocksIn(height) * smc::MostBytesOfBlockRow(width));
  ByteWriter out(room);
  // Rows go in strips of four, the last one shorter if need be: a height of 9 gives 4, 4 and 1.
  for (int y = 0; y < height; y += 4) {
    const smc::Lines previous = {&shown.bytes[y * width], width};
    encoder.WriteRow(out, {&source.bytes[y * width], width}, &previous, std::min(height - y, 4));
  }

  FrameStream stream(out.Written());
  smc::Rings rings = {};
  smc::DecodeRows(stream, rings, width, *smc::Drawing::For(shown.format, nullptr, false), shown.Whole(), 0,
                  smc::BlocksIn(height));
  if (!out.Ok() || shown.bytes != source.bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int depth = 1 << data[0] % 6, height = 1 + data[1] % 9;
  // Rows fill whole bytes: at depth 1, a data[2] of 2 gives 24 pixels, or 3 bytes. From depth 8 up
  // the factor is 1.
  const int width = (1 + data[2]) * std::max(8 / depth, 1);
  TestCanvas source(FormatOfDepth(depth), width, height, 0), previous = source;
  const uint8_t codedBits = depth == 16 ? 0x7F : 0xFF;
  // Input bytes alternate between the images. Where they run out, both keep the same initial
  // bytes, since previous began as a copy of source.
  for (size_t i = 0; i < source.bytes.size() && 4 + 2 * i < size; ++i) {
    source.bytes[i] = data[3 + 2 * i] & codedBits;
    previous.bytes[i] = data[4 + 2 * i] & codedBits;
  }
  RoundTripRle(source, previous);
  if (depth == 8) RoundTripSmc(source, previous);
  return 0;
}

}  // namespace hvml::codecs

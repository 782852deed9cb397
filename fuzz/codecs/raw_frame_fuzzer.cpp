// A raw frame with its geometry and matrix: whatever is accepted must be drawn without leaving either buffer.
#include <vector>

#include "codecs/raw/band_geometry.h"
#include "codecs/raw/blitters/selection.h"
#include "codecs/raw/source_mapping.h"
#include "codecs/test_canvas.h"
#include "hvml/transfer_modes.h"
#include "support/byte_reader.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

constexpr PixelFormat kFormats[] = {kIndexed8, kGray8, kB555, kL555, kL565, kRgb, kBgr, kArgb, kBgra, kAbgr, kRgba};
// The chosen mode reaches only SelectBlitter, which may answer that it has no routine for the
// combination.
constexpr int kModes[] = {kModeCopy,       kModeDitherFlag, kModeTransparent, kModeAlphaStraight,
                          kModeAlphaWhite, kModeAlphaBlack, kModeAlphaOpColor};
constexpr uint32_t kTable[kIndexTableEntries] = {};

// One input byte picks an entry by its remainder: 13 among the eleven formats gives index 2,
// kB555.
auto OneOf(ByteReader& input, const auto& choices) { return choices[input.U8() % std::size(choices)]; }

void DrawFrame(ByteReader input) {
  // A braced list is evaluated from left to right, so the source format, the destination format
  // and the mode take their bytes in that order.
  BlitRequest request = {OneOf(input, kFormats), OneOf(input, kFormats), OneOf(input, kModes)};
  const bool usesMap = input.U8() & 1;
  math::Matrix matrix = kIdentityMatrix;
  for (auto& row : matrix.m) {
    // Exclusive-or starts from the identity, so zero words leave the matrix as it was and each set
    // bit moves it away.
    for (int32_t& entry : row) entry ^= input.I32();
  }
  // The class is taken only once the nine entries are final, since the choice of routine rests on
  // it.
  request.transform = ClassOfTransform(&matrix, math::MatrixKindOf(matrix));

  BandRequest asked = {DepthOf(request.from), input.I16(), input.I16(), input.U32(), 0, input.I16(), input.I16()};
  asked.sourceRect = {input.I16(), input.I16(), input.I16(), input.I16()};
  // Single bytes keep each requested side at 255 or less, while the corner may lie anywhere in the
  // 16-bit range.
  const Rect size = RectOf(0, 0, input.U8(), input.U8());
  const Point corner = {input.I16(), input.I16()};
  asked.destinationRect = Offset(size, corner.h, corner.v);
  const ByteView frame = input.Rest();
  // The frame is whatever the parameters left over, and its length tells GeometryOf how much there
  // is to draw from.
  asked.availableSize = static_cast<int32_t>(frame.size());

  const Result<BandGeometry> band = GeometryOf(asked);
  const BlitRoutine blit = SelectBlitter(request);
  // A refused geometry or a null routine must end the run here, because both are used without
  // another check below.
  if (frame.empty() || !band || !blit || band->source.IsEmpty() || band->destination.IsEmpty()) return;

  const Rect& from = band->source;
  const Rect& to = band->destination;
  SourceOffsetMap map;
  // The map is optional, and one that could not be built must not reach the routine. The last
  // value is the bytes in a pixel.
  if (usesMap && Failed(map.Build({matrix, from, to, to, band->rowBytes, band->depth / 8}))) return;
  // Rows are packed without padding, so a write beyond the last row leaves the vector: ten pixels
  // of 16 bits take just 20 bytes.
  const int rowBytes = to.Width() * DepthOf(request.to) / 8;
  std::vector<uint8_t> destination(rowBytes * to.Height());
  // The band's rows count from firstLine. With firstLine 2, top 3, 100 bytes in a row, left 4 and
  // depth 16, the first pixel lies at 500 + 8 = 508. The buffer starts at the destination's left
  // edge, so the parity of that column is passed separately.
  blit({.source = frame.data() + (asked.firstLine + from.top) * band->rowBytes + from.left * band->depth / 8,
        .sourceRowBytes = band->rowBytes,
        .sourceColumns = from.Width(),
        .sourceRows = from.Height(),
        .destination = destination.data(),
        .destinationRowBytes = rowBytes,
        .width = to.Width(),
        .rows = to.Height(),
        .startsInOddColumn = (to.left & 1) != 0,
        .steps = StepValuesOf(matrix, from, to),
        .offsetMap = usesMap ? map.Entries() : nullptr,
        .indexEntries = kTable,
        .palette = kTable});
}

}  // namespace
}  // namespace hvml::codecs

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hvml::codecs::DrawFrame(hvml::ByteReader({data, size}));
  return 0;
}

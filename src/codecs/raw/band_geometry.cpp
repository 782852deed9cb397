/*
 * Works out row strides and image sizes for raw frames, and turns a band request into the rows to
 * read and the rectangle to fill. GeometryOf refuses sizes below one first, because StrideOf
 * divides by the height; it then clips the source and shrinks the destination to match.
 */
#include "codecs/raw/band_geometry.h"

#include "hvml/codec_records.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::codecs {
namespace {

constexpr int kMaxRowBytes = INT16_MAX;

bool IsDepthNumber(int depth) { return std::ranges::count(kCodecFormatDepths, depth) != 0; }

Result<int32_t> SizeOfRows(int width, int height, int depthNumber, int64_t rowBytes, int extraBytes) {
  const int64_t size = rowBytes * height + extraBytes;
  if (!IsDepthNumber(depthNumber) || width < 0 || height < 0 || size > INT32_MAX) return Error::kBadParameter;
  return static_cast<int32_t>(size);
}

/// value x part / whole, to the nearest integer.
int ShareOf(int value, int part, int whole) { return static_cast<int>((int64_t{value} * part + whole / 2) / whole); }

Result<int> StrideOf(const BandRequest& request) {
  int64_t rowBytes = RawRowBytes(request.width, request.depth);
  // The described size can lengthen a row but not shorten it: for 640 x 480 at 16 bits, 629760 /
  // 480 gives 1312, which beats 1280.
  if (request.depth != 24) {
    rowBytes = std::max<int64_t>(rowBytes, static_cast<uint16_t>(request.describedSize / request.height));
  }
  if (rowBytes > kMaxRowBytes) return Error::kBadParameter;
  return static_cast<int>(rowBytes);
}

}  // namespace

int64_t RawRowBytes(int width, int depth) { return depth == 24 ? int64_t{3} * width : PaddedRowBytes(width, depth); }

Result<int32_t> RawImageBytes(int width, int height, int depthNumber) {
  return SizeOfRows(width, height, depthNumber, RawRowBytes(width, BitsOfDepth(depthNumber)), 0);
}

Result<int32_t> MaxRawImageBytes(int width, int height, int depthNumber) {
  return SizeOfRows(width, height, depthNumber, PaddedRowBytes(width, BitsOfDepth(depthNumber)), sizeof(uint32_t));
}

Result<BandGeometry> GeometryOf(const BandRequest& request) {
  if (request.width <= 0 || request.height <= 0 || request.depth <= 0) return Error::kBadParameter;
  if (request.firstLine < 0 || request.firstLine > std::min(request.endLine, request.height)) {
    return Error::kBadParameter;
  }

  BandGeometry band = {
      .depth = request.depth,
      .rowBytes = TRY(StrideOf(request)),
      .lines = std::min(request.endLine, request.height) - request.firstLine,
  };
  const Rect& from = request.sourceRect;
  const Rect& to = request.destinationRect;
  if (from.IsEmpty()) return band;
  if (!Contains(RectOfSize(request.width, request.height), from)) return Error::kBadParameter;

  const int rows = std::min({from.Height(), band.lines, request.height - request.firstLine - from.top});
  if (rows <= 0 || to.IsEmpty()) return band;
  band.source = RectOf(from.top, from.left, from.top + rows, from.right);
  // Losing rows must not change the scale: with 3 of 4 rows left, a destination height of 10
  // becomes (30 + 2) / 4 = 8.
  band.destination = RectOf(to.top, to.left, to.top + ShareOf(to.Height(), rows, from.Height()), to.right);

  const int lastRow = request.firstLine + band.source.bottom - 1;
  // The last row counts up to the right edge, so its padding may be absent: at 1 bit per pixel, a
  // right edge of 10 needs (10 + 7) / 8 = 2 bytes.
  const int64_t end = int64_t{lastRow} * band.rowBytes + (from.right * band.depth + 7) / 8;
  if (request.availableSize > 0 && end > request.availableSize) return Error::kBadParameter;
  return band;
}

}  // namespace hvml::codecs

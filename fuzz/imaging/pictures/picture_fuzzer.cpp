// Whatever a picture's opcodes say, parsing ends, and every step keeps the promises that playback relies on.
#include <vector>

#include "imaging/pictures/parser.h"
#include "pixels/bits_description.h"

namespace hvml::imaging {
namespace {

void Require(bool promise) {
  if (!promise) __builtin_trap();
}

// Serves the parser's reads from the fuzz input. The checks hold the stream to bounded, non-empty
// requests, and the error tells it that the input has run out.
Error Get(void* context, ByteSpan wanted) {
  Require(!wanted.empty() && wanted.size() <= PictureStream::kLargestRead);
  ByteReader& input = *static_cast<ByteReader*>(context);
  std::ranges::copy(input.Bytes(wanted.size()), wanted.begin());
  return input.Ok() ? Error::kNone : Error::kBadParameter;
}

// Receives each step from FeedPicture. Overload resolution prefers the operator that names the
// step's type, and the generic one accepts the rest. The stream and the parser are the ones that
// feed it, so whatever it reads here moves the parsing on.
struct CheckingSink {
  PictureStream& stream;
  PictureParser& parser;

  Error operator()(const step::SetClip& clip) { return Check(clip.region); }
  Error operator()(const step::DrawRegion& shape) { return Check(shape.region); }
  Error operator()(const step::DrawPolygon& shape) { return Check(shape.polygon); }
  Error operator()(const step::SetImagePattern& pattern) { return Check(pattern.image); }

  // The mask is optional, and is checked before any pixels are read.
  Error operator()(const step::DrawImage& bits) {
    if (!bits.mask.empty()) Check(bits.mask);
    return Check(bits.image);
  }

  // The extension's data are taken from the shared stream, and any failure in doing so is left in
  // the stream's error.
  Error operator()(const step::Extension& extension) {
    SkipExtensionData(stream, extension.opcode);
    return stream.error();
  }

  Error operator()(const auto&) { return Error::kNone; }

  // Regions, polygons and masks all begin with their length in bytes. That word must equal the
  // real length, which may not be less than a polygon record.
  static Error Check(ShapeWords words) {
    Require(words.size_bytes() >= sizeof(PolygonRecord) && static_cast<uint16_t>(words[0]) == words.size_bytes());
    return Error::kNone;
  }

  /// Reads two rows, and leaves the parser to skip the others.
  Error Check(const PictureImage& image) {
    const PixelMapRecord& map = image.map;
    // The depth of the format chosen for drawing must equal the stored pixel size, or the row sums
    // below would measure different pixels.
    const int depth = DepthOf(pixels::DrawableFormat(map.pixelFormat, map.pixelSize));
    Require(depth == map.pixelSize && map.bounds.Height() >= 0 && map.bounds.Width() >= 0);
    // For example, 100 pixels of 1 bit fit in 13 bytes, which hold 104 bits, but not in 12.
    Require(map.bounds.Width() * depth <= 8 * image.RowBytes() && image.colors.size() <= kMaxPictureColors);
    std::vector<uint8_t> rows(2 * image.RowBytes());
    return parser.ReadRows(rows);
  }
};

}  // namespace
}  // namespace hvml::imaging

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml::imaging;
  hvml::ByteReader input({data, size});
  int32_t position = 0;
  PictureStream stream(Get, &input, position);
  // The stream and the parser must both outlive the sink, which holds references to them.
  PictureParser parser(stream);
  FeedPicture(parser, CheckingSink{stream, parser});
  return 0;
}

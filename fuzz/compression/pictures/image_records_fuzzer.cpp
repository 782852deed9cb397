// Whatever a compressed-image record or an image placement says, reading it ends, and what it answers holds together.
#include "compression/pictures/records.h"
#include "hvml/image_description.h"

namespace hvml::compression {
namespace {

void Require(bool promise) {
  if (!promise) __builtin_trap();
}

// The stream calls this for its bytes, with the reader as context. A request must ask for
// something and stay within the stream's largest read. Running out of input is reported as an
// error.
Error Get(void* context, ByteSpan wanted) {
  Require(!wanted.empty() && wanted.size() <= imaging::PictureStream::kLargestRead);
  ByteReader& input = *static_cast<ByteReader*>(context);
  std::ranges::copy(input.Bytes(wanted.size()), wanted.begin());
  return input.Ok() ? Error::kNone : Error::kBadParameter;
}

// The length is checked first, because the header is then read in place. Its own size field must
// match the whole buffer, and its data size must match what the caller found.
void Check(const Buffer<uint8_t>& description, size_t dataSize) {
  Require(description.size() >= sizeof(ImageDescription));
  const auto& header = *reinterpret_cast<const ImageDescription*>(description.data());
  Require(static_cast<size_t>(header.descriptionSize) == description.size());
  Require(header.dataSize == dataSize);
}

void Check(const ImageBytes& image) { Check(image.description, image.data.size()); }

// A placement without a matte has nothing to check.
void Check(const ImagePlacement& placement) {
  if (placement.matte) Check(*placement.matte);
}

/// Reads the image opcode that follows a placement, and two of its rows.
void ReadFollowingImage(imaging::PictureStream& stream) {
  imaging::PictureParser parser(stream);
  const Result<imaging::PictureStep> step = parser.StepOf(stream.U16());
  // A failed step and a step of another kind both give null here, and then no rows are read.
  const auto* bits = step ? std::get_if<imaging::step::DrawImage>(&*step) : nullptr;
  if (!bits) return;
  const PixelMapRecord& map = bits->image.map;
  Require(map.bounds.Height() >= 0 && map.bounds.Width() >= 0);
  // A row must have room for its pixels: 10 pixels of 4 bits need 40 bits, so at least 5 bytes.
  Require(map.bounds.Width() * map.pixelSize <= 8 * bits->image.RowBytes());
  Buffer<uint8_t> rows;
  if (rows.Resize(2 * bits->image.RowBytes())) parser.ReadRows(rows);
}

}  // namespace
}  // namespace hvml::compression

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml::compression;
  // The first byte chooses the kind of record, so an empty input has nothing to choose with.
  if (size == 0) return 0;
  hvml::ByteReader input({data + 1, size - 1});
  int32_t position = 0;
  hvml::imaging::PictureStream stream(Get, &input, position);

  // An odd first byte reads a placement and the image after it, an even one a compressed-image
  // record.
  if (data[0] & 1) {
    if (auto placement = ReadImagePlacement(stream)) {
      Check(*placement);
      ReadFollowingImage(stream);
    }
  } else if (auto record = ReadCompressedImageRecord(stream)) {
    Check(*record);
    // A later version skips these checks and goes straight to the fallback.
    if (record->version <= kImageRecordVersion) {
      Check(record->description, record->dataBytes);
      // The image data and the trailing bytes stand before the fallback, so both must be passed
      // over first.
      stream.Skip(record->dataBytes);
      stream.Skip(record->trailingBytes);
      // A mask is absent or has at least five words, the first giving its length in bytes: five
      // words must say 10. The cast keeps lengths above 32767 from comparing as negative.
      Require(record->mask.empty() ||
              (record->mask.size() >= 5 && static_cast<uint16_t>(record->mask[0]) == record->mask.size() * 2));
    }
    SkipFallback(stream);
  }
  return 0;
}

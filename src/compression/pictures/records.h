// Reading the records of format.h from a picture as it is played. Every size in them is checked against the bytes
// that the record holds before anything is allocated for it.
#pragma once

#include <optional>

#include "compression/pictures/format.h"
#include "imaging/pictures/parser.h"
#include "support/buffer.h"

namespace hvml::compression {

/// A description in host order, and the data that follow it.
struct ImageBytes {
  Buffer<uint8_t> description;
  Buffer<uint8_t> data;
};

/// Where and through what an image is drawn, in the picture's coordinates.
struct ImagePlacement {
  int16_t version = 0;
  TransformMatrix3x3 matrix = {};
  Rect matteRect = {};
  std::optional<ImageBytes> matte;
};

struct CompressedImageRecord : ImagePlacement {
  int16_t mode = 0;
  Rect sourceRect = {};
  uint32_t accuracy = 0;
  /// The region in host order; empty for none.
  Buffer<int16_t> mask;
  /// The image's description in host order. Its data, which may be far larger than memory allows, are left in the
  /// stream: `dataBytes` of them, and after them `trailingBytes` more that the record holds.
  Buffer<uint8_t> description;
  uint32_t dataBytes = 0;
  uint32_t trailingBytes = 0;
};

/// After the opcode. A record of a later version is skipped and holds no image. Otherwise leaves the stream at the
/// image's data.
Result<CompressedImageRecord> ReadCompressedImageRecord(imaging::PictureStream& stream);

/// After the opcode. Leaves the stream at the image opcode that follows, unless the record is of a later version.
Result<ImagePlacement> ReadImagePlacement(imaging::PictureStream& stream);

/// Consumes the opcode after a compressed image, with the data of the fallbacks that players without its codec draw.
Error SkipFallback(imaging::PictureStream& stream);

}  // namespace hvml::compression

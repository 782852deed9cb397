// The rows of the images in a picture. An image's header decides which of several forms they are stored in.
#pragma once

#include "hvml/pixel_maps.h"
#include "imaging/pictures/stream.h"
#include "support/byte_writer.h"

namespace hvml::imaging {

enum PackType : int16_t {
  kPackByteRuns = 0,
  kPackNone = 1,
  kPackWithoutPadByte = 2,  ///< Three bytes of each four, and no count.
  kPackWordRuns = 3,
  kPackPlanes = 4,  ///< Runs of a row whose bytes are sorted by component.
};

struct RowLayout {
  /// Not always the header's: short rows are never packed, and indexed ones always in byte runs.
  int16_t packType = kPackNone;
  size_t rowBytes = 0;
  size_t components = 0;

  /// `header` may be that of a plain bit map.
  static RowLayout Of(const PixelMapRecord& header);

  bool IsValid() const { return packType != kPackPlanes || components == 3 || components == 4; }
};

/// The pack type to record a map with: the tightest that its own allows and that loses none of its pixels.
int16_t PackTypeForRecording(const PixelMapRecord& map);

/// Packs and unpacks the rows of one valid layout after another, in memory that it keeps.
class RowPacker {
 public:
  /// Fills all of `row`, which has the layout's size. What the stream does not give is zero.
  void Read(PictureStream& stream, const RowLayout& layout, ByteSpan row);
  static void Skip(PictureStream& stream, const RowLayout& layout);

  /// The row as it is stored, with its count; good until the next call. Empty when there is no room.
  ByteView Pack(const RowLayout& layout, ByteView row);

 private:
  Buffer<uint8_t> stored_;
  Buffer<uint8_t> planes_;
};

}  // namespace hvml::imaging

/*
 * Writes images into the picture being recorded, either as compressed data or as a placement in
 * front of an ordinary image opcode. A record's length comes before its contents, so mattes and
 * images are first prepared, which settles their sizes, and only then written. From the first byte
 * on, errors are held back until the record is complete. Mattes of plain pixels are compressed on
 * the way by ChooseCodecForPicture, which callers may also use by itself.
 */
#include "compression/pictures/recording.h"

#include "compression/descriptions/descriptions.h"
#include "compression/pictures/format.h"
#include "compression/pictures/images.h"
#include "hvml/image_compression.h"
#include "hvml/picture_compression.h"
#include "imaging/error.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"
#include "support/geometry.h"
#include "support/matrix.h"
#include "support/stored_records.h"

namespace hvml::compression {
namespace {

using imaging::WritePictureBytes;
using imaging::WritePictureFields;

constexpr uint16_t kOpNothing = 0;
constexpr FourCc kRunLengthCodec = "rle "_cc;
constexpr FourCc kIndexedBlockCodec = "smc "_cc;
constexpr Error kNothingToCompress = static_cast<Error>(-1);

void WriteZeros(uint32_t count) {
  static constexpr uint8_t kZeros[256] = {};
  while (count > 0) {
    // A count of 600 goes out as 256, 256 and 88.
    const size_t piece = std::min<size_t>(count, sizeof kZeros);
    WritePictureBytes({kZeros, piece});
    count -= piece;
  }
}

/// An image that is ready to be written: measured, and with its description in stored form.
class OutgoingImage {
 public:
  Error Prepare(const CompressedImage& image) {
    image_ = image;
    const DescriptionView view = TRY(ViewOf(image.description));
    // The header is changed and swapped below, so this works on a copy and leaves the caller's
    // description as it was.
    if (!description_.Assign(BytesOf(image.description).first(view.Size()))) return Error::kOutOfMemory;

    auto& header = *reinterpret_cast<ImageDescription*>(description_.data());
    dataSize_ = header.dataSize;
    // A size of 0 means that it is not known yet, and the codec's data are measured instead.
    if (dataSize_ == 0) {
      TRY(hvml::MeasureCompressedImageSize(image.description, image.data, image.bufferSize, image.Loading(),
                                           &dataSize_));
    }
    if (dataSize_ < 0 || !image.data) return Error::kBadParameter;
    // Without a routine to load more, the buffer is all that there is of the image.
    if (!image.Loading() && image.bufferSize > 0) dataSize_ = std::min(dataSize_, image.bufferSize);

    // Both sizes have to be set before the swap, while the header is still in host order.
    header.descriptionSize = description_.size();
    header.dataSize = dataSize_;
    SwapImageDescriptionToFile(description_);
    return Error::kNone;
  }

  // An image that was not prepared has size 0, and Write() then writes nothing, which is how a
  // missing matte is recorded.
  uint32_t Size() const { return description_.size() + dataSize_; }

  /// Writes Size() bytes even when the data cannot be loaded, so that players stay in step.
  Error Write() const {
    WritePictureBytes(description_);

    // With neither a loading routine nor a buffer size to go by, all the data are taken to lie at
    // `data` and go out in one piece.
    const int32_t pieceSize = image_.Loading() && image_.bufferSize > 0 ? image_.bufferSize : dataSize_;
    const uint8_t* data = image_.data;
    for (int32_t left = dataSize_; left > 0;) {
      const int32_t piece = std::min(left, pieceSize);
      const bool isLoaded = left == dataSize_;
      // The first piece is in the buffer already, and the routine is asked only for later ones.
      // With 70000 bytes and a buffer of 32768, the pieces are 32768, 32768 and 4464, and the
      // routine is called twice. It may point `data` elsewhere.
      if (const Error error = isLoaded ? Error::kNone : image_.loading.routine(&data, piece, image_.loading.refCon);
          Failed(error)) {
        // Nothing of the failed piece has been written, so `left` still counts it.
        WriteZeros(left);
        return error;
      }
      WritePictureBytes({data, static_cast<size_t>(piece)});
      data += piece;
      left -= piece;
    }
    return Error::kNone;
  }

 private:
  CompressedImage image_;
  Buffer<uint8_t> description_;
  int32_t dataSize_ = 0;
};

/// Frees what the record owns once its image is written.
class OwnedImageData : Pinned {
 public:
  // Each flag stands for one block. A description or data borrowed from an already compressed map
  // carry no flag and are left alone.
  ~OwnedImageData() {
    if (data.ownership & kPictureImageOwnsDescription) ReleaseHandle(data.description);
    if (data.ownership & kPictureImageOwnsData) {
      void* block = const_cast<uint8_t*>(data.data);
      hvml::FreePointerAndClear(&block);
    }
  }

  PictureImageData data = {};
};

/// Of size 0 when there is no matte.
struct OutgoingMatte {
  // `image` keeps pointers to what this owns, so the two have to live together until the matte is
  // written.
  OwnedImageData chosen;
  OutgoingImage image;
  Rect rect = {};

  Error Prepare(const PixelMapRecord* matte, const Rect* matteRect) {
    rect = MatteArea(matte, matteRect);
    if (rect.IsEmpty()) return Error::kNone;
    // This may replace `rect` with one of the same size that fits the newly compressed pixels, and
    // the record must hold that one.
    TRY(ChooseCodecForPicture(matte, &rect, &chosen.data));
    const PictureImageData& data = chosen.data;
    // A matte compressed just now has a bufferSize of 0 and no loading routine, so its size comes
    // from the description alone.
    return image.Prepare({data.description, data.data, data.bufferSize, data.loading});
  }
};

/// What both kinds of record start with. `length` does not count the fill byte.
void WritePlacement(uint16_t opcode, uint32_t length, const TransformMatrix3x3* matrix, const OutgoingMatte& matte) {
  // Rounded up to an even number: 187 is written as 188, and the caller adds the fill byte after
  // the contents.
  imaging::WritePictureItem(opcode, length + length % 2, kImageRecordVersion);
  // The version, the matrix, the matte's size and its rectangle take 2 + 36 + 4 + 8 bytes, the 50
  // of kPlacementFieldBytes.
  for (const auto& row : math::OrIdentity(matrix).m) WritePictureFields(row[0], row[1], row[2]);
  WritePictureFields(matte.image.Size(), matte.rect);
}

Error RecordingResult() {
  TRY(imaging::ImagingError());
  const imaging::PictureRecordState* recording = imaging::CurrentRecording();
  // A recording whose size has become 0 is reported as out of memory. With no recording at all,
  // there is nothing to report.
  return recording && recording->size == 0 ? Error::kOutOfMemory : Error::kNone;
}

/// Compressed data of the pixels, in a block of their own.
struct Compression {
  FourCc codecType;
  int32_t size = 0;
};

}  // namespace

// Gives back compressed data for `pixels`: borrowed when the map is compressed already, or else
// newly made without loss and owned through the flags in `image`. `rect` changes only in the
// second case.
Error ChooseCodecForPicture(const PixelMapRecord* pixels, Rect* rect, PictureImageData* image) {
  if (!pixels || !rect || !image) return Error::kBadParameter;
  if (rect->IsEmpty()) return kNothingToCompress;

  if (const auto compressed = CompressedImage::In(pixels)) {
    *image = {compressed->description, compressed->data, compressed->loading, compressed->bufferSize, 0};
    if ((*image->description)->dataSize != 0) return Error::kNone;
    int32_t size = 0;
    // The measured size is stored in the map's own description, so a later call finds it there and
    // need not measure again.
    TRY(hvml::MeasureCompressedImageSize(image->description, image->data, image->bufferSize, compressed->Loading(),
                                         &size));
    (*image->description)->dataSize = size;
    return Error::kNone;
  }

  const MapHandle source = TRY(MapHandle::Of(AsBitMap(pixels)));
  const int16_t depth = source.Depth();
  // A depth of 8 tries both codecs, and one of 24 only the run-length codec.
  const bool triesBlocks = depth < 16 || depth > 32;
  Compression runs = {kRunLengthCodec};
  Compression blocks = {kIndexedBlockCodec};
  TRY(hvml::QueryMaxCompressedSize(source.Get(), rect, depth, kQualityLossless, runs.codecType, kFirstCodec,
                                   &runs.size));
  if (triesBlocks && Failed(hvml::QueryMaxCompressedSize(source.Get(), rect, depth, kQualityLossless, blocks.codecType,
                                                         kFirstCodec, &blocks.size))) {
    // Blocks are optional, so failing to measure them only drops them. The 0 also clears whatever
    // the call may have left.
    blocks.size = 0;
  }

  // Owns both allocations from here on, so that every early return below frees them.
  OwnedImageData made;
  made.data.description = AllocateRecordHandle<ImageDescription>();
  made.data.ownership |= made.data.description ? uint32_t{kPictureImageOwnsDescription} : 0;
  // Both codecs write into this one block, each over the result of the other, so it has room for
  // the larger.
  void* block = hvml::AllocatePointerInLargestZone(std::max(runs.size, blocks.size));
  made.data.data = static_cast<const uint8_t*>(block);
  made.data.ownership |= block ? uint32_t{kPictureImageOwnsData} : 0;
  if (!made.data.description || !block) return Error::kOutOfMemory;

  const ColorTableHandle colors = source.Map().colorTable;
  const auto compress = [&](const Compression& with) {
    return hvml::CompressImageDataFull(source.Get(), rect, depth, kQualityLossless, with.codecType, kFirstCodec, colors,
                                       0, 0, nullptr, nullptr, made.data.description, static_cast<uint8_t*>(block));
  };
  const auto compressedSize = [&] { return static_cast<int32_t>((*made.data.description)->dataSize); };

  const bool hasBlocks = triesBlocks && blocks.size > 0;
  Error result = compress(runs);
  if (Failed(result) && !hasBlocks) return result;
  if (Failed(result) || hasBlocks) {
    // Has to be read before the blocks are compressed, since that rewrites the description.
    // INT32_MAX lets the blocks win whenever the runs failed.
    const int32_t runsSize = Failed(result) ? INT32_MAX : compressedSize();
    const Error blocksResult = compress(blocks);
    // A tie goes to the blocks.
    if (Failed(blocksResult) || compressedSize() > runsSize) {
      if (Failed(result)) return blocksResult;
      // The block now holds the larger result, so the runs are made once more. With runs of 700
      // bytes and blocks of 900 this happens; with 900 and 700 the blocks stay.
      TRY(compress(runs));
    }
  }

  *rect = RectOfSize(rect->Width(), rect->Height());
  *image = std::exchange(made.data, {});
  // The exchange left `made` without ownership flags, so its destructor frees nothing and the
  // caller must release what `image` owns.
  return Error::kNone;
}

Error RecordCompressedImage(ImageDescriptionHandle description, CodecQuality accuracy, int16_t mode,
                            const Rect* sourceRect, const TransformMatrix3x3* matrix, RegionHandle mask,
                            const PixelMapRecord* matte, const Rect* matteRect, const uint8_t* data, int32_t bufferSize,
                            const DataLoadingRecord* dataLoading, const ProgressRecord*, bool) {
  if (!sourceRect || !imaging::CurrentPort()) return Error::kBadParameter;

  OutgoingImage image;
  TRY(image.Prepare({description, data, bufferSize, dataLoading ? *dataLoading : DataLoadingRecord{}}));
  OutgoingMatte storedMatte;
  // The last step that may return early. After it, a return would leave the record half written.
  TRY(storedMatte.Prepare(matte, matteRect));

  // Through uint16_t, a size above 32767 stays positive.
  const uint32_t maskSize = mask ? static_cast<uint16_t>((*mask)->size) : 0;
  const uint32_t length = kCompressedImageFieldBytes + storedMatte.image.Size() + maskSize + image.Size();
  WritePlacement(kOpCompressedImage, length, matrix, storedMatte);
  // These add 2 + 8 + 4 + 4 bytes to the 50 before them, which makes the 68 of
  // kCompressedImageFieldBytes.
  WritePictureFields(mode, *sourceRect, accuracy, maskSize);

  // The matte, the mask and the image follow in the order in which playing reads them, and a
  // failure in one does not keep the next from being written.
  const Error matteResult = storedMatte.image.Write();
  if (mask) imaging::WritePictureRegion(mask);
  const Error imageResult = image.Write();
  WriteZeros(length % 2);
  // Players take the next opcode for a fallback, and drop it.
  imaging::WritePictureOpcode(kOpNothing);

  TRY(matteResult);
  TRY(imageResult);
  return RecordingResult();
}

Error EmitPixelsToPicture(const PixelMapRecord* image, int16_t mode, const Rect* sourceRect,
                          const TransformMatrix3x3* matrix, RegionHandle mask, const PixelMapRecord* matte,
                          const Rect* matteRect, const ProgressRecord*, BitsRoutine* bits) {
  if (!image || !sourceRect || !bits || !imaging::CurrentPort()) return Error::kBadParameter;

  OutgoingMatte storedMatte;
  TRY(storedMatte.Prepare(matte, matteRect));

  const uint32_t length = kPlacementFieldBytes + storedMatte.image.Size();
  WritePlacement(kOpImagePlacement, length, matrix, storedMatte);
  const Error matteResult = storedMatte.image.Write();
  WriteZeros(length % 2);
  // Writes the image opcode that the placement applies to, even after a matte failed, because
  // playing reports an error when none follows. The source rect serves as destination too, since
  // the matrix in the record does the placing. The mask goes with this opcode, not with the
  // record.
  bits(AsBitMap(image), sourceRect, sourceRect, mode, mask);

  TRY(matteResult);
  return RecordingResult();
}

}  // namespace hvml::compression

// The raw codec. One entry serves its compressor, its decompressor, and a decompressor for each pixel format.
#include "codecs/common/paired_codec.h"
#include "codecs/raw/compressor.h"
#include "codecs/raw/decompressor.h"

namespace hvml::codecs {
namespace {

constexpr int32_t kVersion = 0x0002000B;
constexpr int16_t kCodecInfoId = -19127;

// Compressor and decompressor live in one storage block for each instance. The base supplies the
// members that the table names but that are not defined here.
struct RawCodec : PairedCodec<RawCompressor, RawDecompressor, kCodecInfoId> {
  /// The decompressor learns from the subtype which pixel formats it serves.
  static Error Open(ComponentInstance self) {
    // The storage has to come first, because Start keeps its state in the decompressor inside it.
    RawCodec* codec = NewStorage<RawCodec>(self);
    if (!codec) return Error::kOutOfMemory;
    ComponentKey key{};
    DescribeComponent(self, &key, nullptr, nullptr, nullptr);
    return codec->decompressor.Start(key.subtype);
  }

  Error MakeWorld(DecompressParams* params, ColorDrawingPort** world, uint32_t /*flags*/) const {
    // The world takes the format in which the decompressor reads the image, not that of a screen,
    // and the size of the source rect.
    const PixelFormat format = decompressor.FormatOfImage(**params->description);
    return NewImageWorldForCodec(world, format, &params->sourceRect, nullptr, nullptr, 0);
  }
};

Error DisposeWorld(ColorDrawingPort* world) {
  DestroyOffscreenWorld(world);
  return Error::kNone;
}

/// The only choice that quality makes is whether to dither.
Error Estimate(PixelMapHandle, const Rect*, int16_t, CodecQuality* spatial, CodecQuality* temporal, uint32_t* time) {
  // Quality goes in and comes back rounded to one of the two settings that differ: kQualityNormal
  // itself becomes the highest. Temporal quality drops to 0. A caller may pass null for whatever
  // it does not want to know.
  if (spatial) *spatial = *spatial < kQualityNormal ? kQualityLowest : kQualityHighest;
  if (temporal) *temporal = 0;
  if (time) *time = 0;
  return Error::kNone;
}

// Needs only the size and depth, so the pixel map and the quality go unused. A failure of the size
// calculation is passed on, and `size` is then left as it was.
Error MaxSize(PixelMapHandle, const Rect* rect, int16_t depth, CodecQuality, int32_t* size) {
  if (!size || !rect) return Error::kBadParameter;
  *size = TRY(MaxRawImageBytes(rect->Width(), rect->Height(), depth));
  return Error::kNone;
}

// The size follows from the description alone; the data is never read, so this does not tell
// whether all of it is there.
Error Measure(ImageDescriptionHandle description, const uint8_t*, int32_t, const DataLoadingRecord*, int32_t* size) {
  if (!size || !description) return Error::kBadParameter;
  const ImageDescription& image = **description;
  *size = TRY(RawImageBytes(image.width, image.height, image.depth));
  return Error::kNone;
}

// Members of RawCodec work on the storage of an instance, while the free functions need none.
constexpr ComponentRow<RawCodec> kRows[] = {
    Serves<ComponentOpen, &RawCodec::Open>,
    Serves<ComponentClose, CloseStorage<RawCodec>>,
    Answers<ComponentVersion, kVersion>,
    Serves<DescribeCodec, &RawCodec::Describe>,
    Serves<EstimateCompression, Estimate>,
    Serves<MaxCompressedSize, MaxSize>,
    Serves<PrepareCompress, &RawCodec::PrepareToCompress>,
    Serves<CompressBand, &RawCodec::Compress>,
    Serves<PrepareDecompress, &RawCodec::PrepareToDecompress>,
    Serves<DecompressBand, &RawCodec::Decompress>,
    Serves<QueryBusy, &RawCodec::IsBusy>,
    Serves<MeasureCompressedImage, Measure>,
    Serves<FlushQueuedBands, &RawCodec::Flush>,
    Serves<CompleteQueuedBand, &RawCodec::DropNewest>,
    Serves<MakeImageWorld, &RawCodec::MakeWorld>,
    Serves<DisposeImageWorld, DisposeWorld>,
};

}  // namespace

// C linkage keeps the exported name free of C++ mangling, so that it can be looked up as written.
extern "C" int32_t RAW_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs

// The run-length codec, "Animation".
#include "codecs/common/paired_codec.h"
#include "codecs/rle/compressor.h"
#include "codecs/rle/decompressor.h"

namespace hvml::codecs::rle {
namespace {

// Measure and HitTest give no version of their own; this number is the whole answer to
// ComponentVersion.
constexpr int32_t kVersion = 0x0002000C;
constexpr int16_t kCodecInfoId = -19135;

using Codec = PairedCodec<Compressor, Decompressor, kCodecInfoId>;

// Answers only through the pointers, each of which may be null when the caller does not want that
// value. The pixel map and the rectangle are not looked at.
Error Estimate(PixelMapHandle, const Rect*, int16_t depth, CodecQuality* spatial, CodecQuality* temporal,
               uint32_t* time) {
  // Indices are never coded approximately; and for colours, quality 0 would mean lossless.
  const bool isIndexed = BitsOfDepth(depth) <= 8;
  if (spatial) *spatial = isIndexed ? kQualityLossless : std::max<CodecQuality>(*spatial, 1);
  // A temporal quality of 0 stays 0 even for indices; only a nonzero one is raised.
  if (temporal && *temporal != 0 && isIndexed) *temporal = kQualityLossless;
  if (time) *time = 0;
  return Error::kNone;
}

Error MaxSizeWithSources(PixelMapHandle, const Rect* rect, int16_t depth, CodecQuality,
                         const SequenceDataSource* sources, int32_t* size) {
  // Both are used without a further test below, so they are checked first.
  if (!rect || !size) return Error::kBadParameter;
  *size = TRY(MaxFrameBytes(*rect, depth, sources));
  return Error::kNone;
}

// The older form of the call: a null list of sources, with the same checks made there.
Error MaxSize(PixelMapHandle source, const Rect* rect, int16_t depth, CodecQuality quality, int32_t* size) {
  return MaxSizeWithSources(source, rect, depth, quality, nullptr, size);
}

// Finds a frame's size by reading through its data, which either lies whole in the buffer or comes
// piece by piece from the loading routine.
Error Measure(ImageDescriptionHandle, const uint8_t* data, int32_t bufferSize, const DataLoadingRecord* loading,
              int32_t* size) {
  // The record may be present and yet hold no routine, so both are tested.
  const bool loads = loading && *loading;
  if (!size || (!data && !loads)) return Error::kBadParameter;
  // Without a routine to load it, the buffer is all that there is of the frame.
  FrameStream stream =
      bufferSize > 0 && !loads ? FrameStream({data, static_cast<size_t>(bufferSize)}) : FrameStream::Unbounded(data);
  // The size passed on is kept from 1 to 4: a buffer size of 0 becomes 1, and 4096 becomes 4.
  if (loads) stream.LoadThrough(*loading, data, std::clamp(bufferSize, 1, 4));
  *size = TRY(MeasureFrame(stream));
  return Error::kNone;
}

// Looks only at coded data and draws nothing. Points on lines that the frame does not code are
// answered before a decoder is built.
Error HitTest(ImageDescriptionHandle description, const uint8_t* data, Word, Point point, Flag* hit) {
  if (!description || !data || !hit) return Error::kBadParameter;
  const ImageDescription& image = **description;
  // The call brings no size; the description's is the frame's when it gives one.
  FrameStream stream = image.dataSize > 0 ? FrameStream({data, image.dataSize}) : FrameStream::Unbounded(data);
  const FrameHeader header = TRY(ReadHeader(stream, image.height, true, Reading::kImageMapIfAny));
  if (point.v < header.startLine || point.v >= header.startLine + header.lineCount) return Error::kNone;

  // An image map is read as 8 bits deep, whatever depth the description gives.
  const int depth = header.isImageMap ? 8 : image.depth;
  // This must come before Layout::Of, whose answer is dereferenced without a test.
  if (depth != 8 && depth != 16) return Error::kCodecUnimplemented;
  *hit = Decoder(stream, *Layout::Of(depth, image.width), header).HitTest(point);
  return Error::kNone;
}

// Ties each call to its handler. A new call needs a row here, since this table is all that the
// dispatcher is given.
constexpr ComponentRow<Codec> kRows[] = {
    Serves<ComponentOpen, &Codec::Open>,
    Serves<ComponentClose, CloseStorage<Codec>>,
    Answers<ComponentVersion, kVersion>,
    Serves<DescribeCodec, &Codec::Describe>,
    Serves<EstimateCompression, Estimate>,
    Serves<MaxCompressedSize, MaxSize>,
    Serves<MaxCompressedSizeWithSources, MaxSizeWithSources>,
    Serves<PrepareCompress, &Codec::PrepareToCompress>,
    Serves<CompressBand, &Codec::Compress>,
    Serves<PrepareDecompress, &Codec::PrepareToDecompress>,
    Serves<DecompressBand, &Codec::Decompress>,
    Serves<QueryBusy, &Codec::IsBusy>,
    Serves<FlushQueuedBands, &Codec::Flush>,
    Serves<MeasureCompressedImage, Measure>,
    Serves<HitTestImage, HitTest>,
};

}  // namespace

// C linkage keeps the exported name unmangled, so that it can be found by name.
extern "C" int32_t RLE_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs::rle

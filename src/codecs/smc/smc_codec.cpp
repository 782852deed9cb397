// The colour-cache codec, "Graphics".
#include "codecs/common/paired_codec.h"
#include "codecs/smc/compressor.h"
#include "codecs/smc/decompressor.h"

namespace hvml::codecs::smc {
namespace {

constexpr int32_t kVersion = 0x0002000B;
constexpr int16_t kCodecInfoId = -19133;

using Codec = PairedCodec<Compressor, Decompressor, kCodecInfoId>;

// The codec is lossless, so any spatial quality asked for becomes lossless; a temporal quality of
// 0 stays 0. Each result may be null if the caller does not want it.
Error Estimate(PixelMapHandle, const Rect*, int16_t, CodecQuality* spatial, CodecQuality* temporal, uint32_t* time) {
  if (spatial) *spatial = kQualityLossless;
  if (temporal && *temporal != 0) *temporal = kQualityLossless;
  if (time) *time = 0;
  return Error::kNone;
}

Error MaxSize(PixelMapHandle, const Rect* rect, int16_t, CodecQuality, int32_t* size) {
  if (!rect || !size) return Error::kBadParameter;
  // An area of 10 x 6 has 2 rows of 3 blocks, each row taking at most 16 * 3 + 0 + 1 + 1 = 50
  // bytes, so the answer is 4 + 2 * 50 = 104. The product is formed in 64 bits so that the check
  // below sees it before it is narrowed.
  const int64_t most = kHeaderBytes + int64_t{BlocksIn(rect->Height())} * MostBytesOfBlockRow(rect->Width());
  if (most > INT32_MAX) return Error::kBadParameter;
  *size = static_cast<int32_t>(most);
  return Error::kNone;
}

constexpr ComponentRow<Codec> kRows[] = {
    Serves<ComponentOpen, &Codec::Open>,
    Serves<ComponentClose, CloseStorage<Codec>>,
    Answers<ComponentVersion, kVersion>,
    Serves<DescribeCodec, &Codec::Describe>,
    Serves<EstimateCompression, Estimate>,
    Serves<MaxCompressedSize, MaxSize>,
    Serves<PrepareCompress, &Codec::PrepareToCompress>,
    Serves<CompressBand, &Codec::Compress>,
    Serves<PrepareDecompress, &Codec::PrepareToDecompress>,
    Serves<DecompressBand, &Codec::Decompress>,
    Serves<QueryBusy, &Codec::IsBusy>,
    Serves<FlushQueuedBands, &Codec::Flush>,
    Serves<MeasureCompressedImage, MeasureByLengthWord>,
};

}  // namespace

// Unmangled, so that it can be found by name; the table above picks the handler for the call.
extern "C" int32_t SMC_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs::smc

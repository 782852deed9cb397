// The component-video codec.
#include "codecs/common/paired_codec.h"
#include "codecs/yuv/compressor.h"
#include "codecs/yuv/decompressor.h"

namespace hvml::codecs::yuv {
namespace {

constexpr int32_t kVersion = 0x0002000A;
constexpr int16_t kCodecInfoId = -19121;

/// What every instance of the codec shares, for as long as the library runs.
struct SharedRecord {
  Handle codecInfo = nullptr;
  TableCache tables;
};

// One open instance. PairedCodec supplies the compressor and decompressor and the handlers that
// kRows names but this struct does not define; what is added here is the link to the shared
// record.
struct Codec : PairedCodec<Compressor, Decompressor, kCodecInfoId> {
  static Error Open(ComponentInstance self) {
    Codec* codec = NewStorage<Codec>(self);
    if (!codec) return Error::kOutOfMemory;
    codec->shared = SharedRecordOf<SharedRecord>(self);
    // Start needs the shared tables, so the record has to be found first. Without it the open
    // fails and `shared` stays null, which Unregister allows for.
    return codec->shared ? codec->decompressor.Start(codec->shared->tables) : Error::kOutOfMemory;
  }

  Error Describe(CodecInfoRecord* info) const { return ReadCodecInfo(self, kCodecInfoId, shared->codecInfo, info); }

  /// The tables go; an instance that still holds one finds it gone when it lets it go.
  int32_t Unregister() {
    if (!shared) return 0;
    shared->tables.FreeAll();
    // The record itself stays, so the field is cleared to keep a later call from releasing the
    // handle twice.
    if (shared->codecInfo) ReleaseHandle(std::exchange(shared->codecInfo, nullptr));
    return 0;
  }

  SharedRecord* shared = nullptr;
};

constexpr FourCc kCodecType = "yuv2"_cc;
constexpr uint32_t kAnyFieldCopy = kEvenFieldToEven | kEvenFieldToOdd | kOddFieldToEven | kOddFieldToOdd;

// A width of 5 pads to 12 bytes a row, so 3 rows take 36. The product is made in 64 bits because
// 40000 x 40000 would need 3.2 billion bytes, more than an int32_t holds. `size` is written even
// then, so go by the result before using it. A negative height counts as none.
Error DeliverFrameBytes(int width, int height, int32_t* size) {
  if (!size) return Error::kBadParameter;
  const int64_t bytes = int64_t{RowBytesOf(width)} * std::max(height, 0);
  *size = static_cast<int32_t>(bytes);
  return bytes <= INT32_MAX ? Error::kNone : Error::kBadParameter;
}

// The answers are the same for any image, as EncodeRow has no quality setting. Each output pointer
// may be null.
Error Estimate(PixelMapHandle, const Rect*, int16_t, CodecQuality* spatial, CodecQuality* temporal, uint32_t* time) {
  if (spatial) *spatial = kQualityHigh;
  if (temporal) *temporal = kQualityLossless;
  if (time) *time = 0;
  return Error::kNone;
}

// The exact size as well as the largest, since it depends on the dimensions alone; Measure gets
// its answer the same way, without reading the data.
Error MaxSize(PixelMapHandle, const Rect* rect, int16_t, CodecQuality, int32_t* size) {
  return rect ? DeliverFrameBytes(rect->Width(), rect->Height(), size) : Error::kBadParameter;
}

Error Measure(ImageDescriptionHandle description, const uint8_t*, int32_t, const DataLoadingRecord*, int32_t* size) {
  return description ? DeliverFrameBytes((*description)->width, (*description)->height, size) : Error::kBadParameter;
}

Error AllocateBuffer(DecompressParams* params, uint32_t, MemoryNoticeRoutine, void*) {
  // Copied out, so nothing below depends on the handle's block staying in place across the
  // allocation.
  const ImageDescription image = **params->description;
  const int rowBytes = RowBytesOf(image.width);
  // A row beyond kRowBytesMask is turned down before anything is allocated, and reported like a
  // failed allocation. In both cases the destination is left as it was.
  void* block = rowBytes <= kRowBytesMask ? AllocatePointerBlock(rowBytes * image.height) : nullptr;
  if (!block) return Error::kOutOfMemory;

  PixelMapRecord& map = params->destination;
  map.baseAddress = static_cast<uint8_t*>(block);
  map.rowBytes = static_cast<uint16_t>(rowBytes);
  map.packSize = map.horizontalResolution = map.verticalResolution = 0;
  return Error::kNone;
}

Error FreeBuffer(void* block) {
  if (block) ReleasePointer(block);
  return Error::kNone;
}

// Builds a frame by copying fields, that is, alternate rows, from one or two frames of the same
// size. Every check comes before the first copy, so a refused request leaves `output` untouched.
Error Combine(uint32_t fieldFlags, const uint8_t* first, int32_t firstSize, ImageDescriptionHandle firstDescription,
              const uint8_t* second, int32_t secondSize, ImageDescriptionHandle secondDescription, uint8_t* output,
              int32_t*, ImageDescriptionHandle outputDescription) {
  if (!output || !outputDescription) return Error::kBadParameter;
  const ImageDescription image = **outputDescription;
  const size_t rowBytes = RowBytesOf(image.width);
  const auto fits = [&](ImageDescriptionHandle other) {
    return other && (*other)->codecType == kCodecType && (*other)->width == image.width &&
           (*other)->height == image.height;
  };
  // The copy loop handles rows in twos. With a height of 5 its last step would start at row 4 and
  // could touch row 5, past the end, so odd heights are refused.
  if (image.codecType != kCodecType || image.height % 2 != 0 || !fits(firstDescription))
    return Error::kCodecUnimplemented;

  const struct {
    uint32_t flags;
    const uint8_t* data;
    int32_t size;
    ImageDescriptionHandle description;
  } sources[] = {{fieldFlags & kAnyFieldCopy, first, firstSize, firstDescription},
                 {fieldFlags >> kSecondSourceShift & kAnyFieldCopy, second, secondSize, secondDescription}};
  for (const auto& source : sources) {
    // A source with no flags set need not be whole, so `second` may be null when unused. The first
    // description has to fit in any case, by the check above. A 720 x 486 source needs 1440 x 486
    // = 699840 bytes.
    const bool isWhole = source.data && fits(source.description) && source.size >= int64_t{image.height} * rowBytes;
    if (source.flags != 0 && !isWhole) return Error::kCodecUnimplemented;
  }

  // Order matters where copies share a target: the second source is written after the first, and
  // its rows replace those already there.
  for (const auto& source : sources) {
    for (const FieldCopyFlags copy : {kEvenFieldToEven, kEvenFieldToOdd, kOddFieldToEven, kOddFieldToOdd}) {
      // Each is the field's starting row: kOddFieldToEven has `from` 1 and `to` 0, so row 1 goes
      // to row 0, row 3 to row 2.
      const int from = (copy & (kOddFieldToEven | kOddFieldToOdd)) != 0,
                to = (copy & (kEvenFieldToOdd | kOddFieldToOdd)) != 0;
      for (int row = 0; row < image.height && (source.flags & copy); row += 2) {
        // memmove allows `output` to be one of the sources, where a row may be copied onto itself.
        std::memmove(output + (row + to) * rowBytes, source.data + (row + from) * rowBytes, rowBytes);
      }
    }
  }
  return Error::kNone;
}

// Ties each request to its handler. Those served by free functions, such as Estimate and Combine,
// use no instance state.
constexpr ComponentRow<Codec> kRows[] = {
    Serves<ComponentOpen, &Codec::Open>,        Serves<ComponentClose, CloseStorage<Codec>>,
    Answers<ComponentVersion, kVersion>,        Serves<ComponentUnregister, &Codec::Unregister>,
    Serves<DescribeCodec, &Codec::Describe>,    Serves<EstimateCompression, Estimate>,
    Serves<MaxCompressedSize, MaxSize>,         Serves<PrepareCompress, &Codec::PrepareToCompress>,
    Serves<CompressBand, &Codec::Compress>,     Serves<PrepareDecompress, &Codec::PrepareToDecompress>,
    Serves<DecompressBand, &Codec::Decompress>, Serves<QueryBusy, &Codec::IsBusy>,
    Serves<FlushQueuedBands, &Codec::Flush>,    Serves<CompleteQueuedBand, &Codec::DropNewest>,
    Serves<MeasureCompressedImage, Measure>,    Serves<AllocateImageBuffer, AllocateBuffer>,
    Serves<FreeCodecMemory, FreeBuffer>,        Serves<CombineFields, Combine>,
};

}  // namespace

// C linkage keeps the name unmangled despite the namespaces, so it can be found by exactly this
// spelling.
extern "C" int32_t YUV_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs::yuv

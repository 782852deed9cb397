// The blit decompressor, through which sprite worlds draw the tiles that have changed. A frame is plain pixels, in the
// format that the description's 'pxfm' extension names, or one colour to fill with.
#include <cstring>

#include "codecs/blit/tiles.h"
#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/pixel_map_access.h"
#include "hvml/blit_codec.h"
#include "hvml/codecs.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

constexpr int32_t kVersion = 0x00020008;
// The index table depends on the image's colours and on the destination, so a band with any of
// these conditions has it brought up to date before drawing.
constexpr uint32_t kColorsMayDiffer = kBandIsFirst | kBandHasNewFormat | kBandHasNewColorTable | kBandHasNewDestination;

/// The record at the start of a handle; null if the handle is too short for one.
template <typename Record>
const Record* RecordIn(Handle handle) {
  return BytesOf(handle).size() >= sizeof(Record) ? handle.Data<Record>() : nullptr;
}

Result<PixelFormat> ReadSourceFormat(ImageDescriptionHandle description) {
  OwnedHandle extension;
  TRY(GetDescriptionExtension(description, extension.Out(), kBlitFormatExtension, 1));
  const auto* format = RecordIn<BlitFormatExtension>(extension.Get());
  if (!format) return Error::kBadParameter;
  // A raw image is known by its depth. Any other codec type is itself taken as the pixel format's
  // code.
  return format->codecType == kRawCodecType ? FormatOfDepth(format->depth) : PixelFormat{format->codecType};
}

/// Direct pixels are only copied, so any other destination needs an image buffer of their own format.
PixelFormat AcceptedFormat(PixelFormat source, PixelFormat destination) {
  // Indices can be expanded straight into these two formats. With kIndexed8 over kRgb, for
  // instance, the answer stays kIndexed8.
  if (source == kIndexed8 && (destination == kB555 || destination == kArgb)) return destination;
  return source;
}

// Prepare settles the format and size of the image, and Decompress draws each frame at once.
// Between frames the storage keeps the sources it has found, the index table and the last fill
// colour, each renewed when its own condition says so.
class BlitDecompressor {
 public:
  static Error Open(ComponentInstance self) {
    BlitDecompressor* codec = NewStorage<BlitDecompressor>(self);
    // Prepare writes its formats through this handle, so the open fails if it cannot be allocated.
    return codec ? codec->offer_.Allocate() : Error::kOutOfMemory;
  }

  Error Prepare(DecompressParams* params) {
    const PixelFormat format = TRY(ReadSourceFormat(params->description));
    const ImageDescription& image = **params->description;
    // Background and Copy divide by the height. The check comes before any member is set, so a
    // refused description leaves the earlier state as it was.
    if (image.height <= 0) return Error::kBadParameter;

    format_ = format;
    image_ = RectOfSize(image.width, image.height);
    // The stored value depends on the destination's format, which may be another one now.
    fill_.reset();
    const PixelFormat accepted = AcceptedFormat(format_, FormatOf(params->destination));
    // Without a known format nothing is offered, and wantedFormats stays as the caller set it.
    if (accepted != kNone) offer_.Make(FormatList().Append({accepted}), *params);

    CodecCapabilities& capabilities = *params->capabilities;
    capabilities.flags = kCapabilityMapsColors | kCapabilitySkipsUnchanged;
    capabilities.extraColumns = capabilities.extraRows = 0;
    capabilities.bandHeight = capabilities.bandIncrement = image.height;
    return Error::kNone;
  }

  Error Decompress(DecompressParams* params) {
    // Until a Prepare has succeeded the image is empty, so this also refuses frames that come too
    // early.
    if (image_.Height() <= 0 || !params->data) return Error::kBadParameter;
    // A depth below 8 would give a pixel size of 0 bytes in TargetOf.
    if (params->destination.pixelSize < 8) return Error::kCodecCannotDo;
    // The list of sources is walked again when the caller's seed has changed; otherwise the
    // pointers from the last walk serve.
    if (params->majorSourceSeed != sourceSeed_) FindSources(*params);
    if (params->conditions & kColorsMayDiffer) TRY(UpdateIndexTable(*params));

    const TileTarget target = TargetOf(*params);
    // The size alone tells the two kinds of frame apart: exactly one RgbColor is a fill, and
    // anything else is pixels.
    if (params->dataSize != sizeof(RgbColor)) return Copy(*params, target);
    // A fill without a usable mask draws nothing and still succeeds, whereas Copy without one
    // draws the whole image.
    if (target.mask) FillTiles(target, FillValue(*params));
    return Error::kNone;
  }

 private:
  struct Fill {
    RgbColor color;
    uint32_t stored;
  };

  void FindSources(const DecompressParams& params) {
    // Cleared first, so that a source which has left the list is not kept. If several sources
    // qualify, the last one wins.
    mask_ = background_ = nullptr;
    for (const SequenceDataSource* source = params.sources; source; source = source->next) {
      if (source->type == kBlitMaskSource) mask_ = source;
      if (source->type == kBlitBackgroundSource && FitsAsBackground(*source, params)) background_ = source;
    }
    sourceSeed_ = params.majorSourceSeed;
  }

  bool FitsAsBackground(const SequenceDataSource& source, const DecompressParams& params) const {
    // The background must be raw pixels of the destination's depth and of exactly the image's
    // size. Background asks again for each frame, since the destination or the source's
    // description can change after the search.
    const auto* back = RecordIn<ImageDescription>(source.description);
    return back && back->codecType == kRawCodecType && back->depth == params.destination.pixelSize &&
           back->width == image_.Width() && back->height == image_.Height();
  }

  std::optional<TileMask> Mask() const {
    const auto* layout = mask_ && mask_->data ? RecordIn<BlitMaskDescription>(mask_->description) : nullptr;
    if (!layout) return std::nullopt;
    // Read as a signed 16-bit number, so values from 0x8000 up turn negative and are refused
    // below.
    const int tileSize = static_cast<int16_t>(layout->tileSize);
    if (tileSize <= 0 || tileSize % kBlitTileUnit != 0) return std::nullopt;

    size_t rows = static_cast<uint16_t>(layout->rowCount);
    // A known data size limits the rows to the whole words present: 10 bytes hold 2 rows, whatever
    // rowCount says.
    if (mask_->dataSize > 0) rows = std::min(rows, mask_->dataSize / sizeof(uint32_t));
    return TileMask{tileSize, {reinterpret_cast<const uint32_t*>(mask_->data), rows}};
  }

  std::optional<SourcePlane> Background(const DecompressParams& params) const {
    if (!background_ || !background_->data || !FitsAsBackground(*background_, params)) return std::nullopt;
    const int64_t size = background_->description.Data<ImageDescription>()->dataSize;
    // The row size is derived from the total: 4800 bytes over 60 rows make 80 bytes a row.
    const int64_t rowBytes = size / image_.Height();
    // One byte a pixel is enough here, because Copy composites only in destinations of 8 bits.
    const bool isShort = rowBytes < image_.Width() || (background_->dataSize > 0 && background_->dataSize < size);
    if (isShort) return std::nullopt;
    return SourcePlane{background_->data, static_cast<ptrdiff_t>(rowBytes)};
  }

  bool ExpandsIndices(const DecompressParams& params) const {
    return DepthOf(format_) == 8 && params.destination.pixelSize > 8;
  }

  Error UpdateIndexTable(const DecompressParams& params) {
    if (!ExpandsIndices(params)) {
      // A table from an earlier destination is given back once indices need no expanding.
      indexTable_.Release();
      return Error::kNone;
    }
    // The colours must be current first, as the index table is built from them.
    TRY(colors_.Update(params.description));
    return indexTable_.Acquire(colors_.Table());
  }

  TileTarget TargetOf(const DecompressParams& params) const {
    const PixelMapRecord& map = params.destination;
    const Rect& rect = params.destinationRect;
    // Map edges become image coordinates, held between 0 and the image's size. With the map from 0
    // to 64, the rectangle's left at -20 and an image 100 wide, the edges are 20 and 84, so
    // columns 20 to 83 are drawn. The inner max keeps the limits in order for a negative size.
    const auto cut = [](int edge, int size) { return std::clamp(edge, 0, std::max(size, 0)); };
    return {
        .pixels = {AddressOfPixel(map, rect.TopLeft()), map.RowBytes()},
        .pixelBytes = map.pixelSize / 8,
        .area =
            RectOf(cut(map.bounds.top - rect.top, image_.bottom), cut(map.bounds.left - rect.left, image_.right),
                   cut(map.bounds.bottom - rect.top, image_.bottom), cut(map.bounds.right - rect.left, image_.right)),
        .mask = Mask(),
    };
  }

  uint32_t FillValue(const DecompressParams& params) {
    RgbColor color;
    // Copied out bytewise, since the frame's data need not be aligned for an RgbColor.
    std::memcpy(&color, params.data, sizeof color);
    // Looking up the device's value is skipped while the same colour repeats.
    if (!fill_ || fill_->color != color) {
      fill_ = Fill{color, StoredFillValue(FormatOf(params.destination), RgbToColorIndex(&color))};
    }
    return fill_->stored;
  }

  Error Copy(const DecompressParams& params, const TileTarget& target) const {
    // A frame does not state its row size, so it is the data divided evenly over the rows. An
    // image of 100 by 50 pixels at 2 bytes each needs at least 10000 bytes, which gives rows of
    // 200.
    const SourcePlane source = {params.data, params.dataSize / image_.Height()};
    if (source.rowBytes < image_.Width() * (ExpandsIndices(params) ? 1 : target.pixelBytes))
      return Error::kBadParameter;

    if (ExpandsIndices(params)) {
      if (!indexTable_.Entries()) return Error::kCodecCannotDo;
      ConvertTiles(target, FormatOf(params.destination), source, indexTable_.Entries());
    } else if (const auto background = Background(params); background && target.pixelBytes == 1) {
      // The background goes in as the overlay, so its non-zero indices cover the frame, and the
      // frame shows where the background is 0. Deeper destinations take the plain copy below even
      // if there is a background.
      CompositeTiles(target, source, *background);
    } else {
      CopyTiles(target, source);
    }
    return Error::kNone;
  }

  FormatOffer offer_;
  PixelFormat format_ = kNone;
  Rect image_{};
  ImageColors colors_;
  IndexTableUse indexTable_;
  std::optional<Fill> fill_;

  // The seed for which the two pointers below were found. They point into the caller's own list of
  // sources, which this class does not own.
  uint16_t sourceSeed_ = 0;
  const SequenceDataSource* mask_ = nullptr;
  const SequenceDataSource* background_ = nullptr;
};

// Decompress has finished drawing when it returns, so QueryBusy gets a constant answer.
constexpr ComponentRow<BlitDecompressor> kRows[] = {
    Serves<ComponentOpen, &BlitDecompressor::Open>,
    Serves<ComponentClose, CloseStorage<BlitDecompressor>>,
    Answers<ComponentVersion, kVersion>,
    Answers<DescribeCodec>,
    Serves<PrepareDecompress, &BlitDecompressor::Prepare>,
    Serves<DecompressBand, &BlitDecompressor::Decompress>,
    Answers<QueryBusy>,
    Answers<MeasureCompressedImage, Error::kCodecUnimplemented>,
    Answers<MeasureSimilarity, Error::kCodecUnimplemented>,
    Answers<TrimCompressedImage, Error::kCodecUnimplemented>,
};

}  // namespace

extern "C" int32_t Blit_CDComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::codecs

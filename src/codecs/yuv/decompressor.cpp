/*
 * Draws YUV frames in one of three ways: through the queue, at once when progress is to be
 * reported, or row by row while the data is still loading. Prepare fixes the geometry, the pixel
 * format and the shared tables, and Decompress joins them with the data of one call. The first two
 * ways share that prepared conversion and the table-driven converter; loading has its own
 * preparation and decodes plain rows. Queued frames point into the tables, so the queue is flushed
 * before these are exchanged.
 */
#include "codecs/yuv/decompressor.h"

#include <cstring>
#include <new>

#include "hvml/devices.h"
#include "hvml/regions.h"
#include "support/fixed_point.h"
#include "support/matrix.h"

namespace hvml::codecs::yuv {
namespace {

using enum PixelFormat;

/// The description's extension that holds the gamma of its pixels, as a big-endian Fixed.
constexpr FourCc kGammaExtension = "gama"_cc;

// A missing or short extension counts as a gamma of 1.
Fixed GammaOf(ImageDescriptionHandle description) {
  OwnedHandle extension;
  GetDescriptionExtension(description, extension.Out(), kGammaExtension, 1);
  const ByteView bytes = BytesOf(extension.Get());
  return bytes.size() >= sizeof(Fixed) ? LoadBig<Fixed>(bytes.data()) : kFixedOne;
}

// Chooses what the converter will draw, which need not be the destination's own format. The colour
// table's seed is read as a depth to recognise grey tables. Indexed colour is drawn directly only
// at 8 bits, below high accuracy and with dithering asked for; the rest falls back to kL555.
PixelFormat FormatToDraw(const DecompressParams& params) {
  const PixelFormat format = FormatOf(params.destination);
  if ((k16BitFormats + k32BitFormats).Has(format)) return format;
  if (!IsIndexed(format)) return kL555;

  const int32_t seed = SeedOf(params.destination.colorTable);
  if (format == kIndexed1 || IsGray(FormatOfDepth(seed))) return kGray8;
  return format == kIndexed8 && params.accuracy < kQualityHigh && params.transferMode == kModeDitherFlag ? kIndexed8
                                                                                                         : kL555;
}

/// The rectangle of a mask that is one.
std::optional<Rect> MaskRectOf(const DecompressParams& params) {
  const RegionHandle mask = params.maskRegion;
  // The handle's length is checked before the record is read. A region longer than the bare record
  // is no plain rectangle.
  if (BytesOf(mask).size() < sizeof(RegionRecord) || (*mask)->size != sizeof(RegionRecord)) return std::nullopt;
  return (*mask)->bounds;
}

// Fills an index table for the colours of the current display device. It tries an inverse table of
// 5 bits per component, then one of 4, and fails if neither can be had.
Error BuildTableForCurrentDevice(const Ramp& ramp, ByteSpan table) {
  const DeviceHandle device = GetCurrentDisplayDevice();
  const ColorTableHandle colors = device ? (*(*device)->pixelMap)->colorTable : nullptr;
  const OwnedHandleTo<InverseTable> inverse(AllocateRecordHandle<InverseTable>());
  if (!colors || !inverse) return Error::kOutOfMemory;

  IndexedDevice indexed = {};
  for (size_t i = 0; const auto& entry : (*colors)->Entries()) {
    if (i < indexed.colors.size()) indexed.colors[i++] = ArgbOf(entry.rgb);
  }
  for (const int16_t resolution : {5, 4}) {
    BuildInverseLookupTable(colors, inverse.Get(), resolution);
    indexed.inverse = BytesOf(inverse.Get()).subspan(sizeof(InverseTable));
    indexed.resolution = resolution;
    // A build counts only if it has the resolution asked for and a byte for each cell: 32768 at 5
    // bits, 4096 at 4.
    if ((*inverse.Get())->resolution != resolution || indexed.inverse.size() < 1u << 3 * resolution) continue;
    BuildIndexTable(ramp, indexed, table);
    return Error::kNone;
  }
  return Error::kOutOfMemory;
}

}  // namespace

Error Decompressor::Prepare(DecompressParams& params) {
  if (params.dataLoading) return PrepareForRows(params);
  const ImageDescription image = **params.description;
  if ((image.depth != 0 && image.depth != 24) || params.KindOfMatrix() > MatrixKind::kScaleTranslate)
    return Error::kCodecCannotDo;

  const PixelFormat format = FormatToDraw(params);
  offer_.Make(FormatList().Append({format}), params);
  // This comes before prepared_ is filled, which takes pointers into the tables. Gamma goes from
  // 16.16 to 8.8, so 1.0 becomes 0x100. The seed is part of the key only for kIndexed8, so that a
  // change of colours does not renew the other formats' tables.
  TRY(UseTables(
      {format, GammaOf(params.description) >> 8, format == kIndexed8 ? SeedOf(params.destination.colorTable) : 0}));

  const TransformMatrix3x3& matrix = math::OrIdentity(params.matrix);
  const Rect &source = params.sourceRect, &whole = params.destinationRect;
  const std::optional<Rect> mask = MaskRectOf(params);
  // The area counts from the destination rectangle's corner: a mask from 120 in a rectangle from
  // 100 starts at 20. Two of the table slots change their meaning with the format: for kIndexed8,
  // ramp_ holds the luma cells and other_ the index table. The converter dereferences the luma
  // cells and chroma terms for every format, so those that do not use them get the built-in ones.
  prepared_ = {.width = image.width,
               .across = Axis::For(matrix.m[0][0], image.width, source.left, source.right, kFixedOne * 3 / 2),
               .down = Axis::For(matrix.m[1][1], image.height, source.top, source.bottom, kFixedOne),
               .area = Offset(mask.value_or(whole), -whole.left, -whole.top),
               .format = format,
               .ramp = format == kIndexed8 ? nullptr : ramp_.As<Ramp>(),
               .indexTable = format == kIndexed8 ? other_.As<uint8_t>() : nullptr,
               .lumaCells = format == kIndexed8 ? ramp_.As<LumaCells>() : &kLumaCells,
               .chroma = format == kIndexed8 || format == kGray8 ? &kChromaTerms : other_.As<ChromaTable>()};

  constexpr uint32_t kAlways = kCapabilitiesOfQueue | kCapabilityScales | kCapabilityTransforms |
                               kCapabilityMapsColors | kCapabilitySkipsUnchanged | kCapabilityPartialSource;
  // The band is as high as the area, so a frame is drawn in one piece.
  const auto rows = static_cast<int16_t>(prepared_.area.Height());
  *params.capabilities = {.flags = kAlways | (mask ? kCapabilityClipsVertically | kCapabilityClipsToRegion : 0u),
                          .bandHeight = rows,
                          .bandIncrement = rows};
  return Error::kNone;
}

Error Decompressor::PrepareForRows(DecompressParams& params) {
  if (params.KindOfMatrix() > MatrixKind::kLinear) return Error::kCodecCannotDo;
  // A width of 0 makes FrameOf refuse to draw until Prepare has filled this again.
  prepared_ = {};
  lumaGamma_ = LumaGammaOf(GammaOf(params.description));

  const bool dithers = params.KindOfMatrix() <= MatrixKind::kTranslate && params.transferMode == kModeDitherFlag &&
                       params.accuracy <= kQualityNormal;
  const int16_t depth = params.destination.pixelSize != 8  ? 32
                        : HasGrayTable(params.destination) ? kGray8Depth
                        : dithers                          ? 8
                                                           : 32;
  *params.capabilities = {.flags = kCapabilitiesOfQueue | kCapabilityMapsColors,
                          .wantedDepth = depth,
                          .extraColumns = static_cast<int16_t>((*params.description)->width & 1),
                          .bandHeight = 1,
                          .bandIncrement = 1};
  // DrawWhileLoading acquires them anew when it draws indexed pixels.
  cells_.Release();
  return Error::kNone;
}

// Does nothing if the tables at hand already suit the key. After a failure none are held and the
// key is empty, so the next call tries again.
Error Decompressor::UseTables(const TablesFor& key) {
  if (tablesFor_ == key) return Error::kNone;
  queue_.Flush();  // Queued frames read the old ones.
  ReleaseTables();
  const Error error = AcquireTables(key);
  if (Failed(error)) {
    // The first of two tables may have been acquired before the second failed.
    ReleaseTables();
    return error;
  }
  tablesFor_ = key;
  return Error::kNone;
}

// Acquires one or two tables, each under a key of what its contents depend on, with a function
// that fills the block. `gamma` is in 8.8 here.
Error Decompressor::AcquireTables(const TablesFor& key) {
  const auto gamma = static_cast<uint32_t>(key.gamma);
  const auto copy = [](const auto& table) {
    return [&table](ByteSpan block) {
      std::memcpy(block.data(), &table, sizeof table);
      return Error::kNone;
    };
  };
  const auto ramp = [gamma](Ramp (*make)(int)) {
    return [=](ByteSpan block) {
      new (block.data()) Ramp(make(static_cast<int>(gamma)));
      return Error::kNone;
    };
  };
  // The cells of an index table do not depend on the colours, nor the chroma terms on the gamma.
  if (key.format == kIndexed8) {
    ramp_ = TRY(tables_->Acquire({kLumaCellTable, 0}, sizeof(LumaCells), copy(kLumaCells)));
    other_ = TRY(tables_->Acquire({static_cast<uint32_t>(key.colorSeed), gamma}, kIndexTableBytes, [&](ByteSpan block) {
      return BuildTableForCurrentDevice(Ramp::OfIntensity(key.gamma), block);
    }));
  } else if (key.format == kGray8) {
    ramp_ = TRY(tables_->Acquire({kGrayRampTable, gamma}, sizeof(Ramp), ramp(Ramp::OfGray)));
  } else {
    ramp_ = TRY(tables_->Acquire({kIntensityRampTable, gamma}, sizeof(Ramp), ramp(Ramp::OfIntensity)));
    other_ = TRY(tables_->Acquire({kChromaTable, 0}, sizeof(ChromaTable), copy(kChromaTerms)));
  }
  return Error::kNone;
}

void Decompressor::ReleaseTables() {
  tablesFor_.reset();
  if (!tables_) return;
  tables_->Release(ramp_);
  tables_->Release(other_);
}

Error Decompressor::Decompress(DecompressParams& params) {
  ReportProgress(params.progress, ProgressMessage::kOpen);
  // Progress reports and loading both call back to the host during the drawing, so such bands are
  // drawn within this call.
  const bool isForQueue = !params.progress && !params.dataLoading;
  const uint16_t completionFlags = isForQueue ? kFrameDone | kCompletionKeepsCursor : ShieldCursorForBand(params);
  const Error result = isForQueue           ? HandToQueue(params)
                       : params.dataLoading ? DrawWhileLoading(params)
                                            : DrawHere(params);
  ReportProgress(params.progress, ProgressMessage::kClose);
  // A band that went to the queue is reported here only if handing it over failed.
  if (!isForQueue || Failed(result)) ReportBand(params.sequence, result, completionFlags, params.completion);
  return result;
}

Result<Decompressor::Frame> Decompressor::FrameOf(const DecompressParams& params) const {
  // A copy, so that a later Prepare does not change a frame that is still queued.
  Frame frame = {prepared_, params.destinationRect};
  if (prepared_.width <= 0 || params.destination.pixelSize != DepthOf(prepared_.format)) return Error::kCodecFailed;

  // The source positions count from the image's top, whichever line the band starts at.
  const int height = (*params.description)->height;
  frame.conversion.frame = params.data;
  // Only whole rows count: 1000 bytes at 300 a row hold 3. The converter repeats the last row held
  // for those below it. A size of 0 or less is taken as unknown, and the full height is assumed.
  frame.conversion.rows =
      params.dataSize > 0 ? std::min(params.dataSize / RowBytesOf(prepared_.width), height) : height;
  if (!params.data || frame.conversion.rows <= 0) return Error::kCodecDataFlow;
  return frame;
}

Error Decompressor::HandToQueue(const DecompressParams& params) {
  // Done before a slot is reserved, so that bad parameters do not take one. The slot must be
  // filled before Submit, as DrawFrame reads it.
  const Frame frame = TRY(FrameOf(params));
  const int slot = TRY(queue_.Reserve(params));
  queued_[slot] = frame;
  return queue_.Submit(slot);
}

void Decompressor::DrawFrame(int slot, const PixelMapRecord& destination) const {
  Convert(queued_[slot].conversion, Canvas::Of(destination, queued_[slot].rect));
}

Error Decompressor::DrawHere(DecompressParams& params) {
  const Frame frame = TRY(FrameOf(params));
  Convert(frame.conversion, Canvas::Of(params.destination, frame.rect));
  return ReportProgress(params.progress, ProgressMessage::kUpdate, kFixedOne);
}

// Loads and decodes a band row by row at actual size. Rows outside the canvas are loaded too,
// since the data can only be passed through in order.
Error Decompressor::DrawWhileLoading(DecompressParams& params) {
  const PixelMapRecord& map = params.destination;
  if (map.pixelSize != 8 && map.pixelSize != 32) return Error::kCodecFailed;
  const PixelFormat format = map.pixelSize == 32 ? kArgb : HasGrayTable(map) ? kGray8 : kIndexed8;
  if (format == kIndexed8) TRY(cells_.Acquire(nullptr));
  if (format == kIndexed8 && !cells_.Entries()) return Error::kCodecFailed;

  const int width = (*params.description)->width, rowBytes = RowBytesOf(width);
  // Later bands go on where the one before stopped, so only the first has to pass over the rows
  // above it.
  if (params.conditions & kBandIsFirst) TRY(SkipRows(params.dataLoading, params.data, params.firstLine, rowBytes));
  const Canvas canvas = Canvas::Of(map, params.destinationRect);
  for (int y = 0; y < params.BandLines(); ++y) {
    TRY(LoadData(params.dataLoading, params.data, rowBytes));
    if (y >= canvas.top && y < canvas.bottom) {
      DecodeRow(params.data, canvas.left, std::min(canvas.right, width), {format, &lumaGamma_, cells_.Entries()},
                canvas.Row(y) + (canvas.firstColumn + canvas.left) * (map.pixelSize / 8));
    }
    params.data += rowBytes;
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(y, params.BandLines())));
    // A host that loads as it plays may show each row as soon as it is there.
    ReportBand(params.sequence, Error::kNone, kFrameDone, params.completion);
  }
  return Error::kNone;
}

}  // namespace hvml::codecs::yuv

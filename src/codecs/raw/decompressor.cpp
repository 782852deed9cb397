#include "codecs/raw/decompressor.h"

#include <cstring>

#include "codecs/common/pixel_map_access.h"
#include "codecs/raw/imaging_transfer.h"
#include "codecs/raw/negotiation.h"
#include "support/geometry.h"
#include "support/matrix.h"
#include "support/pixel_format.h"

namespace hvml::codecs {
namespace {

constexpr uint32_t kGeometryMayDiffer =
    kBandOfFirstFrame | kBandHasNewFormat | kBandHasNewMatrix | kBandHasNewDestination;
constexpr int kRowsBetweenProgressReports = 8;

TransformClass TransformOf(const DecompressParams& params) {
  return ClassOfTransform(&math::OrIdentity(params.matrix), params.KindOfMatrix());
}

/// The key colour of the transparent mode, or the weights of a blend.
RgbColor OpColorOf(const ColorDrawingPort* port, int mode) {
  if (!port) return {};
  if (WithoutDither(mode) == kModeTransparent) return port->backRgb;
  return port->extension ? (*port->extension)->operationColor : RgbColor{};
}

/// The mode as it will be drawn. At no more than normal accuracy, dithering is left out where it gains little.
int ModeOf(const DecompressParams& params, int depth) {
  const bool hasAlphaMode = IsAlphaMode(params.transferMode);
  const int mode = hasAlphaMode && depth < 32 ? kModeDitherFlag : params.transferMode & ~kModePatternFlag;
  if (mode != kModeDitherFlag || (params.accuracy > kQualityNormal && !hasAlphaMode)) return mode;

  const int destinationDepth = params.destination.pixelSize;
  return (depth <= 8 && depth <= destinationDepth) || destinationDepth == 16 ? kModeCopy : mode;
}

/// The imaging layer averages when it shrinks, and dithers better.
bool DeservesImagingLayer(const DecompressParams& params, int mode) {
  if (params.accuracy <= kQualityNormal || IsAlphaMode(params.transferMode)) return false;
  if (params.KindOfMatrix() >= MatrixKind::kLinear) return false;
  const bool shrinks = params.destinationRect.Width() < params.sourceRect.Width() ||
                       params.destinationRect.Height() < params.sourceRect.Height();
  return shrinks || (mode == kModeDitherFlag && params.destination.pixelSize <= 8);
}

/// Moves the data to the band's first line, in a frame that does not start at the top.
Error SkipToFirstLine(DecompressParams& params, const BandGeometry& band) {
  if (!(params.conditions & kBandIsFirst) || params.firstLine == 0) return Error::kNone;
  TRY(SkipRows(params.dataLoading, params.data, params.firstLine, band.rowBytes));
  return ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(band.lines, params.firstLine));
}

/// How many rows a band drawn here loads at a time. Room is left in the buffer for the row that follows a piece.
int RowsPerPiece(const DecompressParams& params, const BandGeometry& band) {
  return params.dataLoading ? params.dataSize / band.rowBytes - 1 : kRowsBetweenProgressReports;
}

/// Calls `draw(rows, piece)` for a few rows at a time, loading each piece, with the row that follows it, before and
/// reporting progress after.
Error DrawInPieces(DecompressParams& params, const BandGeometry& band, auto draw) {
  const int rowsPerPiece = RowsPerPiece(params, band);

  TRY(SkipRows(params.dataLoading, params.data, band.source.top, band.rowBytes));
  for (int done = 0; done < band.source.Height(); done += rowsPerPiece) {
    const int rows = std::min(rowsPerPiece, band.source.Height() - done);
    const int rowsAtHand = done + rows < band.source.Height() ? rows + 1 : rows;
    TRY(LoadData(params.dataLoading, params.data, rowsAtHand * band.rowBytes));
    draw(params.data, Piece{.firstRow = done, .rows = rows, .rowsAtHand = rowsAtHand});
    params.data += rows * band.rowBytes;
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(done, band.lines)));
  }
  return SkipRows(params.dataLoading, params.data, band.lines - band.source.bottom, band.rowBytes);
}

/// Calls `draw(rows, piece)` once, for all of the rows. A flip or a rotation may need any row at any time, so rows that
/// arrive through a data-loading routine are gathered first.
Error DrawAtOnce(DecompressParams& params, const BandGeometry& band, auto draw) {
  const Piece all = {.rows = band.source.Height(), .rowsAtHand = band.source.Height()};
  if (!params.dataLoading) {
    draw(params.data + band.source.top * band.rowBytes, all);
    params.data += band.lines * band.rowBytes;
    return ReportProgress(params.progress, ProgressMessage::kUpdate, kFixedOne);
  }

  Buffer<uint8_t> gathered;
  if (!gathered.Resize(band.source.bottom * band.rowBytes)) return Error::kOutOfMemory;
  for (int row = 0; row < band.source.bottom; ++row) {
    TRY(LoadData(params.dataLoading, params.data, band.rowBytes));
    std::memcpy(&gathered[row * band.rowBytes], params.data, band.rowBytes);
    params.data += band.rowBytes;
    TRY(ReportProgress(params.progress, ProgressMessage::kUpdate, math::DivideFixed(row, band.lines)));
  }
  draw(gathered.data() + band.source.top * band.rowBytes, all);
  return SkipRows(params.dataLoading, params.data, band.lines - band.source.bottom, band.rowBytes);
}

}  // namespace

Error RawDecompressor::Start(FourCc subtype) {
  subtype_ = subtype;
  return offer_.Allocate();
}

PixelFormat RawDecompressor::FormatOfImage(const ImageDescription& image) const {
  return subtype_ == kRawCodecType ? FormatOfDepth(image.depth) : PixelFormat{image.codecType};
}

Error RawDecompressor::Prepare(DecompressParams& params) {
  const RawTask task = {
      .source = FormatOfImage(**params.description),
      .destination = FormatOf(params.destination),
      .destinationIsGray = params.destination.pixelSize == 8 && HasGrayTable(params.destination),
      .mode = params.transferMode,
      .isGeneral = TransformOf(params) == TransformClass::kGeneral,
      .needsOffsetMap = params.KindOfMatrix() >= MatrixKind::kLinear || params.maskBits,
  };
  const RawOffer offer = NegotiateRaw(task, params.capabilities->flags);
  *params.capabilities = {
      .flags = offer.capabilities, .wantedDepth = offer.wantedDepth, .bandHeight = 1, .bandIncrement = 1};
  offer_.Make(offer.formats, params);

  usesOffsetMap_ = offer.usesOffsetMap;
  offsetMap_.Clear();
  return Error::kNone;
}

Error RawDecompressor::Decompress(DecompressParams& params) {
  Band band = {.params = params};
  Error result = Draw(band);
  if (Failed(ReportProgress(params.progress, ProgressMessage::kClose))) result = Error::kCodecAborted;
  if (band.isWithQueue) return result;

  ReportBand(params.sequence, result, band.completionFlags, params.completion);
  // What was drawn here must not be drawn over by older frames; but a refused frame leaves them queued.
  if (params.sequence && !FrameQueue::IsScheduled(params)) FlushSequence(params.sequence);
  return result;
}

Error RawDecompressor::Draw(Band& band) {
  DecompressParams& params = band.params;
  TRY(ReportProgress(params.progress, ProgressMessage::kOpen));
  TRY(Measure(band));
  if (!FindColors(band)) return Error::kNone;
  if (params.dataLoading && params.dataSize < band.geometry.rowBytes) return Error::kBadParameter;

  TRY(SkipToFirstLine(params, band.geometry));
  if (band.geometry.source.IsEmpty() || band.geometry.destination.IsEmpty()) {
    return SkipRows(params.dataLoading, params.data, band.geometry.lines, band.geometry.rowBytes);
  }

  TRY(PlanBlit(band));
  if (band.blit.routine && !params.progress && !params.dataLoading) return HandToQueue(band);
  return FrameQueue::IsScheduled(params) ? Error::kCodecCannotSchedule : DrawHere(band);
}

Error RawDecompressor::Measure(Band& band) const {
  const DecompressParams& params = band.params;
  const ImageDescription& image = **params.description;
  band.format = WithoutGray(FormatOfImage(image));
  if (!kDrawableFormats.Has(band.format) || (!params.data && !params.dataLoading)) return Error::kBadParameter;

  band.geometry = TRY(GeometryOf({
      .depth = DepthOf(band.format),
      .width = image.width,
      .height = image.height,
      .describedSize = image.dataSize,
      .availableSize = params.dataLoading ? 0 : params.dataSize,
      .firstLine = params.firstLine,
      .endLine = params.endLine,
      .sourceRect = params.sourceRect,
      .destinationRect = params.destinationRect,
  }));
  band.mode = ModeOf(params, band.geometry.depth);
  band.transform = TransformOf(params);
  return Error::kNone;
}

/// False for an indexed image whose colours cannot be had.
bool RawDecompressor::FindColors(const Band& band) {
  if (!IsIndexed(band.format)) {
    colors_.Clear();
    return true;
  }
  colors_.Update(band.params.description);
  if (!colors_.Table()) colors_.UseStandard((*band.params.description)->depth);
  return colors_.Table() != nullptr;
}

Error RawDecompressor::PlanBlit(Band& band) {
  const DecompressParams& params = band.params;
  const BlitRoutine routine = ChooseBlitter(band);
  if (!routine) return Error::kNone;

  const bool isOntoIndices = params.destination.pixelSize == 8;
  if (isOntoIndices && (Failed(indexTable_.Acquire(colors_.Table())) || !indexTable_.Entries())) return Error::kNone;
  if (usesOffsetMap_) TRY(UpdateOffsetMap(band));

  const bool walksBySteps = band.transform != TransformClass::kActualSize && !usesOffsetMap_;
  const BandGeometry& geometry = band.geometry;
  band.blit = {
      .routine = routine,
      .params = {.steps = walksBySteps
                              ? StepValuesOf(math::OrIdentity(params.matrix), geometry.source, geometry.destination)
                              : BlitStepValues{},
                 .offsetMap = usesOffsetMap_ ? offsetMap_.Entries() : nullptr,
                 .indexEntries = indexTable_.Entries(),
                 .opColor = OpColorOf(params.port, band.mode)},
      .readsPalette = isOntoIndices && IsAlphaMode(band.mode),
  };
  return Error::kNone;
}

BlitRoutine RawDecompressor::ChooseBlitter(const Band& band) const {
  const DecompressParams& params = band.params;
  const PixelMapRecord& map = params.destination;
  if (DeservesImagingLayer(params, band.mode)) return nullptr;

  // Only an offset map keeps a blitter to a mask, or to the part of the rect that is in the map.
  const bool isCut = params.maskBits || !Contains(map.bounds, band.geometry.destination);
  if (isCut && !usesOffsetMap_) return nullptr;

  const bool isOntoGray = map.pixelSize == 8 && HasGrayTable(map) && band.geometry.depth == 32;
  return SelectBlitter({
      .from = band.format,
      .to = isOntoGray ? PixelFormat::kGray8 : FormatOf(map),
      .mode = band.mode,
      .transform = band.transform,
      .translates = !colors_.Table() || SeedOf(colors_.Table()) != SeedOf(map.colorTable),
      .masked = isCut,
      .hostDrawn = IsHostDrawn(map),
  });
}

Error RawDecompressor::UpdateOffsetMap(const Band& band) {
  const DecompressParams& params = band.params;
  const SourceOffsetMap::Layout layout = {
      .matrix = math::OrIdentity(params.matrix),
      .source = band.geometry.source,
      .destination = band.geometry.destination,
      .drawable = params.destination.bounds,
      .rowBytes = band.geometry.rowBytes,
      .pixelBytes = band.geometry.depth / 8,
  };
  const bool maskIsStale = offsetMapIsMasked_ && (params.conditions & (kBandHasNewMask | kGeometryMayDiffer));
  if (maskIsStale || !offsetMap_.IsFor(layout)) {
    queue_.Flush();  // Queued frames read the map.
    offsetMapIsMasked_ = false;
    TRY(offsetMap_.Build(layout));
  }

  if (const BitMapRecord* mask = params.maskBits; mask && !offsetMapIsMasked_) {
    offsetMap_.Mask(mask->baseAddress, mask->rowBytes & kRowBytesMask, mask->bounds.Width(), mask->bounds.Height());
    offsetMapIsMasked_ = true;
  }
  return Error::kNone;
}

Error RawDecompressor::HandToQueue(Band& band) {
  DecompressParams& params = band.params;
  const int slot = TRY(queue_.Reserve(params));
  blits_[slot] = band.WholeOf(params.data + band.geometry.source.top * band.geometry.rowBytes);
  TRY(queue_.Submit(slot));

  band.isWithQueue = true;
  if (slot == FrameQueue::kImmediateSlot) params.data += band.geometry.lines * band.geometry.rowBytes;
  return Error::kNone;
}

Error RawDecompressor::DrawHere(Band& band) {
  DecompressParams& params = band.params;
  const BandGeometry& geometry = band.geometry;
  band.completionFlags = ShieldCursorForBand(params);
  // A band gathered whole asks as much room of the buffer as one drawn in pieces: two rows.
  if (RowsPerPiece(params, geometry) < 1) return Error::kCodecFailed;

  if (band.blit.routine) {
    // Each piece draws the destination rows that its own source rows begin, as the walk of the whole frame has it.
    const BlitRowsParams frame = band.WholeOf(params.data).params;
    int drawn = 0;
    const auto blit = [&](const uint8_t* rows, const Piece& piece) {
      const int end = RowsDrawnFrom(frame, band.transform, piece.firstRow + piece.rows);
      if (end > drawn) band.SliceOf(rows, piece, drawn, end).Run(params.destination);
      drawn = std::max(drawn, end);
    };
    const bool needsEveryRow = band.transform == TransformClass::kGeneral;
    return needsEveryRow ? DrawAtOnce(params, geometry, blit) : DrawInPieces(params, geometry, blit);
  }

  ImagingTransfer transfer(params, band.mode);
  TRY(transfer.Prepare(geometry, band.format, colors_.Table()));
  // The imaging layer carries its dither and its averages from row to row, so it draws the band in one go.
  return DrawAtOnce(params, geometry, [&](const uint8_t* rows, const Piece&) {
    transfer.Draw(rows - geometry.source.top * geometry.rowBytes);
  });
}

RawDecompressor::Blit RawDecompressor::Band::SliceOf(const uint8_t* rows, const Piece& piece, int firstRow,
                                                     int endRow) const {
  const Rect& from = geometry.source;
  const Rect& to = geometry.destination;
  Blit part = blit;
  BlitRowsParams& p = part.params;
  p.source = rows + from.left * geometry.depth / 8;
  p.sourceRowBytes = geometry.rowBytes;
  p.sourceColumns = from.Width();
  p.sourceRows = piece.rowsAtHand;
  p.width = to.Width();
  p.rows = endRow - firstRow;
  p.slice = {.rowsBefore = firstRow,
             .rowsAfter = to.Height() - endRow,
             .sourceRowsBefore = piece.firstRow,
             .sourceRowsAfter = from.Height() - piece.firstRow - piece.rowsAtHand};
  part.topLeft = {.v = static_cast<int16_t>(to.top + firstRow), .h = to.left};
  return part;
}

RawDecompressor::Blit RawDecompressor::Band::WholeOf(const uint8_t* rows) const {
  const int height = geometry.source.Height();
  return SliceOf(rows, {.rows = height, .rowsAtHand = height}, 0, geometry.destination.Height());
}

void RawDecompressor::Blit::Run(const PixelMapRecord& destination) const {
  BlitRowsParams rows = params;
  rows.destination = AddressOfPixel(destination, topLeft);
  rows.destinationRowBytes = destination.RowBytes();
  rows.startsInOddColumn = (topLeft.h - destination.bounds.left) & 1;
  if (!readsPalette) return routine(rows);

  std::array<uint32_t, kPaletteSize> palette{};
  if (destination.colorTable) {
    const auto entries = (*destination.colorTable)->Entries();
    for (size_t i = 0; i < std::min(entries.size(), palette.size()); ++i) palette[i] = ArgbOf(entries[i].rgb);
  }
  rows.palette = palette.data();
  routine(rows);
}

}  // namespace hvml::codecs

/*
 * Serves the base decompressor as its client. Negotiate offers pixel formats, decides who scales
 * and marks the colour table as stale. For each frame, OpenFrame then loads the data, renews the
 * table if need be and notes in the frame's own state how to draw it; RenderFrame passes that on
 * to the decoder, and CloseFrame moves the data pointer past the frame. The state lies in memory
 * whose size Describe tells the base.
 */
#include "codecs/cvid/decompressor.h"

#include "codecs/common/canvas.h"
#include "codecs/common/frame_stream.h"
#include "codecs/common/pixel_map_access.h"
#include "support/matrix.h"

namespace hvml::codecs::cvid {
namespace {

// Any of these conditions makes OpenFrame renew the table even if it is not marked as stale.
constexpr uint32_t kTableMayDiffer =
    kBandOfFirstFrame | kBandHasNewFormat | kBandHasNewColorTable | kBandHasNewDestination | kBandHasNewDevice;

/// What the base keeps for each frame. One that could not be opened is not drawn, but is still passed over.
struct FrameState {
  size_t size;  ///< 0 until the frame's length is known.
  // Set as the last step of OpenFrame, so a frame that failed on the way stays false.
  bool isDrawn;
  Rendering rendering;
  int width;
  int height;
};

FrameState& StateOf(const BaseClientFrame& frame) { return *static_cast<FrameState*>(frame.clientData); }

// Actual size wins if several classes are set, and also stands when none is.
Scale ScaleOf(const DecompressParams& params) {
  if (params.scaleClass & kScaleClassActual) return Scale::kActual;
  return params.scaleClass & kScaleClassDouble ? Scale::kDouble
         : params.scaleClass & kScaleClassHalf ? Scale::kHalf
                                               : Scale::kActual;
}

bool HasIndexedEntries(int depth) { return depth == 8 || depth == kGray8Depth; }

// Both axes must grow: 1.5 by 1 does not count. A mirrored axis counts by its size, and the wider
// type keeps the absolute value of the lowest 32-bit number from overflowing.
bool Enlarges(const TransformMatrix3x3& matrix) {
  return std::abs(int64_t{matrix.m[0][0]}) > kFixedOne && std::abs(int64_t{matrix.m[1][1]}) > kFixedOne;
}

/// A grey entry is a level, with 0 for black; the standard grey table begins with white.
void TurnGreysRound(ColorLookupTable& table) {
  const auto entries = table.Entries();
  for (size_t i = 0; i < entries.size() / 2; ++i) std::swap(entries[i].rgb, entries[entries.size() - 1 - i].rgb);
  // A new seed marks the table as different from the one it was made from.
  table.seed = NextColorTableSeed();
}

/// Makes the whole frame readable, and answers its size.
Result<size_t> LoadFrame(const DecompressParams& params, const uint8_t*& data) {
  // With neither a size nor a loading procedure the limit is unknown, and the length stored in the
  // frame decides.
  const int32_t available = params.dataSize > 0 || params.dataLoading ? params.dataSize : INT32_MAX;
  if (available < kChunkHeaderBytes) return Error::kCodecDataFlow;
  // The header has to be there before the length in it can be read; only then is the rest asked
  // for.
  TRY(LoadData(params.dataLoading, data, kChunkHeaderBytes));
  const auto length = static_cast<int32_t>(StoredLength(data));
  if (params.dataLoading && length > available) return Error::kCodecDataFlow;
  TRY(LoadData(params.dataLoading, data, length));
  // Without a loading procedure a frame that is cut short is still accepted: a length of 5000 with
  // 4000 bytes available gives 4000, and the decoder draws what it can.
  return static_cast<size_t>(std::min(length, available));
}

}  // namespace

Error Decompressor::Describe(BaseClientInfo* info) {
  info->frameDataSize = sizeof(FrameState);
  return Error::kNone;
}

Error Decompressor::Negotiate(DecompressParams& params) {
  if (!decoder_.Start()) return Error::kOutOfMemory;
  const ImageDescription image = **params.description;
  const PixelFormat destination = FormatOf(params.destination);
  const int depth = params.destination.pixelSize;

  const Scale scale = ScaleOf(params);
  // Doubling is offered at every depth, halving only at these three.
  const bool scales = scale == Scale::kDouble || (scale == Scale::kHalf && (depth == 8 || depth == 16 || depth == 32));
  // Another codec will scale the frame, and would make a mess of dithering.
  const bool isScaledLater = !(params.scaleClass & kScaleClassActual) && !scales;
  const bool mapsColors = destination == PixelFormat::kIndexed8 && params.transferMode == kModeDitherFlag &&
                          params.accuracy <= kQualityNormal;
  const bool isIndexed = HasIndexedEntries(image.depth);
  dithers_ = !isScaledLater;
  tableIsStale_ = true;

  FormatList formats;
  if (isScaledLater && !isIndexed && (depth == 16 || depth == 32) && Enlarges(math::OrIdentity(params.matrix))) {
    formats.Append({PixelFormat::kYuvs, PixelFormat::kYuvu});
  }
  // Colours cannot be drawn here if indexed pixels are still to be scaled; the frame then goes out
  // in the image's own indexed depth, by the last branch below.
  const bool drawsColors = !(isIndexed && isScaledLater);
  if (mapsColors) {
    formats.Append({destination});
  } else if (drawsColors && k16BitFormats.Has(destination)) {
    formats.Append16Family(destination);
  } else if (drawsColors && k32BitFormats.Has(destination)) {
    formats.Append32Family(destination);
  } else {
    formats.Append({FormatOfDepth(isIndexed ? image.depth : 16)});
  }
  offer_.Make(formats, params);

  const auto wholeFrame = static_cast<int16_t>(RoundedUpToBlocks(image.height));
  *params.capabilities = {.flags = params.capabilities->flags | kCapabilityReportedToCaller |
                                   (scales ? kCapabilityScales : 0u) | (mapsColors ? kCapabilityMapsColors : 0u),
                          .extraColumns = static_cast<int16_t>(RoundedUpToBlocks(image.width) - image.width),
                          .extraRows = static_cast<int16_t>(wholeFrame - image.height),
                          .bandHeight = wholeFrame,
                          .bandIncrement = wholeFrame};
  return Error::kNone;
}

Error Decompressor::RenewTable(const DecompressParams& params) {
  // Cleared again only at the end, so after a failure the next frame tries once more.
  tableIsStale_ = true;
  const int depth = (*params.description)->depth;
  colors_.Reset();
  if (HasIndexedEntries(depth)) TRY(GetDescriptionColorTable(params.description, colors_.Out()));
  if (colors_ && depth == kGray8Depth) TurnGreysRound(**colors_.Get());

  // An image without its own colours needs an index table only for an 8-bit destination, and then
  // passes null here.
  if (colors_ || params.destination.pixelSize == 8) TRY(indexTable_.Acquire(colors_.Get()));
  // The number becomes part of each frame's Rendering, so tiles made with the former table no
  // longer match and are made again.
  ++tableGeneration_;
  tableIsStale_ = false;
  return Error::kNone;
}

Error Decompressor::OpenFrame(DecompressParams& params, BaseClientFrame& frame) {
  // Clears what an earlier frame left, so that a return before the length is known moves the data
  // pointer by 0.
  FrameState& state = StateOf(frame) = {};
  // The size is stored at once, so that CloseFrame can pass over the frame even if a later step
  // fails.
  const size_t size = state.size = TRY(LoadFrame(params, frame.data));
  if (tableIsStale_ || (params.conditions & kTableMayDiffer)) TRY(RenewTable(params));
  if (frame.data[0] > kInterFrame) return Error::kBadCodecData;

  const Canvas canvas = Canvas::Of(params.destination, params.destinationRect);
  // The codebooks must be read even if there is nowhere to draw.
  const bool startsInside = canvas.top == 0 && canvas.left == 0;
  // Must match the condition under which RenewTable acquires the index table.
  const bool hasTable = colors_ || params.destination.pixelSize == 8;
  // A height of 0 ends the decoder's painting loop before its first strip, but after the codebooks
  // have been read for the frames to come.
  state = {.size = size,
           .isDrawn = true,
           .rendering = {.format = WithoutGray(FormatOf(params.destination)),
                         .scale = ScaleOf(params),
                         .dithers = dithers_,
                         .table = hasTable ? indexTable_.Entries() : nullptr,
                         .tableIsForIndices = static_cast<bool>(colors_),
                         .tableGeneration = tableGeneration_},
           .width = canvas.right,
           .height = startsInside ? canvas.bottom : 0};
  return Error::kNone;
}

void Decompressor::RenderFrame(const BaseClientFrame& frame) {
  const FrameState& state = StateOf(frame);
  if (!state.isDrawn) return;
  decoder_.Draw({frame.data, state.size}, state.rendering,
                {frame.destination, frame.rowBytes, state.width, state.height});
}

void Decompressor::CloseFrame(BaseClientFrame& frame) { frame.data += StateOf(frame).size; }

}  // namespace hvml::codecs::cvid

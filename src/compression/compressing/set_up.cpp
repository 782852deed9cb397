/*
 * Finds a compressor that accepts the sequence's frames, prepares it and writes the image
 * description to match. ReadyCompressor is the way in: it keeps the current compressor while the
 * set-up holds, and otherwise has PrepareAny try one candidate after another, each described first
 * and then asked to prepare. The results stay in the sequence as description, depth, capabilities
 * and requested size. The functions for the frame rectangle and the input pixels read them there,
 * so they depend on a completed set-up.
 */
#include "compression/compressing/set_up.h"

#include "compression/compressing/previous_frame.h"
#include "compression/descriptions/descriptions.h"
#include "compression/descriptions/sequence_descriptions.h"
#include "compression/search/depths.h"
#include "compression/transfer/codec_maps.h"
#include "hvml/codecs.h"
#include "imaging/color/color_tables.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

Result<SequenceCodecEntry*> ChooseCompressor(Sequence& sequence, uint32_t choiceFlags = 0) {
  uint32_t wanted = sequence.compressing.temporalQuality != 0 ? kCodecDoesTemporal : 0;
  if (sequence.CallerAsks(kCallerWantsRecompression)) wanted |= kCodecRecompresses;
  return ChooseSequenceCodec(sequence, wanted, kChooseCompressor | choiceFlags);
}

/// Makes a table of the sequence's own that of the frames.
Error AdoptColors(CompressionState& state, ColorTableHandle table) {
  // Takes the result of a lookup or copy unchecked, so null means that making the table failed.
  if (!table) return Error::kOutOfMemory;
  state.ownedColorTable.Reset(table);
  state.sourceColorTable = table;
  return Error::kNone;
}

// A depth of 4 holds up to 16 entries, so a table of 17 is refused. From 16 bits up the pixels are
// not indexes, and the size does not matter.
bool Holds(int depth, ColorTableHandle table) { return depth >= 16 || imaging::EntriesOf(table).size() <= 1u << depth; }

/// The caller's table if the depth can hold it; or else the source's own, or else the standard one.
Error DescribeColors(Sequence& sequence, const PixelMapRecord& source) {
  CompressionState& state = sequence.compressing;
  const int16_t depth = sequence.depth;

  // Depths above the bias serve as table ids as they stand, and the caller's table is not
  // considered.
  if (depth > kGrayDepthBias) {
    (*sequence.description)->colorTableId = depth;
    return AdoptColors(state, GetColorTableById(depth));
  }
  if (!state.sourceColorTable || !Holds(depth, state.sourceColorTable)) {
    // Cleared so that InputColorsOf does not hand out a table that the depth cannot hold.
    state.sourceColorTable = nullptr;
    if (depth > 8) return Error::kNone;
    (*sequence.description)->colorTableId = depth;
    // In these cases the id alone describes the colours, and no table has to be stored.
    if (source.pixelSize != depth || !source.colorTable || (*source.colorTable)->seed == depth) return Error::kNone;
    // A copy, because the sequence keeps the table beyond this frame.
    TRY(AdoptColors(state, imaging::CopyColorTable(source.colorTable)));
  }
  return SetDescriptionColorTable(sequence.description, state.sourceColorTable);
}

Error Describe(Sequence& sequence, const CodecInfoRecord& codec, const PixelMapRecord& source) {
  const int16_t depth = NearestSupportedDepth(codec.formatCapabilities, sequence.depth);
  if (depth == 0) return Error::kBadParameter;
  sequence.depth = depth;
  TRY(FillDescriptionForSequence(&sequence, &codec, sequence.sourceRect.Width(), sequence.sourceRect.Height(),
                                 source.horizontalResolution, source.verticalResolution, sequence.description));
  return DescribeColors(sequence, source);
}

Error Prepare(Sequence& sequence, const SequenceCodecEntry& codec, const PixelMapRecord& source) {
  TRY(Describe(sequence, codec.info, source));

  CompressParams& params = sequence.compressing.params;
  // Cleared so that nothing from a compressor tried earlier remains when this one answers.
  sequence.capabilities = {};
  params.requestedBufferWidth = params.requestedBufferHeight = 0;
  const Error answer = PrepareCompress(codec.instance, &params);
  if (answer == Error::kBadInstance) return Error::kOutOfMemory;
  TRY(answer);

  const bool choosesSize = sequence.HasCapability(kCapabilityChoosesBufferSize);
  // Both sizes must be positive, or the source rectangle's size stays. For a source 317 wide, a
  // compressor that asks for 320 makes the description, and with it FrameRectOf, 320 wide.
  if (choosesSize && params.requestedBufferWidth > 0 && params.requestedBufferHeight > 0) {
    (*sequence.description)->width = static_cast<int16_t>(params.requestedBufferWidth);
    (*sequence.description)->height = static_cast<int16_t>(params.requestedBufferHeight);
  }
  sequence.prepared.requestedWidth = params.requestedBufferWidth;
  sequence.prepared.requestedHeight = params.requestedBufferHeight;
  return Error::kNone;
}

/// Tries one compressor after another, and answers the error of the last if none will do.
Result<ComponentInstance> PrepareAny(Sequence& sequence, const PixelMapRecord& source) {
  // Only this first choice forgives earlier failures, so the marks set in the loop go on counting.
  SequenceCodecEntry* codec = TRY(ChooseCompressor(sequence, kForgiveFailures));
  for (Error failure; Failed(failure = Prepare(sequence, *codec, source));) {
    codec->hasFailed = true;
    const Result<SequenceCodecEntry*> next = ChooseCompressor(sequence);
    // Being offered a marked entry means that no untried one is left, which ends the loop.
    if (!next || (*next)->hasFailed) return failure;
    codec = *next;
  }
  return codec->instance;
}

}  // namespace

Result<ComponentInstance> ReadyCompressor(Sequence& sequence, const PixelMapRecord& source) {
  if (sequence.state.Has(kSetUpValid) && sequence.last.format == LayoutOf(source)) {
    // The choice is made again even for a valid set-up, since qualities and caller flags may have
    // changed since the last frame.
    const ComponentInstance chosen = TRY(ChooseCompressor(sequence))->instance;
    if (chosen == sequence.codecs.current) return chosen;
  }

  // Cleared before the work starts, so a failure on the way makes the next frame begin afresh. The
  // buffer goes too, as its size and depth came from the old set-up.
  sequence.state.Clear(kSetUpValid);
  DropPreviousBuffer(sequence);
  const ComponentInstance prepared = TRY(PrepareAny(sequence, source));
  sequence.codecs.current = prepared;
  sequence.last.format = LayoutOf(source);
  sequence.state.Set(kSetUpValid);
  return prepared;
}

Rect FrameRectOf(const Sequence& sequence) {
  return RectOfSize((*sequence.description)->width, (*sequence.description)->height);
}

int InputDepthOf(const Sequence& sequence, const PixelMapRecord& source) {
  const int wanted = sequence.capabilities.wantedDepth;
  // A wanted depth of 0 leaves the source's pixels as they are.
  return wanted != 0 ? BitsOfDepth(wanted) : source.pixelSize;
}

ColorTableHandle InputColorsOf(const Sequence& sequence, const PixelMapRecord& source) {
  const int depth = InputDepthOf(sequence, source);
  if (depth > 8) return nullptr;
  // The sequence's table fits only pixels of the sequence's depth; at another depth the source's
  // table serves if the pixels are still the source's.
  if (depth == BitsOfDepth(sequence.depth)) return sequence.compressing.sourceColorTable;
  return depth == source.pixelSize ? source.colorTable : nullptr;
}

PixelMapRecord ViewForCompressor(PixelMapRecord map, const Rect& rect) {
  // The mark is a flag within the row length and would spoil the step from row to row.
  map.rowBytes &= ~kPixelMapMark;
  // In a map whose bounds start at left 10, top 20, a rectangle at left 14, top 30 is told as left
  // 4, top 10.
  map.bounds = Offset(rect, -map.bounds.left, -map.bounds.top);
  return map;
}

}  // namespace hvml::compression

/*
 * Gives a compressor the pixels of the previous frame, and brings them up to date after a frame.
 * Open comes first: it picks the caller's pixels or the sequence's buffer and sets the map and
 * rectangle that the other methods use. Those last for one frame, while the buffer, the view and
 * the preview sequence live in the CompressionState and serve later frames too.
 */
#include "compression/compressing/previous_frame.h"

#include "compression/compressing/set_up.h"
#include "compression/sequences/worlds.h"
#include "compression/transfer/raw_transfer.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::compression {

Error PreviousFrame::Open(const PixelMapRecord& source) {
  const CompressionState& state = sequence_.compressing;
  // Here the map stays empty and no key frame is demanded, as the compressor looks after the
  // previous frame itself.
  if (sequence_.HasCapability(kCapabilityOwnsPrevious)) return Error::kNone;
  if (!state.previousPixels) return state.temporalQuality != 0 ? OpenBuffer(source) : Error::kNone;

  const PixelMapRecord& map = *map_.emplace(**state.previousPixels);
  // The caller's rectangle gives only the position. A frame of 320 by 240 with a previous
  // rectangle at left 16, top 8 lies from 16, 8 to 336, 248.
  rect_ = Offset(FrameRectOf(sequence_), state.previousRect.left, state.previousRect.top);
  const bool isReadable = map.baseAddress && LayoutOf(map) == FormatOfDepth(InputDepthOf(sequence_, source));
  // Without a map AwaitsUpdate is false too, so pixels that do not fit are not written to either.
  if (!isReadable || !Contains(map.bounds, rect_)) {
    map_.reset();
    demandsKeyFrame_ = true;
  }
  return Error::kNone;
}

Error PreviousFrame::OpenBuffer(const PixelMapRecord& source) {
  OwnedWorld& buffer = sequence_.compressing.previousBuffer;
  rect_ = FrameRectOf(sequence_);
  // A buffer from an earlier frame still has the right size and depth, because ReadyCompressor
  // drops it whenever it prepares anew.
  if (!buffer) {
    const WorldRequest request = {.width = rect_.Width() + sequence_.capabilities.extraColumns,
                                  .rows = rect_.Height() + sequence_.capabilities.extraRows,
                                  .depth = InputDepthOf(sequence_, source),
                                  .colors = InputColorsOf(sequence_, source)};
    TRY(MakeOrUpdateSequenceWorld(*buffer.Out(), request));
    demandsKeyFrame_ = true;
  }
  map_.emplace(**buffer.Get()->pixelMap);
  return Error::kNone;
}

PixelMapRecord PreviousFrame::Lines(int first, int end) const {
  if (!map_) return {};
  // Lines count from the top of the frame, not of the map, and `end` is excluded.
  return ViewForCompressor(**map_, RectOf(rect_.top + first, rect_.left, rect_.top + end, rect_.right));
}

// A compressor that updates the previous frame itself is relied on for difference frames only; a
// key frame is still awaited from here.
bool PreviousFrame::AwaitsUpdate(bool isKeyFrame) const {
  return map_ && sequence_.CallerAsks(kCallerKeepsPreviousSource | kCallerKeepsPreviousDecoded) &&
         (isKeyFrame || !sequence_.HasCapability(kCapabilityUpdatesPrevious));
}

/// The caller's pixels come without a port, or a device that knows their colours, so a world is made round them.
Result<OffscreenWorld> PreviousFrame::World() {
  CompressionState& state = sequence_.compressing;
  if (!state.previousPixels) return state.previousBuffer.Get();

  const PixelMapRecord& map = **map_;
  if (!state.previousView) {
    const ColorTableHandle colors = map.pixelSize <= 8 ? map.colorTable : nullptr;
    TRY(MakeOffscreenWorldOnBuffer(state.previousView.Out(), LayoutOf(map), &map.bounds, colors, nullptr, 0,
                                   map.baseAddress));
  }
  PixelMapRecord& view = **state.previousView.Get()->pixelMap;
  // The view outlives the frame, so the address and row length are taken from the caller's map
  // each time.
  view.baseAddress = map.baseAddress;
  view.rowBytes = map.rowBytes | kPixelMapMark;
  return state.previousView.Get();
}

Error PreviousFrame::UpdateByDecoding(const uint8_t* frame) {
  CompressionState& state = sequence_.compressing;
  // A frame that went through a flush routine is no longer there.
  if (!sequence_.CallerAsks(kCallerKeepsPreviousDecoded) || state.flush) return Error::kCodecCannotDo;

  const OffscreenWorld world = TRY(World());
  const uint32_t frameBytes = (*sequence_.description)->dataSize;
  if (!state.previewSequence) {
    const TransformMatrix3x3 matrix = math::RectMapping(FrameRectOf(sequence_), rect_);
    (*sequence_.description)->dataSize = 0;  // It is that of this frame only.
    // Restores the size on the early return of TRY as well.
    ScopeExit restoreSize([&] { (*sequence_.description)->dataSize = frameBytes; });
    TRY(hvml::OpenDecompressionSequence(&state.previewSequence, sequence_.description, world, nullptr, nullptr, &matrix,
                                        kModeCopy, nullptr, 0, kQualityNormal, Component::kNone));
  }
  return hvml::DecompressNextFrameSized(state.previewSequence, frame, frameBytes, 0, nullptr, nullptr);
}

Error PreviousFrame::UpdateByCopying(const PixelMapRecord& pixels, const Rect& rect) {
  const OffscreenWorld world = TRY(World());
  WorldScope scope(world);
  TransferPixelsThroughRawCodec(&pixels, *world->pixelMap, &rect, &rect_, kModeCopy, nullptr, 0, nullptr);
  return Error::kNone;
}

void DetachPreviousFrame(Sequence& sequence) {
  CompressionState& state = sequence.compressing;
  // The preview sequence draws into the view or the buffer, so it goes before either of them.
  if (state.previewSequence) DisposeSequenceRecord(std::exchange(state.previewSequence, nullptr));
  state.previousView.Reset();
}

void DropPreviousBuffer(Sequence& sequence) {
  DetachPreviousFrame(sequence);
  sequence.compressing.previousBuffer.Reset();
}

}  // namespace hvml::compression

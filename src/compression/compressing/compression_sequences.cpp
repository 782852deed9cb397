/*
 * Opens a compression sequence and hands it frames, with the settings of the stream kept in the
 * sequence's CompressionState between calls. Opening settles the depth, records the settings and
 * fills the caller's description. After that a frame goes either through PrepareSequenceDraw,
 * which is given the completion record and routing, or straight to CompressImage. Both ways refuse
 * a sequence whose kind is not kCompression.
 */
#include "compression/compressing/compression_sequences.h"

#include "compression/compressing/compress_frame.h"
#include "compression/descriptions/sequence_descriptions.h"
#include "compression/manager/globals.h"
#include "compression/search/codec_search.h"
#include "compression/search/depths.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/frame_routing.h"

namespace hvml::compression {
namespace {

// Only the codec's record leaves this function. The instance that does the work is chosen later,
// when the sequence is made ready for a source.
Result<CodecInfoRecord> FindCompressor(CodecChoice codec, FourCc codecType, bool isTemporal) {
  const CodecFilter filter = {codecType, CodecSide::kCompressor, isTemporal ? kCodecDoesTemporal : 0};
  const OpenedCodec compressor = TRY(OpenCodec(codec, filter));
  return InfoOfCodec(compressor.Get(), filter);
}

bool IsCompressing(SequenceId sequence) {
  return IsOpenSequence(sequence) && sequence->kind == SequenceKind::kCompression;
}

}  // namespace

Error OpenCompressionSequence(SequenceId* sequence, PixelMapHandle source, PixelMapHandle previous,
                              const Rect* sourceRect, const Rect* previousRect, int16_t depth, FourCc codecType,
                              CodecChoice codec, CodecQuality spatialQuality, CodecQuality temporalQuality,
                              int32_t keyFrameRate, ColorTableHandle colors, uint16_t callerFlags,
                              ImageDescriptionHandle description) {
  // The result is cleared before the other checks and set only at the end, so a failed opening
  // leaves null there.
  if (!sequence) return Error::kBadParameter;
  *sequence = nullptr;
  if (!source || !description) return Error::kBadParameter;

  const CodecInfoRecord info = TRY(FindCompressor(codec, codecType, temporalQuality != 0));
  // Depth 0 stands for the source's own: with an 8-bit source it asks for the nearest to 8 that
  // the codec supports. An answer of 0 means that there is none.
  depth = NearestSupportedDepth(info.formatCapabilities, depth != 0 ? depth : (*source)->pixelSize);
  if (depth == 0) return Error::kBadParameter;

  // The owner holds the record until Take, so an early return by TRY does not leave it behind.
  OwnedSequence owner(NewSequenceRecord(codecType));
  if (!owner) return Error::kOutOfMemory;
  Sequence& opened = *owner.Get();
  TRY(UseCurrentWorld(opened));
  opened.kind = SequenceKind::kCompression;
  opened.description = description;
  opened.depth = depth;
  opened.callerFlags = callerFlags;
  opened.codecs.requested = codec;
  opened.sourceRect = sourceRect ? *sourceRect : (*source)->bounds;
  opened.dataSizeLimit = kNoSizeLimit;

  CompressionState& state = opened.compressing;
  state.spatialQuality = spatialQuality;
  state.temporalQuality = temporalQuality;
  state.keyFrameRate = keyFrameRate;
  // One less than a counted frame: compressed by similarity, a first frame that is kept as a
  // difference brings this to 0.
  state.framesSinceKeyFrame = -1;
  state.sourceColorTable = colors;
  state.previousPixels = previous;
  state.previousRect = previousRect ? *previousRect : opened.sourceRect;

  gGlobals.progressCancelled = false;
  TRY(PrepareSequenceDraw(nullptr, SequenceKind::kCompression, &opened, nullptr, &opened.sourceRect, source, nullptr,
                          0));
  TRY(FillDescriptionForSequence(&opened, &info, opened.sourceRect.Width(), opened.sourceRect.Height(),
                                 (*source)->horizontalResolution, (*source)->verticalResolution, description));
  *sequence = owner.Take();
  return Error::kNone;
}

Error CompressNextFrame(SequenceId sequence, PixelMapHandle source, const Rect* sourceRect, uint16_t callerFlags,
                        uint8_t* output, int32_t* size, uint8_t* similarity, const CompletionRecord* completion) {
  if (!IsCompressing(sequence) || !source || !output) return Error::kBadParameter;
  // Queued work shares the fields that are overwritten below, so it has to be finished first.
  if (sequence->state.Has(kWorkQueued)) DrainSequenceQueue(sequence->codecs.current, sequence, true);

  sequence->callerFlags = callerFlags;
  sequence->sourceRect = sourceRect ? *sourceRect : (*source)->bounds;
  // Only the pointers are stored here; the values are written when the frame is compressed.
  sequence->compressing.sizeOut = size;
  sequence->compressing.similarityOut = similarity;
  gGlobals.progressCancelled = false;

  PortScope scope(sequence->destination.port);
  const SequenceCallState call = {.completion = completion};
  return PrepareSequenceDraw(&call, SequenceKind::kCompressFrame, sequence, nullptr, &sequence->sourceRect, source,
                             output, kRouteToEachDevice);
}

// Does not pass through CompressOnDevice, so the frame number and the key frame count are not
// advanced there. The source rectangle and caller flags are those that the sequence already holds.
Error CompressThroughCodec(SequenceId sequence, PixelMapHandle source, uint8_t* output,
                           const CompletionRecord* completion, const ProgressRecord* progress, PixelSupplier supplier) {
  if (!IsCompressing(sequence) || !source || !output) return Error::kBadParameter;
  // Those of the last frame may be gone by now.
  sequence->compressing.sizeOut = nullptr;
  sequence->compressing.similarityOut = nullptr;
  return CompressImage(*sequence, **source, output, completion, progress, supplier);
}

}  // namespace hvml::compression

/*
 * Changes the settings of an open sequence and answers questions about its buffers and chain.
 * Setters check the id, store the value and, where the codec must hear of it, raise a state bit
 * for the next frame to act on. Two effects do not wait for a frame: a new transfer mode releases
 * the image world, and a new time base goes straight to the open codecs. Accuracy and the flood
 * mark are also passed down to the chained sequences.
 */
#include "compression/sequences/settings.h"

#include "compression/sequences/image_buffer.h"
#include "hvml/codecs.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

// Must come before the first use of the pointer: null and closed ids both end here as
// kBadParameter.
Error Check(SequenceId sequence) { return IsOpenSequence(sequence) ? Error::kNone : Error::kBadParameter; }

void ChangeMode(Sequence& sequence, int16_t mode) {
  // Setting the same mode again keeps the image world; only a real change gives it up.
  if (std::exchange(sequence.transferMode, mode) == mode) return;
  ReleaseSequenceImageWorld(&sequence);
  sequence.state.Set(kModeChanged);
}

Sequence& LastOfChain(Sequence& sequence) {
  return sequence.chain.chained ? LastOfChain(*sequence.chain.chained) : sequence;
}

}  // namespace

void ChangePlacement(Sequence& sequence, const Placement& placement) {
  ChangeMode(sequence, placement.mode);
  // Compared before PlaceImage overwrites both fields. If only the matrix differs, kMatrixChanged
  // alone is raised; if only `to` or nothing differs, no bit is.
  const uint32_t changes = (sequence.sourceRect != placement.from ? kSourceRectChanged : 0u) |
                           (sequence.matrix != placement.matrix ? kMatrixChanged : 0u);
  if (changes) PlaceImage(sequence, placement.from, placement.matrix);
  // Rounding in the matrix must not move an edge that the parent has settled.
  sequence.destinationRect = placement.to;
  sequence.state.Set(changes);
}

Error SetSequenceMatrix(SequenceId sequence, const TransformMatrix3x3* matrix) {
  TRY(Check(sequence));
  // An unchanged matrix returns before PlaceImage, which would empty the last destination rect and
  // make the next frame see a change.
  if (sequence->matrix == math::OrIdentity(matrix)) return Error::kNone;
  PlaceImage(*sequence, sequence->sourceRect, math::OrIdentity(matrix));
  sequence->state.Set(kMatrixChanged);
  return Error::kNone;
}

Error SetSequenceSourceRect(SequenceId sequence, const Rect* sourceRect) {
  TRY(Check(sequence));
  // Null leaves the rect as it was and still succeeds, whereas a null matrix stands for the
  // identity.
  if (!sourceRect) return Error::kNone;
  PlaceImage(*sequence, *sourceRect, sequence->matrix);
  sequence->state.Set(kSourceRectChanged);
  return Error::kNone;
}

Error SetSequenceMatte(SequenceId sequence, PixelMapHandle matte, const Rect* matteRect) {
  TRY(Check(sequence));
  sequence->matte = matte;
  // A given rect wins over the matte's bounds. With neither rect nor matte the old rect stays, and
  // the null handle is not followed.
  if (matteRect || matte) sequence->matteRect = matteRect ? *matteRect : (*matte)->bounds;
  sequence->state.Set(kMatteChanged);
  return Error::kNone;
}

Error SetSequenceMask(SequenceId sequence, RegionHandle mask) {
  TRY(Check(sequence));
  sequence->clip.mask = mask;
  // The cached clip was made with the old mask, and would be taken as it is if this stayed set.
  sequence->clip.isCached = false;
  sequence->state.Set(kMaskChanged);
  return Error::kNone;
}

Error SetSequenceTransferMode(SequenceId sequence, int16_t mode, const RgbColor* operationColor) {
  TRY(Check(sequence));
  ChangeMode(*sequence, mode);
  if (operationColor) sequence->operationColor = *operationColor;
  // ChangeMode raises this only for a different mode; raised again here so that a new operation
  // colour alone is noticed too.
  sequence->state.Set(kModeChanged);
  return Error::kNone;
}

Error SetSequenceDataLoadingProc(SequenceId sequence, const DataLoadingRecord* dataLoading, int32_t bufferSize) {
  TRY(Check(sequence));
  const DataLoadingRecord loading = dataLoading ? *dataLoading : DataLoadingRecord{};
  // A codec may be able to do less with data that come piece by piece.
  if (static_cast<bool>(loading) != static_cast<bool>(sequence->dataLoading)) sequence->state.Set(kFormatChanged);
  sequence->dataLoading = loading;
  sequence->dataSizeLimit = bufferSize;
  return Error::kNone;
}

Error SetSequenceAccuracy(SequenceId sequence, CodecQuality accuracy) {
  TRY(Check(sequence));
  // Runs from this sequence down; its parents keep their accuracy.
  for (SequenceId link = sequence; link; link = link->chain.chained) {
    link->accuracy = accuracy;
    link->state.Set(kAccuracyChanged);
  }
  return Error::kNone;
}

Error SetCompressionCallbackRecord(SequenceId sequence, const ProgressRecord* progress) {
  TRY(Check(sequence));
  sequence->progress = progress ? *progress : ProgressRecord{};
  return Error::kNone;
}

Error SetSequenceTimeBase(SequenceId sequence, TimeBaseRecord* timeBase) {
  TRY(Check(sequence));
  sequence->timeBase = timeBase;
  // Entries without an open instance are skipped.
  for (const SequenceCodecEntry& entry : sequence->codecs.entries) {
    if (entry.instance != ComponentInstance::kNone) AttachTimeBase(entry.instance, timeBase);
  }
  return Error::kNone;
}

Error SetNextFrameTimeCode(SequenceId sequence, Word format, Word timeCode) {
  TRY(Check(sequence));
  sequence->timeCodeFormat = format;
  sequence->timeCode = timeCode;
  return Error::kNone;
}

Error ClearSequenceFrameFlag(SequenceId sequence) {
  TRY(Check(sequence));
  for (SequenceId link = sequence; link; link = link->chain.chained) link->prepared.isFlooded = false;
  return Error::kNone;
}

Error SetSequenceFlags(SequenceId sequence, uint32_t flags, uint32_t mask) {
  TRY(Check(sequence));
  // Bits outside the mask keep their value. With flags 0110 stored, 0011 passed and mask 0001,
  // `changed` is 0001 and the result 0111: the third bit stays set although the caller passed it
  // clear.
  const uint32_t changed = (sequence->flags ^ flags) & mask;
  sequence->flags ^= changed;
  if (changed & kSequenceCachesClip) sequence->clip.isCached = false;
  // The flag matters to the present set-up only if a chained sequence was refused earlier;
  // otherwise nothing needs to be prepared again.
  if ((changed & kSequenceRefusesChainedBuffers) && sequence->chain.isRefused) sequence->state.Set(kDeviceChanged);
  return Error::kNone;
}

// The world still belongs to the sequence, and a later change of mode releases it, so the pointer
// should not be kept across one.
Error GetSequenceImageBuffer(SequenceId sequence, ColorDrawingPort** world) {
  TRY(Check(sequence));
  if (!world || !sequence->buffer.world) return Error::kBadParameter;
  *world = sequence->buffer.world;
  return Error::kNone;
}

Error GetSequenceScreenBuffer(SequenceId sequence, ColorDrawingPort** world) {
  TRY(Check(sequence));
  return sequence->buffer.isScreenBuffer ? compression::GetSequenceImageBuffer(sequence, world) : Error::kBadParameter;
}

Error GetChainedSequence(SequenceId sequence, SequenceId* found, ChainLink which) {
  constexpr int32_t kLinkBits = 3;
  TRY(Check(sequence));
  if (!found) return Error::kBadParameter;
  // Only the low two bits choose the link, so 5 is read as 1. The first and last links are the
  // sequence itself when it is unchained; parent and chained may come back null with kNone.
  switch (ChainLink{static_cast<int32_t>(which) & kLinkBits}) {
    case ChainLink::kFirst: *found = &FirstOfChain(*sequence); break;
    case ChainLink::kParent: *found = sequence->chain.parent; break;
    case ChainLink::kChained: *found = sequence->chain.chained; break;
    case ChainLink::kLast: *found = &LastOfChain(*sequence); break;
  }
  return Error::kNone;
}

}  // namespace hvml::compression

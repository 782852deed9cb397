// What a host may change about a sequence between its frames, or ask of it.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// Notes whatever differs from the sequence's source rect, matrix and mode.
void ChangePlacement(Sequence& sequence, const Placement& placement);

Error SetSequenceMatrix(SequenceId sequence, const TransformMatrix3x3* matrix);
Error SetSequenceSourceRect(SequenceId sequence, const Rect* sourceRect);
Error SetSequenceMatte(SequenceId sequence, PixelMapHandle matte, const Rect* matteRect);
Error SetSequenceMask(SequenceId sequence, RegionHandle mask);
Error SetSequenceTransferMode(SequenceId sequence, int16_t mode, const RgbColor* operationColor);
Error SetSequenceDataLoadingProc(SequenceId sequence, const DataLoadingRecord* dataLoading, int32_t bufferSize);
Error SetSequenceAccuracy(SequenceId sequence, CodecQuality accuracy);
Error SetCompressionCallbackRecord(SequenceId sequence, const ProgressRecord* progress);
Error SetSequenceTimeBase(SequenceId sequence, TimeBaseRecord* timeBase);
Error SetNextFrameTimeCode(SequenceId sequence, Word format, Word timeCode);
Error ClearSequenceFrameFlag(SequenceId sequence);
Error SetSequenceFlags(SequenceId sequence, uint32_t flags, uint32_t mask);

Error GetSequenceImageBuffer(SequenceId sequence, ColorDrawingPort** world);
Error GetSequenceScreenBuffer(SequenceId sequence, ColorDrawingPort** world);
Error GetChainedSequence(SequenceId sequence, SequenceId* found, ChainLink which);

}  // namespace hvml::compression

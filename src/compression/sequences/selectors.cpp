/*
 * Connects the public and private sequence calls to the routines behind them. The wrappers turn
 * long argument lists into request records, supply what the shorter calls leave out and check what
 * they must before touching a record. Short forms run through fuller ones: NextFrame calls
 * NextFrameSized, which calls DecompressNextFrameTimed, and the three ways to open end in
 * OpenSequence. The table pairs calls with routines and leaves this code as kSequenceSelectors.
 */
#include "compression/sequences/codec_memory.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/data_sources.h"
#include "compression/sequences/destination.h"
#include "compression/sequences/field_sequences.h"
#include "compression/sequences/image_buffer.h"
#include "compression/sequences/matte_transfer.h"
#include "compression/sequences/opening.h"
#include "compression/sequences/private_calls.h"
#include "compression/sequences/progress_pacer.h"
#include "compression/sequences/settings.h"
#include "core/dispatch/serve.h"
#include "support/matrix.h"

namespace hvml {
namespace compression {
namespace {

// The fullest of the three ways to open: it alone can pass a parent and tell how the preparation
// went. The braces fill OpenRequest by position, so a field inserted in the middle of that struct
// has to be inserted here and in the two functions below.
Error OpenCore(SequenceId* sequence, ImageDescriptionHandle description, const uint8_t* data, int32_t dataSize,
               ColorDrawingPort* port, DeviceHandle device, const Rect* sourceRect, const TransformMatrix3x3* matrix,
               int16_t mode, RegionHandle mask, uint16_t callerFlags, CodecQuality accuracy, Component codec,
               SequenceId parent, Error* prepared) {
  return OpenSequence(
      sequence,
      {description, data, dataSize, port, device, sourceRect, matrix, mode, mask, callerFlags, accuracy, codec, parent},
      prepared);
}

// Without a `prepared` pointer, a codec that fails to prepare goes unreported, and the caller
// still gets a sequence and no error. The parent keeps its null default, which leaves transcoding
// open as a way out when no codec fits.
Error OpenSized(SequenceId* sequence, ImageDescriptionHandle description, const uint8_t* data, int32_t dataSize,
                ColorDrawingPort* port, DeviceHandle device, const Rect* sourceRect, const TransformMatrix3x3* matrix,
                int16_t mode, RegionHandle mask, uint16_t callerFlags, CodecQuality accuracy, Component codec) {
  return OpenSequence(sequence, {description, data, dataSize, port, device, sourceRect, matrix, mode, mask, callerFlags,
                                 accuracy, codec});
}

// Has no frame data to offer, so the search for a codec, a transcoder and the preparation all work
// with a null pointer and a size of 0.
Error Open(SequenceId* sequence, ImageDescriptionHandle description, ColorDrawingPort* port, DeviceHandle device,
           const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask,
           uint16_t callerFlags, CodecQuality accuracy, Component codec) {
  return OpenSequence(
      sequence, {description, nullptr, 0, port, device, sourceRect, matrix, mode, mask, callerFlags, accuracy, codec});
}

Error NextFrameSized(SequenceId sequence, const uint8_t* data, int32_t dataSize, uint16_t callerFlags,
                     uint16_t* outFlags, const CompletionRecord* completion) {
  // A null frame time means no schedule and no virtual time, and leaves the sequence's frame
  // number as it was.
  return DecompressNextFrameTimed(sequence, data, dataSize, callerFlags, outFlags, completion, nullptr);
}

Error NextFrame(SequenceId sequence, const uint8_t* data, uint16_t callerFlags, uint16_t* outFlags,
                const CompletionRecord* completion) {
  // The size of 0 stands for an unknown one. A sequence with a data-loading routine then keeps the
  // limit it had; for others the limit becomes 0.
  return NextFrameSized(sequence, data, 0, callerFlags, outFlags, completion);
}

Error SetUpAndDecompress(SequenceId sequence, const PixelMapRecord* destination, RegionHandle mask, const uint8_t* data,
                         const CompletionRecord* completion, const ProgressRecord* progress, uint16_t* outFlags,
                         const FrameTimeRecord* frameTime, const VirtualTimeRecord* virtualTime) {
  if (!IsOpenSequence(sequence) || !destination) return Error::kBadParameter;
  // The call state is filled by position and its order is not that of the parameters: `outFlags`
  // comes before `progress`.
  return DecompressOnDevice(*sequence, *destination, mask, data,
                            {completion, outFlags, progress, frameTime, virtualTime});
}

// Separate from the FindCodec that opening uses: this one wraps ChooseSequenceCodec for callers
// who want a plain pointer. The unnamed depth plays no part in the choice.
SequenceCodecEntry* FindCodec(SequenceId sequence, uint32_t anyOfFlags, int16_t, uint32_t choice, Error* error) {
  const Result<SequenceCodecEntry*> entry =
      IsOpenSequence(sequence) ? ChooseSequenceCodec(*sequence, anyOfFlags, choice) : Error::kBadParameter;
  // Written on success as well, so a caller does not find an old error there.
  if (error) *error = entry.error();
  return entry ? *entry : nullptr;
}

Error MakeWorld(OffscreenWorld* world, int16_t width, int16_t rows, int16_t minimumRows, int16_t rowStep, int16_t depth,
                ColorTableHandle colors, DeviceHandle device, uint32_t worldFlags, bool erases) {
  if (!world) return Error::kBadParameter;
  // The nine values go in by position. `isTemporary` is not among them and keeps its default,
  // unlike in the matte's stencil, which sets it.
  return MakeOrUpdateSequenceWorld(*world,
                                   {width, rows, minimumRows, rowStep, depth, colors, device, worldFlags, erases});
}

// The two unnamed parameters, the scaling and the colour table's id, are accepted for the sake of
// the signature and not used.
Error PrepareBuffers(SequenceId sequence, bool allowsChain, uint32_t, int16_t width, int16_t height,
                     int16_t minimumRows, int16_t rowStep, PixelFormat defaultFormat, PixelFormatList list,
                     DeviceHandle device, uint32_t worldFlags, bool erases, Flag* isNew, int16_t preferredDepth,
                     ColorTableHandle colors, int16_t, const TransformMatrix3x3* matrix, RegionHandle mask) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  // A chain draws to the destination's pixel map, which is dereferenced below, so both it and the
  // description must exist. Without a chain neither is needed.
  if (allowsChain && (!sequence->description || !sequence->destination.pixels)) return Error::kBadParameter;
  // A null list stands for the default format alone. A list that is given but holds no formats is
  // refused and does not fall back to the default.
  std::vector<PixelFormat> formats = list ? FormatsIn(list) : std::vector{defaultFormat};
  if (formats.empty()) return Error::kBadParameter;
  // Formats are ranked best first, so the preferred depth goes last and counts as a fallback. It
  // is added after the test for emptiness and cannot rescue an empty list.
  if (preferredDepth) formats.push_back(FormatOfDepth(preferredDepth));

  // Rectangles are written top, left, bottom, right, hence the height before the width. Both start
  // as the whole image, and the second is mapped below. With a matrix that doubles, an image 320
  // wide and 240 high keeps 0, 0, 240, 320 as its source and gets 0, 0, 480, 640 as its target.
  ChainRequest chain = {
      {{0, 0, height, width}, math::OrIdentity(matrix), {0, 0, height, width}, sequence->transferMode},
      allowsChain ? *sequence->destination.pixels : nullptr,
      mask};
  math::MapIntRect(chain.transfer.matrix, chain.transfer.to);
  // The depth of 0 is not consulted, as there is at least one format by now. `formats` and `chain`
  // point to locals, so the request is good only until this function returns.
  const BufferRequest request = {
      .world = {width, height, minimumRows, rowStep, 0, colors, device, worldFlags, erases},
      .formats = formats,
      .chain = allowsChain ? &chain : nullptr,
  };
  // A failure returns from here, and `isNew` is then left untouched.
  const bool isMade = TRY(PrepareSequenceBuffers(*sequence, request));
  if (isNew) *isNew = isMade;
  return Error::kNone;
}

/// There is no cursor to hide or to show; only a new rectangle matters.
Error ShieldCursor(SequenceId sequence, const Rect* global) {
  // A null sequence counts as nothing to do and succeeds, while one that is not null and not open
  // is an error.
  if (!sequence) return Error::kNone;
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  // The pointer can carry the codes 0 and 1 in place of an address, and neither may be
  // dereferenced. Both end here without effect; a larger value is taken as a rectangle and passed
  // on.
  if (ToWords(global) > 1) ShieldScreenRect(*sequence, *global);
  return Error::kNone;
}

// Null is the code 0, so for an open sequence this changes nothing and succeeds. What remains is
// the check of the sequence.
Error HideCursor(SequenceId sequence) { return ShieldCursor(sequence, nullptr); }

}  // namespace
}  // namespace compression

namespace {

// A Serve row names a call and its routine; an Answer row names a call alone. One routine may
// stand behind several calls, as SignalBandComplete does for its alias and DisposeSequenceRecord
// for CloseSequence. Calls whose parameters differ from the inner routine's go to a wrapper above,
// such as PrepareBuffers or MakeWorld. A new private call needs its declaration as well as a row
// here.
constexpr Row kRows[] = {
    Serve<OpenDecompressionSequence, compression::Open>,
    Serve<OpenDecompressionSequenceSized, compression::OpenSized>,
    Serve<CloseSequence, compression::DisposeSequenceRecord>,
    Serve<DecompressNextFrame, compression::NextFrame>,
    Serve<DecompressNextFrameSized, compression::NextFrameSized>,
    Serve<DecompressNextFrameTimed, compression::DecompressNextFrameTimed>,
    Serve<IsSequenceBusy, compression::IsSequenceBusy>,
    Serve<FlushSequence, compression::FlushSequence>,
    Serve<HitTestSequenceData, compression::HitTestSequenceData>,

    Serve<SetSequenceMatrix, compression::SetSequenceMatrix>,
    Serve<SetSequenceMatte, compression::SetSequenceMatte>,
    Serve<SetSequenceMask, compression::SetSequenceMask>,
    Serve<SetSequenceTransferMode, compression::SetSequenceTransferMode>,
    Serve<SetSequenceDataLoadingProc, compression::SetSequenceDataLoadingProc>,
    Serve<SetSequenceAccuracy, compression::SetSequenceAccuracy>,
    Serve<SetSequenceSourceRect, compression::SetSequenceSourceRect>,
    Serve<SetCompressionCallbackRecord, compression::SetCompressionCallbackRecord>,
    Serve<SetSequenceTimeBase, compression::SetSequenceTimeBase>,
    Serve<SetNextFrameTimeCode, compression::SetNextFrameTimeCode>,
    Serve<ClearSequenceFrameFlag, compression::ClearSequenceFrameFlag>,
    Serve<SetSequenceFlags, compression::SetSequenceFlags>,
    Serve<GetSequenceImageBuffer, compression::GetSequenceImageBuffer>,
    Serve<GetSequenceScreenBuffer, compression::GetSequenceScreenBuffer>,
    Serve<GetChainedSequence, compression::GetChainedSequence>,

    Serve<SignalBandComplete, compression::SignalBandComplete>,
    Serve<SignalBandCompleteAlias, compression::SignalBandComplete>,
    Serve<private_calls::DefaultBandCompletion, compression::DefaultBandCompletion>,
    Serve<LockSequenceDestination, compression::LockSequenceDestination>,
    Serve<UnlockSequenceDestination, compression::UnlockSequenceDestination>,
    Serve<HideCursorForSequence, compression::HideCursor>,

    Serve<NewSequenceDataSource, compression::NewSequenceDataSource>,
    Serve<DisposeSequenceDataSource, compression::DisposeSequenceDataSource>,
    Serve<FindSequenceDataSource, compression::FindSequenceDataSource>,
    Serve<SetDataSourceData, compression::SetDataSourceData>,
    Serve<MarkDataSourceChanged, compression::MarkDataSourceChanged>,
    Serve<RebindDataSource, compression::RebindDataSource>,
    Serve<AllocateSequenceCodecMemory, compression::AllocateSequenceCodecMemory>,
    Serve<FreeSequenceCodecMemory, compression::FreeSequenceCodecMemory>,
    Serve<OpenFieldSequence, compression::OpenFieldSequence>,
    Serve<CloseFieldSequence, compression::CloseFieldSequence>,
    Serve<CombineFieldsStep, compression::CombineFieldsStep>,

    Serve<private_calls::InitSequenceRecord, compression::InitSequenceRecord>,
    Serve<private_calls::NewSequenceRecord, compression::NewSequenceRecord>,
    Serve<private_calls::DisposeSequenceRecord, compression::DisposeSequenceRecord>,
    Serve<private_calls::TearDownSequence, compression::TearDownSequence>,
    Answer<private_calls::SequenceSlotCacheStart>,
    Answer<private_calls::ClearSequenceSlotCache>,
    Serve<private_calls::ReleaseSequenceCodecInstances, compression::ReleaseSequenceCodecInstances>,
    Serve<private_calls::FreeSequenceCodecList, compression::FreeSequenceCodecList>,
    Serve<private_calls::DropVanishedCodecs, compression::DropVanishedCodecs>,
    Serve<private_calls::FindSequenceCodec, compression::FindCodec>,
    Serve<private_calls::OpenDecompressionSequenceCore, compression::OpenCore>,
    Serve<private_calls::PrepareSequenceDraw, compression::PrepareSequenceDraw>,
    Serve<private_calls::CallCodecForSequence, compression::CallCodecForSequence>,
    Serve<private_calls::DecompressSequenceSetup, compression::SetUpAndDecompress>,
    Serve<private_calls::PacedProgressRoutine, compression::PacedProgressRoutine>,
    Serve<private_calls::DrainSequenceQueue, compression::DrainSequenceQueue>,
    Serve<private_calls::PrepareSequenceBuffers, compression::PrepareBuffers>,
    Serve<private_calls::ReleaseSequenceImageWorld, compression::ReleaseSequenceImageWorld>,
    Serve<private_calls::MakeOrUpdateSequenceWorld, compression::MakeWorld>,
    Serve<private_calls::TransferThroughTemporaryWorld, compression::TransferThroughTemporaryWorld>,
    Serve<private_calls::ReleaseSequenceMemoryOnNotice, compression::ReleaseSequenceMemoryOnNotice>,
    Serve<private_calls::ConvertDataSourceFrame, compression::ConvertDataSourceFrame>,
    Serve<private_calls::ShieldCursorForSequence, compression::ShieldCursor>,
    Serve<private_calls::NewCursorShield, compression::NewCursorShield>,
    Serve<private_calls::UpdateCursorShield, compression::UpdateCursorShield>,
    Serve<private_calls::DisposeCursorShield, compression::DisposeCursorShield>,
    Serve<private_calls::CheckCursorShields, compression::CheckCursorShields>,
    Answer<private_calls::CursorShieldNoOp>,
    Answer<private_calls::TouchSequencesOfPort>,
};

}  // namespace

// A constant at namespace scope is visible only in its own source file by default; `extern` lets
// others link to this one. The rows have static storage, so the group can refer to them for the
// whole run.
extern constexpr SelectorGroup kSequenceSelectors = kRows;

}  // namespace hvml

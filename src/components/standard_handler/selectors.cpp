/*
 * Connects the numbered calls of a media handler component to the routines that carry them out.
 * The entry point at the end receives a call block and the instance's storage, and the table built
 * from kRows picks the row for the call. A row either names a routine, gives a fixed answer, or
 * relays the call to the handler's target under another number. A relayed call therefore travels
 * through the target once more before a routine does the work, which gives a handler that has put
 * itself there the chance to answer the inner call. Nothing here keeps state of its own.
 */
#include "components/standard_handler/adding_samples.h"
#include "components/standard_handler/chunk_loading.h"
#include "components/standard_handler/data_references.h"
#include "components/standard_handler/descriptions.h"
#include "components/standard_handler/media_information.h"
#include "components/standard_handler/preloading.h"
#include "components/standard_handler/reading_samples.h"
#include "components/standard_handler/table_lookups.h"
#include "hvml/component_table.h"

namespace hvml::standard_handler {
namespace {

namespace calls = media_handler;

// The whole answer to ComponentVersion; no routine runs for that call.
constexpr int32_t kVersion = 0x00040006;
// The fixed answer of the CacheStatistic and ReadChunkInto rows. It takes the place of an Error
// there, so a caller has to compare against this very number to tell it from a result.
constexpr int32_t kNotAvailable = -12345678;

// CallType carries the number of the call in its type, so an empty object of it is enough to make
// the call. The arguments are passed on by value as they came, pointers to results included, which
// lets the inner call write straight into the caller's variables.
template <typename CallType, typename... Arguments>
Error SendToTarget(const Handler& handler, Arguments... arguments) {
  // Goes to handler.target and not to a routine of this component, so that a handler standing in
  // front of this one is asked first. Calling the routine directly would pass it by.
  return CallType{}(handler.target, arguments...);
}

/// A routine that serves one call by sending its arguments to the target as another.
template <int kNumber, typename... Arguments>
constexpr auto RelayAs(ComponentCall<kNumber, Error(Arguments...)> call) {
  // The call object serves to deduce the types and its value is not used. The result is a plain
  // function pointer known at compile time, which a row needs because it takes the routine as a
  // template argument. The argument list comes from the inner call, so changing that call's
  // signature changes the relay with it.
  return &SendToTarget<decltype(call), Arguments...>;
}

// A new call needs a row here as well as its routine. Several public calls come as pairs:
// CountSamples is relayed as SampleCountInTable, and only the row for the second one leads to a
// routine that reads the table. ReadSampleReference takes one step more, since it is relayed as
// ReadOneReference, whose routine then asks the target for GetReferences. A relay must not lead
// back to its own call, directly or through another row, because a target that is this same
// component would then be called without end.
constexpr ComponentRow<Handler> kRows[] = {
    Serves<ComponentOpen, OpenStorage<Handler>>,
    Serves<ComponentClose, Close>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &Handler::SetTarget>,

    // Attachment and settings.
    Serves<calls::BindToMedia, BindToMedia>,
    Serves<calls::AdoptTrackState, AdoptTrackState>,
    Serves<calls::SetMediaTimeScale, SetMediaTimeScale>,
    Serves<calls::SetChunkSizes, SetChunkSizes>,
    Serves<calls::GetChunkSizes, GetChunkSizes>,
    Serves<calls::GetPropertyAtom, GetPropertyAtom>,
    Serves<calls::SetPropertyAtom, SetPropertyAtom>,
    Serves<calls::GetOutputWord, GetOutputWord>,
    Serves<calls::CompareMedia, CompareMedia>,
    Serves<calls::IsOpaque, IsOpaque>,

    // The stored form.
    Serves<calls::ReadMediaInformation, ReadMediaInformation>,
    Serves<calls::MediaInformationWithExtras, MediaInformationWithExtras>,
    Serves<calls::WriteMediaInformation, WriteMediaInformation>,
    Serves<calls::ReadSampleTableAtoms, ReadSampleTableAtoms>,
    Serves<calls::WriteSampleTableAtoms, WriteSampleTableAtoms>,

    // Data references and data handlers.
    Serves<calls::AdoptDataReferenceTable, Adopt<&Handler::references, DataReferenceTable>>,
    Serves<calls::CountDataReferences, CountDataReferences>,
    Serves<calls::GetDataReference, GetDataReference>,
    Serves<calls::SetDataReference, SetDataReference>,
    Serves<calls::SetDataReferenceAttributes, SetDataReferenceAttributes>,
    Serves<calls::FindOrSetDataReference, FindOrSetDataReference>,
    Serves<calls::CompareDataReference, CompareDataReference>,
    Serves<calls::LocateDataReference, LocateDataReference>,
    Serves<calls::UpdateAliasReferences, UpdateAliasReferences>,
    Serves<calls::GetDataHandler, GetDataHandler>,
    Serves<calls::SetDataHandler, SetDataHandler>,
    Serves<calls::RecordDataHandler, RecordDataHandler>,
    Serves<calls::DescribeDataHandler, DescribeDataHandler>,
    Serves<calls::DataHandlerOfSample, DataHandlerOfSample>,
    Serves<calls::SetActive, SetActive>,
    Serves<calls::BeginEditing, BeginEditing>,
    Serves<calls::EndEditing, EndEditing>,
    Serves<calls::TrackEdited, TrackEdited>,
    Serves<calls::ServiceAtTime, ServiceAtTime>,
    Serves<calls::GetScheduleAheadTime, GetScheduleAheadTime>,

    // Descriptions.
    Serves<calls::CountSampleDescriptions, RelayAs(calls::DescriptionCountInTable)>,
    Serves<calls::DescriptionCountInTable, DescriptionCountInTable>,
    Serves<calls::GetDescriptionHandle, GetDescriptionHandle>,
    Serves<calls::FindOrAddDescription, FindOrAddDescription>,
    Serves<calls::ReplaceDescription, ReplaceDescription>,
    Serves<calls::GetSampleDescription, GetSampleDescription>,
    Serves<calls::SetSampleDescription, SetSampleDescription>,

    // The sample table.
    Serves<calls::NewSampleTable, NewSampleTable>,
    Serves<calls::DisposeSampleTable, DisposeSampleTable>,
    Serves<calls::AdoptSampleTable, Adopt<&Handler::table, SampleTable>>,
    Serves<calls::CountSamples, RelayAs(calls::SampleCountInTable)>,
    Serves<calls::SampleCountInTable, SampleCountInTable>,
    Serves<calls::ChunkCountInTable, ChunkCountInTable>,
    Serves<calls::SyncSampleCountInTable, SyncSampleCountInTable>,
    Serves<calls::LookupTime, LookupTime>,
    Serves<calls::LookupSampleNumber, LookupSampleNumber>,
    Serves<calls::LookupSampleChunk, LookupSampleChunk>,
    Serves<calls::LookupChunk, LookupChunk>,
    Serves<calls::LookupSyncSamples, LookupSyncSamples>,
    Serves<calls::LookupShadowSyncPair, LookupShadowSyncPair>,
    Serves<calls::NextDescriptionChange, NextDescriptionChange>,
    Serves<calls::SizeOfSamples, SizeOfSamples>,
    Serves<calls::ChunkOffsetAndSize, ChunkOffsetAndSize>,
    Serves<calls::ScanSyncTable, ScanSyncTable>,
    Serves<calls::GetSyncSampleTime, RelayAs(calls::SyncSampleTimeInTable)>,
    Serves<calls::SyncSampleTimeInTable, SyncSampleTimeInTable>,
    Serves<calls::ScanChunks, ScanChunks>,
    Serves<calls::GetSampleChunkInfo, GetSampleChunkInfo>,
    Serves<calls::GetSampleGranule, GetSampleGranule>,
    Serves<calls::AdjustSampleCount, AdjustSampleCount>,
    Serves<calls::TimeOfSample, TimeOfSample>,
    Serves<calls::SampleAtTime, SampleAtTime>,
    Serves<calls::DataSizeOfRange, DataSizeOfRange>,

    // Reading samples.
    Serves<calls::ReadSampleReferences, RelayAs(calls::GetReferences)>,
    Serves<calls::GetReferences, GetReferences>,
    Serves<calls::ReadSampleReference, RelayAs(calls::ReadOneReference)>,
    Serves<calls::ReadOneReference, ReadOneReference>,
    Serves<calls::ReadSample, ReadSample>,
    Serves<calls::NextInterestingTime, NextInterestingTime>,
    Serves<calls::MakeTimeTable, MakeTimeTable>,

    // Adding samples.
    Serves<calls::AddReferences, AddReferences>,
    Serves<calls::AddReferenceArray, AddReferenceArray>,
    Serves<calls::AppendSampleData, AppendSampleData>,
    Serves<calls::AppendSampleReference, AppendSampleReference>,
    Serves<calls::AppendSampleReferences, AppendSampleReferences>,
    Serves<calls::AppendSampleReferenceArray, AppendSampleReferenceArray>,
    Serves<calls::SetShadowSyncPair, SetShadowSyncPair>,
    Serves<calls::GetShadowSyncPair, GetShadowSyncPair>,
    Serves<calls::SetShadowSync, SetShadowSync>,
    Serves<calls::GetShadowSync, GetShadowSync>,
    Serves<calls::FindShadowSync, FindShadowSync>,

    // The chunk cache.
    Serves<calls::CreateChunkCache, CreateChunkCache>,
    Serves<calls::DisposeChunkCache, DisposeChunkCache>,
    Serves<calls::AdoptChunkCache, Adopt<&Handler::cache, ChunkCache>>,
    Serves<calls::SetChunkCacheCount, SetChunkCacheCount>,
    Serves<calls::SetCacheMode, SetCacheMode>,
    Serves<calls::SetChunkReadParameters, SetChunkReadParameters>,
    Serves<calls::GetCacheList, GetCacheList>,
    Serves<calls::GetChunkData, GetChunkData>,
    Serves<calls::ScheduleChunkRead, ScheduleChunkRead>,
    Serves<calls::CopySampleBytes, CopySampleBytes>,
    Serves<calls::UnlockChunkHandle, UnlockChunkHandle>,
    Serves<calls::PurgeChunkHandle, PurgeChunkHandle>,
    Serves<calls::MakeChunkPurgeable, MakeChunkPurgeable>,
    Serves<calls::ReleaseChunkHandle, ReleaseChunkHandle>,
    Serves<calls::ForgetChunkHandle, ForgetChunkHandle>,
    Serves<calls::LoadChunkRange, LoadChunkRange>,
    Serves<calls::LoadChunksWithFlags, LoadChunksWithFlags>,
    Serves<calls::PreloadRange, PreloadRange>,
    Serves<calls::ReleasePreload, ReleasePreload>,

    // Presenting the media is up to the derived handler.
    Answers<calls::PrepareForTime>,
    Answers<calls::SetPlaybackTime>,
    Answers<calls::InvalidateArea>,
    Answers<calls::ResetPlayback>,
    Answers<calls::SetRate>,
    Answers<calls::SetVolume>,
    Answers<calls::SetDimensions>,
    Answers<calls::SetClip>,
    Answers<calls::SetMatrix>,
    Answers<calls::SetDrawingTarget>,
    Answers<calls::GetStatus>,
    Answers<calls::SetMovieTimeScale>,
    Answers<calls::CopySettingsFrom>,
    Answers<calls::GetRateEstimate>,
    Answers<calls::PrepareForMovie>,
    Answers<calls::SetMatte>,
    Answers<calls::FlushPlayback>,
    Answers<calls::NextBoundsChange>,
    Answers<calls::GetSourceRegion>,
    Answers<calls::SetPlayHints>,
    Answers<calls::GetPlayHints>,

    // Calls that do nothing.
    Answers<calls::NoOp_Sel07>,
    Answers<calls::NoOp_Sel0D>,
    Answers<calls::NoOp_Sel37>,
    Answers<calls::NoOp_Sel38>,
    Answers<calls::NoOp_Sel39>,
    Answers<calls::NoOp_Sel3A>,
    Answers<calls::NoOp_Sel3B>,
    Answers<calls::NoOp_Sel31B>,
    Answers<calls::NoOp_Sel31C>,
    Answers<calls::NoOp_Sel403>,
    Answers<calls::NoOp_Sel408>,
    Answers<calls::ReservedReturnsParamError, Error::kBadParameter>,
    Answers<calls::EditSampleTable, Error::kBadParameter>,
    Answers<calls::CacheStatistic, kNotAvailable>,
    Answers<calls::ReadChunkInto, kNotAvailable>,
};

}  // namespace

// The C linkage gives the entry point an unmangled name without the namespaces around it, so the
// name has to be unique in the whole program. The storage arrives untyped because the signature is
// shared with callers that know nothing of Handler; the type comes in through the rows, which are
// declared for it.
extern "C" int32_t STMediaComponentDispatch(const ComponentCallBlock* block, void* storage) {
  // The rows are a template argument, so the table belongs to the type and is not passed at run
  // time. That is why kRows has to stay constexpr and cannot be filled in later.
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::standard_handler

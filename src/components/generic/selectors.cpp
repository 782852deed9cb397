/*
 * Ties the component's calls to the functions that serve them: GenericComponentDispatch looks each
 * call up in `kRows`. Open makes the Handler that the served calls share, and Close takes it down.
 * Some rows hand a call to the derived handler under another name through PassUp. Others give a
 * fixed answer to derived calls, so the rest of the handler can call its target without asking
 * what that implements. Where a refusal carries meaning, as for NextInterestingTime, MakeTimeTable
 * and InvalidateArea, the derived call has no row.
 */
#include "components/common/media_type_names.h"
#include "components/generic/inputs.h"
#include "components/generic/lending.h"
#include "components/generic/media_information.h"
#include "components/generic/playback.h"
#include "components/generic/rendering.h"
#include "components/generic/settings.h"
#include "hvml/component_table.h"

namespace hvml::generic_handler {
namespace {

namespace calls = media_handler;

constexpr int32_t kVersion = 0x00040006;

// The storage comes first, because the delegate is opened into it. The outcome of opening the
// delegate is the outcome of the whole call.
Error Open(ComponentInstance self) {
  Handler* generic = NewStorage<Handler>(self);
  return generic ? generic->OpenDelegate(kMediaHandlerType, kStandardMediaType) : Error::kOutOfMemory;
}

// The order is fixed: receivers are dropped while the delegate is still open, and the storage goes
// last because both earlier steps use it. It also works when Open never got as far as a delegate.
Error Close(Handler& generic, ComponentInstance self) {
  DropReceivers(generic);
  // The delegate may yet end the reads of a preload, and tell this storage.
  if (generic.delegate != ComponentId::kNone) CloseInstance(generic.delegate);
  // Cleared so that nothing which runs while the storage is closed can reach the closed instance.
  generic.delegate = ComponentId::kNone;
  return CloseStorage(generic, self);
}

/// Serves a call by making another, with the same arguments, on the derived handler.
template <const auto& kCall, typename... Arguments>
Error PassUp(const Handler& generic, Arguments... arguments) {
  // The call is a template argument, so each instance is an ordinary function that fits a row. The
  // argument types are spelled out there, as a row gives nothing to deduce them from:
  // PassUp<calls::DerivedSetRate, Fixed> serves SetRate with one Fixed. The derived handler's
  // result goes back unchanged, its errors included.
  return kCall(generic.target, arguments...);
}

// The name is read through this component's own instance, not the target's, so it is the base name
// whichever derived handler sits on top. The flags have no effect.
Error GetMediaTypeName(const Handler& generic, PString* name, uint32_t /*flags*/, int32_t* language) {
  return ReadMediaTypeName(generic.self, MediaTypeName::kBase, name, language);
}

// Whoever serves DerivedSetClip owns the region it is given. When the derived handler has no use
// for clips the call ends here, and without the release each change of clip would leak a region.
// Null means that there is no clip and is accepted.
Error DiscardClip(RegionHandle clip) {
  if (clip) ReleaseHandle(clip);
  return Error::kNone;
}

// The derived handler's calls that have no row go on to the standard handler, which refuses them. So does
// GetChunkData, which makes a buffer's header all zeros.
constexpr ComponentRow<Handler> kRows[] = {
    Serves<ComponentOpen, Open>,
    Serves<ComponentClose, Close>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &Handler::SetTarget>,

    // Attachment and playing.
    Serves<calls::BindToMedia, BindToMedia>,
    Serves<calls::AdoptTrackState, AdoptTrackState>,
    Serves<calls::PrepareForMovie, PrepareForMovie>,
    Serves<calls::SetActive, SetActive>,
    Serves<calls::TrackEdited, TrackEdited>,
    Serves<calls::SetMovieTimeScale, SetMovieTimeScale>,
    Serves<calls::SetMediaTimeScale, SetMediaTimeScale>,
    Serves<calls::ServiceAtTime, ServiceAtTime>,
    Serves<calls::PrepareForTime, PrepareForTime>,
    Serves<calls::SetPlaybackTime, SetPlaybackTime>,
    Serves<calls::SetPlayHints, SetPlayHints>,
    Serves<calls::GetPlayHints, GetPlayHints>,
    Serves<calls::GetStatus, GetStatus>,
    Serves<calls::PreloadRange, PreloadRange>,
    Serves<calls::ReleasePreload, ReleasePreload>,
    Serves<calls::NextInterestingTime, NextInterestingTime>,
    Serves<calls::MakeTimeTable, MakeTimeTable>,
    Serves<calls::SetRate, PassUp<calls::DerivedSetRate, Fixed>>,
    Answers<calls::ResetPlayback>,

    // Drawing and settings.
    Serves<calls::SetCapabilities, SetCapabilities>,
    Serves<calls::HasCharacteristic, HasCharacteristic>,
    Serves<calls::SetDrawingTarget, SetDrawingTarget>,
    Serves<calls::PrepareDrawingTarget, PrepareDrawingTarget>,
    Serves<calls::SetDimensions, SetDimensions>,
    Serves<calls::SetMatrix, SetMatrix>,
    Serves<calls::SetClip, SetClip>,
    Serves<calls::SetMatte, SetMatte>,
    Serves<calls::InvalidateArea, InvalidateArea>,
    Serves<calls::InvalidateFlags, InvalidateFlags>,
    Serves<calls::IsOpaque, IsOpaque>,
    Serves<calls::NextBoundsChange, NextBoundsChange>,
    Serves<calls::GetSourceRegion, GetSourceRegion>,
    Serves<calls::SetTransferMode, SetTransferMode>,
    Serves<calls::GetTransferMode, GetTransferMode>,
    Serves<calls::SetVolume, SetVolume>,
    Serves<calls::SetBalance, SetBalance>,
    Serves<calls::GetBalance, GetBalance>,

    // The media.
    Serves<calls::ReadMediaInformation, ReadMediaInformation>,
    Serves<calls::WriteMediaInformation, WriteMediaInformation>,
    Serves<calls::StoreMediaInfo, StoreMediaInfo>,
    Serves<calls::FetchMediaInfo, FetchMediaInfo>,
    Serves<calls::CompareMedia, CompareMedia>,
    Serves<calls::CopySettingsFrom, CopySettingsFrom>,
    Serves<calls::SetSampleDescription, SetSampleDescription>,
    Serves<calls::SetPropertyAtom, SetPropertyAtom>,
    Serves<calls::GetMediaTypeName, GetMediaTypeName>,
    Serves<calls::SourceRegionChanged, PassUp<calls::SetSampleDescription, int32_t, Handle>>,
    Serves<calls::DescriptionToHostOrder, PassUp<calls::SwapDescriptionToHost, Handle>>,
    Serves<calls::DescriptionToFileOrder, PassUp<calls::SwapDescriptionToFile, Handle>>,

    // Other tracks, and loans.
    Serves<calls::TrackReferencesChanged, TrackReferencesChanged>,
    Serves<calls::SetInputMap, SetInputMap>,
    Serves<calls::SetSourceSample, SetSourceSample>,
    Serves<calls::GetTransformation, GetTransformation>,
    Serves<calls::SetSoundLocalization, SetSoundLocalization>,
    Serves<calls::BorrowSampleData, BorrowSampleData>,
    Serves<calls::ReturnSampleData, ReturnSampleData>,
    Serves<calls::UnlockChunkHandle, UnlockChunkHandle>,
    Serves<calls::ReleaseChunkHandle, ReleaseChunkHandle>,

    // What a derived handler need not serve.
    Answers<calls::DerivedInitialize>,
    Answers<calls::DerivedRender>,
    Answers<calls::DerivedSetActive>,
    Answers<calls::DerivedSetRate>,
    Answers<calls::DerivedGetStatus>,
    Answers<calls::DerivedTrackEdited>,
    Answers<calls::DerivedSetMediaTimeScale>,
    Answers<calls::DerivedSetMovieTimeScale>,
    Answers<calls::DerivedSetDrawingTarget>,
    Answers<calls::DerivedSetDimensions>,
    Answers<calls::DerivedSetMatrix>,
    Answers<calls::DerivedIsOpaque>,
    Answers<calls::DerivedSetVolume>,
    Answers<calls::DerivedNextBoundsChange>,
    Answers<calls::DerivedGetSourceRegion>,
    Answers<calls::DerivedSetPlaybackTime>,
    Answers<calls::DerivedGetOffscreenBounds>,
    Answers<calls::DerivedSetPlayHints>,
    Answers<calls::DescriptionChanged>,
    Serves<calls::DerivedSetClip, DiscardClip>,
};

}  // namespace

// `storage` has to be the Handler that Open made for this instance, since the rows hand it to
// their functions as one. A new call needs a row above and no change here.
extern "C" int32_t GenericComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::generic_handler

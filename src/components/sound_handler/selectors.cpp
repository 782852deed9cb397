/*
 * Connects the sound handler to the component calls that reach it. SoundComponentDispatch passes
 * each call block to a table made from kRows, whose rows lead to a function, a fixed answer or a
 * refusal. Open makes the Handler that later calls share and opens the delegate beneath it,
 * BindToMedia ties both to a media, and Close takes everything down again.
 */
#include "components/sound_handler/channel.h"
#include "components/sound_handler/chunk_buffers.h"
#include "components/sound_handler/levels.h"
#include "components/sound_handler/media_information.h"
#include "components/sound_handler/playback.h"
#include "components/sound_handler/sample_table.h"
#include "components/sound_handler/schedule.h"
#include "hvml/component_table.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/features.h"

namespace hvml::sound_handler {
namespace {

namespace calls = media_handler;

constexpr int32_t kVersion = 0x00040007;

constexpr FourCc kSoundFeature = "snd "_cc;
enum SoundFeatureBits : int32_t { kHasStereoOutput = 1 << 0, kHasSixteenBitOutput = 1 << 2 };

void LearnAboutOutput(Handler& sound) {
  int32_t features = 0;
  // Without an answer the version, abilities and hints stay as the new storage has them.
  // FindLayout later reads the sixteen-bit ability to choose how a description is laid out.
  if (Failed(GetSelectorValue(kSoundFeature, &features))) return;
  sound.managerVersion = SoundManagerVersion();
  sound.abilities = {.stereo = (features & kHasStereoOutput) != 0,
                     .sixteenBit = (features & kHasSixteenBitOutput) != 0};
  if (sound.abilities.sixteenBit) sound.hints |= kPlayHintInterpolates;
}

// Each step needs the one before: the storage has to exist before it can hold the shared record,
// the output's abilities or the delegate. The first failure is returned at once.
Error Open(ComponentInstance self) {
  Handler* sound = NewStorage<Handler>(self);
  if (!sound) return Error::kOutOfMemory;
  sound->shared = SharedRecordOf<SharedByHandlers>(self);
  if (!sound->shared) return Error::kOutOfMemory;
  LearnAboutOutput(*sound);
  TRY(sound->OpenDelegate(kMediaHandlerType, kStandardMediaType));
  return calls::SetCacheMode(sound->target, kChunkCacheLimited);
}

// Playing stops first, while the channel and the delegate are still open. The storage goes last,
// because the channel's callback and the delegate's reads both work on it.
Error Close(Handler& sound, ComponentInstance self) {
  StopPlaying(sound);
  if (sound.startCallback) DisposeTimeCallback.KeepingError(std::exchange(sound.startCallback, nullptr));
  CloseChannel(sound);
  // The delegate may yet end the reads of a preload, and tell this storage.
  if (sound.delegate != ComponentId::kNone) CloseInstance(sound.delegate);
  // CloseStorage then gets a handler that no longer names the closed instance.
  sound.delegate = ComponentId::kNone;
  return CloseStorage(sound, self);
}

Error BindToMedia(Handler& sound, Media media, Handle reference, FourCc referenceType) {
  // The delegate is bound first; if that fails, sound.media keeps its former value and no read
  // parameters are set.
  TRY(calls::BindToMedia(sound.delegate, media, reference, referenceType));
  sound.media = media;
  // The delegate is given this handler's address for its read completions, so the storage must not
  // move and has to outlive the delegate, as the order in Close provides.
  return calls::SetChunkReadParameters(sound.delegate, kChunkHeaderBytes, ChunkReadCompleted, &sound);
}

/// A selector that is never passed on to the delegate.
template <int kSelector>
constexpr ComponentCall<kSelector, Error()> kReserved;

// Open takes no Handler, because the storage does not exist until it has run. Balance is reached
// by two pairs of selectors, the media handler's and the sound handler's own, whose rows name the
// same functions, so a change to GetBalance or SetBalance shows in both. The two queries get their
// error straight from the table.
constexpr ComponentRow<Handler> kRows[] = {
    Serves<ComponentOpen, Open>,
    Serves<ComponentClose, Close>,
    Answers<ComponentVersion, kVersion>,
    Serves<ComponentSetTarget, &Handler::SetTarget>,

    // Attachment.
    Serves<calls::BindToMedia, BindToMedia>,
    Serves<calls::AdoptTrackState, AdoptTrackState>,
    Serves<calls::PrepareForMovie, PrepareForMovie>,
    Serves<calls::SetMediaTimeScale, SetMediaTimeScale>,
    Serves<calls::SetMovieTimeScale, SetMovieTimeScale>,
    Serves<calls::TrackEdited, TrackEdited>,
    Serves<calls::SetActive, SetActive>,

    // Playing.
    Serves<calls::ServiceAtTime, ServiceAtTime>,
    Serves<calls::SetPlaybackTime, SetPlaybackTime>,
    Serves<calls::FlushPlayback, FlushPlayback>,
    Serves<calls::ResetPlayback, ResetPlayback>,
    Serves<calls::SetRate, SetRate>,
    Serves<calls::GetScheduleAheadTime, GetScheduleAheadTime>,
    Serves<calls::GetStatus, GetStatus>,
    Serves<calls::GetSoundLevel, GetSoundLevel>,
    Serves<calls::GetSoundClock, GetSoundClock>,
    Serves<calls::SetSoundOutput, SetSoundOutput>,
    Serves<calls::GetSoundOutput, GetSoundOutput>,

    // Levels, and the tracks that change them.
    Serves<calls::SetVolume, SetVolume>,
    Serves<calls::SetBalance, SetBalance>,
    Serves<calls::GetBalance, GetBalance>,
    Serves<calls::SetPlayHints, SetPlayHints>,
    Serves<calls::SetSoundLocalization, SetSoundLocalization>,
    Serves<calls::SetInputMap, SetInputMap>,
    Serves<calls::TrackReferencesChanged, TrackReferencesChanged>,
    Serves<calls::SetSourceSample, SetSourceSample>,

    // The media.
    Serves<calls::ReadMediaInformation, ReadMediaInformation>,
    Serves<calls::WriteMediaInformation, WriteMediaInformation>,
    Serves<calls::DescriptionToHostOrder, DescriptionToHostOrder>,
    Serves<calls::DescriptionToFileOrder, DescriptionToFileOrder>,
    Serves<calls::CompareMedia, CompareMedia>,
    Serves<calls::CopySettingsFrom, CopySettingsFrom>,
    Serves<calls::GetRateEstimate, GetRateEstimate>,
    Serves<calls::GetOutputWord, GetOutputWord>,
    Serves<calls::HasCharacteristic, HasCharacteristic>,
    Serves<calls::GetMediaTypeName, GetMediaTypeName>,

    // The sample table.
    Serves<calls::LookupTime, LookupTime>,
    Serves<calls::SizeOfSamples, SizeOfSamples>,
    Serves<calls::GetSampleGranule, GetSampleGranule>,
    Serves<calls::GetReferences, GetReferences>,
    Serves<calls::AdjustSampleCount, AdjustSampleCount>,
    Serves<calls::GetChunkSizes, GetChunkSizes>,
    Serves<calls::AppendSampleReference, AppendSampleReference>,
    Serves<calls::AppendSampleReferences, AppendSampleReferences>,

    // The chunk cache.
    Serves<calls::RecordDataHandler, RecordDataHandler>,
    Serves<calls::GetChunkData, GetChunkData>,
    Serves<calls::CopySampleBytes, CopySampleBytes>,
    Serves<calls::UnlockChunkHandle, UnlockChunkHandle>,
    Serves<calls::ReleaseChunkHandle, ReleaseChunkHandle>,
    Serves<calls::PreloadRange, PreloadRange>,
    Serves<calls::ReleasePreload, ReleasePreload>,

    // The sound handler's own calls.
    Serves<sound_media::GetBalance, GetBalance>,
    Serves<sound_media::SetBalance, SetBalance>,
    Answers<sound_media::UnsupportedQuery, Error::kUnsupportedFeature>,
    Answers<sound_media::UnsupportedQuery_Sel104, Error::kUnsupportedFeature>,

    Refuses<ComponentRegister>,
    Refuses<kReserved<0x000>>,
    Refuses<kReserved<0x100>>,
    Refuses<kReserved<0x200>>,
    Refuses<kReserved<0x300>>,
    Refuses<kReserved<0x400>>,
    Refuses<kReserved<0x539>>,
    Refuses<kReserved<0x53B>>,
};

}  // namespace

// C linkage keeps the name unmangled in spite of the namespace, so that it can be found from
// outside. The rows are a template argument and thus fixed at compile time: a new selector needs a
// row in kRows and no change here.
extern "C" int32_t SoundComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::sound_handler

/*
 * Ties the public sound calls to the functions that carry them out, in one constant table. A Serve
 * row names a call and the function behind it, while an Answer row gives a fixed reply, either a
 * version or kUnimplemented, with no function at all. Most functions come straight from the sound
 * namespace. Calls meant for a component take one of two ways: Relay passes on the component's
 * answer as it is, and TellDriver also translates the error for a bad instance. The dispatcher
 * sees the table only through kSoundSelectors.
 */
#include "core/dispatch/serve.h"
#include "sound/chain/chain.h"
#include "sound/channels/channels.h"
#include "sound/formats/formats.h"
#include "sound/input/input.h"
#include "sound/manager/manager.h"
#include "sound/manager/preferences.h"
#include "support/wide.h"

namespace hvml {
namespace {

// Makes a plain function out of a component call object, so that it can stand in a Serve row like
// the others. The argument types are not written in the rows but left for Serve to settle, and the
// arguments are passed by value in the same order.
template <const auto& kCall, typename... Arguments>
Error Relay(Arguments... arguments) {
  return kCall(arguments...);
}

constexpr uint32_t kSoundInputVersion = 0x01058000;

constexpr Row kRows[] = {
    Answer<SoundManagerVersion, kSoundManagerVersion>,
    Serve<AnswerSoundControlQuery, sound::AnswerSoundControlQuery>,
    Serve<QueryManagerInfo, sound::QueryManagerInfo>,
    Serve<GetSoundGlobalWord, sound::GetSoundGlobalWord>,
    Serve<SetSoundGlobalWord, sound::SetSoundGlobalWord>,
    Serve<ReleaseSoundCaches, sound::ReleaseSoundCaches>,
    Serve<SoundMultiplyDivide, math::MultiplyDivide64>,

    Serve<SoundChannelCreate, sound::SoundChannelCreate>,
    Serve<SoundChannelDispose, sound::SoundChannelDispose>,
    Serve<ReinitChannel, sound::ReinitChannel>,
    Serve<QueueSoundCommand, sound::QueueSoundCommand>,
    Serve<RunSoundCommandNow, sound::RunSoundCommandNow>,
    Serve<ChannelCommand84, sound::ChannelCommand84>,
    Serve<GetSoundChannelStatus, sound::GetSoundChannelStatus>,
    Serve<GetChannelInfo, sound::GetChannelInfo>,
    Serve<SetChannelInfo, sound::SetChannelInfo>,
    Serve<PlaySoundResource, sound::PlaySoundResource>,

    Serve<FindSoundHeader, sound::FindSoundHeader>,
    Serve<DescribeSoundCompression, sound::DescribeSoundCompression>,
    Serve<GetCompressionName, sound::GetCompressionName>,
    Serve<SetUpSoundHeader, sound::SetUpSoundHeader>,
    Serve<DescribeSoundHeader, sound::DescribeSoundHeader>,
    Serve<WriteAiffHeader, sound::WriteAiffHeader>,
    Serve<ParseAiffHeader, sound::ParseAiffHeader>,

    Serve<GetDefaultOutputDevice, sound::GetDefaultOutputDevice>,
    Serve<SetDefaultOutputDevice, sound::SetDefaultOutputDevice>,
    Serve<GetOutputDeviceInfo, sound::GetOutputDeviceInfo>,
    Serve<SetOutputDeviceInfo, sound::SetOutputDeviceInfo>,
    Serve<GetHardwareVolume, sound::GetHardwareVolume>,
    Serve<SetHardwareVolume, sound::SetHardwareVolume>,
    Serve<GetDefaultOutputVolume, sound::GetDefaultOutputVolume>,
    Serve<SetDefaultOutputVolume, sound::SetDefaultOutputVolume>,
    Serve<WriteSoundPreference, sound::WriteSoundPreference>,
    Serve<ReadSoundPreference, sound::ReadSoundPreference>,
    Serve<GetInputDeviceName, sound::GetInputDeviceName>,
    Answer<SetInputDeviceName, Error::kUnimplemented>,

    Serve<OpenConverter, sound::OpenConverter>,
    Serve<CloseConverter, sound::CloseConverter>,
    Serve<ConverterBufferSizes, sound::ConverterBufferSizes>,
    Serve<ResetConverter, sound::ResetConverter>,
    Serve<ConvertBuffer, sound::ConvertBuffer>,
    Serve<FinishConversion, sound::FinishConversion>,

    Serve<OpenOutputMixer, sound::OpenOutputMixer>,
    Serve<CloseOutputMixer, sound::CloseOutputMixer>,
    Serve<BuildSoundChain, sound::BuildSoundChain>,
    Serve<CallPrepareOutput, Relay<PrepareOutput>>,
    Serve<CallAttachSource, Relay<AttachSource>>,
    Serve<CallQuerySource, Relay<QuerySource>>,
    Serve<CallPullSourceData, Relay<PullSourceData>>,
    Serve<CallNegotiateOutputFormat, Relay<NegotiateOutputFormat>>,
    Serve<CallAddMixerSource, Relay<AddMixerSource>>,
    Serve<CallRemoveMixerSource, Relay<RemoveMixerSource>>,
    Serve<CallQueryInfo, Relay<QueryInfo>>,
    Serve<CallChangeInfo, Relay<ChangeInfo>>,
    Serve<CallStartSources, Relay<StartSources>>,
    Serve<CallStopSources, Relay<StopSources>>,
    Serve<CallPauseSources, Relay<PauseSources>>,
    Serve<CallQueueSourceBuffer, Relay<QueueSourceBuffer>>,

    Answer<SoundInputVersion, kSoundInputVersion>,
    Answer<SoundInputUnimplemented4, Error::kUnimplemented>,
    Answer<SoundInputUnimplemented5, Error::kUnimplemented>,
    Serve<SoundInputCall6, sound::DescribeInputDevice>,
    Serve<OpenInputDevice, sound::OpenInputDevice>,
    Serve<CloseInputDevice, sound::CloseInputDevice>,
    Serve<RecordIntoBuffer, sound::RecordIntoBuffer>,
    Serve<InputTimeToBytes, sound::InputTimeToBytes>,
    Serve<InputBytesToTime, sound::InputBytesToTime>,
    Serve<GetInputLevels, sound::GetInputLevels>,
    Serve<InputDriverCall3, sound::TellDriver<input_driver::Pause>>,
    Serve<InputDriverCall4, sound::TellDriver<input_driver::Resume>>,
    Serve<InputDriverCall5, sound::TellDriver<input_driver::Stop>>,
    Serve<GetInputInfo, sound::TellDriver<input_driver::GetInfo>>,
    Serve<SetInputInfo, sound::TellDriver<input_driver::SetInfo>>,
};

}  // namespace

// Without extern, a constexpr variable at namespace scope would be private to this source, and the
// dispatcher could not link to it. It refers to kRows, which as a static constant lasts as long as
// the program.
extern constexpr SelectorGroup kSoundSelectors = kRows;

}  // namespace hvml

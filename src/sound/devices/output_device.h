// What the library's output devices have in common: a mixer, a thread that feeds it to the hardware, and settings.
//
// `Hardware` is the rest. It has the Formats, its options dialog and its preference, serves ComponentRegister, and has
// these routines, which are called under the sound lock:
//
//   static Result<Formats> Probe()     What there is to play on.
//   Result<int> Open(settings, wake)   Answers the frames of a mixer block. The hardware may signal the event `wake`.
//   void Close()
//   bool HasRoom()                     Looks at how far the hardware has played.
//   bool Write(block)                  Takes what frames fit. False ends the fill.
//   DWORD AheadMilliseconds()          What has been written and is still to be heard.
//   DWORD LeastAheadMilliseconds()     As little as the hardware can be kept ahead by without running dry.
//   void Play()                        Ends every fill: what has been written is to be heard, and nothing after it.
//   bool HasPlayedAll()                Called while there is nothing to write; plays the silent tail.
//   void Pause()                       Until the next Write.
//   void SetVolume(volume)
//   DWORD PollMilliseconds(), BufferedMilliseconds()
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include "core/tasks/service_thread.h"
#include "sound/devices/device_settings.h"
#include "sound/manager/preferences.h"
#include "sound/mixer/output_clock.h"
#include "sound/options/options_dialogs.h"
#include "sound/sound_lock.h"
#include "sound/sound_storage.h"
#include "sound/sound_table.h"

namespace hvml::sound {

/// A system mixer reports sound as played some time before it is heard, and drops the rest when its source stops. So
/// this much silence is played behind the last frame.
inline constexpr uint32_t kTailMilliseconds = 150;

WAVEFORMATEX WaveFormatOf(const DeviceSettings& settings);

/// Takes frames off a mixer's block and fills `to` with them, which a mono block does twice over on a stereo device.
/// Answers the bytes written.
size_t MoveFrames(SoundDataDescriptor& block, const DeviceSettings& settings, ByteSpan to);

/// Stores the allowed ones of the candidates as a SoundInfoList.
template <typename T, size_t kCount>
Error ListAllowed(const T (&candidates)[kCount], auto isAllowed, void* value) {
  const auto count = static_cast<int16_t>(std::ranges::count_if(candidates, isAllowed));
  const Handle entries = AllocateHandle(count * sizeof(T));
  if (!entries) return Error::kOutOfMemory;
  std::ranges::copy_if(candidates, entries.Data<T>(), isAllowed);
  *static_cast<SoundInfoList*>(value) = {count, entries};
  return Error::kNone;
}

template <typename Hardware>
class OutputDevice : Pinned {
 public:
  using Formats = typename Hardware::Formats;

  static Error Open(ComponentInstance self) {
    const Formats formats = TRY(Hardware::Probe());
    auto* shared = SharedRecordOf<std::optional<DeviceSettings>>(self);
    OutputDevice* device = shared ? NewSoundStorage<OutputDevice>(self) : nullptr;
    if (!device) return Error::kOutOfMemory;
    device->formats_ = formats;
    device->shared_ = shared;
    return Error::kNone;
  }

  ~OutputDevice() {
    Unprepare();
    StoreSettings();
  }

  Error PrepareOutput(Word) {
    Unprepare();
    ScopeExit undo([this] { Unprepare(); });
    DeviceSettings& settings = Settings();
    RepairSettings(settings, Formats::kDefaults);
    if (Failed(feeder_.Start(Feed, THREAD_PRIORITY_HIGHEST, this))) return Error::kCannotOpenHandler;

    const SoundDataDescriptor format = {.format = settings.sampleSize == 8 ? kSoundRaw : kSoundLittleEndian,
                                        .channelCount = static_cast<int16_t>(settings.channelCount),
                                        .sampleSize = static_cast<int16_t>(settings.sampleSize),
                                        .sampleRate = settings.sampleRate,
                                        .frameCount = TRY(hardware_.Open(settings, feeder_.WakeEvent()))};
    TRY(hvml::OpenOutputMixer(&format, 0, &source));
    hvml::ChangeInfo(source, SoundSourceId::kNone, kSoundInfoUnheard, ToWords(&unheard_));
    if (settings.AudibleVolume() != kFullOutputVolume) hardware_.SetVolume(settings.AudibleVolume());
    undo.Dismiss();
    return Error::kNone;
  }

  Error QuerySource(SoundSourceId, ComponentInstance* mixer) const {
    *mixer = source;
    return Error::kNone;
  }

  /// Serves a call by making it of the mixer.
  template <const auto& kCall, typename... Arguments>
  Error AskMixer(Arguments... arguments) {
    return kCall(source, arguments...);
  }

  Error StartSources(int16_t count, const SoundSourceId* ids) {
    TRY(hvml::StartSources(source, count, ids));
    Start();
    return Error::kNone;
  }

  Error QueueSourceBuffer(SoundSourceId id, SoundParameterBlock* block, uint32_t flags) {
    TRY(hvml::QueueSourceBuffer(source, id, block, flags));
    if (!(flags & kQueueWithoutStarting)) Start();
    return Error::kNone;
  }

  Error QueryInfo(SoundSourceId id, FourCc selector, void* value) {
    constexpr int16_t kChannelCounts[] = {2, 1};
    constexpr int16_t kSampleSizes[] = {16, 8};
    constexpr int16_t kVolumeSteps = 0x100;
    const DeviceSettings& settings = Settings();
    auto* word = static_cast<int16_t*>(value);
    switch (selector) {
      case kSoundInfoChannelCounts:
        return ListAllowed(
            kChannelCounts, [&](int count) { return formats_.HasChannels(settings, count); }, value);
      case kSoundInfoSampleSizes:
        return ListAllowed(
            kSampleSizes, [&](int size) { return formats_.HasSampleSize(settings, size); }, value);
      case kSoundInfoSampleRates:
        return ListAllowed(
            kCommonRates, [&](SoundRate rate) { return formats_.HasRate(rate); }, value);
      case kSoundInfoChannelCount: *word = static_cast<int16_t>(settings.channelCount); break;
      case kSoundInfoSampleSize: *word = static_cast<int16_t>(settings.sampleSize); break;
      case kSoundInfoSampleRate: *static_cast<SoundRate*>(value) = settings.sampleRate; break;
      case kSoundInfoHardwareVolume:
      case kSoundInfoHeadphoneVolume:
      case kSoundInfoSpeakerVolume: *static_cast<uint32_t*>(value) = settings.volume; break;
      case kSoundInfoHardwareMute:
      case kSoundInfoHeadphoneMute:
      case kSoundInfoSpeakerMute: *word = settings.muted; break;
      case kSoundInfoHardwareBusy: *word = playing_; break;
      case kSoundInfoVolumeSteps: *word = kVolumeSteps; break;
      // Every device has one, prepared or not; the mixer has nothing to add.
      case kSoundInfoOptionsDialog: *word = 1; break;
      default: return hvml::QueryInfo(source, id, selector, value);
    }
    return Error::kNone;
  }

  Error ChangeInfo(SoundSourceId id, FourCc selector, Word value) {
    DeviceSettings wanted = Settings();
    switch (selector) {
      case kSoundInfoChannelCount:
        wanted.channelCount = FromWords<int16_t>(value);
        if (!formats_.HasChannels(wanted, wanted.channelCount)) return Error::kSoundHardwareUnavailable;
        formats_.Fit(wanted, Kept::kChannelCount);
        break;
      case kSoundInfoSampleSize:
        wanted.sampleSize = FromWords<int16_t>(value);
        if (!formats_.HasSampleSize(wanted, wanted.sampleSize)) return Error::kBadSampleSize;
        formats_.Fit(wanted, Kept::kSampleSize);
        break;
      case kSoundInfoSampleRate:
        if (!formats_.HasRate(value)) return Error::kBadSampleRate;
        wanted.sampleRate = value;
        formats_.Fit(wanted, Kept::kNothing);
        break;
      case kSoundInfoHardwareVolume:
      case kSoundInfoHeadphoneVolume:
      case kSoundInfoSpeakerVolume:
        wanted.volume = value;
        hardware_.SetVolume(wanted.AudibleVolume());
        break;
      case kSoundInfoHardwareMute:
      case kSoundInfoHeadphoneMute:
      case kSoundInfoSpeakerMute:
        wanted.muted = FromWords<Flag>(value);
        hardware_.SetVolume(wanted.AudibleVolume());
        break;
      case kSoundInfoOptionsDialog: {
        SoundUnlock unlock;
        AskForBuffering(Hardware::kOptionsDialog, Formats::kDefaults, wanted);
        break;
      }
      default: return hvml::ChangeInfo(source, id, selector, value);
    }
    ChangeSettings(wanted);
    return Error::kNone;
  }

  /// The mixer, once the device is prepared.
  ComponentInstance source = ComponentId::kNone;

 private:
  /// Those of all instances. They are read on first need, which spares start-up the preferences file.
  DeviceSettings& Settings() {
    if (!*shared_) {
      const Result<OwnedHandle> stored = LoadPreference(Hardware::kPreferenceType, Hardware::kPreferenceName);
      const ByteView bytes = stored ? BytesOf(stored->Get()) : ByteView();
      DeviceSettings settings =
          ReadSettings(bytes.first(std::min(bytes.size(), Hardware::kPreferenceBytes)), Formats::kDefaults);
      *shared_ = settings;
      formats_.Fit(settings, Kept::kNothing);
      ChangeSettings(settings);
    }
    return **shared_;
  }

  /// A new format takes effect when the device is next prepared.
  void ChangeSettings(DeviceSettings wanted) {
    wanted.changed |= wanted != **shared_;
    *shared_ = wanted;
  }

  void StoreSettings() {
    if (!*shared_ || !(*shared_)->changed) return;
    DeviceSettings& settings = **shared_;
    settings.changed = Failed(StoreRecordPreference(Hardware::kPreferenceType, Hardware::kPreferenceName, settings,
                                                    Hardware::kPreferenceBytes));
  }

  void Start() {
    playing_ = dataMayFollow_ = true;
    feeder_.Wake();
  }

  static void Feed(core::ServiceThread& thread, void* context) {
    auto& device = *static_cast<OutputDevice*>(context);
    for (DWORD patience = INFINITE; thread.Wait(patience);) {
      DeviceLock lock;
      if (device.playing_) device.Fill();
      patience = device.playing_ ? device.hardware_.PollMilliseconds() : INFINITE;
    }
  }

  /// Whether there are frames to write, from the mixer's next block if need be.
  bool FindFrames() {
    if (block_ && block_->frameCount > 0) return true;
    dataMayFollow_ = false;
    if (closing_ || Failed(PullSourceData(source, &block_))) block_ = nullptr;
    return block_ && block_->frameCount > 0;
  }

  void Fill() {
    bool dry = false;
    while (hardware_.HasRoom()) {
      dry = !FindFrames();
      if (dry || !Write()) break;
    }
    // The pull that came up dry may have run a routine that queued more.
    if (dry && hardware_.HasPlayedAll() && !dataMayFollow_) {
      playing_ = false;
      hardware_.Pause();
    } else {
      hardware_.Play();
    }
  }

  bool Write() {
    if (!(block_->flags & kSoundClockPadding)) return hardware_.Write(*block_);
    // Silence that only keeps a clock running goes just ahead of the hardware, so that a sound which starts meanwhile
    // is heard at once and not behind a full buffer of it.
    const DWORD lead = hardware_.LeastAheadMilliseconds();
    const DWORD ahead = hardware_.AheadMilliseconds();
    if (ahead >= lead) return false;
    SoundDataDescriptor part = *block_;
    const auto wanted = static_cast<int32_t>(uint64_t{lead - ahead} * HertzOf(part.sampleRate) / 1000);
    part.frameCount = std::clamp(wanted, 1, block_->frameCount);
    const int32_t offered = part.frameCount;
    const bool written = hardware_.Write(part);
    block_->buffer = part.buffer;
    block_->frameCount -= offered - part.frameCount;
    return written;
  }

  /// Lets what has been mixed be heard, and stops the feeder.
  void Drain() {
    closing_ = true;
    const DWORD start = timeGetTime();
    while (playing_ && timeGetTime() - start <= hardware_.BufferedMilliseconds() + kTailMilliseconds) Doze();
    playing_ = closing_ = false;
    SoundUnlock unlock;
    feeder_.Stop();
  }

  void Unprepare() {
    if (!feeder_.Running()) return;
    Drain();
    hardware_.Close();
    block_ = nullptr;
    if (source != ComponentId::kNone) hvml::CloseOutputMixer(std::exchange(source, ComponentId::kNone));
  }

  static uint32_t UnheardMilliseconds(const void* device) {
    const auto& self = *static_cast<const OutputDevice*>(device);
    return self.playing_ ? self.hardware_.AheadMilliseconds() : 0;
  }

  Formats formats_;
  std::optional<DeviceSettings>* shared_;
  const UnheardSound unheard_ = {UnheardMilliseconds, this};
  core::ServiceThread feeder_;
  Hardware hardware_;

  SoundDataDescriptor* block_ = nullptr;
  bool playing_ = false;
  bool dataMayFollow_ = false;
  bool closing_ = false;
};

template <typename Hardware, typename Device = OutputDevice<Hardware>>
inline constexpr ComponentRow<Device> kOutputDeviceRows[] = {
    Serves<ComponentRegister, &Hardware::Register>,
    Serves<ComponentOpen, &Device::Open>,
    Serves<ComponentClose, CloseStorage<Device>>,
    Answers<ComponentVersion, 0x10310>,
    Serves<PrepareOutput, &Device::PrepareOutput>,
    Serves<QuerySource, &Device::QuerySource>,
    Serves<AddMixerSource, &Device::template AskMixer<AddMixerSource, SoundSourceId*>>,
    Serves<RemoveMixerSource, &Device::template AskMixer<RemoveMixerSource, SoundSourceId>>,
    Serves<QueryInfo, &Device::QueryInfo>,
    Serves<ChangeInfo, &Device::ChangeInfo>,
    Serves<StartSources, &Device::StartSources>,
    Serves<StopSources, &Device::template AskMixer<StopSources, int16_t, const SoundSourceId*>>,
    Serves<PauseSources, &Device::template AskMixer<PauseSources, int16_t, const SoundSourceId*>>,
    Serves<QueueSourceBuffer, &Device::QueueSourceBuffer>,
};

template <typename Hardware>
int32_t DispatchOutputDevice(const ComponentCallBlock* block, void* storage) {
  // Preparing and closing wait for the feeder, and the dialog for the user, so they must be able to give the lock up.
  const bool asksUser = block->selector == ChangeInfo.kSelector && block->Parameters()[1] == kSoundInfoOptionsDialog;
  if (block->selector <= PrepareOutput.kSelector || asksUser) {
    SoundLock lock;
    return DispatchOrForward<kOutputDeviceRows<Hardware>>(block, storage);
  }
  DeviceLock lock;
  return DispatchOrForward<kOutputDeviceRows<Hardware>>(block, storage);
}

}  // namespace hvml::sound

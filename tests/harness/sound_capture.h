// An output device that plays only when a test pulls it, and hands over exactly what its mixer gave.
#pragma once

#include <atomic>

#include "core/critical_section.h"
#include "harness/host.h"
#include "hvml/features.h"
#include "hvml/sound.h"
#include "sound/mixer/output_clock.h"

namespace hvml {

using Samples = std::vector<int16_t>;

/// Make one after the library has started, and dispose of its channels before it goes. It is not the default device
/// unless MakeDefault is called.
class SoundCapture : Pinned {
 public:
  static constexpr SoundRate kRate = 22050u << 16;

  explicit SoundCapture(SoundRate rate = kRate, int32_t blockFrames = 256)
      : format_{0, kSoundLittleEndian, 2, 16, rate, blockFrames} {
    current_ = this;
    const ComponentKey key = {kSoundOutputDeviceType, kSubtype, kOwnManufacturer};
    component_ = RegisterComponentEntry(&key, Dispatch, 0, nullptr, nullptr, nullptr);
  }
  ~SoundCapture() {
    CloseInstancesThenUnregister(component_);
    current_ = nullptr;
  }

  Component Device() const { return component_; }
  bool IsOpen() const { return mixer_ != ComponentId::kNone; }
  /// Before the first channel is made. Unlike SetDefaultOutputDevice, it leaves the preferences alone.
  void MakeDefault() const { SetSelectorValue(kSoundHardwareFeature, kSubtype); }
  /// How long the device claims that what it has pulled will take to be heard.
  void HoldUnheard(uint32_t milliseconds) { unheardMilliseconds_ = milliseconds; }
  /// How often it has been asked to start sources, or to play a buffer at once.
  int Starts() const { return starts_; }
  /// How many buffers it has been handed, to play or to wait.
  int Queued() const { return queued_; }

  SoundChannel* NewChannel(SoundCallback* callback = nullptr, SoundChannel* record = nullptr) const {
    REQUIRE(SoundChannelCreate(&record, kSampledSoundOnDevice, ToWords(component_), callback) == Error::kNone);
    return record;
  }

  /// 16-bit stereo, in whole blocks, until there are at least so many frames or the sound ends.
  Samples Pull(size_t frames = 1'000'000) const {
    CriticalSection::Guard guard(lock_);
    Samples heard;
    SoundDataDescriptor* block = nullptr;
    while (heard.size() < 2 * frames && !Failed(PullSourceData(mixer_, &block)) && block->frameCount > 0) {
      const auto* samples = reinterpret_cast<const int16_t*>(block->buffer);
      heard.insert(heard.end(), samples, samples + 2 * block->frameCount);
      block->frameCount = 0;
    }
    return heard;
  }

 private:
  static constexpr FourCc kSubtype = "capt"_cc;

  static int32_t Dispatch(const ComponentCallBlock* block, void*) {
    CriticalSection::Guard guard(current_->lock_);
    const Word* words = block->Parameters();
    ComponentInstance& mixer = current_->mixer_;
    switch (block->selector) {
      case ComponentOpen.kSelector: return 0;
      case ComponentClose.kSelector: CloseOutputMixer(std::exchange(mixer, ComponentId::kNone)); return 0;
      case PrepareOutput.kSelector: {
        const Error opened = OpenOutputMixer(&current_->format_, 0, &mixer);
        if (!Failed(opened)) ChangeInfo(mixer, SoundSourceId::kNone, kSoundInfoUnheard, ToWords(&current_->unheard_));
        return Widen(opened);
      }
      case StartSources.kSelector: ++current_->starts_; break;
      case QueueSourceBuffer.kSelector:
        ++current_->queued_;
        if (!(words[2] & kQueueWithoutStarting)) ++current_->starts_;
        break;
      case QueryInfo.kSelector:
        if (words[1] != kSoundInfoHardwareBusy) break;
        *FromWords<int16_t*>(words[2]) = 1;
        return 0;
    }
    if (block->selector < kFirstForwardedSoundSelector) return Widen(Error::kBadSelector);
    return ForwardCallBlockToInstance(block, mixer);
  }

  static uint32_t UnheardMilliseconds(const void* device) {
    return static_cast<const SoundCapture*>(device)->unheardMilliseconds_;
  }

  static inline SoundCapture* current_ = nullptr;
  mutable CriticalSection lock_;  ///< The timer's thread may start a sound while the test pulls.
  SoundDataDescriptor format_;
  Component component_;
  ComponentInstance mixer_ = ComponentId::kNone;
  std::atomic<uint32_t> unheardMilliseconds_ = 0;
  std::atomic<int> starts_ = 0;
  std::atomic<int> queued_ = 0;
  const sound::UnheardSound unheard_ = {UnheardMilliseconds, this};
};

/// Mono 16-bit sound, with the header that plays it.
struct TestSound : Pinned {
  explicit TestSound(Samples mono, SoundRate rate = SoundCapture::kRate) : samples(std::move(mono)) {
    header = {.samples = reinterpret_cast<uint8_t*>(samples.data()),
              .channelCount = 1,
              .sampleRate = rate,
              .encoding = kCompressedSoundHeader,
              .baseNote = kMiddleC,
              .packetCount = static_cast<int32_t>(samples.size()),
              .format = kSoundLittleEndian,
              .compressionId = kCompressionByFormat,
              .sampleSize = 16};
  }

  Samples samples;
  CompressedSoundHeader header;
};

inline Error QueueCommand(SoundChannel* channel, uint16_t number, int16_t param1 = 0, auto param2 = 0) {
  const SoundCommand command = {number, param1, ToWords(param2)};
  return QueueSoundCommand(channel, &command, true);
}

inline Error RunCommandNow(SoundChannel* channel, uint16_t number, int16_t param1 = 0, Word param2 = 0) {
  const SoundCommand command = {number, param1, param2};
  return RunSoundCommandNow(channel, &command);
}

/// One side of stereo samples: 0 is the left.
inline Samples SideOf(const Samples& stereo, size_t side) {
  Samples one;
  for (size_t i = side; i < stereo.size(); i += 2) one.push_back(stereo[i]);
  return one;
}

}  // namespace hvml

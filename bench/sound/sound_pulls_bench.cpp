// Pulling a buffer through the mixer should allocate nothing once the sound is under way. Two channels play into an
// output device of this program's own, which pulls its blocks as fast as it can: one of 16 bits at 22,050 Hz and one
// of 8 bits at 11,025 Hz, both resampled to 44,100 Hz and mixed into stereo.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "harness/goals.h"
#include "harness/imports.h"
#include "hvml/component_call.h"
#include "hvml/components.h"
#include "hvml/library.h"
#include "hvml/sound.h"
#include "hvml/sound_components.h"
#include "hvml/sound_headers.h"

namespace hvml {
namespace {

// The rates of the output and of the two sounds, in Hz; a sound's rate is stored in 16.16.
constexpr uint32_t kOutputHertz = 44100, kWideHertz = 22050, kNarrowHertz = 11025;
constexpr SoundRate kOutputRate = kOutputHertz << 16;
constexpr int32_t kBlockFrames = 512;
constexpr int kWarmUpBlocks = 100;
constexpr int kCountedBlocks = 2000;
constexpr int kSeconds = (kWarmUpBlocks + kCountedBlocks) * kBlockFrames / kOutputHertz + 2;

/// An output device that does nothing but hand its mixer's blocks to whoever pulls them.
class PulledDevice {
 public:
  PulledDevice() {
    InitializeCriticalSection(&lock_);
    const ComponentKey key = {kSoundOutputDeviceType, "pull"_cc, "bnch"_cc};
    component_ = RegisterComponentEntry(&key, Dispatch, 0, nullptr, nullptr, nullptr);
  }
  ~PulledDevice() {
    CloseInstancesThenUnregister(component_);
    DeleteCriticalSection(&lock_);
  }

  Component Component() const { return component_; }

  /// The frames of the next block, which are consumed; 0 when the sound has run dry.
  int32_t Pull(bool& heard) {
    EnterCriticalSection(&lock_);
    SoundDataDescriptor* block = nullptr;
    int32_t frames = 0;
    if (mixer_ != ComponentId::kNone && !Failed(PullSourceData(mixer_, &block))) {
      frames = block->frameCount;
      const auto* samples = reinterpret_cast<const int16_t*>(block->buffer);
      for (int32_t i = 0; samples && i < 2 * frames; ++i) heard |= samples[i] != 0;
      block->frameCount = 0;
    }
    LeaveCriticalSection(&lock_);
    return frames;
  }

 private:
  static int32_t Dispatch(const ComponentCallBlock* block, void*) {
    // The sound manager's thread may call while the program pulls.
    EnterCriticalSection(&lock_);
    const int32_t answer = Serve(block);
    LeaveCriticalSection(&lock_);
    return answer;
  }

  static int32_t Serve(const ComponentCallBlock* block) {
    switch (block->selector) {
      case ComponentOpen.kSelector: return 0;
      case ComponentClose.kSelector:
        if (mixer_ != ComponentId::kNone) CloseOutputMixer(std::exchange(mixer_, ComponentId::kNone));
        return 0;
      case PrepareOutput.kSelector: return Widen(OpenOutputMixer(&format_, 0, &mixer_));
      case QueryInfo.kSelector:
        if (block->Parameters()[1] != kSoundInfoHardwareBusy) break;
        *FromWords<int16_t*>(block->Parameters()[2]) = 1;
        return 0;
    }
    if (block->selector < kFirstForwardedSoundSelector) return Widen(Error::kBadSelector);
    return ForwardCallBlockToInstance(block, mixer_);
  }

  static inline CRITICAL_SECTION lock_;
  static inline ComponentInstance mixer_ = ComponentId::kNone;
  static inline const SoundDataDescriptor format_ = {0, kSoundLittleEndian, 2, 16, kOutputRate, kBlockFrames};
  hvml::Component component_;
};

/// A rising and falling tone, so that resampling has something to interpolate.
template <typename Sample>
std::vector<Sample> Tone(int rate, int amplitude, int middle) {
  std::vector<Sample> samples(static_cast<size_t>(kSeconds) * rate);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int phase = static_cast<int>(i % 100);
    samples[i] = static_cast<Sample>(middle + (phase < 50 ? phase - 25 : 75 - phase) * amplitude / 25);
  }
  return samples;
}

SoundChannel* Play(Component device, const void* header) {
  SoundChannel* channel = nullptr;
  if (Failed(SoundChannelCreate(&channel, kSampledSoundOnDevice, ToWords(device), nullptr))) std::abort();
  const SoundCommand play = {kPlayBufferCommand, 0, ToWords(header)};
  if (Failed(QueueSoundCommand(channel, &play, true))) std::abort();
  return channel;
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  if (Failed(InitializeMediaLayer(0))) return 1;
  int failed = 0;
  {
    PulledDevice device;
    std::vector<int16_t> wide = Tone<int16_t>(kWideHertz, 8000, 0);
    std::vector<uint8_t> narrow = Tone<uint8_t>(kNarrowHertz, 60, 0x80);
    const CompressedSoundHeader wideHeader = {.samples = reinterpret_cast<uint8_t*>(wide.data()),
                                              .channelCount = 1,
                                              .sampleRate = kWideHertz << 16,
                                              .encoding = kCompressedSoundHeader,
                                              .baseNote = kMiddleC,
                                              .packetCount = static_cast<int32_t>(wide.size()),
                                              .format = kSoundLittleEndian,
                                              .compressionId = kCompressionByFormat,
                                              .sampleSize = 16};
    const SoundHeader narrowHeader = {.samples = narrow.data(),
                                      .frameCount = static_cast<int32_t>(narrow.size()),
                                      .sampleRate = kNarrowHertz << 16,
                                      .baseNote = kMiddleC};
    const bench::Allocations allocations;
    SoundChannel* const channels[] = {Play(device.Component(), &wideHeader), Play(device.Component(), &narrowHeader)};

    bool heard = false;
    for (int i = 0; i < kWarmUpBlocks; ++i) device.Pull(heard);
    const long setUp = allocations.Made();
    int pulled = 0;
    for (; pulled < kCountedBlocks && device.Pull(heard) > 0; ++pulled) {
    }
    const long made = allocations.Made() - setUp;
    std::printf("%ld allocations in making the channels and warming up\n", setUp);

    char yardstick[96];
    std::snprintf(yardstick, sizeof yardstick, "%d blocks of %d frames from two channels", pulled, kBlockFrames);
    bench::ReportCount("Allocations per buffer pulled from the mixer", pulled ? double(made) / pulled : made, "",
                       yardstick);
    // Blocks of silence, too few of them, or a counter that sees nothing would make the figure worthless.
    failed = !heard || pulled < kCountedBlocks || setUp == 0;
    for (SoundChannel* channel : channels) SoundChannelDispose(channel, true);
  }
  TerminateMediaLayer();
  return failed;
}

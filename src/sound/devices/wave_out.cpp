// The waveOut device: a ring of buffers, each written again when the wave device has finished with it.
#include <vector>

#include "hvml/library.h"
#include "sound/devices/output_device.h"
#include "support/buffer.h"

namespace hvml::sound {
namespace {

/// Left open, a wave device may stay taken after the process has gone. Under the sound lock, but for a crash.
std::vector<HWAVEOUT> gOpenDevices;

void CloseDevicesAfterCrash() {
  constexpr DWORD kGraceMilliseconds = 50;
  Sleep(kGraceMilliseconds);
  for (const HWAVEOUT device : gOpenDevices) {
    waveOutReset(device);
    waveOutClose(device);
  }
}

/// The driver sets the flag, on a thread of its own.
bool IsDone(const WAVEHDR& header) { return static_cast<const volatile WAVEHDR&>(header).dwFlags & WHDR_DONE; }

DWORD WaveVolumeOf(uint32_t volume) {
  const auto scale = [](uint16_t side) -> WORD { return side < 0x100 ? side << 8 : 0xFFFF; };
  return MAKELONG(scale(HIWORD(volume)), scale(LOWORD(volume)));
}

/// So many buffers keep a wave device from running dry, which may make its driver replay what it has.
constexpr int kSilentBuffers = 3;

class WaveOut {
 public:
  using Formats = WaveOutFormats;
  static constexpr FourCc kPreferenceType = kWaveOutDevice;
  static constexpr OptionsDialog kOptionsDialog = kWaveOutDialog;
  static constexpr std::string_view kPreferenceName = "WaveOut Prefs";
  static constexpr size_t kPreferenceBytes = sizeof(DeviceSettings);

  /// What has been found once is not looked for again: start-up asks, and it takes long.
  static Result<Formats> Probe() {
    static Formats found = {};
    for (UINT device = 0, count = found.bits ? 0 : waveOutGetNumDevs(); device < count; ++device) {
      WAVEOUTCAPSA capabilities;
      if (waveOutGetDevCapsA(device, &capabilities, sizeof capabilities) != MMSYSERR_NOERROR) continue;
      found.bits |= capabilities.dwFormats;
    }
    if (found.bits == 0) return Error::kCannotOpenHandler;
    return found;
  }

  static int32_t Register() { return !Probe(); }

  Result<int> Open(const DeviceSettings& settings, HANDLE wake) {
    settings_ = settings;
    wake_ = wake;
    bufferBytes_ = Formats::BufferBytes(settings);
    if (!samples_.Resize(uint64_t{bufferBytes_} * settings.bufferCount) || !headers_.Resize(settings.bufferCount)) {
      return Error::kOutOfMemory;
    }
    // A device that is taken now is tried again with each block.
    OpenDevice();
    return static_cast<int>(bufferBytes_ / settings.FrameBytes());
  }

  void Close() { Pause(); }

  bool HasRoom() const { return !device_ || IsDone(headers_[next_]); }

  bool Write(SoundDataDescriptor& block) {
    if (!device_ && !OpenDevice()) {
      block.frameCount = 0;
      return false;
    }
    // After running dry, the buffers of this fill are to start together.
    if (!held_ && BuffersInFlight() == 0) Hold();
    tailLeft_ = kTailMilliseconds;
    return SendNextBuffer(MoveFrames(block, settings_, BufferOf(next_)));
  }

  DWORD AheadMilliseconds() const { return BuffersInFlight() * PollMilliseconds(); }
  DWORD LeastAheadMilliseconds() const { return kSilentBuffers * PollMilliseconds(); }

  void Play() {
    if (device_ && std::exchange(held_, false)) waveOutRestart(device_);
  }

  bool HasPlayedAll() {
    // Silence is sent at the last moment, so that sound which comes late can still follow without a gap. It outlasts
    // the tail.
    const auto bufferTime = static_cast<int32_t>(PollMilliseconds());
    const auto isOver = [&] { return !device_ || tailLeft_ <= -kSilentBuffers * bufferTime; };
    while (!isOver() && HasRoom() && BuffersInFlight() < kSilentBuffers) {
      std::ranges::fill(BufferOf(next_), settings_.SilentByte());
      if (!SendNextBuffer(bufferBytes_)) return BuffersInFlight() == 0;
      tailLeft_ -= bufferTime;
    }
    return isOver();
  }

  /// Gives the device up for other programs.
  void Pause() {
    if (!device_) return;
    waveOutReset(device_);
    for (WAVEHDR& header : headers_) {
      if (!(header.dwFlags & WHDR_PREPARED)) continue;
      while (!IsDone(header)) YieldToSystem();
      waveOutUnprepareHeader(device_, &header, sizeof header);
    }
    std::erase(gOpenDevices, device_);
    if (gOpenDevices.empty()) RemoveCrashCallback(CloseDevicesAfterCrash);
    waveOutClose(std::exchange(device_, nullptr));
  }

  void SetVolume(uint32_t volume) {
    volume_ = volume;
    if (device_) waveOutSetVolume(device_, WaveVolumeOf(volume));
  }

  /// The device wakes the feeder as buffers come back. This paces a feeder whose device has failed.
  DWORD PollMilliseconds() const { return std::max<DWORD>(settings_.Milliseconds(bufferBytes_), 1); }
  /// The ring, and the block that may be waiting to go into it.
  DWORD BufferedMilliseconds() const { return settings_.Milliseconds(samples_.size() + bufferBytes_); }

 private:
  ByteSpan BufferOf(size_t index) { return ByteSpan(samples_).subspan(index * bufferBytes_, bufferBytes_); }

  int BuffersInFlight() const { return std::ssize(headers_) - std::ranges::count_if(headers_, IsDone); }

  bool SendNextBuffer(size_t bytes) {
    WAVEHDR& header = headers_[next_];
    header.dwBufferLength = bytes;
    header.dwFlags &= ~WHDR_DONE;
    if (waveOutWrite(device_, &header, sizeof header) != MMSYSERR_NOERROR) {
      header.dwFlags |= WHDR_DONE;
      return false;
    }
    next_ = (next_ + 1) % headers_.size();
    return true;
  }

  void Hold() {
    held_ = true;
    waveOutPause(device_);
  }

  bool OpenDevice() {
    const WAVEFORMATEX format = WaveFormatOf(settings_);
    const auto event = reinterpret_cast<DWORD_PTR>(wake_);
    if (waveOutOpen(&device_, WAVE_MAPPER, &format, event, 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      device_ = nullptr;
      return false;
    }
    if (gOpenDevices.empty()) AddCrashCallback(CloseDevicesAfterCrash);
    gOpenDevices.push_back(device_);
    if (!PrepareHeaders()) {
      Pause();
      return false;
    }
    Hold();
    if (volume_) SetVolume(*volume_);
    return true;
  }

  bool PrepareHeaders() {
    next_ = 0;
    std::ranges::fill(headers_, WAVEHDR{});
    for (size_t index = 0; index < headers_.size(); ++index) {
      WAVEHDR& header = headers_[index];
      header = {.lpData = reinterpret_cast<char*>(BufferOf(index).data()), .dwBufferLength = bufferBytes_};
      if (waveOutPrepareHeader(device_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
      header.dwFlags |= WHDR_DONE;
    }
    return true;
  }

  DeviceSettings settings_;
  HANDLE wake_ = nullptr;
  HWAVEOUT device_ = nullptr;
  bool held_ = false;
  int32_t tailLeft_ = 0;  ///< In milliseconds.
  /// Unless one has been chosen, the system's stays as it is.
  std::optional<uint32_t> volume_;

  uint32_t bufferBytes_ = 0;
  Buffer<uint8_t> samples_;
  Buffer<WAVEHDR> headers_;
  size_t next_ = 0;
};

}  // namespace

extern "C" int32_t Win32WaveOutHardwareDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOutputDevice<WaveOut>(block, storage);
}

}  // namespace hvml::sound

// The DirectSound device: one looping buffer, written behind the play cursor.
#include "sound/devices/output_device.h"
// The order matters: this header needs the wave formats.
#include <dsound.h>

#include "core/critical_section.h"
#include "hvml/features.h"
#include "sound/ratio.h"

namespace hvml::sound {
namespace {

constexpr DWORD kLongestPollMilliseconds = 10;
constexpr DWORD kActivationMilliseconds = 1000;
/// A mixer that reads further ahead than this is taken to read this far. The buffer that measures it is as long.
constexpr DWORD kLongestLeadMilliseconds = 1000;
/// How much further than the latency and the mixer's lead a write may reach beyond the play cursor, or the guard's look
/// lag behind it, when the thread was held up for a moment.
constexpr DWORD kMarginMilliseconds = 200;
/// Beyond what may be ahead of the play cursor, the ring is this much longer: silence behind what has been written,
/// which the guard keeps so, and which the play cursor meets when the feeder is held up.
constexpr DWORD kSlackMilliseconds = 1000;
/// How often the guard silences what has been played, many times in the slack.
constexpr DWORD kGuardMilliseconds = 100;
constexpr DWORD kSecondaryBufferFlags =
    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_STICKYFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;

void ReleaseInterface(IUnknown* object) { object->Release(); }
void UnloadLibrary(HMODULE library) { FreeLibrary(library); }

template <typename Interface>
using OwnedInterface = Owned<Interface*, ReleaseInterface>;

Error Check(HRESULT result) { return FAILED(result) ? Error::kCannotOpenHandler : Error::kNone; }

/// So many bytes from that offset on, or with none the whole buffer.
Error Silence(IDirectSoundBuffer& buffer, uint8_t silence, DWORD at = 0, DWORD bytes = 0) {
  void* regions[2];
  DWORD sizes[2];
  TRY(Check(
      buffer.Lock(at, bytes, &regions[0], &sizes[0], &regions[1], &sizes[1], bytes == 0 ? DSBLOCK_ENTIREBUFFER : 0)));
  for (const int i : {0, 1}) std::ranges::fill(ByteSpan(static_cast<uint8_t*>(regions[i]), sizes[i]), silence);
  return Check(buffer.Unlock(regions[0], sizes[0], regions[1], sizes[1]));
}

/// The library is not imported, since a machine may lack it.
class DirectSoundLibrary {
 public:
  Error Load() {
    if (!module_) module_.Reset(LoadLibraryA("dsound.dll"));
    if (!module_) return Error::kCannotOpenHandler;
    Find("DirectSoundCreate", create_);
    Find("DirectSoundEnumerateA", enumerate_);
    return create_ && enumerate_ ? Error::kNone : Error::kCannotOpenHandler;
  }

  bool HasDevice() const {
    bool found = false;
    return SUCCEEDED(enumerate_(NoteDevice, &found)) && found;
  }

  Error Create(OwnedInterface<IDirectSound>& device) const { return Check(create_(nullptr, device.Out(), nullptr)); }

 private:
  static BOOL CALLBACK NoteDevice(GUID*, const char*, const char*, void* found) {
    *static_cast<bool*>(found) = true;
    return FALSE;
  }

  template <typename Routine>
  void Find(const char* name, Routine*& routine) {
    routine = reinterpret_cast<Routine*>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), name)));
  }

  Owned<HMODULE, UnloadLibrary> module_;
  decltype(DirectSoundCreate)* create_ = nullptr;
  decltype(DirectSoundEnumerateA)* enumerate_ = nullptr;
};

/// What has been found once is not looked for again: start-up asks, and it takes long.
Result<DSCAPS> DriverCapabilities() {
  static std::optional<DSCAPS> known;
  if (known) return *known;

  DirectSoundLibrary library;
  TRY(library.Load());
  if (!library.HasDevice()) return Error::kCannotOpenHandler;
  OwnedInterface<IDirectSound> device;
  TRY(library.Create(device));
  DSCAPS capabilities = {.dwSize = sizeof capabilities};
  TRY(Check(device.Get()->GetCaps(&capabilities)));
  return known.emplace(capabilities);
}

BOOL CALLBACK NoteWindow(HWND window, LPARAM first) {
  *reinterpret_cast<HWND*>(first) = window;
  return FALSE;
}

/// DirectSound plays for an active window. A thread without one has a window activated for the occasion.
Error TakePriority(IDirectSound& device) {
  if (const HWND active = GetActiveWindow()) return Check(device.SetCooperativeLevel(active, DSSCL_PRIORITY));

  const HWND foreground = GetForegroundWindow();
  HWND own = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), NoteWindow, reinterpret_cast<LPARAM>(&own));
  if (own && SetForegroundWindow(own)) {
    for (const DWORD start = timeGetTime(); !GetActiveWindow() && timeGetTime() - start < kActivationMilliseconds;) {
      Doze();
    }
  }
  const HWND active = GetActiveWindow();
  const HRESULT result = device.SetCooperativeLevel(active ? active : reinterpret_cast<HWND>(-1), DSSCL_PRIORITY);
  if (own && foreground) SetForegroundWindow(foreground);
  return Check(result);
}

class DirectSound {
 public:
  using Formats = DirectSoundFormats;
  static constexpr FourCc kPreferenceType = "ds2 "_cc;
  static constexpr OptionsDialog kOptionsDialog = kDirectSoundDialog;
  static constexpr std::string_view kPreferenceName = "DirectSound Secondary Prefs";
  static constexpr size_t kPreferenceBytes = offsetof(DeviceSettings, bufferCount);

  static Result<Formats> Probe() {
    const DSCAPS driver = TRY(DriverCapabilities());
    const auto has = [&](DWORD flag) { return (driver.dwFlags & flag) != 0; };
    return Formats{.hasMono = has(DSCAPS_PRIMARYMONO),
                   .hasStereo = has(DSCAPS_PRIMARYSTEREO),
                   .has8Bit = has(DSCAPS_PRIMARY8BIT),
                   .has16Bit = has(DSCAPS_PRIMARY16BIT),
                   .minHertz = driver.dwMinSecondarySampleRate,
                   .maxHertz = driver.dwMaxSecondarySampleRate};
  }

  /// A real driver takes waveOut's place as the usual device. An emulated one is only waveOut, with more delay.
  static int32_t Register() {
    const Result<DSCAPS> driver = DriverCapabilities();
    if (!driver || driver->dwFlags & DSCAPS_EMULDRIVER) return 1;
    int32_t usual = 0;
    GetSelectorValue(kSoundHardwareFeature, &usual);
    if (usual == kWaveOutDevice) SetSelectorValue(kSoundHardwareFeature, kDirectSoundDevice);
    return 0;
  }

  Result<int> Open(const DeviceSettings& settings, HANDLE) {
    settings_ = settings;
    depth_ = static_cast<int32_t>(Formats::BufferBytes(settings));
    TRY(library_.Load());
    TRY(library_.Create(device_));
    TRY(TakePriority(*device_.Get()));

    WAVEFORMATEX format = WaveFormatOf(settings);
    TRY(CreateBuffer({.dwFlags = DSBCAPS_PRIMARYBUFFER}, primary_));
    TRY(Check(primary_.Get()->SetFormat(&format)));
    // The mixer must never read a whole turn between two looks: its play cursor then tells how far it has read, and
    // sound of a turn before is not read again.
    lead_ = TRY(MeasureLead(format));
    kept_ = depth_ + lead_ + WholeFrames(kMarginMilliseconds);
    size_ = kept_ + WholeFrames(kSlackMilliseconds);
    TRY(CreateBuffer({.dwFlags = kSecondaryBufferFlags, .dwBufferBytes = DWORD(size_), .lpwfxFormat = &format}, ring_));
    Pause();
    if (Failed(guard_.Start(Guard, THREAD_PRIORITY_HIGHEST, this))) return Error::kCannotOpenHandler;
    return depth_ / 2 / settings.FrameBytes();
  }

  void Close() {
    guard_.Stop();
    if (ring_) Pause();
    ring_.Reset();
    primary_.Reset();
    device_.Reset();
  }

  bool HasRoom() {
    DWORD play = 0;
    DWORD safe = 0;
    if (looping_ && SUCCEEDED(ring_.Get()->GetCurrentPosition(&play, &safe))) {
      play = RoundDown<DWORD>(play, settings_.FrameBytes());
      // What has been read is made silent before anything is written, so that sound is met only once. A buffer that
      // has been lost meanwhile is restored, and made silent, by the next write.
      const int32_t read = Distance(playCursor_, play);
      if (read > 0) Silence(*ring_.Get(), settings_.SilentByte(), playCursor_, read);
      unplayed_ -= read;
      playCursor_ = static_cast<int32_t>(play);
      committed_ = RoundDown(Distance(play, safe), settings_.FrameBytes());
    }
    // Less than this is not worth a write, and the hardware would free as much again meanwhile.
    return Room() >= depth_ / 8;
  }

  bool Write(SoundDataDescriptor& block) {
    const std::optional<int32_t> written = FillRing(std::min(Room(), block.frameCount * settings_.FrameBytes()),
                                                    [&](ByteSpan region) { MoveFrames(block, settings_, region); });
    if (written) {
      unplayed_ = Ahead() + *written;
    } else {
      block.frameCount = 0;
    }
    return written.has_value();
  }

  DWORD AheadMilliseconds() const { return settings_.Milliseconds(std::max(Ahead(), 0)); }
  /// Enough for a feeder that wakes late once.
  DWORD LeastAheadMilliseconds() const { return 2 * PollMilliseconds(); }

  void Play() {
    if (looping_ || unplayed_ <= 0) return;
    looping_ = SUCCEEDED(ring_.Get()->Play(0, 0, DSBPLAY_LOOPING));
    guard_.Wake();
  }

  bool HasPlayedAll() {
    return unplayed_ <= 0 && (!looping_ || settings_.Milliseconds(-unplayed_) >= kTailMilliseconds);
  }

  /// The ring is made silent, since what it holds is no longer to be heard.
  void Pause() {
    ring_.Get()->Stop();
    // The guard must not silence by where the play cursor was, once sound is written from the start again.
    const CriticalSection::Guard rewinding(rewind_);
    ring_.Get()->SetCurrentPosition(0);
    looping_ = false;
    playCursor_ = unplayed_ = committed_ = 0;
    Silence(*ring_.Get(), settings_.SilentByte());
  }

  /// There is only sound or silence.
  void SetVolume(uint32_t volume) {
    if (!ring_) return;
    ring_.Get()->SetVolume(volume == 0 ? DSBVOLUME_MIN : DSBVOLUME_MAX);
    ring_.Get()->SetPan(DSBPAN_CENTER);
  }

  DWORD PollMilliseconds() const {
    return std::clamp<DWORD>(settings_.Milliseconds(depth_ / 4), 1, kLongestPollMilliseconds);
  }
  /// What the ring may hold of the sound, and the block that may be waiting to go into it.
  DWORD BufferedMilliseconds() const { return settings_.Milliseconds(depth_ + lead_ + depth_ / 2); }

 private:
  /// With the first, short form of the description, which every version takes.
  Error CreateBuffer(DSBUFFERDESC description, OwnedInterface<IDirectSoundBuffer>& buffer) {
    description.dwSize = sizeof(DSBUFFERDESC1);
    return Check(device_.Get()->CreateSoundBuffer(&description, buffer.Out(), nullptr));
  }

  /// Only the feeder makes played sound silent, and so a feeder held up for a turn of the ring would have the hardware
  /// play it again. The guard does so independently of it, and of every lock that it may be held up by.
  static void Guard(core::ServiceThread& thread, void* device) {
    auto& self = *static_cast<DirectSound*>(device);
    for (DWORD patience = INFINITE; thread.Wait(patience);) {
      patience = self.SilencePlayed() ? kGuardMilliseconds : INFINITE;
    }
  }

  /// All but what may be ahead of the play cursor. False when the ring is not playing.
  bool SilencePlayed() {
    const CriticalSection::Guard rewinding(rewind_);
    IDirectSoundBuffer& ring = *ring_.Get();
    DWORD status = 0;
    DWORD play = 0;
    DWORD safe = 0;
    if (FAILED(ring.GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return false;
    if (SUCCEEDED(ring.GetCurrentPosition(&play, &safe))) {
      const int32_t from = (RoundDown<int32_t>(play, settings_.FrameBytes()) + kept_) % size_;
      Silence(ring, settings_.SilentByte(), from, size_ - kept_);
    }
    return true;
  }

  /// How far ahead of its play cursor the mixer may have read: the lead of its write cursor, or all that it reads at
  /// once when it starts, which may be more. Silence is played to find it, which also has the mixer take that first
  /// read before there is sound to read.
  Result<int32_t> MeasureLead(WAVEFORMATEX& format) {
    const int32_t frameBytes = settings_.FrameBytes();
    const int32_t bytes = WholeFrames(kLongestLeadMilliseconds);
    OwnedInterface<IDirectSoundBuffer> owned;
    TRY(CreateBuffer({.dwFlags = kSecondaryBufferFlags, .dwBufferBytes = DWORD(bytes), .lpwfxFormat = &format}, owned));
    IDirectSoundBuffer& buffer = *owned.Get();
    TRY(Silence(buffer, settings_.SilentByte()));
    TRY(Check(buffer.Play(0, 0, 0)));
    DWORD play = 0;
    DWORD write = 0;
    DWORD status = DSBSTATUS_PLAYING;
    for (const DWORD start = timeGetTime(); play == 0 && timeGetTime() - start < kLongestLeadMilliseconds;) {
      Doze();
      TRY(Check(buffer.GetCurrentPosition(&play, &write)));
      TRY(Check(buffer.GetStatus(&status)));
      if (!(status & DSBSTATUS_PLAYING)) return bytes;
    }
    buffer.Stop();
    const int32_t lead = std::max<int32_t>(play, (write - play + bytes) % bytes);
    return RoundDown(lead + frameBytes - 1, frameBytes);
  }

  /// In bytes.
  int32_t WholeFrames(DWORD milliseconds) const {
    return RoundDown(static_cast<int32_t>(settings_.BytesPerSecond() * milliseconds / 1000), settings_.FrameBytes());
  }

  int32_t Distance(int32_t from, int32_t to) const { return (to - from + size_) % size_; }

  /// What may still be written: as much as the latency asks for, beyond what the hardware has committed.
  int32_t Room() const { return depth_ + committed_ - Ahead(); }

  /// How far from the play cursor the next frame goes: behind the last one or, once that has been overtaken, at the
  /// first place that the hardware has yet to read.
  int32_t Ahead() const { return unplayed_ > 0 ? unplayed_ : committed_; }

  /// Has `fill` write so many bytes at that place. Nothing when the buffer cannot be had.
  std::optional<int32_t> FillRing(int32_t bytes, auto fill) {
    if (bytes <= 0) return 0;
    IDirectSoundBuffer& ring = *ring_.Get();
    void* regions[2];
    DWORD sizes[2];
    const auto lock = [&] {
      return ring.Lock((playCursor_ + Ahead()) % size_, bytes, &regions[0], &sizes[0], &regions[1], &sizes[1], 0);
    };
    HRESULT locked = lock();
    if (locked == DSERR_BUFFERLOST) {
      ring.Restore();
      Pause();
      locked = lock();
    }
    if (FAILED(locked)) return std::nullopt;
    for (const int i : {0, 1}) fill(ByteSpan(static_cast<uint8_t*>(regions[i]), sizes[i]));
    if (FAILED(ring.Unlock(regions[0], sizes[0], regions[1], sizes[1]))) return std::nullopt;
    return sizes[0] + sizes[1];
  }

  DirectSoundLibrary library_;
  OwnedInterface<IDirectSound> device_;
  OwnedInterface<IDirectSoundBuffer> primary_;
  OwnedInterface<IDirectSoundBuffer> ring_;

  DeviceSettings settings_;
  int32_t depth_ = 0;  ///< In bytes, what the latency asks to be kept ahead.
  int32_t lead_ = 0;   ///< How far ahead of its play cursor the mixer may have read.
  int32_t kept_ = 0;   ///< From the play cursor, what the guard leaves alone: all that may have been written.
  int32_t size_ = 0;   ///< Of the ring.
  bool looping_ = false;
  // In bytes, as of the last look at the hardware.
  int32_t playCursor_ = 0;
  int32_t committed_ = 0;  ///< From the play cursor, what the hardware may have read already.
  int32_t unplayed_ = 0;   ///< From the play cursor to the end of the sound; negative once that has been passed.

  CriticalSection rewind_;
  core::ServiceThread guard_;
};

}  // namespace

extern "C" int32_t Win32DirectSoundOutHardwareDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOutputDevice<DirectSound>(block, storage);
}

}  // namespace hvml::sound

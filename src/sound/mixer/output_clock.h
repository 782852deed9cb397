#pragma once

#include "hvml/sound.h"
#include "media/sound/private_info.h"

namespace hvml::sound {

/// In a mixer's block: silence that stands only for the time that a clock needs to run on. The device plays it as late
/// as it safely can, and what it has not yet taken when a sound starts is taken back.
inline constexpr uint32_t kSoundClockPadding = 1u << 24;

/// Given by the library's own output devices to their mixers, as the value of kSoundInfoUnheard: how long what the
/// device holds will still take to play.
struct UnheardSound {
  uint32_t (*milliseconds)(const void* device);
  const void* device;
};

/// Frames at `rate` from one time of a clock to another; negative when `to` comes first.
int64_t FramesBetween(const TimeRecord& from, TimeRecord to, SoundRate rate);

/// A mixer's count of the frames that it has given, which it reports to a sound clock.
class OutputClock {
 public:
  explicit operator bool() const { return clock_ != ComponentId::kNone; }

  /// Reports to this instance from now on, or to none. The count starts afresh, at `rate`, if there was none.
  void Use(ComponentInstance clock, SoundRate rate);

  void Report() const;
  /// Counts frames of the present rate as so many of the rate that the clock started with.
  void Advance(int frames, SoundRate rate);
  /// Of frames that were counted but will never be played.
  void TakeBack(int frames, SoundRate rate);

 private:
  ComponentInstance clock_ = ComponentId::kNone;
  SoundRate rate_ = 0;
  int64_t position_ = 0;  ///< In 65,536ths of a frame.
};

}  // namespace hvml::sound

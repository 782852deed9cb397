#pragma once

#include <list>
#include <optional>

#include "sound/mixer/mixer_source.h"
#include "sound/mixer/output_clock.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::sound {

/// The storage of the mixer component. It takes no lock: its owner keeps pulls and control calls apart. But a pull runs
/// the routines of the sources' blocks, and those may make any control call, short of removing a source.
class Mixer : Pinned {
 public:
  static Error Open(ComponentInstance self);
  Error NegotiateOutputFormat(const SoundDataDescriptor* request, SoundDataDescriptor** offered);
  Error AttachSource(SoundSourceId id, ComponentInstance chain);
  Error QuerySource(SoundSourceId id, ComponentInstance* chain);
  Error PullSourceData(SoundDataDescriptor** result);
  Error AddMixerSource(SoundSourceId* id);
  Error RemoveMixerSource(SoundSourceId id);
  Error QueryInfo(SoundSourceId id, FourCc selector, void* value);
  Error ChangeInfo(SoundSourceId id, FourCc selector, Word value);
  Error StartSources(int16_t count, const SoundSourceId* ids) { return PlayNext(count, ids, true); }
  Error PauseSources(int16_t count, const SoundSourceId* ids) { return PlayNext(count, ids, false); }
  Error StopSources(int16_t count, const SoundSourceId* ids);
  Error QueueSourceBuffer(SoundSourceId id, SoundParameterBlock* block, uint32_t flags);

  /// The mixer has no one source to pass unknown selectors on to.
  static constexpr ComponentInstance source = ComponentId::kNone;

 private:
  Result<MixerSource*> Find(SoundSourceId id);
  Error PlayNext(int16_t count, const SoundSourceId* ids, bool plays);
  Error Queue(MixerSource& input, SoundParameterBlock& block, uint32_t flags);
  void PlaceStart(MixerSource& input, const SoundDataDescriptor& data);
  int64_t FrameHeardAt(ComponentInstance clock, const TimeRecord& time);
  void TakeBackPadding();
  void DropRestOfBlock();
  int64_t UnheardFrames() const;
  TimeRecord WaitBeforeHeard() const;
  Error Stop(MixerSource& input);
  void Interrupt(MixerSource& input);
  Error ChangeRate(SoundRate rate);
  Error OpenClock(MixerSource& input);
  void CloseClock(MixerSource& input);
  SoundDataDescriptor UnsignedFormat() const;

  // Pulling.
  void MixBlock();
  bool Fetch(MixerSource& input);
  void Complete(MixerSource& input, Error outcome);
  void FetchAll();
  bool MixUnsignedRound();
  void MixWide();
  bool LendWide();
  void AddWide(MixerSource& input);
  void Lend(MixerSource& input);
  void PadWithSilence();
  bool HasUnsignedFrames(const MixerSource& input) const;
  bool HasWideFrames(const MixerSource& input) const;
  int Channels() const { return format_.channelCount == 2 ? 2 : 1; }

  std::list<MixerSource> sources_;
  SoundDataDescriptor format_ = {};  ///< Its frame count is that of a whole block.
  SoundDataDescriptor output_ = {};
  const MixerSource* lender_ = nullptr;  ///< The source whose own buffer is the output.
  OutputClock clock_;
  const UnheardSound* unheard_ = nullptr;  ///< From an output device that can tell.

  /// A time of the clock, and the output frame that is heard at it.
  struct ClockMark {
    TimeRecord time;
    int64_t frame;
  };
  /// Frames handed out to be played, in all: the number of the first frame of the next block.
  int64_t given_ = 0;
  /// Where the output was at the first start since the last pull, for every start until the next.
  std::optional<ClockMark> mark_;
  /// Where the last scheduled start is heard.
  std::optional<ClockMark> lastStart_;
  bool clocksAllowed_ = false;

  bool pulling_ = false;
  bool disturbed_ = false;  ///< A source has been given other sound since this was last cleared.

  Buffer<UnsignedVoice> voices_;  ///< With room for every source.
  Buffer<uint8_t> unsignedMix_;
  Buffer<StereoSum> sum_;
  Buffer<int16_t> wideMix_;
};

}  // namespace hvml::sound

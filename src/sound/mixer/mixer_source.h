#pragma once

#include "hvml/sound.h"
#include "sound/mixer/mixing.h"
#include "support/scope.h"

namespace hvml::sound {

/// One input of a mixer: a chain of components, and how far the mixer has got with it.
struct MixerSource : Pinned {
  ~MixerSource();

  SoundSourceId Id() const { return FromWords<SoundSourceId>(ToWords(this)); }
  /// The component that the mixer talks to.
  ComponentInstance Head() const { return preMixer != ComponentId::kNone ? preMixer : chain; }

  void SetPlaying(bool now) { playing = playsNext = now; }
  void SetVolume(Volume newVolume);

  /// Makes sure that the chain leads from one format to the other.
  Error BuildChain(const SoundDataDescriptor& from, const SoundDataDescriptor& to, uint32_t builderFlags);
  Error InsertPreMixer(const SoundComponentLink& link);

  /// Starts with so many frames of silence or, if that is negative, so far into the sound.
  void Delay(int32_t frames, int16_t sampleSize, int16_t channelCount);
  void ForgetBlock();

  bool HasFrames() const { return playing && block && block->frameCount > 0; }
  /// Pulls the chain's next block, which has no frames if the source has run dry.
  Error Pull(int widestSample);
  void TakeFrames(int frames);

  /// A host's component in front of the chain, which it then owns.
  ComponentInstance preMixer = ComponentId::kNone;
  ComponentInstance chain = ComponentId::kNone;
  SoundChainFormat chainFormat = {};
  ComponentInstance clock = ComponentId::kNone;

  SoundParameterBlock* queued = nullptr;
  SoundDataDescriptor* block = nullptr;
  Volume volume;
  VolumeTable volumeTable;

  bool playing = false;
  bool playsNext = false;  ///< From the next pull on, so that several sources start on one frame.
  /// Queued unstarted with a time of the clock of its own, at which it is to be heard once it is started.
  bool waitsForItsTime = false;
  int position = 0;  ///< How far into the block being mixed this source has got.

 private:
  SoundDataDescriptor silence_ = {};
  int64_t framesToSkip_ = 0;
  /// A refill routine may call back while the chain is at work.
  bool pulling_ = false;
};

}  // namespace hvml::sound

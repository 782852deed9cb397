#pragma once

#include "sound/codecs/pcm.h"
#include "sound/sound_storage.h"
#include "sound/sound_table.h"
#include "support/result.h"
#include "support/scope.h"

namespace hvml::sound {

/// The most that one pull converts.
inline constexpr int kMaxPullFrames = 1024;

/// What every link in the middle of a chain has: a source, the block that it is working through, and a descriptor of
/// its own output. It takes no lock; the output device keeps pulls and control calls apart.
struct Converter : Pinned {
  ~Converter();

  Error AttachSource(SoundSourceId id, ComponentInstance newSource);
  /// Also asks the new source for this converter's own output format, so that the request travels down the chain.
  Error AttachAndNegotiate(SoundSourceId id, ComponentInstance newSource);
  Error QuerySource(SoundSourceId id, ComponentInstance* answer) const;
  Error QueueSourceBuffer(SoundSourceId id, SoundParameterBlock* parameters, uint32_t flags);
  Error StopSources(int16_t count, const SoundSourceId* ids);

  /// Takes on the request's format, or offers this converter's own.
  Error Negotiate(bool acceptable, const SoundDataDescriptor& request, SoundDataDescriptor** offered);

  /// Makes the source's next block the present one.
  Error PullBlock();
  /// Starts on a stream, if there is no present block, and takes the stream's flags for the output.
  Error BeginStream();
  /// Makes sure of a present block, which has frames unless the source has run dry, and takes on its channels and rate.
  Error FindFrames();

  /// Hands on the present block as it is. The next pull starts afresh.
  Error PassOn(SoundDataDescriptor** result);
  Error Deliver(void* samples, int32_t frames, SoundDataDescriptor** result);

  /// Takes frames, of `frameBytes` for every `packetFrames`, off the end of the present block at which it is played.
  const uint8_t* TakeFrames(int frames, int packetFrames, int frameBytes);

  ComponentInstance source = ComponentId::kNone;
  SoundDataDescriptor* block = nullptr;
  SoundDataDescriptor output = {.format = kSoundLittleEndian, .sampleSize = 16};
  int maxFrames = kMaxPullFrames;
  Direction direction = Direction::kForward;
};

/// The most frames that a pull may give the consumer that made this request.
int PullLimit(const SoundDataDescriptor& request);

/// The converters' buffers and loops are made for one or two channels; a damaged header may claim any number.
Error CheckChannels(const SoundDataDescriptor& block);
/// The same, and the block must hold plain samples of 8 or 16 bits.
Error CheckPlainSamples(const SoundDataDescriptor& block);

}  // namespace hvml::sound

// Streaming from two buffers of the host's, which fills one while the other plays.
#include "sound/channels/channel.h"
#include "sound/formats/formats.h"
#include "support/checked.h"

namespace hvml::sound {
namespace {

// Plays a stream by having the device come back for more. PlayDoubleBuffers checks the header and
// queues a block without samples, which Refill then points at the host's current buffer, or at
// silence while that is not ready. The state tells Refill whether a host buffer has just ended and
// must be given back. After the last buffer Refill answers false, and Complete goes on with the
// queue.
uint8_t SilenceOf(FourCc format) {
  switch (format) {
    case kSoundRaw: return kUnsignedSilence;
    case kSoundMuLaw: return 0xFF;
    case kSoundALaw: return 0xD5;
    default: return 0;
  }
}

SoundDoubleBuffer& CurrentBuffer(const Channel& channel) {
  return *channel.doubleBuffers.buffers[channel.currentBuffer];
}

bool IsStreaming(const Channel& channel) {
  return channel.state == PlayState::kDoubleBufferWaiting || channel.state == PlayState::kDoubleBufferPlaying;
}

void GiveBack(const Channel& channel, SoundDoubleBuffer& buffer) {
  if (channel.doubleBuffers.doubleBack) channel.doubleBuffers.doubleBack(channel.record, &buffer);
}

void FinishCurrentBuffer(Channel& channel) {
  SoundDoubleBuffer& played = CurrentBuffer(channel);
  played.flags &= ~kDoubleBufferReady;
  // Settled before the host refills the buffer, flags and all, or gives the channel something else to do.
  channel.state = played.flags & kDoubleBufferIsLast ? PlayState::kIdle : PlayState::kDoubleBufferWaiting;
  // Switched before the host is called, so that the current buffer is already the one to play
  // next.
  channel.currentBuffer ^= 1;
  GiveBack(channel, played);
}

Flag Refill(SoundParameterBlock** block) {
  SoundLock lock;
  Channel& channel = Channel::Of(*block);
  if (channel.state == PlayState::kDoubleBufferPlaying) FinishCurrentBuffer(channel);
  // Reached after the last buffer, or when the host's routine has given the channel something else
  // to do.
  if (channel.state != PlayState::kDoubleBufferWaiting) return false;

  SoundDoubleBuffer& next = CurrentBuffer(channel);
  const bool ready = next.flags & kDoubleBufferReady;
  const CompressionInfo& packing = channel.doubleBufferPacking;
  // At 4 bytes per frame, the 1024 bytes of silence make 256 packets.
  const int64_t packets = ready ? next.packetCount : int32_t{kChannelBufferBytes} / packing.bytesPerFrame;
  channel.block.data.frameCount = Saturate<int32_t>(packets * packing.samplesPerPacket);
  // The host's samples follow directly on the buffer's own header.
  channel.block.data.buffer = ready ? reinterpret_cast<uint8_t*>(&next + 1) : channel.silence.data();
  // During silence the state stays waiting, so the same buffer is tried again next time.
  if (ready) channel.state = PlayState::kDoubleBufferPlaying;
  return true;
}

Flag Complete(SoundParameterBlock** block) {
  SoundLock lock;
  Channel& channel = Channel::Of(*block);
  // Read before BecomeIdle wipes the state. A stream that ends while still waiting or playing owes
  // the host its current buffer.
  const bool cutShort = IsStreaming(channel);
  channel.BecomeIdle();
  if (cutShort) GiveBack(channel, CurrentBuffer(channel));
  const ScopedValue completing(channel.completing, true);
  RunQueue(channel);
  return false;
}

}  // namespace

Error PlayDoubleBuffers(Channel& channel, const SoundDoubleBufferHeader& header) {
  const bool afterSilence = channel.HasRunDry();
  channel.state = PlayState::kIdle;
  channel.CancelWait();
  if (header.channelCount < 1 || header.channelCount > 2 || header.sampleRate == 0) return Error::kBadSoundFormat;
  if (!IsPlayableSampleSize(header.compressionId, header.format, header.sampleSize)) return Error::kBadSampleSize;
  const CompressionInfo packing =
      TRY(PackingOf(header.compressionId, header.format, header.channelCount, header.sampleSize));
  // Refill divides by this.
  if (packing.bytesPerFrame == 0) return Error::kBadSoundFormat;

  channel.doubleBuffers = header;
  channel.doubleBufferPacking = packing;
  channel.currentBuffer = 0;
  channel.silence.fill(SilenceOf(packing.format));
  const SoundDataDescriptor data = {.format = packing.format,
                                    .channelCount = header.channelCount,
                                    .sampleSize = header.sampleSize,
                                    .sampleRate = header.sampleRate};
  channel.ResetBlock(data, Refill, Complete);
  channel.busy = true;
  channel.state = PlayState::kDoubleBufferWaiting;
  return channel.Play(afterSilence);
}

}  // namespace hvml::sound

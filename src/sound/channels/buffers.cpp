// Playing the sound that a header describes.
#include "sound/channels/channel.h"
#include "sound/formats/formats.h"
#include "sound/formats/sound_resource.h"
#include "sound/ratio.h"

namespace hvml::sound {
namespace {

// Turns the sound header that a command's second parameter points to into the channel's
// instrument, and that into the block for the device. Installing queues the block unstarted, while
// plain and scheduled playing share StartBuffer, which marks the channel busy. The header is read
// before the instrument and block are replaced, so a refused one leaves both as they were.
constexpr uint32_t kShortestLoop = 3;

// The encoding byte is read alone first, because it settles how many bytes the header takes up.
Result<HeaderContents> ReadPlayableHeader(const uint8_t* address, HeaderPlace place) {
  const HeaderContents kind = {.encoding = address[offsetof(SoundHeader, encoding)]};
  if (!kind.IsKnown()) return Error::kBadSoundCompression;
  HeaderContents header = TRY(ReadSoundHeader(ByteView(address, kind.Bytes()), place));
  if (header.channelCount < 1 || header.channelCount > 2) return Error::kBadSoundFormat;
  // Nothing can step through sound that has no rate.
  if (header.sampleRate == 0) return Error::kBadSoundFormat;
  // An extended header that leaves its size empty holds bytes. Another size that no chain can take would be played as
  // one that it can.
  if (header.encoding == kExtendedSoundHeader && header.sampleSize == 0) header.sampleSize = 8;
  if (!IsPlayableSampleSize(header.compressionId, header.format, header.sampleSize)) return Error::kBadSampleSize;
  return header;
}

/// The chain is asked first, since the host may have told its decompressor how this sound is packed.
Result<CompressionInfo> FindPacking(const Channel& channel, const HeaderContents& header) {
  const auto channels = static_cast<int16_t>(header.channelCount);
  const bool isPlain8Bit =
      header.sampleSize == 8 && (header.format == kSoundBigEndian || header.format == kSoundLittleEndian);
  CompressionInfo packing = {.recordSize = sizeof packing};
  // The chain's answer counts if it is for the header's own format. Plain 8-bit sound, a failed
  // query or another format falls back on PackingOf.
  if (isPlain8Bit || Failed(channel.Query(kSoundInfoCompression, &packing)) || packing.format != header.format) {
    packing = TRY(PackingOf(header.compressionId, header.format, channels, header.sampleSize));
  }
  // SetLoop rounds to multiples of this and the frame count is multiplied by it, so 0 will not do.
  packing.samplesPerPacket = std::max<uint16_t>(packing.samplesPerPacket, 1);
  packing.bytesPerFrame = packing.bytesPerPacket * channels;
  return packing;
}

void SetLoop(Instrument& instrument, const HeaderContents& header) {
  // With 4000 frames, 6 samples to a packet and a loop from 100 to 5000, the end is cut to 4000
  // and the loop becomes 96 to 3996.
  const uint32_t end = std::min<uint32_t>(header.loopEnd, instrument.data.frameCount);
  // The first test keeps the unsigned subtraction from wrapping. Returning here leaves both ends
  // 0, which means no loop.
  if (header.loopStart >= end || end - header.loopStart < kShortestLoop) return;
  instrument.loopStart = RoundDown<int32_t>(header.loopStart, instrument.packing.samplesPerPacket);
  instrument.loopEnd = RoundDown<int32_t>(end, instrument.packing.samplesPerPacket);
}

/// A header with a limit lies in a resource, which ends there.
Result<Instrument> ReadInstrument(const Channel& channel, uint8_t* address, DataLimit limit) {
  const HeaderContents header =
      TRY(ReadPlayableHeader(address, limit ? HeaderPlace::kInResource : HeaderPlace::kAlone));
  const CompressionInfo packing = TRY(FindPacking(channel, header));

  uint8_t* samples = header.samplesAddress ? FromWords<uint8_t*>(header.samplesAddress) : address + header.Bytes();
  int64_t packets = std::max(static_cast<int32_t>(header.packetCount), 0);
  // Samples that lie elsewhere are not bounded by the resource. With 2000 bytes left and 4 bytes
  // per frame, 1000 packets are cut to 500.
  if (limit && !header.samplesAddress) {
    packets = packing.bytesPerFrame == 0 ? 0 : std::min<int64_t>(packets, (limit - samples) / packing.bytesPerFrame);
  }
  Instrument instrument = {.data = {.format = packing.format,
                                    .channelCount = static_cast<int16_t>(header.channelCount),
                                    .sampleSize = header.sampleSize,
                                    .sampleRate = header.sampleRate,
                                    .frameCount = Saturate<int32_t>(packets * packing.samplesPerPacket),
                                    .buffer = samples},
                           .packing = packing,
                           .baseNote = header.baseNote};
  SetLoop(instrument, header);
  return instrument;
}

Error TakeHeader(Channel& channel, const SoundCommand& command, DataLimit limit) {
  channel.instrument = TRY(ReadInstrument(channel, FromWords<uint8_t*>(command.param2), limit));
  channel.ResetBlock(channel.instrument.data, nullptr, CompleteBuffer);
  return Error::kNone;
}

Error StartBuffer(Channel& channel, const SoundCommand& command, DataLimit limit, TimeRecord* startTime) {
  // Asked before the state becomes idle below, which would make a playing channel look as if it
  // had run dry.
  const bool afterSilence = channel.HasRunDry();
  channel.state = PlayState::kIdle;
  channel.CancelWait();
  TRY(TakeHeader(channel, command, limit));

  SoundParameterBlock& block = channel.block;
  // Must follow TakeHeader, whose ResetBlock puts in the channel's own multiplier. A base note 12
  // above middle C gives a step of -12.
  if (command.param1 == kPlayAtMiddleC) {
    block.rateMultiplier = Transpose(channel.rateMultiplier, kMiddleC - channel.instrument.baseNote);
  }
  if (startTime) {
    block.data.flags |= kSoundScheduledStart;
    block.data.reserved = startTime;
  }
  // Set before Play, since a block that cannot be queued makes the channel idle again.
  channel.busy = true;
  channel.state = PlayState::kBuffer;
  return channel.Play(afterSilence);
}

}  // namespace

Error InstallSample(Channel& channel, const SoundCommand& command, DataLimit limit) {
  channel.state = PlayState::kIdle;
  TRY(TakeHeader(channel, command, limit));
  return channel.QueueBlock(kQueueWithoutStarting);
}

Error PlayBuffer(Channel& channel, const SoundCommand& command, DataLimit limit) {
  return StartBuffer(channel, command, limit, nullptr);
}

Error PlayScheduledBuffer(Channel& channel, const SoundCommand& command, DataLimit limit) {
  auto* address = FromWords<uint8_t*>(command.param2);
  ScheduledSoundHeader header;
  std::memcpy(&header, address, sizeof header);
  // Only appended: it is to run when the buffer has played.
  if (header.flags & kScheduledSoundCallsBack) {
    TRY(Append(channel, {kCallbackCommand, header.callbackParam1, header.callbackParam2}));
  }

  // Kept in the channel because the block holds its address, and the local header is gone once
  // this returns.
  channel.startTime = header.startTime;
  const Error started =
      StartBuffer(channel, command, limit, header.flags & kScheduledSoundHasStart ? &channel.startTime : nullptr);
  // A buffer that did not start brings no completion, so the queue is run here for the callback
  // appended above.
  if (Failed(started)) RunQueue(channel);
  return started;
}

}  // namespace hvml::sound

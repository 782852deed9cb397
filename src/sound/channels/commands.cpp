// What each command does.
#include "sound/channels/channel.h"
#include "sound/formats/formats.h"
#include "sound/ratio.h"

namespace hvml::sound {
namespace {

/// The synthesizer without which a command means nothing, if there is one.
uint16_t SynthesizerFor(uint16_t command) {
  switch (command) {
    case kTimbreCommand: return kSquareWaveSynthesizer;
    case kWaveTableCommand: return kWaveTableSynthesizer;
    case kScheduledSoundCommand:
    case kInstallSampleCommand:
    case kPlayBufferCommand:
    case kContinueCommand:
    case kDoubleBufferCommand: return kSampledSoundSynthesizer;
    default: return kNoSynthesizer;
  }
}

// The second parameter must be the address of a T. The reference is to that very object, so the
// commands that ask for a value write their answer through it.
template <typename T>
T& Target(const SoundCommand& command) {
  return *FromWords<T*>(command.param2);
}

// The device is told for the sound it has now, and the block is refreshed so that queueing it
// later does not bring the old volume back.
Error SendVolume(Channel& channel) {
  channel.RefreshBlock();
  return channel.Change(kSoundInfoVolume, channel.EffectiveVolume().ToWord());
}

// The flags go in first: the effective volume depends on which side they silence, and the quality
// is derived from them.
Error Reinitialize(Channel& channel, uint32_t initFlags) {
  channel.TakeInitFlags(initFlags);
  TRY(SendVolume(channel));
  return channel.Change(kSoundInfoQuality, channel.quality);
}

Error LoadWaveTable(Channel& channel, const SoundCommand& command, DataLimit limit) {
  if (command.param1 < 1) return Error::kBadParameter;
  const uint8_t* wave = &Target<const uint8_t>(command);
  // A table of 512 bytes that starts 200 bytes before the limit is cut to 200. If nothing is left,
  // the oscillator keeps its old wave and the command still succeeds.
  const ptrdiff_t length = limit ? std::min<ptrdiff_t>(command.param1, limit - wave) : command.param1;
  if (length > 0) channel.oscillator.Shape(ByteView(wave, length));
  return Error::kNone;
}

/// A clock only runs while its device does, so a device at rest is given a moment of silence.
Error WakeDevice(Channel& channel) {
  int16_t playing = 0;
  // A device that cannot say whether it plays is left alone, and that is no error.
  if (Failed(channel.Query(kSoundInfoHardwareBusy, &playing)) || playing) return Error::kNone;
  channel.silence.fill(kUnsignedSilence);
  // Two channels of one byte each make a frame 2 bytes, so the 1024 bytes of silence last 512
  // frames.
  const SoundDataDescriptor silence = {.format = kSoundRaw,
                                       .channelCount = 2,
                                       .sampleSize = 8,
                                       .sampleRate = kSoundReferenceRate,
                                       .frameCount = kChannelBufferBytes / 2,
                                       .buffer = channel.silence.data()};
  // No completion routine is needed: the channel is not marked busy for the silence, so its queue
  // does not wait for the end.
  channel.ResetBlock(silence, nullptr, nullptr);
  return channel.QueueBlock(0);
}

Error SwitchClock(Channel& channel, int16_t on) {
  TRY(channel.Change(kSoundInfoClock, ToWords(on)));
  // Waking rewrites the channel's block, so it is left to a channel that plays nothing.
  if (!FromWords<bool>(on) || channel.state != PlayState::kIdle) return Error::kNone;
  const Error woken = WakeDevice(channel);
  // The clock is switched off again if the device could not be woken, and the caller gets the
  // error from the waking.
  if (Failed(woken)) channel.Change(kSoundInfoClock, 0);
  return woken;
}

Error SetRate(Channel& channel, SoundRate rate) {
  // A rate against the reference means nothing for a block that has none.
  if (channel.block.data.sampleRate == 0) return Error::kBadParameter;
  // The command counts from the reference rate, the device from the block's own. For a block at
  // half the reference rate, a rate of 1.0 becomes a multiplier of 2.0. The channel's stored
  // multiplier stays, so the next ResetBlock returns to it.
  return channel.Change(kSoundInfoRateMultiplier,
                        math::MultiplyDivide64(rate, kSoundReferenceRate, channel.block.data.sampleRate));
}

Error GetRate(Channel& channel, SoundRate& rate) {
  // The device's multiplier lands in the host's variable and is converted there, the reverse of
  // SetRate: 2.0 at half the reference rate reads as 1.0.
  TRY(channel.Query(kSoundInfoRateMultiplier, &rate));
  rate = math::MultiplyDivide64(rate, channel.block.data.sampleRate, kSoundReferenceRate);
  return Error::kNone;
}

Error SetRateMultiplier(Channel& channel, SoundRate multiplier) {
  TRY(channel.Change(kSoundInfoRateMultiplier, multiplier));
  // Stored once the device has accepted it, and from then on ResetBlock gives it to new blocks.
  channel.rateMultiplier = multiplier;
  return Error::kNone;
}

Error LinkComponents(Channel& channel, const SoundDataDescriptor& data) {
  // Refused as a header of the kind would be, before the block is touched.
  if (data.sampleRate == 0) return Error::kBadParameter;
  if (!IsPlayableSampleSize(kCompressionByFormat, data.format, data.sampleSize)) return Error::kBadSampleSize;
  channel.ResetBlock(data, nullptr, CompleteBuffer);
  return channel.QueueBlock(kQueueWithoutStarting);
}

}  // namespace

// The wait goes first, so that a timer already due finds nothing to end and does not run the
// queue. The channel becomes idle even if the device fails to stop. Queued commands stay; Flush is
// what drops them.
Error Quiet(Channel& channel) {
  channel.CancelWait();
  const Error stopped = channel.device.Send(StopSources, 1, &channel.source);
  channel.BecomeIdle();
  return stopped;
}

Error Execute(Channel& channel, SoundCommand command, DataLimit limit) {
  // Recorded before the check below, so a refused command shows in the record too.
  channel.record->currentCommand = command;
  const uint16_t needed = SynthesizerFor(command.command);
  if (needed != kNoSynthesizer && needed != channel.synthesizer) return Error::kBadSoundChannel;

  switch (command.command) {
    case kNullCommand: break;
    case kQuietCommand: return Quiet(channel);
    case kFlushCommand: Flush(channel); break;
    case kReinitCommand: return Reinitialize(channel, command.param2);
    // Counted in half milliseconds: 2000 keeps the channel busy for one second.
    case kWaitCommand: channel.StartWait(command.param1); break;
    // Holds back the commands that follow and sends the device nothing, so a sound already playing
    // goes on.
    case kPauseCommand: channel.paused = true; break;
    case kResumeCommand: channel.paused = false; return RunQueue(channel);
    case kCallbackCommand:
      if (channel.record->callback) channel.record->callback(channel.record, &command);
      break;
    case kSyncCommand: return Synchronize(channel, {command.param2, command.param1});

    case kNoteWithDurationCommand:
    case kNoteCommand: return StartNote(channel, command);
    case kRestCommand:
      ReleaseNote(channel);
      channel.StartWait(command.param1);
      break;
    case kTimbreCommand: channel.oscillator.ShapeSquare(command.param1); break;
    case kWaveTableCommand: return LoadWaveTable(channel, command, limit);

    // The low byte is what counts, so 256 gives silence.
    case kAmplitudeCommand: channel.amplitude = static_cast<uint8_t>(command.param1); return SendVolume(channel);
    case kGetAmplitudeCommand: Target<int16_t>(command) = channel.amplitude; break;
    case kVolumeCommand: channel.volume = Volume::FromWord(command.param2); return SendVolume(channel);
    case kGetVolumeCommand: Target<uint32_t>(command) = channel.volume.ToWord(); break;

    case kClockComponentCommand: return SwitchClock(channel, command.param1);
    case kGetClockComponentCommand: return channel.Query(kSoundInfoClock, FromWords<void*>(command.param2));
    case kLinkComponentsCommand: return LinkComponents(channel, Target<SoundDataDescriptor>(command));

    case kInstallSampleCommand: return InstallSample(channel, command, limit);
    case kPlayBufferCommand:
    case kContinueCommand: return PlayBuffer(channel, command, limit);
    case kScheduledSoundCommand: return PlayScheduledBuffer(channel, command, limit);
    case kDoubleBufferCommand: return PlayDoubleBuffers(channel, Target<SoundDoubleBufferHeader>(command));

    case kRateCommand: return SetRate(channel, command.param2);
    case kGetRateCommand: return GetRate(channel, Target<SoundRate>(command));
    case kRateMultiplierCommand: return SetRateMultiplier(channel, command.param2);
    case kGetRateMultiplierCommand: Target<SoundRate>(command) = channel.rateMultiplier; break;

    default: return Error::kBadParameter;
  }
  return Error::kNone;
}

}  // namespace hvml::sound

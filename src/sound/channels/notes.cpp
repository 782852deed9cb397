// The synthesizers, and the notes that they play.
#include "sound/channels/channel.h"
#include "sound/channels/channels.h"
#include "sound/ratio.h"

namespace hvml::sound {
namespace {

constexpr uint16_t kInitialTimbre = 80;
// Leaves a note number from 0 to 127, so a parameter of 128 counts as note 0, which is quiet.
constexpr Word kNoteMask = 0x7F;

// Fills the next buffer from the oscillator, for as long as the note is held. These synthesizers
// have no tail: a released note goes idle here and false is returned, so its sound ends at a
// buffer boundary.
Flag Generate(SoundParameterBlock** block) {
  SoundLock lock;
  Channel& channel = Channel::Of(*block);
  if (channel.state == PlayState::kNoteReleased) channel.state = PlayState::kIdle;
  if (channel.state != PlayState::kNoteHeld) return false;
  channel.oscillator.Generate(channel.synthesized);
  // In 8-bit mono a frame is one byte, so the count of bytes serves as the count of frames.
  channel.block.data.frameCount = kChannelBufferBytes;
  return true;
}

// The descriptor gives no frame count, since Generate sets it with each buffer. The rate stays at
// one because the pitch is already in the oscillator's step.
void PrepareOscillator(Channel& channel) {
  const SoundDataDescriptor data = {.format = kSoundRaw,
                                    .channelCount = 1,
                                    .sampleSize = 8,
                                    .sampleRate = kSoundReferenceRate,
                                    .buffer = channel.synthesized.data()};
  channel.ResetBlock(data, Generate, nullptr);
  channel.block.rateMultiplier = kFixedOne;
}

/// Makes the block a stretch of the instrument, in whole packets.
void SelectFrames(Channel& channel, int32_t first, int32_t end) {
  const auto& [data, packing, loopStart, loopEnd, baseNote] = channel.instrument;
  // With 64 samples to a packet, frames 100 to 200 start at 64 and come to 128. The limit to the
  // end keeps the length from going negative: a start past the end gives 0 frames.
  first = RoundDown(std::min(first, end), packing.samplesPerPacket);
  channel.block.data.buffer = data.buffer + first / packing.samplesPerPacket * packing.bytesPerFrame;
  channel.block.data.frameCount = RoundDown(end - first, packing.samplesPerPacket);
}

/// After the attack, which runs to the end of the loop: the loop while the note holds, and then the rest once.
Flag ContinueSampledNote(SoundParameterBlock** block) {
  SoundLock lock;
  Channel& channel = Channel::Of(*block);
  const Instrument& instrument = channel.instrument;
  const bool held = channel.state == PlayState::kNoteHeld;
  const bool released = channel.state == PlayState::kNoteReleased;
  if (!held && !released && channel.state != PlayState::kNoteTail) return false;

  if (held && instrument.loopEnd != 0) {
    SelectFrames(channel, instrument.loopStart, instrument.loopEnd);
  } else if (released && instrument.loopEnd != 0) {
    SelectFrames(channel, instrument.loopEnd + 1, instrument.data.frameCount);
    // The next call finds neither a held nor a released note, takes the last branch and ends the
    // sound, so the rest is not played twice.
    channel.state = PlayState::kNoteTail;
  } else {
    // A note without a loop also ends here, since its first block already held the whole
    // instrument.
    channel.block.data.frameCount = 0;
  }
  if (channel.block.data.frameCount == 0) channel.state = PlayState::kIdle;
  return channel.state != PlayState::kIdle;
}

// Sets up the first block only; ContinueSampledNote chooses what follows. The base note plays at
// the channel's own rate, and a note 12 semitones above it at twice that rate.
void PrepareSampledNote(Channel& channel, int note) {
  const Instrument& instrument = channel.instrument;
  channel.ResetBlock(instrument.data, ContinueSampledNote, nullptr);
  channel.block.rateMultiplier = Transpose(channel.rateMultiplier, note - instrument.baseNote);
  if (instrument.loopEnd > 0) channel.block.data.frameCount = instrument.loopEnd;
}

}  // namespace

// Asking for the current synthesizer succeeds even on a busy channel, as nothing changes. An
// unknown one is refused before the channel is altered.
Error SelectSynthesizer(Channel& channel, uint16_t synthesizer) {
  if (synthesizer == channel.synthesizer) return Error::kNone;
  if (channel.busy) return Error::kSoundInputBusy;
  if (synthesizer == kSquareWaveSynthesizer || synthesizer == kWaveTableSynthesizer) {
    channel.quality = 0;
    channel.oscillator.Rewind();
    // A wave table gets no shape here: the oscillator keeps the wave it has until another is
    // given.
    if (synthesizer == kSquareWaveSynthesizer) channel.oscillator.ShapeSquare(kInitialTimbre);
    PrepareOscillator(channel);
  } else if (synthesizer != kSampledSoundSynthesizer) {
    return Error::kBadParameter;
  }
  channel.synthesizer = synthesizer;
  return Error::kNone;
}

Error ReinitChannel(SoundChannel* record, Word mustBeZero, uint16_t synthesizer) {
  SoundLock lock;
  Channel& channel = *TRY(FindChannel(record));
  return mustBeZero != 0 ? Error::kBadParameter : SelectSynthesizer(channel, synthesizer);
}

Error StartNote(Channel& channel, const SoundCommand& command) {
  const bool sampled = channel.synthesizer == kSampledSoundSynthesizer;
  // Without an instrument the command does nothing, and what is playing goes on.
  if (sampled && !channel.instrument.data.buffer) return Error::kNone;
  const bool afterSilence = channel.HasRunDry();
  // From here the old note is over, even if the command turns out to be quiet or to fail below.
  channel.state = PlayState::kIdle;
  const int note = command.param2 & kNoteMask;
  if (note == 0) return Quiet(channel);
  if (channel.synthesizer == kNoSynthesizer) return Error::kBadSoundChannel;

  if (sampled) {
    PrepareSampledNote(channel, note);
  } else {
    // Tuning leaves the phase alone, so the wave goes on from its present place and does not jump
    // back to its start.
    channel.oscillator.Tune(note);
    PrepareOscillator(channel);
  }
  if (command.command == kNoteWithDurationCommand) {
    channel.StartWait(command.param1, /*releasesNote=*/true);
  } else {
    // Whatever kept the channel busy has been replaced, and will not end.
    channel.CancelWait();
    channel.busy = false;
  }
  // Has to come before Play, since both callbacks supply no sound for an idle channel.
  channel.state = PlayState::kNoteHeld;
  return channel.Play(afterSilence);
}

// Only marks the note; the callback acts on it when it is next called. Other states are left
// alone, so a note in its tail does not start the tail again.
void ReleaseNote(Channel& channel) {
  if (channel.state == PlayState::kNoteHeld) channel.state = PlayState::kNoteReleased;
}

}  // namespace hvml::sound

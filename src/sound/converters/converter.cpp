/*
 * Keeps what a link of a chain needs from one pull to the next: its source, the source's present
 * block and the descriptor of its own output. A pull gets its block through BeginStream or
 * FindFrames, and ends either in PassOn, which gives the block up, or in Deliver, which fills in
 * the output. Attaching, queueing and stopping drop the block, so that the next pull reads the
 * flags and direction of a new stream.
 */
#include "sound/converters/converter.h"

namespace hvml::sound {

Converter::~Converter() {
  if (source != ComponentId::kNone) CloseInstance(source);
}

Error Converter::AttachSource(SoundSourceId, ComponentInstance newSource) {
  source = newSource;
  block = nullptr;
  return Error::kNone;
}

Error Converter::AttachAndNegotiate(SoundSourceId id, ComponentInstance newSource) {
  AttachSource(id, newSource);
  SoundDataDescriptor* offered = nullptr;
  return NegotiateOutputFormat(source, &output, &offered);
}

Error Converter::QuerySource(SoundSourceId, ComponentInstance* answer) const {
  *answer = source;
  return Error::kNone;
}

Error Converter::QueueSourceBuffer(SoundSourceId id, SoundParameterBlock* parameters, uint32_t flags) {
  block = nullptr;
  output.frameCount = 0;
  return hvml::QueueSourceBuffer(source, id, parameters, flags);
}

Error Converter::StopSources(int16_t count, const SoundSourceId* ids) {
  block = nullptr;
  return hvml::StopSources(source, count, ids);
}

Error Converter::Negotiate(bool acceptable, const SoundDataDescriptor& request, SoundDataDescriptor** offered) {
  if (acceptable) {
    output = request;
    return Error::kNone;
  }
  // The offer points into this converter, so it lasts no longer than the converter does and
  // changes with its output.
  if (offered) *offered = &output;
  return Error::kBadParameter;
}

Error Converter::PullBlock() {
  // If the pull fails the block stays null, and the next BeginStream pulls afresh.
  block = nullptr;
  SoundDataDescriptor* pulled = nullptr;
  TRY(PullSourceData(source, &pulled));
  block = pulled;
  return block ? Error::kNone : Error::kBadParameter;
}

Error Converter::BeginStream() {
  if (block) return Error::kNone;
  TRY(PullBlock());
  output.flags = block->flags;
  direction = block->flags & kSoundReversed ? Direction::kBackward : Direction::kForward;
  return Error::kNone;
}

Error Converter::FindFrames() {
  TRY(BeginStream());
  if (block->frameCount <= 0) TRY(PullBlock());
  output.channelCount = block->channelCount;
  output.sampleRate = block->sampleRate;
  return Error::kNone;
}

Error Converter::PassOn(SoundDataDescriptor** result) {
  *result = std::exchange(block, nullptr);
  return Error::kNone;
}

Error Converter::Deliver(void* samples, int32_t frames, SoundDataDescriptor** result) {
  output.buffer = static_cast<uint8_t*>(samples);
  output.frameCount = frames;
  *result = &output;
  return Error::kNone;
}

const uint8_t* Converter::TakeFrames(int frames, int packetFrames, int frameBytes) {
  const auto bytesOf = [=](int32_t count) { return static_cast<size_t>(count / packetFrames) * frameBytes; };
  // The source's own descriptor is shortened, so the next call carries on from there. With 100
  // frames of 4 bytes, taking 30 forwards returns the old start and moves it on by 120 bytes;
  // backwards it returns byte 280 and leaves the start alone.
  block->frameCount -= frames;
  if (direction == Direction::kBackward) return block->buffer + bytesOf(block->frameCount);
  return std::exchange(block->buffer, block->buffer + bytesOf(frames));
}

int PullLimit(const SoundDataDescriptor& request) {
  // A count of 0 or less sets no limit of its own. A request for 200 gives 200, one for 5,000
  // gives 1,024, which is what the converters' buffers are made for.
  return request.frameCount > 0 ? std::min(request.frameCount, kMaxPullFrames) : kMaxPullFrames;
}

Error CheckChannels(const SoundDataDescriptor& block) {
  return block.channelCount >= 1 && block.channelCount <= kMaxChannels ? Error::kNone : Error::kBadSoundFormat;
}

Error CheckPlainSamples(const SoundDataDescriptor& block) {
  if (block.format != kSoundRaw && block.format != kSoundBigEndian && block.format != kSoundLittleEndian) {
    return Error::kBadSoundCompression;
  }
  return block.sampleSize == 8 || block.sampleSize == 16 ? CheckChannels(block) : Error::kBadSampleSize;
}

}  // namespace hvml::sound

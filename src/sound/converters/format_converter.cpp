// The format converter: changes sample size and sign, and turns blocks that are to be played backwards round.
#include "sound/converters/converter.h"

namespace hvml::sound {
namespace {

struct FormatConverter : Converter {
  Error AttachSource(SoundSourceId id, ComponentInstance newSource) {
    Converter::AttachSource(id, newSource);
    // Decompressors give 8-bit samples only unsigned. Whatever the source settles on can be converted.
    SoundDataDescriptor request = output;
    // An 8-bit output in kSoundLittleEndian is asked for as kSoundRaw, while the output itself
    // keeps its format and the pulls convert to it.
    if (request.sampleSize == 8 && (request.format == kSoundBigEndian || request.format == kSoundLittleEndian)) {
      request.format = kSoundRaw;
    }
    SoundDataDescriptor* offered = nullptr;
    hvml::NegotiateOutputFormat(source, &request, &offered);
    return Error::kNone;
  }

  Error NegotiateOutputFormat(const SoundDataDescriptor* request, SoundDataDescriptor**) {
    // A refusal leaves the output as it was and makes no offer.
    if (request->sampleSize == 16 && request->format != kSoundLittleEndian) return Error::kBadSoundFormat;
    output = *request;
    maxFrames = PullLimit(*request);
    return Error::kNone;
  }

  Error PullSourceData(SoundDataDescriptor** result) {
    TRY(FindFrames());
    // What is delivered is already in playing order, so the consumer must not turn it round again.
    // The direction field still remembers how the block is to be read.
    output.flags &= ~kSoundReversed;
    const bool isAsWanted =
        block->format == output.format && block->sampleSize == output.sampleSize && direction == Direction::kForward;
    // A block without a buffer stands for silence, which is the same in either direction, so there
    // is nothing to convert.
    if (isAsWanted || !block->buffer) return PassOn(result);

    // A block of 2,500 frames at a limit of 1,024 takes three pulls, of 1,024, 1,024 and 452.
    // Played backwards, the first of them takes frames 1,476 to 2,499.
    const int frames = std::clamp(block->frameCount, 0, maxFrames);
    if (frames > 0) {
      // This comes before TakeFrames, so that a refused block is not shortened.
      TRY(CheckPlainSamples(*block));
      const PcmLayout from = PcmLayoutOf(block->format, block->sampleSize);
      const uint8_t* data = TakeFrames(frames, 1, block->channelCount * BytesPerSample(from));
      ConvertPcm(data, from, samples, PcmLayoutOf(output.format, output.sampleSize), frames, block->channelCount,
                 direction);
    }
    return Deliver(samples, frames, result);
  }

  // Room for the largest pull at 16 bits, since PullLimit keeps maxFrames within it; 8-bit output
  // fills half at most.
  int16_t samples[kMaxPullFrames * kMaxChannels];
};

constexpr ComponentRow<FormatConverter> kRows[] = {
    Serves<ComponentOpen, OpenSoundStorage<FormatConverter>>,
    Serves<ComponentClose, CloseStorage<FormatConverter>>,
    Answers<ComponentVersion, 0x10002>,
    Serves<AttachSource, &FormatConverter::AttachSource>,
    Serves<QuerySource, &FormatConverter::QuerySource>,
    Serves<PullSourceData, &FormatConverter::PullSourceData>,
    Serves<NegotiateOutputFormat, &FormatConverter::NegotiateOutputFormat>,
    Serves<StopSources, &FormatConverter::StopSources>,
    Serves<QueueSourceBuffer, &FormatConverter::QueueSourceBuffer>,
};

}  // namespace

extern "C" int32_t FormatConverterDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOrForward<kRows>(block, storage);
}

}  // namespace hvml::sound

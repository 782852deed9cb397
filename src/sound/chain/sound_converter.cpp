// The sound converter: a mixer with one source and, where the mixer cannot give the format itself, a component in
// front.
#include "sound/chain/chain.h"
#include "sound/mixer/mixing.h"
#include "sound/opening.h"
#include "sound/ratio.h"
#include "support/result.h"

namespace hvml {
namespace sound {

/// The input or the output.
struct ConverterSide {
  SoundDataDescriptor format;
  CompressionInfo packing;
};

}  // namespace sound

// `head` is the chain's output end, from which data is pulled, and `source` names the input in its
// mixer. The block is queued by address and refers back to the record, so the record must not
// move.
struct SoundConverterRecord {
  sound::ConverterSide input;
  sound::ConverterSide output;
  sound::OwnedInstance head;
  SoundSourceId source;
  SoundParameterBlock block;
};

namespace sound {
namespace {

constexpr int32_t kUsualBlockFrames = 1024;
constexpr int32_t kWholeBufferFrames = 32764;

Result<ConverterSide> DescribeSide(const SoundDataDescriptor& requested) {
  if (requested.channelCount != 1 && requested.channelCount != 2) return Error::kBadParameter;
  // A rate of 0 on either side would give the rate converter no step to take.
  if (requested.sampleRate == 0) return Error::kBadParameter;
  ConverterSide side = {requested, {.recordSize = sizeof(CompressionInfo)}};
  auto& [format, packing] = side;
  TRY(DescribeSoundCompression(kCompressionByFormat, format.format, format.channelCount, format.sampleSize, &packing));
  if (packing.bytesPerSample != 1 && packing.bytesPerSample != 2) return Error::kBadSampleSize;
  // Both are divisors later, in Run and SizeStep.
  if (packing.samplesPerPacket == 0 || packing.bytesPerFrame == 0) return Error::kBadSoundCompression;

  format.sampleSize = static_cast<int16_t>(packing.bytesPerSample * 8);
  if (format.frameCount == 0) {
    format.frameCount = format.flags & kSoundWholeBuffers ? kWholeBufferFrames : kUsualBlockFrames;
  }
  // Whole packets, and at least one: 1024 frames become 1020 at 6 samples a packet, and 2048 at
  // 2048 samples a packet.
  format.frameCount =
      std::max<int32_t>(RoundDown(format.frameCount, packing.samplesPerPacket), packing.samplesPerPacket);
  // Each conversion brings its own buffer, so the caller's pointer is not kept.
  format.buffer = nullptr;
  return side;
}

/// Opens what turns the mixer's samples into `format`, if anything must, and changes that to what the mixer is to give.
Result<OwnedInstance> OpenEncoder(SoundDataDescriptor& format) {
  // An empty result is no failure: the mixer gives raw samples itself.
  if (format.format == kSoundRaw) return OwnedInstance();
  // These are signed, while raw 8-bit samples are unsigned, so a format converter is enough.
  if (format.sampleSize == 8 && (format.format == kSoundBigEndian || format.format == kSoundLittleEndian)) {
    OwnedInstance converter(OpenFirstWorkingComponentOrZero(kSoundFilterType, kFormatConverterSubtype));
    if (!converter) return Error::kCannotOpenHandler;
    format.format = kSoundRaw;
    return converter;
  }

  // 16-bit big-endian and little-endian output comes this way too, not just compressed formats.
  OwnedInstance compressor(OpenFirstWorkingComponentOrZero(kSoundCompressorType, format.format));
  if (!compressor) return Error::kBadSoundCompression;
  const uint32_t flags = KeyOf(compressor.Get()).flags;
  if (!(flags & (kSoundTakes16 | kSoundTakesUnsigned8))) return Error::kBadSoundFormat;
  format.format = flags & kSoundTakes16 ? kSoundLittleEndian : kSoundRaw;
  format.sampleSize = flags & kSoundTakes16 ? 16 : 8;
  return compressor;
}

Error OpenChain(SoundConverterRecord& converter) {
  SoundDataDescriptor mixed = converter.output.format;
  // The encoder is opened before the mixer because it rewrites `mixed`, the format that the mixer
  // must agree to. The record's own output format keeps what the caller asked for.
  OwnedInstance encoder = TRY(OpenEncoder(mixed));
  TRY(OpenOutputMixer(&mixed, 0, converter.head.Out()));
  TRY(AddMixerSource(converter.head.Get(), &converter.source));
  if (!encoder) return Error::kNone;

  SoundDataDescriptor* offered = nullptr;
  TRY(NegotiateOutputFormat(encoder.Get(), &converter.output.format, &offered));
  TRY(AttachSource(encoder.Get(), converter.source, converter.head.Get()));
  // The mixer is now the encoder's source, so its ownership is let go first; otherwise the
  // assignment would close it under the encoder.
  static_cast<void>(converter.head.Take());
  converter.head = std::move(encoder);
  return Error::kNone;
}

void CopyPackets(const SoundDataDescriptor& block, uint32_t packets, const ConverterSide& output, uint8_t* to) {
  if (block.channelCount >= output.format.channelCount) {
    std::copy_n(block.buffer, packets * output.packing.bytesPerFrame, to);
    return;
  }
  // The output has more channels than the block, so each packet is written twice: A B becomes A A
  // B B.
  const size_t packetBytes = output.packing.bytesPerPacket;
  for (const uint8_t* from = block.buffer; packets > 0; --packets, from += packetBytes) {
    to = std::copy_n(from, packetBytes, to);
    to = std::copy_n(from, packetBytes, to);
  }
}

/// Converts `frames` of the input, or of silence if that is null. Packets beyond `maxPackets` are dropped.
Error Run(SoundConverterRecord& converter, const void* input, uint32_t frames, void* output, uint32_t maxPackets,
          uint32_t& packetsWritten, uint32_t& bytesWritten) {
  // Zeroed first, so that the counts hold on an early error too.
  packetsWritten = bytesWritten = 0;
  converter.block.data.buffer = static_cast<uint8_t*>(const_cast<void*>(input));
  converter.block.data.frameCount = Saturate<int32_t>(frames);
  TRY(QueueSourceBuffer(converter.head.Get(), converter.source, &converter.block, 0));

  const CompressionInfo& packing = converter.output.packing;
  while (true) {
    SoundDataDescriptor* block = nullptr;
    TRY(PullSourceData(converter.head.Get(), &block));
    if (!block || block->frameCount <= 0) break;
    // Only whole packets count: 1000 frames at 6 samples a packet give 166. Once the limit is
    // reached this is 0, but the loop goes on until the chain has no more data.
    const uint32_t packets =
        std::min<uint32_t>(block->frameCount / packing.samplesPerPacket, maxPackets - packetsWritten);
    CopyPackets(*block, packets, converter.output, static_cast<uint8_t*>(output) + bytesWritten);
    // Marks the block as used up, so that the next pull brings new data.
    block->frameCount = 0;
    packetsWritten += packets;
    bytesWritten += packets * packing.bytesPerFrame;
  }
  return converter.block.result < 0 ? static_cast<Error>(converter.block.result) : Error::kNone;
}

struct StepSize {
  uint32_t inputPackets;
  uint32_t inputBytes;
  uint32_t outputBytes;
};

StepSize SizeStep(const SoundConverterRecord& converter, uint32_t inputBytes) {
  const auto& [in, inPacking] = converter.input;
  const auto& [out, outPacking] = converter.output;
  const uint32_t inStep = inPacking.samplesPerPacket;
  const uint32_t outStep = outPacking.samplesPerPacket;

  uint32_t inFrames = math::MultiplyDivide64(inputBytes / inPacking.bytesPerFrame, inStep, 1);
  uint64_t outPackets = 0;
  if (in.sampleRate == out.sampleRate) {
    const auto [shorter, longer] = std::minmax(inStep, outStep);
    // The frames must fill whole packets on both sides. With 1 and 6 samples a packet, 1000 frames
    // become 996, or 166 output packets. With 4 and 6, the product 24 serves as the common
    // multiple.
    inFrames = RoundDown(inFrames, longer % shorter == 0 ? longer : longer * shorter);
    outPackets = inFrames / outStep;
  } else {
    // The extra packet makes room for a fraction: 1000 frames from 22050 to 44100 at one sample a
    // packet give 2001. In 64 bits the addition cannot wrap.
    outPackets = uint64_t{math::MultiplyDivide64(inFrames, out.sampleRate, in.sampleRate)} / outStep + 1;
  }
  const uint32_t inPackets = inFrames / inStep;
  return {inPackets, inPackets * inPacking.bytesPerFrame, Saturate<uint32_t>(outPackets * outPacking.bytesPerFrame)};
}

}  // namespace

Error OpenConverter(const SoundDataDescriptor* input, const SoundDataDescriptor* output, SoundConverter* converter) {
  OwnedObject<SoundConverterRecord> owner(NewObject<SoundConverterRecord>());
  if (!owner) return Error::kOutOfMemory;
  SoundConverterRecord& record = *owner.Get();
  record.input = TRY(DescribeSide(*input));
  record.output = TRY(DescribeSide(*output));
  TRY(OpenChain(record));
  // Rate and volumes are neutral here. Run replaces the buffer and frame count in `data` on each
  // call.
  record.block = {.recordSize = sizeof(SoundParameterBlock),
                  .data = record.input.format,
                  .rateMultiplier = kFixedOne,
                  .leftVolume = kUnitVolume,
                  .rightVolume = kUnitVolume,
                  .quality = kSoundInterpolate,
                  .reference = &record};
  *converter = owner.Take();
  return Error::kNone;
}

Error CloseConverter(SoundConverter converter) {
  DisposeObject(converter);
  return Error::kNone;
}

Error ConverterBufferSizes(SoundConverter converter, uint32_t bytes, uint32_t* inputPackets, uint32_t* inputBytes,
                           uint32_t* outputBytes) {
  StepSize step = SizeStep(*converter, bytes);
  // From 8-bit to 16-bit mono at one rate, 1000 bytes would give 2000, so the second pass takes
  // 500 and gives 1000.
  if (bytes < step.outputBytes)
    step = SizeStep(*converter, math::MultiplyDivide64(step.inputBytes, bytes, step.outputBytes));
  // Not even one packet fits. The caller's results stay unwritten.
  if (step.inputPackets == 0 || step.outputBytes == 0) return Error::kSoundBufferTooSmall;
  *inputPackets = step.inputPackets;
  *inputBytes = step.inputBytes;
  *outputBytes = step.outputBytes;
  return Error::kNone;
}

// Only the source is stopped; the chain stays open for more input.
Error ResetConverter(SoundConverter converter) { return StopSources(converter->head.Get(), 1, &converter->source); }

Error ConvertBuffer(SoundConverter converter, const void* input, uint32_t inputPackets, void* output,
                    uint32_t* outputPackets, uint32_t* outputBytes) {
  const uint32_t frames = math::MultiplyDivide64(inputPackets, converter->input.packing.samplesPerPacket, 1);
  // No packet limit applies, so the output must have room for all that the chain gives, as
  // ConverterBufferSizes estimates it.
  return Run(*converter, input, frames, output, UINT32_MAX, *outputPackets, *outputBytes);
}

Error FinishConversion(SoundConverter converter, void* output, uint32_t* outputPackets, uint32_t* outputBytes) {
  *outputPackets = *outputBytes = 0;
  // The least silence that completes any partial packet. At equal rates and 6 samples a packet, 1
  // sample waiting and 5 added make one packet; with none waiting, 5 make none. At one sample a
  // packet nothing can be left over.
  const uint32_t padding = converter->output.packing.samplesPerPacket - 1;
  return padding == 0 ? Error::kNone : Run(*converter, nullptr, padding, output, 1, *outputPackets, *outputBytes);
}

}  // namespace sound
}  // namespace hvml

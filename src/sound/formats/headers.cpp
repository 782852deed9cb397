// The headers of sound resources and sound files, for hosts that record or import.
#include "core/handles.h"
#include "hvml/files.h"
#include "sound/formats/aiff.h"
#include "sound/formats/formats.h"
#include "sound/formats/sound_resource.h"
#include "support/byte_order.h"
#include "support/fixed_point.h"

namespace hvml::sound {
namespace {

#pragma pack(push, 2)
/// The start of a resource that plays the one header behind it.
struct ResourceHead {
  int16_t format = kResourceWithSynthesizers;
  int16_t synthesizerCount = 1;
  uint16_t synthesizer = kSampledSoundSynthesizer;
  uint32_t initFlags;
  int16_t commandCount = 1;
  // The offset is the size of this very structure, so the command finds the header that
  // StoreResource puts right behind it.
  SoundCommand command = {kPlayBufferCommand | kDataOffsetCommandFlag, 0, sizeof(ResourceHead)};
};
// That is 2 + 2 + 2 + 4 + 2 + 8 bytes. Without the packing, a 4-byte alignment of initFlags would
// put padding in front of it, and the fields would no longer lie where SoundResource::Read looks
// for them.
static_assert(sizeof(ResourceHead) == 20);
#pragma pack(pop)

/// What a header says of each TOVE format, beside its name.
struct ToveMarks {
  FourCc format;
  uint32_t initFlags;
  int16_t compressionId;
  int16_t packetBits;
  int16_t expansionNumber;
};
// The packet bits agree with PackingOf: 2 bytes per packet for 3-to-1, 1 byte for 6-to-1.
constexpr ToveMarks kToveMarks[] = {{kSoundTove3, kChannelTove3, kCompressionTove3, 16, 11},
                                    {kSoundTove6, kChannelTove6, kCompressionTove6, 8, 13}};

const ToveMarks* MarksOf(FourCc format) {
  const ToveMarks* marks = std::ranges::find(kToveMarks, format, &ToveMarks::format);
  return marks == std::end(kToveMarks) ? nullptr : marks;
}

/// What goes into a header for so many bytes of samples.
struct Extent {
  uint32_t packetCount;
  int16_t sampleSize;
};

// Counts in bits and drops an incomplete frame at the end: 4,003 bytes of 16-bit stereo are 32,024
// / 32, so 1,000 frames. For a compressed format the result is in packets. TOVE 3-to-1 in stereo
// takes 4 bytes for a packet of both channels, and gives 1,000 as well.
Result<Extent> MeasureSamples(FourCc format, int16_t channelCount, int16_t sampleSize, uint32_t byteCount) {
  int frameBits = channelCount * sampleSize;
  if (format != kSoundNotCompressed) {
    const CompressionInfo packing = TRY(PackingOf(kCompressionByFormat, format, channelCount, sampleSize));
    frameBits = packing.bytesPerFrame * 8;
    // TOVE keeps the caller's sample size, and other formats take the one that PackingOf reports.
    if (!MarksOf(format)) sampleSize = static_cast<int16_t>(packing.bytesPerSample * 8);
  }
  // No channels or no sample bits would mean dividing by zero below.
  if (frameBits == 0) return Error::kBadParameter;
  return Extent{static_cast<uint32_t>(int64_t{byteCount} * 8 / frameBits), sampleSize};
}

template <typename Header>
Header LongHeader(uint8_t encoding, int16_t channelCount, SoundRate rate, uint8_t baseNote) {
  Header header = {.channelCount = channelCount, .sampleRate = rate, .encoding = encoding, .baseNote = baseNote};
  // The header holds the rate twice, in fixed point and here as an 80-bit number in hertz.
  std::ranges::copy(math::EncodeExtended80(rate / double{kFixedOne}).bytes, header.extendedRate);
  return header;
}

Error StoreResource(Handle resource, uint32_t initFlags, const auto& header, int16_t& storedBytes) {
  const ResourceHead head = {.initFlags = initFlags};
  const ByteSpan bytes = BytesOf(resource);
  // The handle is not resized, so the caller must have made it big enough. If it is too small,
  // nothing is written and storedBytes stays as it was.
  if (bytes.size() < sizeof head + sizeof header) return Error::kBadParameter;
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, &header, sizeof header);
  storedBytes = sizeof head + sizeof header;
  return Error::kNone;
}

Result<SoundResource> ReadResource(Handle resource) {
  if (!resource || !resource.Data()) return Error::kNullHandle;
  return SoundResource::Read(BytesOf(resource));
}

/// Turns a descriptor's count of packets into one of frames.
Result<CompressionInfo> CountFrames(int16_t compressionId, SoundDataDescriptor& sound) {
  const CompressionInfo packing = TRY(PackingOf(compressionId, sound.format, sound.channelCount, sound.sampleSize));
  // Going through uint32_t keeps a count above 2,147,483,647 from being taken as negative. 1,000
  // TOVE packets become 6,000 frames; 400,000,000 would make 2,400,000,000, which stops at the
  // int32_t maximum.
  sound.frameCount = Saturate<int32_t>(uint64_t{static_cast<uint32_t>(sound.frameCount)} * packing.samplesPerPacket);
  return packing;
}

}  // namespace

Error FindSoundHeader(Handle resource, int32_t* offset) {
  *offset = 0;
  *offset = static_cast<int32_t>(TRY(TRY(ReadResource(resource)).FindHeader()));
  return Error::kNone;
}

Error DescribeSoundHeader(Handle resource, SoundDataDescriptor* sound, uint32_t* packetCount, uint32_t* dataOffset) {
  const SoundResource contents = TRY(ReadResource(resource));
  const uint32_t offset = TRY(contents.FindHeader());
  const HeaderContents header = TRY(contents.HeaderAt(offset));
  // HeaderAt lets an unknown encoding pass with only its common fields read, which is too little
  // to describe the sound.
  if (!header.IsKnown()) return Error::kBadSoundFormat;

  *sound = {.format = header.format,
            .channelCount = static_cast<int16_t>(header.channelCount),
            .sampleSize = header.sampleSize,
            .sampleRate = header.sampleRate,
            .frameCount = static_cast<int32_t>(header.packetCount)};
  *packetCount = header.packetCount;
  *dataOffset = offset + header.Bytes();
  // CountFrames finds the packet count in `sound` and puts the frames in its place. Its format
  // replaces the header's, since a compression id such as kCompressionTove3 settles the format
  // whatever the field holds.
  sound->format = TRY(CountFrames(header.compressionId, *sound)).format;
  return Error::kNone;
}

Error SetUpSoundHeader(Handle resource, int16_t channelCount, SoundRate rate, int16_t sampleSize, FourCc format,
                       int16_t baseNote, uint32_t byteCount, int16_t* headerSize) {
  const Extent extent = TRY(MeasureSamples(format, channelCount, sampleSize, byteCount));
  const auto count = static_cast<int32_t>(extent.packetCount);
  const auto note = static_cast<uint8_t>(baseNote);
  uint32_t initFlags = channelCount == 2 ? kChannelStereo : kChannelMono;

  // The standard header has no fields for channels or sample size, so it serves only for 8-bit
  // mono. Other uncompressed sounds take the extended one.
  if (format == kSoundNotCompressed && channelCount == 1 && sampleSize == 8) {
    const SoundHeader header = {.frameCount = count, .sampleRate = rate, .baseNote = note};
    return StoreResource(resource, initFlags, header, *headerSize);
  }
  if (format == kSoundNotCompressed) {
    auto header = LongHeader<ExtendedSoundHeader>(kExtendedSoundHeader, channelCount, rate, note);
    header.frameCount = count;
    header.sampleSize = extent.sampleSize;
    return StoreResource(resource, initFlags, header, *headerSize);
  }

  auto header = LongHeader<CompressedSoundHeader>(kCompressedSoundHeader, channelCount, rate, note);
  header.packetCount = count;
  header.sampleSize = extent.sampleSize;
  // FormatOf knows TOVE by its compression id, so only the other formats need the format field.
  if (const ToveMarks* marks = MarksOf(format)) {
    initFlags |= marks->initFlags;
    header.compressionId = marks->compressionId;
    header.packetBits = marks->packetBits;
    header.expansionNumber = marks->expansionNumber;
  } else {
    header.compressionId = kCompressionByFormat;
    // As a resource stores it, which loading leaves as it is.
    header.format = ByteSwapped(format);
  }
  return StoreResource(resource, initFlags, header, *headerSize);
}

Error WriteAiffHeader(int16_t file, int16_t channelCount, SoundRate rate, int16_t sampleSize, FourCc format,
                      uint32_t byteCount, uint32_t packetCount) {
  Result<Extent> extent = MeasureSamples(format, channelCount, sampleSize, byteCount);
  // With no decompressor to ask, the caller's packet count is used. Otherwise the count worked out
  // from the bytes takes precedence.
  if (extent.error() == Error::kBadSoundCompression) extent = Extent{packetCount, sampleSize};
  TRY(extent.error());

  ByteWriter header;
  WriteAiff({format, channelCount, extent->sampleSize, rate, extent->packetCount}, byteCount, header);
  if (!header.Ok()) return Error::kOutOfMemory;
  auto count = static_cast<int32_t>(header.Size());
  return WriteForkByRefNum(file, &count, header.Written().data());
}

Error ParseAiffHeader(int16_t file, SoundDataDescriptor* sound, uint32_t* packetCount, uint32_t* dataOffset) {
  const auto read = [file](uint32_t offset, ByteSpan bytes) {
    TRY(SetForkMarkByRefNum(file, kPositionFromStart, static_cast<int32_t>(offset)));
    auto count = static_cast<int32_t>(bytes.size());
    return ReadForkByRefNum(file, &count, bytes.data());
  };
  int32_t start = 0;
  // Parsing starts at the file's current mark, so the sound need not lie at the start of the file.
  // The mark is not put back afterwards; dataOffset tells where the samples are.
  TRY(ForkMarkByRefNum(file, &start));
  // The sample size found is rounded up to whole bytes below: 12 bits become (12 + 7) & ~7 = 16.
  const auto [found, offset] = TRY(ReadAiff(read, start));

  *sound = {.format = found.compression == kSoundNotCompressed ? kSoundBigEndian : found.compression,
            .channelCount = found.channelCount,
            .sampleSize = static_cast<int16_t>((found.sampleSize + 7) & ~7),
            .sampleRate = found.sampleRate,
            .frameCount = static_cast<int32_t>(found.packetCount)};
  *packetCount = found.packetCount;
  *dataOffset = offset;
  // If this fails, the outputs are already filled, with packets still in frameCount.
  return CountFrames(kCompressionByFormat, *sound).error();
}

}  // namespace hvml::sound

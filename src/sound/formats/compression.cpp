// How each format packs its frames, and what it is called.
#include <vector>

#include "sound/formats/formats.h"
#include "sound/opening.h"
#include "sound/sound_lock.h"
#include "support/byte_reader.h"

namespace hvml::sound {
namespace {

constexpr int16_t kUncompressedNameId = -16582;
constexpr uint16_t kToveSamplesPerPacket = 6;

/// What the decompressors have answered. Under the sound lock.
std::vector<CompressionInfo> gKnownCompressions;

bool IsSigned(FourCc format) { return format == kSoundBigEndian || format == kSoundLittleEndian; }

// A fixed compression id settles the format by itself; the given format counts in full only for
// the two ids that defer to it. Uncompressed samples lie in between: 8 bits mean kSoundRaw
// whatever was given, while other sizes keep a signed format's byte order and turn the rest, such
// as kSoundRaw, into kSoundBigEndian.
Result<FourCc> FormatOf(int16_t compressionId, FourCc format, int16_t sampleSize) {
  switch (compressionId) {
    case kCompressionVariable:
    case kCompressionByFormat: return format;
    case kCompressionNone:
      if (sampleSize == 8) return kSoundRaw;
      return IsSigned(format) ? format : kSoundBigEndian;
    case kCompressionTove3: return kSoundTove3;
    case kCompressionTove6: return kSoundTove6;
    default: return Error::kBadSoundCompression;
  }
}

Result<CompressionInfo> AskDecompressor(FourCc format) {
  SoundLock lock;
  const auto known = std::ranges::find_if(gKnownCompressions, [=](const auto& info) { return info.format == format; });
  if (known != gKnownCompressions.end()) return *known;

  const OwnedInstance decompressor(OpenInstanceOrZero(FirstCodec(kSoundDecompressorType, format)));
  CompressionInfo info = {.recordSize = sizeof info, .format = format};
  if (!decompressor || Failed(QueryInfo(decompressor.Get(), SoundSourceId::kNone, kSoundInfoCompression, &info))) {
    return Error::kBadSoundCompression;
  }
  // The search above goes by info.format, so an answer that names another format is not kept.
  // Failures are not kept either, and the next call asks again.
  if (info.format == format) gKnownCompressions.push_back(info);
  return info;
}

Result<CompressionInfo> PackingOfOneChannel(FourCc format, int16_t sampleSize) {
  CompressionInfo info = {.recordSize = sizeof info, .format = format};
  if (format == kSoundTove3 || format == kSoundTove6) {
    info.compressionId = format == kSoundTove3 ? kCompressionTove3 : kCompressionTove6;
    // Six one-byte samples of a channel pack into 2 bytes for 3-to-1 and into 1 byte for 6-to-1.
    info.samplesPerPacket = kToveSamplesPerPacket;
    info.bytesPerPacket = format == kSoundTove3 ? 2 : 1;
    info.bytesPerSample = 1;
  } else if (format == kSoundRaw || (IsSigned(format) && sampleSize == 8)) {
    // Signed samples get here only at 8 bits; at other sizes a decompressor is asked. A raw size
    // below 8 bits gives 0 bytes, which MeasureSamples in headers.cpp answers with kBadParameter.
    info.compressionId = kCompressionNone;
    info.samplesPerPacket = 1;
    info.bytesPerPacket = info.bytesPerSample = static_cast<uint16_t>(sampleSize / 8);
  } else {
    return AskDecompressor(format);
  }
  return info;
}

Error CopyName(Handle text, PString& name) {
  // An empty text counts as a missing name, and `name` is then left as it was.
  const std::string_view view = ByteReader(BytesOf(text)).PString();
  if (view.empty()) return Error::kResourceNotFound;
  name.Assign(view);
  return Error::kNone;
}

}  // namespace

Result<CompressionInfo> PackingOf(int16_t compressionId, FourCc format, int16_t channelCount, int16_t sampleSize) {
  CompressionInfo info = TRY(PackingOfOneChannel(TRY(FormatOf(compressionId, format, sampleSize)), sampleSize));
  // Multiplied here because the remembered answers are for one channel. TOVE 3-to-1 in stereo
  // gives 2 * 2 = 4 bytes.
  info.bytesPerFrame = static_cast<uint16_t>(info.bytesPerPacket * channelCount);
  return info;
}

bool IsPlayableSampleSize(int16_t compressionId, FourCc format, int16_t sampleSize) {
  const bool isPlain = compressionId == kCompressionNone || format == kSoundRaw || IsSigned(format);
  return !isPlain || sampleSize == 8 || sampleSize == 16;
}

Error DescribeSoundCompression(int16_t compressionId, FourCc format, int16_t channelCount, int16_t sampleSize,
                               CompressionInfo* info) {
  const int32_t recordSize = std::min<uint32_t>(info->recordSize, sizeof *info);
  info->recordSize = recordSize;
  *info = TRY(PackingOf(compressionId, format, channelCount, sampleSize));
  info->recordSize = recordSize;
  return Error::kNone;
}

// Afterwards a format that needs a decompressor has it opened again at the next question.
void ForgetCompressions() {
  SoundLock lock;
  gKnownCompressions.clear();
}

Error GetCompressionName(FourCc format, PString* name) {
  if (format == kSoundRaw) {
    const Handle text = ResourceByTypeAndIdInChain("STR "_cc, kUncompressedNameId);
    if (!text) TRY(LastResourceError());
    return CopyName(text, *name);
  }
  const Component decompressor = FirstCodec(kSoundDecompressorType, format);
  if (decompressor == Component::kNone) return Error::kBadSoundCompression;
  // Starts empty for DescribeComponent to fill, and is released on return, after CopyName has read
  // it.
  const OwnedHandle text(AllocateHandle(0));
  if (!text) return Error::kOutOfMemory;
  TRY(DescribeComponent(decompressor, nullptr, text.Get(), nullptr, nullptr));
  return CopyName(text.Get(), *name);
}

}  // namespace hvml::sound

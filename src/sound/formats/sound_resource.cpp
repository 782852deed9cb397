/*
 * Parses sound resources and sound headers in memory, and checks what their commands refer to.
 * SoundResource::Read splits the bytes into a synthesizer and a command list without copying them,
 * so they must stay in place while the object is in use. FindHeader and Check rely on HeaderAt,
 * where ReadSoundHeader takes the common fields and passes a long header on to the function for
 * its encoding. An offset past the end gives an empty view, which fails like a header cut short.
 */
#include "sound/formats/sound_resource.h"

namespace hvml::sound {
namespace {

constexpr size_t kSynthesizerEntryBytes = 6;
constexpr size_t kExtendedRateBytes = 10;
constexpr size_t kDescriptorBytes = 28;
constexpr size_t kDoubleBufferHeaderBytes = 28;
constexpr size_t kScheduledHeaderBytes = 94;

void ReadExtendedFields(ByteReader& fields, HeaderContents& header, HeaderPlace place) {
  fields.Skip(3 * sizeof(uint32_t));
  // This header has no format field, so the sample size and the place decide the format.
  header.sampleSize = fields.Little<int16_t>();
  if (header.sampleSize <= 8) {
    header.format = kSoundRaw;
  } else {
    header.format = place == HeaderPlace::kInResource ? kSoundLittleEndian : kSoundBigEndian;
  }
}

void ReadCompressedFields(ByteReader& fields, HeaderContents& header, HeaderPlace place) {
  fields.Skip(sizeof(uint32_t));
  header.format = place == HeaderPlace::kInResource ? fields.Big<FourCc>() : fields.Little<FourCc>();
  fields.Skip(3 * sizeof(uint32_t));
  header.compressionId = fields.Little<int16_t>();
  fields.Skip(2 * sizeof(int16_t));
  header.sampleSize = fields.Little<int16_t>();
}

/// The size of the record that a command writes, or reads further addresses from; 0 if it has none.
size_t RecordBytesOf(uint16_t number) {
  switch (number) {
    case kGetAmplitudeCommand: return sizeof(int16_t);
    case kGetVolumeCommand:
    case kGetClockComponentCommand:
    case kGetRateCommand:
    case kGetRateMultiplierCommand: return sizeof(uint32_t);
    case kLinkComponentsCommand: return kDescriptorBytes;
    case kDoubleBufferCommand: return kDoubleBufferHeaderBytes;
    default: return 0;
  }
}

Error Require(bool condition) { return condition ? Error::kNone : Error::kBadSoundFormat; }

}  // namespace

bool TakesHeader(uint16_t number) {
  return number == kInstallSampleCommand || number == kPlayBufferCommand || number == kContinueCommand ||
         number == kScheduledSoundCommand;
}

bool HeaderContents::IsKnown() const {
  return encoding == kStandardSoundHeader || encoding == kExtendedSoundHeader || encoding == kCompressedSoundHeader;
}

Result<HeaderContents> ReadSoundHeader(ByteReader fields, HeaderPlace place) {
  HeaderContents header;
  header.samplesAddress = fields.Little<uint32_t>();
  if (place == HeaderPlace::kInResource) header.samplesAddress = 0;
  header.packetCount = fields.Little<uint32_t>();
  header.sampleRate = fields.Little<SoundRate>();
  header.loopStart = fields.Little<uint32_t>();
  header.loopEnd = fields.Little<uint32_t>();
  header.encoding = fields.U8();
  header.baseNote = fields.U8();

  if (header.Bytes() == kLongHeaderBytes) {
    // The common fields took 22 bytes, so a long header has 42 more. If they are not all there,
    // the check of `fields` below catches it.
    ByteReader rest = fields.Slice(kLongHeaderBytes - kStandardHeaderBytes);
    // The long headers have their channels where the standard one has its length.
    header.channelCount = static_cast<int32_t>(std::exchange(header.packetCount, rest.Little<uint32_t>()));
    rest.Skip(kExtendedRateBytes);
    (header.encoding == kExtendedSoundHeader ? ReadExtendedFields : ReadCompressedFields)(rest, header, place);
  }
  TRY(Require(fields.Ok()));
  return header;
}

Result<SoundResource> SoundResource::Read(ByteView bytes) {
  SoundResource resource;
  ByteReader fields(bytes);
  resource.bytes_ = bytes;
  resource.format_ = fields.Little<int16_t>();
  // In other formats than kResourceWithSynthesizers this word is read only to step over it.
  const auto synthesizerCount = fields.Little<uint16_t>();
  if (resource.format_ == kResourceWithSynthesizers && synthesizerCount > 0) {
    // The slice takes the whole list off `fields`, so that the command count comes next, though
    // only the first entry is looked at.
    resource.synthesizer_ = fields.Slice(synthesizerCount * kSynthesizerEntryBytes).Little<uint16_t>();
  }
  resource.commands_ = fields.Bytes(fields.Little<uint16_t>() * sizeof(SoundCommand));
  TRY(Require(fields.Ok()));
  return resource;
}

SoundCommand SoundResource::Command(size_t index) const {
  // The index must be below CommandCount(). The braces below fix the order of the three reads,
  // which the arguments of a function call would not.
  ByteReader fields(commands_.subspan(index * sizeof(SoundCommand)));
  return {fields.Little<uint16_t>(), fields.Little<int16_t>(), fields.Little<Word>()};
}

SoundCommand SoundResource::ImpliedCommand() const {
  // Counted from the start of the resource: without a synthesizer list and with one command it is
  // 2 + 2 + 2 + 8 = 14.
  const auto listEnd = static_cast<Word>(commands_.data() + commands_.size() - bytes_.data());
  return {kPlayBufferCommand | kDataOffsetCommandFlag, 0, listEnd};
}

Result<uint32_t> SoundResource::FindHeader() const {
  for (size_t index = 0; index < CommandCount(); ++index) {
    const SoundCommand command = Command(index);
    // Flipping the flag, not clearing it, leaves a bare number only for commands that had it. One
    // whose param2 is an address gains the flag and matches neither number.
    const int number = command.command ^ kDataOffsetCommandFlag;
    if (number != kInstallSampleCommand && number != kPlayBufferCommand) continue;
    // An unreadable header ends the search, even if a later command has a readable one.
    TRY(HeaderAt(command.param2));
    return uint32_t{command.param2};
  }
  return Error::kBadSoundFormat;
}

Error SoundResource::Check(const SoundCommand& command, bool trusted) const {
  const uint16_t number = command.command & ~kDataOffsetCommandFlag;
  const size_t recordBytes = RecordBytesOf(number);
  // Without the flag param2 is no offset, so commands that take an address pass only when trusted.
  if (!(command.command & kDataOffsetCommandFlag)) {
    const bool takesAddress = recordBytes > 0 || TakesHeader(number) || number == kWaveTableCommand;
    return Require(trusted || !takesAddress);
  }
  if (TakesHeader(number)) return CheckHeader(number, command.param2, trusted);
  // A double-buffer record at offset 100 of a 120-byte resource has 20 of its 28 bytes, and fails
  // even when trusted.
  return Require(recordBytes == 0 || (trusted && From(command.param2).size() >= recordBytes));
}

Error SoundResource::CheckHeader(uint16_t number, uint32_t offset, bool trusted) const {
  TRY(HeaderAt(offset));
  if (number != kScheduledSoundCommand) return Error::kNone;

  // A scheduled header ends with the address of its start time's base.
  ByteReader fields(From(offset));
  fields.Skip(kScheduledHeaderBytes - sizeof(uint32_t));
  // Only compared with zero, so its byte order does not matter.
  const uint32_t timeBase = fields.U32();
  return Require(fields.Ok() && (trusted || timeBase == 0));
}

}  // namespace hvml::sound

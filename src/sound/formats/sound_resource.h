// Reading 'snd ' resources and sound headers, which are in host order by the time they get here.
#pragma once

#include "hvml/sound_headers.h"
#include "support/byte_reader.h"
#include "support/result.h"

namespace hvml::sound {

inline constexpr int16_t kResourceWithSynthesizers = 1;
inline constexpr int16_t kResourceWithOneHeader = 2;

inline constexpr size_t kStandardHeaderBytes = 22;
inline constexpr size_t kLongHeaderBytes = 64;

/// Whether a command's second parameter is the address of a sound header.
bool TakesHeader(uint16_t number);

/// Any of the three kinds of header.
struct HeaderContents {
  bool IsKnown() const;
  size_t Bytes() const {
    return IsKnown() && encoding != kStandardSoundHeader ? kLongHeaderBytes : kStandardHeaderBytes;
  }

  uint32_t samplesAddress = 0;
  uint8_t encoding = kStandardSoundHeader;
  FourCc format = kSoundRaw;
  int16_t compressionId = kCompressionNone;
  int32_t channelCount = 1;
  int16_t sampleSize = 8;
  SoundRate sampleRate = 0;
  uint32_t packetCount = 0;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint8_t baseNote = 0;
};

/// Where a header lies. Loading a resource turns the samples of its extended headers into host order, and leaves the
/// format of its compressed ones as stored, most significant byte first; a header given alone has it the other way
/// round. A header in a resource has its samples behind it, whatever its address says, since one that was stored
/// cannot have them anywhere else.
enum class HeaderPlace { kAlone, kInResource };

/// kBadSoundFormat when the header is cut short. Of one whose encoding is unknown, only the common fields are read.
Result<HeaderContents> ReadSoundHeader(ByteReader fields, HeaderPlace place);

class SoundResource {
 public:
  /// kBadSoundFormat when the command list is cut short.
  static Result<SoundResource> Read(ByteView bytes);

  int16_t Format() const { return format_; }
  /// The first that the resource names, if it names any.
  std::optional<uint16_t> Synthesizer() const { return synthesizer_; }
  size_t CommandCount() const { return commands_.size() / sizeof(SoundCommand); }
  SoundCommand Command(size_t index) const;
  /// The command that plays the header behind the list.
  SoundCommand ImpliedCommand() const;

  /// The offset of the first header that a command installs or plays.
  Result<uint32_t> FindHeader() const;
  Result<HeaderContents> HeaderAt(uint32_t offset) const {
    return ReadSoundHeader(From(offset), HeaderPlace::kInResource);
  }
  /// What lies at an offset, if anything.
  ByteView From(uint32_t offset) const { return bytes_.subspan(std::min<size_t>(offset, bytes_.size())); }

  /// kBadSoundFormat for a command whose data lies outside the resource or, unless the resource is `trusted`, one that
  /// would make the channel use an address of the resource's choosing.
  Error Check(const SoundCommand& command, bool trusted) const;

 private:
  Error CheckHeader(uint16_t number, uint32_t offset, bool trusted) const;

  ByteView bytes_;
  int16_t format_ = 0;
  std::optional<uint16_t> synthesizer_;
  ByteView commands_;
};

}  // namespace hvml::sound

// A sound resource is a list of commands, some of which lead to a sound header with samples behind it.
#include <algorithm>

#include "hvml/sound_headers.h"
#include "storage/resources/converters.h"
#include "support/buffer.h"
#include "support/byte_reader.h"
#include "support/field_swapper.h"

namespace hvml::resources {
namespace {

constexpr int16_t kFormatWithDataTypes = 1;
/// A header follows the commands, whether or not one of them names it.
constexpr int16_t kFormatWithOneHeader = 2;

constexpr size_t kEncodingOffset = 20;
constexpr size_t kPlainHeaderBytes = 22;
constexpr size_t kLongHeaderBytes = 64;
constexpr size_t kExtendedRealBytes = 10;

/// The extended and the compressed headers are the long ones.
bool IsLong(uint8_t encoding) { return encoding == kCompressedSoundHeader || encoding == kExtendedSoundHeader; }

void ConvertHeader(ByteSpan header, FieldSwapper::Direction direction) {
  FieldSwapper fields(header, direction);
  // A stored address means nothing; without one, the samples behind the header play.
  std::ranges::fill(fields.Take(sizeof(uint32_t)), 0);
  fields.Longs(4);  // Length or channels, rate, and the loop.
  const uint8_t encoding = fields.Byte();
  fields.Byte();  // The base note.
  if (!IsLong(encoding)) return;

  fields.Long();  // Frames.
  fields.Reverse(kExtendedRealBytes);
  if (encoding == kCompressedSoundHeader) {
    fields.Longs(5);   // Markers, format and three reserved words.
    fields.Shorts(4);  // Compression, packet size, synthesizer and sample size.
  } else {
    fields.Longs(3);   // Markers, instruments and recording data.
    fields.Shorts(2);  // Sample size and padding.
    fields.Longs(3);
  }
}

/// Gathers the offsets that lead to headers, then converts each header once, and none that overlaps one before it.
/// They are taken in the order of their offsets, not of the commands that name them: a header that is converted
/// then lies wholly after every header before it, so the byte that gives its length is one that no other header's
/// conversion has changed, and a write and a load again convert the same headers.
class HeaderConverter {
 public:
  HeaderConverter(ByteSpan data, size_t commandsEnd) : data_(data), commandsEnd_(commandsEnd) {}

  void Add(size_t offset) {
    // Out of memory, the header is left as it is.
    if (offset >= commandsEnd_ && offset < data_.size()) (void)offsets_.Push(offset);
  }

  void ConvertAll(FieldSwapper::Direction direction) {
    std::ranges::sort(offsets_);
    size_t converted = commandsEnd_;
    for (const size_t offset : offsets_) {
      if (offset < converted) continue;
      converted = std::min(offset + HeaderBytesAt(offset), data_.size());
      ConvertHeader(data_.subspan(offset, converted - offset), direction);
    }
  }

 private:
  size_t HeaderBytesAt(size_t offset) const {
    ByteReader reader(data_.subspan(offset));
    reader.Skip(kEncodingOffset);
    return IsLong(reader.U8()) ? kLongHeaderBytes : kPlainHeaderBytes;
  }

  ByteSpan data_;
  size_t commandsEnd_;
  Buffer<size_t> offsets_;
};

}  // namespace

void ConvertSound(ByteSpan data, FieldSwapper::Direction direction) {
  FieldSwapper fields(data, direction);
  const int16_t format = fields.Short();
  const uint16_t dataTypes = fields.Count();
  for (int i = 0; format == kFormatWithDataTypes && i < dataTypes && !fields.AtEnd(); ++i) {
    fields.Short();  // The type.
    fields.Long();   // Its options.
  }

  FieldSwapper commands = fields.Part(fields.Count() * sizeof(SoundCommand));
  HeaderConverter headers(data, fields.Position());
  if (format == kFormatWithOneHeader) headers.Add(fields.Position());
  while (!commands.AtEnd()) {
    const uint16_t command = commands.Count();
    commands.Short();
    const uint32_t offset = commands.Long();
    // A wave table's data is its samples, not a header.
    if (command & kDataOffsetCommandFlag && command != (kDataOffsetCommandFlag | kWaveTableCommand)) {
      headers.Add(offset);
    }
  }
  headers.ConvertAll(direction);
}

}  // namespace hvml::resources

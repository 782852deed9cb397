// A sound resource is a list of commands, some of which lead to a sound header with samples behind it.
#include <algorithm>

#include "hvml/sound_headers.h"
#include "storage/resources/converters.h"
#include "support/buffer.h"
#include "support/field_swapper.h"

namespace hvml::resources {
namespace {

constexpr int16_t kFormatWithDataTypes = 1;
constexpr size_t kExtendedRealBytes = 10;

/// Swaps the samples of an extended header sample by sample; those of 8 bits or less, or more than 32, stay. A unit
/// that the resource's end cuts short stays too.
void SwapSamples(FieldSwapper& fields, uint64_t bytes, uint16_t sampleBits) {
  if (sampleBits <= 8 || sampleBits > 32) return;
  const size_t unit = sampleBits <= 16 ? sizeof(uint16_t) : sizeof(uint32_t);
  const ByteSpan samples = fields.Take((bytes + unit - 1) / unit * unit);
  for (size_t at = 0; at + unit <= samples.size(); at += unit) std::reverse(&samples[at], &samples[at] + unit);
}

/// Converts the header at the start of `data`, and the samples of an extended one; answers how many bytes that took.
size_t ConvertHeader(ByteSpan data, FieldSwapper::Direction direction) {
  FieldSwapper fields(data, direction);
  fields.Long();  // The samples' address. It is kept, but no header that was stored has its samples anywhere else.
  const uint32_t channels = fields.Long();  // For the standard header, its length.
  fields.Longs(3);                          // Rate, and the loop.
  const uint8_t encoding = fields.Byte();
  fields.Byte();  // The base note.

  if (encoding == kCompressedSoundHeader) {
    fields.Long();  // Frames.
    fields.Reverse(kExtendedRealBytes);
    fields.Long();  // Markers.
    // The format is a four-character code, and stays as it is stored.
    fields.Skip(sizeof(uint32_t));
    fields.Longs(3);
    fields.Shorts(4);  // Compression, packet size, synthesizer and sample size.
  } else if (encoding == kExtendedSoundHeader) {
    const uint32_t frames = fields.Long();
    fields.Reverse(kExtendedRealBytes);
    fields.Longs(3);  // Markers, instruments and recording data.
    const uint16_t sampleBits = fields.Count();
    fields.Short();
    fields.Longs(3);
    SwapSamples(fields, uint64_t{sampleBits} / 8 * frames * channels, sampleBits);
  }
  return fields.Position();
}

/// Gathers the offsets that lead to headers, then converts each header once, and none that lies in one before it or
/// in its samples. They are taken in the order of their offsets, not of the commands that name them: a header that is
/// converted then lies wholly after everything converted before it, so each count that it is read by is one that no
/// other conversion has changed, and a write and a load again convert the same headers.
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
      if (offset >= converted) converted = offset + ConvertHeader(data_.subspan(offset), direction);
    }
  }

 private:
  ByteSpan data_;
  size_t commandsEnd_;
  Buffer<size_t> offsets_;
};

}  // namespace

void ConvertSound(ByteSpan data, FieldSwapper::Direction direction) {
  FieldSwapper fields(data, direction);
  const int16_t format = fields.Short();
  // Of the data types, only the first is converted, and the count of the commands follows it.
  if (format == kFormatWithDataTypes && fields.Count() != 0) {
    fields.Short();  // The type.
    fields.Long();   // Its options.
  }

  FieldSwapper commands = fields.Part(fields.Count() * sizeof(SoundCommand));
  HeaderConverter headers(data, fields.Position());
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

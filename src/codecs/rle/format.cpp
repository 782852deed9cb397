/*
 * Reads what stands before the lines of a frame, and works out how long lines and frames can get.
 * Prefix chunks and the header proper start with the same flags and length word, so both readers
 * loop over such words until one lacks the chunk flag.
 */
#include "codecs/rle/format.h"

#include "support/byte_order.h"

namespace hvml::codecs::rle {
namespace {

constexpr size_t kWordBytes = 4;

struct LengthWord {
  uint8_t flags;
  size_t length;  ///< With the word itself.
};

Result<LengthWord> ReadLengthWord(FrameStream& stream) {
  const uint8_t* bytes = stream.Take(kWordBytes);
  if (!bytes) return stream.FailureOrDamage();
  const LengthWord word = {bytes[0], StoredLength(bytes)};
  // A chunk shorter than its own word is refused, since subtracting the word from its unsigned
  // length would wrap around.
  if ((word.flags & kChunkFlag) && word.length < kWordBytes) return Error::kCodecUnimplemented;
  return word;
}

}  // namespace

Result<Layout> Layout::Of(int depthNumber, int width) {
  width = std::max(width, 0);
  switch (const int depth = BitsOfDepth(depthNumber)) {
    case 1: return Layout{depth, width, 2, 16};
    case 2:
    case 4:
    case 8: return Layout{depth, width, 4, 32 / depth};
    case 16:
    case 24:
    case 32: return Layout{depth, width, depth / 8, 1};
    default: return Error::kCodecUnimplemented;
  }
}

int64_t Layout::MostBytesOfLine() const {
  // Where a unit is as short as what it takes to change between kinds of run, short runs cost more than one literal.
  const int units = Units();
  const int forShortRuns = depth == 16 ? (units + 1) / 2 : depth == 1 ? units : 0;
  // Units, two bytes for each literal of up to 127, 4 bytes for the line's start and end, and the
  // extra for short runs. At 16 bits, 100 units give 200 + 2 + 4 + 50 = 256.
  return units * unitBytes + 2 * ((units + kMaxLiteral - 1) / kMaxLiteral) + 4 + forShortRuns;
}

int64_t Layout::MostBytesOfFrame(int height) const { return 16 + std::max(height, 0) * MostBytesOfLine(); }

Result<FrameHeader> ReadHeader(FrameStream& stream, int imageHeight, bool endsByLength, Reading reading) {
  FrameHeader header = {.lineCount = imageHeight};
  LengthWord word = TRY(ReadLengthWord(stream));
  for (; word.flags & kChunkFlag; word = TRY(ReadLengthWord(stream))) {
    const size_t contents = word.length - kWordBytes;
    const uint8_t* tag =
        reading == Reading::kImageMapIfAny && contents >= kWordBytes ? stream.Peek(kWordBytes) : nullptr;
    const bool entersMap = tag && LoadLittle<FourCc>(tag) == kImageMap;
    // The end is set while the stream still stands at the tag, which `contents` includes. Only the
    // tag is then skipped, so the loop goes on with the words inside the chunk.
    if (entersMap) stream.EndAfter(contents);
    if (!stream.Skip(entersMap ? kWordBytes : contents)) return stream.FailureOrDamage();
    header.isImageMap |= entersMap;
  }
  header.flags = word.flags;
  // The word has been read already, so a length of 100 leaves 96 bytes. A length below 4 leaves
  // none.
  if (endsByLength) stream.EndAfter(std::max(word.length, kWordBytes) - kWordBytes);

  const uint8_t* length = stream.Take(2);
  if (!length) return stream.FailureOrDamage();
  const size_t extensionBytes = LoadBig<uint16_t>(length);
  // At most 8 bytes are looked at, but the whole extension is skipped below, however long it is.
  const uint8_t* extension = stream.Peek(std::min<size_t>(extensionBytes, kExtensionBytes));
  if (extension && extensionBytes >= 2) header.startLine = LoadBig<int16_t>(extension);
  // Two bytes are enough for a start line, but the count needs six. A count of 0 keeps the image's
  // height.
  if (extension && extensionBytes >= 6 && LoadBig<uint16_t>(extension + 4))
    header.lineCount = LoadBig<uint16_t>(extension + 4);
  if (!extension || !stream.Skip(extensionBytes)) return stream.FailureOrDamage();
  return header;
}

// Takes the stream by value, so the caller's stays where it is. A chunk of 20 bytes before a frame
// of 100 gives 120.
Result<int32_t> MeasureFrame(FrameStream stream) {
  for (size_t total = 0;;) {
    const LengthWord word = TRY(ReadLengthWord(stream));
    total += word.length;
    if (total > INT32_MAX) return Error::kCodecUnimplemented;
    if (!(word.flags & kChunkFlag)) return static_cast<int32_t>(total);
    if (!stream.Skip(word.length - kWordBytes)) return stream.FailureOrDamage();
  }
}

}  // namespace hvml::codecs::rle

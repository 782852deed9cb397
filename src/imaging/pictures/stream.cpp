/*
 * Pulls a picture's bytes from a source routine in bounded pieces and moves the shared position
 * along. The typed reads go through Fields, which fills one small buffer with Read, so a failure
 * need only be checked after a group of reads.
 */
#include "imaging/pictures/stream.h"

#include "support/checked.h"

namespace hvml::imaging {

void PictureStream::Read(ByteSpan bytes) {
  while (!bytes.empty()) {
    const ByteSpan piece = bytes.first(std::min(bytes.size(), kLargestRead));
    if (Ok()) error_ = source_(context_, piece);
    if (!Ok()) break;
    position_ = WrappingAdd(position_, piece.size());
    bytes = bytes.subspan(piece.size());
  }
  // Something is left only after a failure, and this clears the failed piece as well.
  std::ranges::fill(bytes, 0);
}

void PictureStream::Skip(uint32_t count) {
  while (count > 0 && Ok()) count -= Fields(std::min<size_t>(count, kLargestFields)).Remaining();
}

ByteReader PictureStream::Fields(size_t count) {
  const ByteSpan fields = ByteSpan(fields_).first(count);
  Read(fields);
  return ByteView(fields);
}

PictureHeaderRecord ReadPictureHeader(PictureStream& stream) {
  ByteReader fields = stream.Fields(PictureHeaderRecord::kStoredBytes);
  // Braces evaluate their items from left to right, which keeps the reads in stored order.
  return {fields.I16(), fields.I16(), fields.Fixed(), fields.Fixed(), fields.Rect(), fields.I32()};
}

void SkipExtensionData(PictureStream& stream, uint16_t opcode) {
  constexpr int kEmptyPage = 0x80;
  const int page = opcode >> 8;
  // The high byte counts words: opcode 0x0300 has 6 bytes of data.
  if (page < kEmptyPage) stream.Skip(2 * page);
  if (page > kEmptyPage) stream.Skip(stream.U32());
}

}  // namespace hvml::imaging

/*
 * Serialises a strip that is already planned and trained: both codebooks first, then the blocks
 * that index them. Each chunk's length is patched when its scope ends, so all of its bytes,
 * padding included, must be written before the function returns.
 */
#include "codecs/cvid/strip_writer.h"

namespace hvml::codecs::cvid {
namespace {

/// Each pixel makes up for what the one before it missed.
void WriteIndices(ByteWriter& out, const Vector& word, std::span<const uint32_t> palette) {
  const int u = word[4] - 128, v = word[5] - 128;
  std::array<int, 3> missed = {};
  for (const int y : std::span(word).first<4>()) {
    std::array wanted = {y + 2 * v, y - (u + 2 * v) / 2, y + 2 * u};
    // The clamp keeps a miss from growing without end: 250 with 10 carried over asks for 255, not
    // 260.
    for (int i = 0; i < 3; ++i) wanted[i] = std::clamp(wanted[i] + missed[i], 0, 255);

    const auto missOf = [&](uint32_t color) {
      return std::array<int, 3>{wanted[0] - static_cast<int>(RedOf(color)),
                                wanted[1] - static_cast<int>(GreenOf(color)),
                                wanted[2] - static_cast<int>(BlueOf(color))};
    };
    const auto nearest = std::ranges::min_element(palette, {}, [&](uint32_t color) {
      const auto [red, green, blue] = missOf(color);
      return red * red + green * green + blue * blue;
    });
    out.U8(static_cast<uint8_t>(nearest - palette.begin()));
    // An empty palette has no nearest colour to read; index 0 is written and the carried miss
    // stays as it was.
    if (nearest != palette.end()) missed = missOf(*nearest);
  }
}

void WriteEntry(ByteWriter& out, const StripTask& task, const Vector& word, std::span<const uint32_t> palette) {
  if (task.entryBytes == 4 && !task.isGray) return WriteIndices(out, word, palette);
  // Grey entries stop after four luminances. Colour entries add U and V with the bias of 128 taken
  // off, so 130 is written as 2.
  for (int i = 0; i < task.entryBytes; ++i) out.U8(static_cast<uint8_t>(i < 4 ? word[i] : word[i] - 128));
}

/// A word is reserved when its first bit is needed, which is just when the decoder will read it.
class BitWriter {
 public:
  explicit BitWriter(ByteWriter& out) : out_(out) {}

  void Put(bool bit) {
    if (bitsLeft_ == 0) {
      position_ = out_.Size();
      out_.U32(word_ = 0);
      bitsLeft_ = 32;
    }
    word_ |= uint32_t{bit} << --bitsLeft_;
    // Patching after every bit leaves the word correct wherever the bits stop, so no flush is
    // needed.
    out_.Patch<uint32_t>(position_, word_);
  }

 private:
  ByteWriter& out_;
  size_t position_ = 0;
  uint32_t word_ = 0;
  int bitsLeft_ = 0;
};

}  // namespace

void WriteCodebook(ByteWriter& out, const StripTask& task, bool isV1, const TrainedCodebook& codebook,
                   const EntrySet& changed, std::span<const uint32_t> palette) {
  const auto ifSo = [](bool condition, uint8_t bit) { return condition ? bit : 0; };
  const ChunkScope chunk(out, kCodebook | ifSo(task.isInterStrip, kIsPartial) | ifSo(isV1, kIsV1) |
                                  ifSo(task.entryBytes == 4, kIsIndexed));
  if (changed.none()) return;

  BitWriter present(out);
  for (int entry = 0; entry < kCodebookEntries; ++entry) {
    // A key strip has no presence bits, so its entries must fill the codebook from 0 without gaps,
    // as training a new codebook leaves them.
    if (task.isInterStrip) present.Put(changed[entry]);
    if (changed[entry]) WriteEntry(out, task, codebook.words[entry], palette);
  }
}

void WriteBlocks(ByteWriter& out, const StripTask& task, std::span<const BlockKind> blocks, ByteView v4Indices,
                 ByteView v1Indices) {
  const ChunkId id = task.previous ? kBlocksWithSkips : v4Indices.empty() ? kV1Blocks : kBlocks;
  const ChunkScope chunk(out, id);
  const size_t start = out.Size();

  BitWriter bits(out);
  for (const BlockKind kind : blocks) {
    if (id == kBlocksWithSkips) bits.Put(kind != BlockKind::kSkipped);
    if (kind == BlockKind::kSkipped) continue;
    if (id != kV1Blocks) bits.Put(kind == BlockKind::kV4);

    // A reference, so that taking a block's indices moves that list on for the next block of its
    // kind.
    ByteView& indices = kind == BlockKind::kV4 ? v4Indices : v1Indices;
    const size_t count = kind == BlockKind::kV4 ? 4 : 1;
    out.Bytes(indices.first(count));
    indices = indices.subspan(count);
  }
  // Pads to a whole word. The unsigned difference wraps, which gives the bytes still lacking:
  // after 6 bytes, -6 modulo 4 is 2.
  out.Zeros((start - out.Size()) % 4);
}

}  // namespace hvml::codecs::cvid

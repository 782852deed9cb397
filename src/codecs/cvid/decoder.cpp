/*
 * Draws a frame by copying ready-made tiles. Each strip of a frame has a slot with two codebooks,
 * whose entries are rendered into tiles for the current destination when they are loaded or when
 * the destination changes. Draw goes through the strips twice: ReadCodebooks first brings the
 * slots up to date, then the blocks are painted by a function chosen for the pixel size and scale.
 * The slots outlive the frame, because later frames may update only some of their entries. Start
 * has to succeed first, since it gives the codebooks their tile memory.
 */
#include "codecs/cvid/decoder.h"

#include <optional>

namespace hvml::codecs::cvid {
namespace {

// Tile memory is sized for 4-byte pixels at double size, so a change of destination needs no new
// allocation.
constexpr Rendering kLargestRendering = {.format = PixelFormat::kArgb, .scale = Scale::kDouble};
constexpr int kStripRectBytes = 8;

struct Chunk {
  uint8_t id;
  ByteReader body;
};

/// The next chunk with an id from `first` to `last`. One that claims more than there is gets what there is.
std::optional<Chunk> FindChunk(ByteReader& chunks, int first, int last) {
  while (chunks.Holds(kChunkHeaderBytes)) {
    const uint8_t id = chunks.U8();
    const uint32_t length = chunks.U24();
    // The length counts the header too, so a chunk of 20 bytes has a body of 16. Anything shorter
    // than the header would wrap round in the subtraction below.
    if (length < kChunkHeaderBytes) break;
    const ByteReader body = chunks.Slice(std::min<size_t>(length - kChunkHeaderBytes, chunks.Remaining()));
    if (id >= first && id <= last) return Chunk{id, body};
  }
  chunks.Fail();
  return std::nullopt;
}

/// The blocks of a strip, and the words of bits that are strewn among them.
class BlockReader {
 public:
  explicit BlockReader(ByteView data) : next_(data.data()), end_(data.data() + data.size()) {}

  /// Past the end of the data every bit is clear.
  bool Bit() {
    // A word is fetched only when a bit is wanted, from the same place that Take reads. Bits and
    // indices must therefore be asked for in exactly the order in which they are stored. The
    // highest bit comes first.
    if (bitsLeft_ == 0) {
      const uint8_t* word = Take(sizeof bits_);
      bits_ = word ? LoadBig<uint32_t>(word) : 0;
      bitsLeft_ = 32;
    }
    return bits_ >> --bitsLeft_ & 1;
  }

  // When too little is left, the rest is given up as well, so that further reads find nothing
  // instead of starting in the middle of something.
  const uint8_t* Take(ptrdiff_t count) {
    if (end_ - next_ >= count) return std::exchange(next_, next_ + count);
    next_ = end_;
    return nullptr;
  }

 private:
  const uint8_t* next_;
  const uint8_t* end_;
  uint32_t bits_ = 0;
  int bitsLeft_ = 0;
};

// Columns and rows count blocks, not pixels. The tiles belong to the strip's slot.
struct Strip {
  uint8_t id;  ///< Of its chunk of blocks.
  ByteView blocks;
  int columns;
  int rows;
  const uint8_t* v4Tiles;
  const uint8_t* v1Tiles;
};

// kSide is the side of a block in destination pixels: 4 at actual size, 8 doubled, 2 halved. Both
// parameters are constants, so each copy has a fixed length; with 4-byte pixels and a side of 8 a
// line is 32 bytes and a block 256.
template <int kPixelBytes, int kSide>
struct BlockPainter {
  static constexpr int kLineBytes = kSide * kPixelBytes;
  static constexpr int kBlockBytes = kSide * kLineBytes;
  static constexpr int kHalfSide = kSide / 2, kHalfLineBytes = kLineBytes / 2;

  static void PaintV1(const uint8_t* tile, uint8_t* to, ptrdiff_t rowBytes) {
#pragma GCC unroll 8
    for (int y = 0; y < kSide; ++y) std::memcpy(to + y * rowBytes, tile + y * kLineBytes, kLineBytes);
  }

  // Each index fills one quarter, in the order top left, top right, bottom left, bottom right.
  static void PaintV4(const uint8_t* tiles, const uint8_t* indices, uint8_t* to, ptrdiff_t rowBytes) {
#pragma GCC unroll 4
    for (int quarter = 0; quarter < 4; ++quarter) {
      // At half size a quarter is one pixel, but a V4 tile still holds four, one for each quarter
      // it may be used in. With 4-byte pixels, index 3 in quarter 2 is at 3 * 16 + 2 * 4 = 56. At
      // the other sizes a tile is just a quarter of a block.
      const uint8_t* tile = kSide == 2 ? tiles + indices[quarter] * kBlockBytes + quarter * kPixelBytes
                                       : tiles + indices[quarter] * (kBlockBytes / 4);
      uint8_t* corner = to + quarter / 2 * kHalfSide * rowBytes + quarter % 2 * kHalfLineBytes;
#pragma GCC unroll 4
      for (int y = 0; y < kHalfSide; ++y) std::memcpy(corner + y * rowBytes, tile + y * kHalfLineBytes, kHalfLineBytes);
    }
  }

  static void Paint(const Strip& strip, bool isV4, const uint8_t* indices, uint8_t* to, ptrdiff_t rowBytes) {
    isV4 ? PaintV4(strip.v4Tiles, indices, to, rowBytes)
         : PaintV1(strip.v1Tiles + *indices * kBlockBytes, to, rowBytes);
  }

  // Paints a whole block aside and copies the part that lies within the target. The caller must
  // see to it that the width and height left are above 0, since a negative width would become a
  // huge length.
  [[gnu::noinline]] static void PaintCut(const Strip& strip, bool isV4, const uint8_t* indices, const Target& part) {
    uint8_t block[kBlockBytes];
    Paint(strip, isV4, indices, block, kLineBytes);
    for (int y = 0; y < std::min(part.height, kSide); ++y) {
      std::memcpy(part.origin + y * part.rowBytes, block + y * kLineBytes, std::min(part.width, kSide) * kPixelBytes);
    }
  }

  static void DrawStrip(const Strip strip, const Target target) {
    BlockReader reader(strip.blocks);
    for (int top = 0; top < std::min(strip.rows * kSide, target.height); top += kSide) {
      uint8_t* row = target.origin + top * target.rowBytes;
      // The last left edge at which a block still fits. In a target 10 wide with a side of 4 this
      // is 6, so the blocks at 0 and 4 are whole and the one at 8 is cut. In a row cut at the
      // bottom, -1 sends every block to PaintCut.
      const int wholeWidth = top + kSide <= target.height ? target.width - kSide : -1;
      // Blocks beyond the right edge are read though not painted, or the next row would begin at
      // the wrong bits and indices.
      for (int left = 0; left < strip.columns * kSide; left += kSide) {
        // A clear bit leaves the pixels as the target already has them. It must be read before the
        // bit that tells V4 from V1.
        if (strip.id == kBlocksWithSkips && !reader.Bit()) continue;
        const bool isV4 = strip.id != kV1Blocks && reader.Bit();
        const uint8_t* indices = reader.Take(isV4 ? 4 : 1);
        if (!indices) return;
        if (left <= wholeWidth) {
          Paint(strip, isV4, indices, row + left * kPixelBytes, target.rowBytes);
        } else if (left < target.width) {
          PaintCut(strip, isV4, indices,
                   {row + left * kPixelBytes, target.rowBytes, target.width - left, target.height - top});
        }
      }
    }
  }
};

template <int kPixelBytes>
auto StripDrawerFor(Scale scale) {
  return scale == Scale::kActual   ? BlockPainter<kPixelBytes, 4>::DrawStrip
         : scale == Scale::kDouble ? BlockPainter<kPixelBytes, 8>::DrawStrip
                                   : BlockPainter<kPixelBytes, 2>::DrawStrip;
}

// Any size other than 4 or 2 is taken as 1; Draw has already turned away a size of 0.
auto ChooseStripDrawer(const Rendering& rendering) {
  const int bytes = rendering.PixelBytes();
  return (bytes == 4 ? StripDrawerFor<4> : bytes == 2 ? StripDrawerFor<2> : StripDrawerFor<1>)(rendering.scale);
}

}  // namespace

bool Decoder::Start() {
  if (!tiles_.empty()) return true;
  const auto bytesOf = [](bool isV1) { return kCodebookEntries * kLargestRendering.TileBytes(isV1); };
  if (!tiles_.Resize(kMaxStrips * (bytesOf(false) + bytesOf(true)))) return false;
  uint8_t* next = tiles_.data();
  // One buffer is cut into consecutive pieces, V4 and then V1 for each slot. The codebooks hold
  // bare pointers into it, so it must not be resized afterwards.
  for (Slot& slot : slots_) {
    for (const bool isV1 : {false, true}) slot.codebooks[isV1].tiles = std::exchange(next, next + bytesOf(isV1));
  }
  return true;
}

void Decoder::Draw(ByteView frame, const Rendering& rendering, const Target& target) {
  ByteReader header(frame);
  const uint8_t flags = header.U8();
  ByteReader strips(frame.first(std::min<size_t>(header.U24(), frame.size())));
  strips.Skip(kFrameHeaderBytes - sizeof(uint16_t));
  // There is one slot for each strip, and kMaxStrips of them.
  const int stripCount = std::min<int>(strips.U16(), kMaxStrips);
  if (flags > kInterFrame || rendering.PixelBytes() == 0 || tiles_.empty()) return;
  // The reader is passed by value, so here it still stands before the first strip for the second
  // pass.
  if (!ReadCodebooks(strips, stripCount, flags == kKeyFrame, rendering)) return;

  const auto drawStrip = ChooseStripDrawer(rendering);
  for (int i = 0, top = 0; i < stripCount && top < target.height; ++i) {
    // Needs no test, because ReadCodebooks has already found this many strips in the same data.
    ByteReader strip = FindChunk(strips, kKeyStrip, kInterStrip)->body;
    const Rect rect = strip.Rect();
    const std::optional<Chunk> blocks = FindChunk(strip, kBlocks, kV1Blocks);
    // A negative height would move the next strip back up, above the target.
    if (!blocks || rect.Height() < 0) return;

    const auto& [v4, v1] = slots_[i].codebooks;
    drawStrip(
        {blocks->id, blocks->body.Rest(), rect.Width() / kBlockSide, rect.Height() / kBlockSide, v4.tiles, v1.tiles},
        {target.origin + top * target.rowBytes, target.rowBytes, target.width, target.height - top});
    // From image to destination pixels: a strip 60 high takes 120 rows when doubled and 30 when
    // halved, with blocks of 4.
    top += rect.Height() * rendering.BlockSide() / kBlockSide;
  }
}

bool Decoder::ReadCodebooks(ByteReader strips, int stripCount, bool isKeyFrame, const Rendering& rendering) {
  for (int i = 0; i < stripCount; ++i) {
    std::optional<Chunk> strip = FindChunk(strips, kKeyStrip, kInterStrip);
    if (!strip) return false;

    Slot& slot = slots_[i];
    // In a key frame such a strip updates the codebooks of the strip above, not those its slot has
    // from an earlier frame. The slot above was brought to this rendering in the previous pass, so
    // its tiles can be copied as they are.
    if (isKeyFrame && i > 0 && strip->id == kInterStrip) {
      slot.rendering = rendering;
      for (const bool isV1 : {false, true}) {
        const Codebook& above = slots_[i - 1].codebooks[isV1];
        // Only the entries are assigned. Copying the whole Codebook would make both slots share
        // one piece of tile memory.
        slot.codebooks[isV1].entries = above.entries;
        std::memcpy(slot.codebooks[isV1].tiles, above.tiles, kCodebookEntries * rendering.TileBytes(isV1));
      }
    }
    // Must come before Load, which remakes only the tiles of entries that are in the chunk.
    Refresh(slot, rendering);

    // A V4 codebook and then a V1 codebook. The first may be missing; a second V4 codebook is passed over.
    strip->body.Skip(kStripRectBytes);
    for (const bool isSecond : {false, true}) {
      const std::optional<Chunk> chunk = FindChunk(strip->body, kCodebook, kCodebook | kIsPartial | kIsV1 | kIsIndexed);
      if (!chunk) return false;
      const bool isV1 = chunk->id & kIsV1;
      if (isSecond && !isV1) break;
      // A key strip must bring full codebooks and an inter strip partial ones. The comparison is
      // with a bool, so kIsPartial has to be the lowest bit.
      if ((chunk->id & kIsPartial) != (strip->id == kInterStrip)) return false;
      Load(slot, chunk->id, chunk->body);
      if (isV1) break;
    }
  }
  return true;
}

void Decoder::Refresh(Slot& slot, const Rendering& rendering) {
  // Stores the new rendering and compares the old one in a single step; equal means that the tiles
  // still fit.
  if (std::exchange(slot.rendering, rendering) == rendering) return;
  for (const bool isV1 : {false, true}) {
    const TileMaker makeTile = ChooseTileMaker(rendering, isV1);
    uint8_t* tile = slot.codebooks[isV1].tiles;
    for (const Entry& entry : slot.codebooks[isV1].entries) {
      if (rendering.CanRender(entry.isIndexed)) makeTile(entry, rendering, tile);
      // Steps on even when the entry was not rendered, so that each tile stays at its index times
      // the tile size.
      tile += rendering.TileBytes(isV1);
    }
  }
}

void Decoder::Load(Slot& slot, uint8_t id, ByteReader body) {
  const bool isV1 = id & kIsV1, isIndexed = id & kIsIndexed;
  if (!slot.rendering.CanRender(isIndexed)) return;
  const TileMaker makeTile = ChooseTileMaker(slot.rendering, isV1);
  const int tileBytes = slot.rendering.TileBytes(isV1);

  Codebook& codebook = slot.codebooks[isV1];
  uint32_t present = 0;
  for (int index = 0; index < kCodebookEntries; ++index, present <<= 1) {
    // In a partial codebook a word of bits precedes each group of 32 entries, highest bit first:
    // 0xA0000000 brings entries 0 and 2 of the group and leaves the others as they were. A full
    // codebook has no such words.
    if (index % 32 == 0) present = id & kIsPartial ? body.U32() : UINT32_MAX;
    if (!(present >> 31)) continue;
    const ByteView bytes = body.Bytes(isIndexed ? 4 : 6);
    // Data that ends early keeps the entries loaded so far, and does not count as a failure.
    if (bytes.empty()) return;

    Entry& entry = codebook.entries[index] = {.y = {bytes[0], bytes[1], bytes[2], bytes[3]}, .isIndexed = isIndexed};
    if (!isIndexed) {
      // The bytes are signed: 0xF0 is -16.
      entry.u = static_cast<int8_t>(bytes[4]);
      entry.v = static_cast<int8_t>(bytes[5]);
    }
    makeTile(entry, slot.rendering, codebook.tiles + index * tileBytes);
  }
}

}  // namespace hvml::codecs::cvid

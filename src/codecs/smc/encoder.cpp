/*
 * Turns rows of 4 x 4 blocks into opcodes by collecting neighbouring blocks in one pending run,
 * which is written out when the next block does not fit it. A block is tried as a skip, a repeat
 * and a repeated pair before its colours are spelled out. The rings mirror the colour sets that a
 * decoder will hold, so that a set can be named by its entry. BeginFrame must come before a
 * frame's rows, as it sizes the buffers and empties the rings; no run outlives its row.
 */
#include "codecs/smc/encoder.h"

namespace hvml::codecs::smc {
namespace {

// The count runs from 1 to 16, or it would spill into the form's bit. Three blocks of four colours
// in the second form give 5 << 5 | 0x10 | 2, which is 0xB2.
uint8_t Opcode(RunType type, int form, int count) {
  return static_cast<uint8_t>(static_cast<int>(type) << 5 | form | (count - 1));
}

RunType TypeForColors(int count) {
  return count == 2   ? RunType::kTwoColors
         : count <= 4 ? RunType::kFourColors
         : count <= 8 ? RunType::kEightColors
                      : RunType::kSixteenColors;
}

}  // namespace

Encoder::Colors Encoder::Colors::Of(const Block& block) {
  Colors colors = {};
  for (const uint8_t color : block) {
    if (colors.PlaceOf(color) == colors.count) colors.indices[colors.count++] = color;
  }
  return colors;
}

// A missing colour gives `count`, the place where Of and Merge then append it.
int Encoder::Colors::PlaceOf(uint8_t color) const {
  return static_cast<int>(std::find(indices.begin(), indices.begin() + count, color) - indices.begin());
}

// With a limit of 0 this succeeds only if no colour is missing, which is how FindSet tests a set
// that can no longer grow.
bool Encoder::Colors::Merge(const Colors& other, int limit) {
  Colors merged = *this;
  for (const uint8_t color : std::span(other.indices).first(other.count)) {
    if (merged.PlaceOf(color) < merged.count) continue;
    if (merged.count >= limit) return false;
    merged.indices[merged.count++] = color;
  }
  *this = merged;
  return true;
}

Error Encoder::BeginFrame(int width, bool isTemporal) {
  width_ = width;
  // Both claims stand until AddBlock takes a skip or a repeat and clears them, so the flags are
  // final only after the last row.
  flags_ = kFlagNoSkips | kFlagNoRepeats | (isTemporal ? kFlagTemporal : 0);
  unchangedBlocks_ = 0;
  std::ranges::fill(setsStored_, 0);
  for (Buffer<CachedSet>& cache : caches_) {
    if (!cache.Resize(kRingEntries)) return Error::kOutOfMemory;
  }
  return blocks_.Resize(BlocksIn(width)) && previousBlocks_.Resize(BlocksIn(width)) ? Error::kNone
                                                                                    : Error::kOutOfMemory;
}

void Encoder::ForgetOutput() {
  for (Buffer<CachedSet>& cache : caches_) {
    for (CachedSet& set : cache) set.writtenAt.reset();
  }
}

/// What lies outside the image takes the block's first index, which adds no colour.
void Encoder::Gather(const Lines& from, int lines, Buffer<Block>& blocks) const {
  for (int column = 0; column < std::ssize(blocks); ++column) {
    const uint8_t* corner = from.first + column * kBlockSide;
    // At a width of 10, column 2 has min(10 - 8, 4) = 2 pixels to a line.
    const int width = std::min(width_ - column * kBlockSide, kBlockSide);
    blocks[column].fill(*corner);
    for (int y = 0; y < lines; ++y) std::copy_n(corner + y * from.rowBytes, width, &blocks[column][y * kBlockSide]);
  }
}

void Encoder::WriteRow(ByteWriter& out, const Lines& source, const Lines* previous, int lines) {
  Gather(source, lines, blocks_);
  if (previous) Gather(*previous, lines, previousBlocks_);
  for (int column = 0; column < std::ssize(blocks_);) {
    if (column == width_ / kBlockSide) FlushRun(out);  // The block that the edge cuts stands alone.
    column += AddBlock(out, column, previous && blocks_[column] == previousBlocks_[column]);
  }
  // Runs refer to their blocks by column, and the next row overwrites blocks_.
  FlushRun(out);
}

/// Answers how many blocks it took.
int Encoder::AddBlock(ByteWriter& out, int column, bool isUnchanged) {
  if (isUnchanged) {
    flags_ &= ~kFlagNoSkips;
    ++unchangedBlocks_;
    Extend(out, RunType::kSkip, column);
    return 1;
  }

  const Colors colors = Colors::Of(blocks_[column]);
  // A pending run also proves that this row has a block to the left to compare with.
  const bool mayRepeat = colors.count > 1 && run_.count > 0 && run_.type != RunType::kSkip;
  if (mayRepeat && blocks_[column] == blocks_[column - 1]) {
    flags_ &= ~kFlagNoRepeats;
    Extend(out, RunType::kRepeat, column);
    return 1;
  }
  if (mayRepeat && StartsRepeatedPair(column)) {
    flags_ &= ~kFlagNoRepeats;
    Extend(out, RunType::kRepeatPair, column);
    return 2;
  }
  Extend(out, colors.count == 1 ? RunType::kFill : TypeForColors(colors.count), column, colors);
  return 1;
}

bool Encoder::StartsRepeatedPair(int column) const {
  // Both blocks of the pair must be whole: the one that the edge cuts is left out.
  if (column < 2 || column + 1 >= width_ / kBlockSide) return false;
  if (blocks_[column] != blocks_[column - 2] || blocks_[column + 1] != blocks_[column - 1]) return false;
  // In a temporal frame both blocks to the left must belong to the pending run, which is no skip;
  // a run of one block does not show that for the second.
  return run_.type == RunType::kRepeatPair || !(flags_ & kFlagTemporal) || run_.count > 1;
}

void Encoder::Extend(ByteWriter& out, RunType type, int column, const Colors& colors) {
  const bool hasRoom =
      run_.count > 0 && run_.type == type && run_.count < (type <= RunType::kFill ? kMaxLongRun : kMaxShortRun);
  const bool sharesColors = type == RunType::kFill || HasColorSet(type);
  // Room is checked first because Merge adds the block's colours to the run, which must not happen
  // to a run that is about to be flushed.
  if (!hasRoom || (sharesColors && !run_.colors.Merge(colors, type == RunType::kFill ? 1 : SetSize(type)))) {
    FlushRun(out);
    run_ = {type, column, 0, colors};
  }
  ++run_.count;
}

void Encoder::FlushRun(ByteWriter& out) {
  if (run_.count == 0) return;
  if (HasColorSet(run_.type)) {
    WriteColorRun(out);
  } else if (run_.count <= kMaxShortRun) {
    out.U8(Opcode(run_.type, 0, run_.count));
  } else {
    // Forty fills become 0x70 and then 39.
    out.U8(Opcode(run_.type, kSecondForm, 1));
    out.U8(static_cast<uint8_t>(run_.count - 1));
  }

  if (run_.type == RunType::kFill) out.U8(run_.colors.indices[0]);
  if (run_.type == RunType::kSixteenColors) out.Bytes({blocks_[run_.first].data(), run_.count * sizeof(Block)});
  run_.count = 0;
}

/// A set of the ring that holds the run's colours, or can be amended to. The run takes that set's order.
std::optional<uint8_t> Encoder::FindSet(ByteWriter& out) {
  const int ring = RingOf(run_.type);
  for (int entry = 0; entry < std::min(setsStored_[ring], kRingEntries); ++entry) {
    CachedSet& set = caches_[ring][entry];
    if (!set.colors.Merge(run_.colors, set.writtenAt ? SetSize(run_.type) : 0)) continue;
    // Merge only appends, so blocks already written with this set keep their places.
    for (int place = 0; set.writtenAt && place < set.colors.count; ++place) {
      out.Patch<uint8_t>(*set.writtenAt + place, set.colors.indices[place]);
    }
    run_.colors = set.colors;
    return static_cast<uint8_t>(entry);
  }
  return std::nullopt;
}

void Encoder::WriteColorRun(ByteWriter& out) {
  if (const std::optional<uint8_t> entry = FindSet(out)) {
    out.U8(Opcode(run_.type, kSecondForm, run_.count));
    out.U8(*entry);
  } else {
    out.U8(Opcode(run_.type, 0, run_.count));
    const int ring = RingOf(run_.type);
    // The opcode is already out, so Size() is where the set's first colour will stand. The 257th
    // set replaces entry 0.
    caches_[ring][setsStored_[ring]++ % kRingEntries] = {run_.colors, out.Size()};
    out.Bytes(std::span(run_.colors.indices).first(SetSize(run_.type)));
  }

  const int bits = BitsPerPixel(run_.type);
  for (const Block& block : std::span(&blocks_[run_.first], run_.count)) {
    uint64_t places = 0;
    for (const uint8_t color : block) places = places << bits | run_.colors.PlaceOf(color);
    if (run_.type == RunType::kEightColors) places = StoredOctetPlaces(places);
    for (int word = bits - 1; word >= 0; --word) out.U16(static_cast<uint16_t>(places >> 16 * word));
  }
}

}  // namespace hvml::codecs::smc

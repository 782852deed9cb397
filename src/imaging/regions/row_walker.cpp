/*
 * Moves a one-row mask through a region by inverting it at each scan line passed; inverting twice
 * restores it, so the same step serves both directions.
 */
#include "imaging/regions/row_walker.h"

namespace hvml::imaging {
namespace {

// Needs first < end. For 3 to 13, bytes 0 and 1 are flipped whole, then the top three bits of the
// one and the low three of the other are flipped back.
void InvertBits(ByteSpan row, int first, int end) {
  const int firstByte = first / 8;
  const int lastByte = (end - 1) / 8;
  for (int i = firstByte; i <= lastByte; ++i) row[i] ^= 0xFF;
  // Undo what lies before the first bit and behind the last.
  row[firstByte] ^= ~(0xFF >> first % 8);
  row[lastByte] ^= 0x7F >> (end - 1) % 8;
}

}  // namespace

RegionRowWalker::RegionRowWalker(const RegionView& region, ByteSpan mask, int left, int right, int origin)
    : lines_(region), mask_(mask), left_(std::max(left, origin)), right_(right), origin_(origin) {
  std::ranges::fill(mask_, 0);
}

void RegionRowWalker::Seek(int y) {
  while (!lines_.AtStart() && lines_.PreviousY() > y) Invert(lines_.Retreat());
  while (!lines_.AtEnd() && lines_.NextY() <= y) Invert(lines_.Advance());
}

void RegionRowWalker::Invert(ScanLineCursor::Columns columns) {
  // A last column without a partner is ignored.
  for (size_t i = 0; i + 1 < columns.size(); i += 2) {
    const int first = std::max<int>(columns[i], left_);
    const int end = std::min<int>(columns[i + 1], right_);
    if (first < end) InvertBits(mask_, first - origin_, end - origin_);
  }
}

}  // namespace hvml::imaging

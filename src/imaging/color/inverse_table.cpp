#include "imaging/color/inverse_table.h"

#include <cstdlib>
#include <numeric>

#include "imaging/color/standard_tables.h"
#include "pixels/device_colors.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::imaging {
namespace {

using Colors = std::span<const ColorTableEntry>;

constexpr int kLevelCount = 256;

/// The grey ramps and most callers' tables number their entries where a device keeps flags. A number reserves nothing.
bool IsReserved(Colors colors, size_t index) {
  const bool numbered = colors.size() > 1 && (colors[1].value & 1);
  return (colors[index].value & kColorIsReserved) && !(numbered && colors[index].value == index);
}

bool AreAllGray(Colors colors) {
  for (size_t i = 0; i < colors.size(); ++i) {
    if (!IsGray(colors[i].rgb) && !IsReserved(colors, i)) return false;
  }
  return true;
}

/// Of 256 levels.
int GrayLevelOf(const RgbColor& color) {
  return static_cast<int>(pixels::LuminanceSum(color.red, color.green, color.blue) / pixels::kLuminanceWeights >> 8);
}

int SumOfDifferences(const RgbColor& a, const RgbColor& b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

/// Gives each level the entry whose own level is nearest; of two, the darker.
void ChooseGrayLevels(Colors colors, InverseTableTail& tail) {
  // A ramp runs from white to black, so its ends stand in for those two.
  std::optional<uint8_t> owners[kLevelCount];
  owners[0] = colors.size() - 1;
  owners[kLevelCount - 1] = 0;
  for (int i = colors.size() - 1; i >= 0; --i) {
    if (!IsReserved(colors, i)) owners[colors[i].rgb.red >> 8] = i;
  }

  for (int level = 0, below = 0, above = 0; level < kLevelCount; ++level) {
    if (owners[level]) below = level;
    while (above < level || !owners[above]) ++above;
    const uint8_t index = *owners[level - below <= above - level ? below : above];
    tail.links[level] = index;
    tail.grayLevels[level] = static_cast<uint8_t>(colors[index].rgb.red);
  }
}

void FillGrayTable(Colors colors, int resolution, ByteSpan cells, InverseTableTail& tail) {
  tail.flags = kGrayInverseTable;
  if (!colors.empty()) ChooseGrayLevels(colors, tail);
  for (size_t cell = 0; cell < cells.size(); ++cell) {
    const auto component = [&](int place) -> uint16_t { return cell >> place * resolution << (16 - resolution); };
    cells[cell] = tail.links[GrayLevelOf({component(2), component(1), component(0)})];
  }
}

/// Spreads entries through the colour cube breadth first, so that each cell gets the one fewest steps away.
class CubeFlood {
 public:
  CubeFlood(int resolution, ByteSpan cells) : resolution_(resolution), cells_(cells) {}

  Error Prepare() {
    if (!queue_.Resize(cells_.size())) return Error::kNoMemoryForColorQueue;
    return taken_.Resize(cells_.size()) ? Error::kNone : Error::kOutOfMemory;
  }

  /// False when the cell is taken already.
  bool Claim(size_t cell, uint8_t index) {
    if (std::exchange(taken_[cell], true)) return false;
    cells_[cell] = index;
    queue_[queued_++] = cell;
    return true;
  }

  void Spread() {
    const int last = (1 << resolution_) - 1;
    for (size_t next = 0; next < queued_; ++next) {
      const int cell = queue_[next];
      for (const int shift : {0, resolution_, 2 * resolution_}) {
        const int position = cell >> shift & last;
        if (position < last) Claim(cell + (1 << shift), cells_[cell]);
        if (position > 0) Claim(cell - (1 << shift), cells_[cell]);
      }
    }
  }

 private:
  int resolution_;
  ByteSpan cells_;
  Buffer<bool> taken_;
  Buffer<uint16_t> queue_;
  size_t queued_ = 0;
};

void SeedCube(Colors colors, int resolution, ByteView cells, CubeFlood& flood, InverseTableTail& tail) {
  std::iota(std::begin(tail.links), std::end(tail.links), 0);
  const auto seed = [&](uint8_t index) {
    const size_t cell = InverseCellOf(colors[index].rgb, resolution);
    if (IsReserved(colors, index) || flood.Claim(cell, index)) return;
    tail.links[index] = std::exchange(tail.links[cells[cell]], index);
    ++tail.hiddenCount;
  };
  // White and black stand at the ends, and get the first choice.
  seed(0);
  if (colors.size() > 1) seed(colors.size() - 1);
  for (size_t index = 1; index + 1 < colors.size(); ++index) seed(index);
}

}  // namespace

Error FillInverseTable(InverseTable& table, int resolution, int32_t seed, Colors colors) {
  colors = colors.first(std::min(colors.size(), kMaxIndexedColors));
  const ByteSpan cells(reinterpret_cast<uint8_t*>(&table + 1), InverseCellCount(resolution));
  InverseTableTail tail = {};

  if (AreAllGray(colors)) {
    FillGrayTable(colors, resolution, cells, tail);
  } else {
    CubeFlood flood(resolution, cells);
    TRY(flood.Prepare());
    SeedCube(colors, resolution, cells, flood, tail);
    flood.Spread();
  }
  table = {seed, static_cast<int16_t>(resolution)};
  std::memcpy(cells.data() + cells.size(), &tail, sizeof tail);
  return Error::kNone;
}

uint8_t InverseTableView::Find(const RgbColor& color, Colors colors) const {
  if (IsGray()) return tail->links[GrayLevelOf(color)];
  const uint8_t first = cells[InverseCellOf(color, resolution)];
  if (tail->hiddenCount == 0 || tail->links[first] == first) return first;

  uint8_t best = first;
  int bestDistance = INT32_MAX;
  uint8_t index = first;
  // The count ends the walk even if the links, which a caller can reach, do not form a circle.
  for (size_t steps = 0; steps < kMaxIndexedColors && bestDistance > 0; ++steps) {
    const int distance = index < colors.size() ? SumOfDifferences(color, colors[index].rgb) : INT32_MAX;
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
    index = tail->links[index];
    if (index == first) break;
  }
  return best;
}

}  // namespace hvml::imaging

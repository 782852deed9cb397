/*
 * Decides which blocks of a strip are skipped or coded as V1 or V4, aiming at a byte target.
 * PlanStrip turns the strip, and the previous picture if there is one, into planes of luminance
 * and colour difference, and measures each block's change and detail from them. It then moves two
 * thresholds towards the target, by one of two methods according to whether blocks may be skipped.
 * From the resulting kinds it shares out the codebook entries and gathers the vectors.
 */
#include "codecs/cvid/analysis.h"

#include <cmath>

namespace hvml::codecs::cvid {
namespace {

constexpr int kMaxMeasure = INT16_MAX;

constexpr int Square(int value) { return value * value; }

struct Plane {
  [[nodiscard]] bool Resize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    return samples.Resize(uint64_t{static_cast<uint32_t>(width)} * height);
  }

  int16_t& operator()(int x, int y) { return samples[y * width + x]; }
  int16_t operator()(int x, int y) const { return samples[y * width + x]; }

  int width = 0;
  int height = 0;
  Buffer<int16_t> samples;
};

/// Filters each row with the weights 1, 3, 3, 1, and writes it, half as long, as a column.
bool HalveAndTurn(const Plane& from, Plane& to) {
  if (!to.Resize(from.height, from.width / 2)) return false;
  for (int y = 0; y < from.height; ++y) {
    // Samples are taken in pairs, so the width must be even, and those at the edges are repeated.
    // A row of 0, 0, 8, 8 becomes 1, 7: (8 + 0 + 3) >> 3 and (8 + 48 + 3) >> 3.
    for (int x = 0; x < from.width; x += 2) {
      const int outer = from(std::max(x - 1, 0), y) + from(std::min(x + 2, from.width - 1), y);
      to(y, x / 2) = static_cast<int16_t>((outer + 3 * (from(x, y) + from(x + 1, y)) + 3) >> 3);
    }
  }
  return true;
}

// The second pass turns the plane back, so one row filter serves both directions.
bool Halve(const Plane& from, Plane& to) {
  Plane turned;
  return HalveAndTurn(from, turned) && HalveAndTurn(turned, to);
}

/// A strip at the resolutions that the two kinds of block have. The digit is the reduction.
struct Pyramid {
  bool Build(const Image& image, const StripTask& task) {
    Plane u, v;
    if (!y.Resize(task.width, task.height) || !u.Resize(task.width, task.height) || !v.Resize(task.width, task.height))
      return false;
    for (int row = 0; row < task.height; ++row) {
      // A strip may reach past the image, whose last row and column are then repeated.
      const uint8_t* pixels = image.pixels + std::min(task.top + row, image.height - 1) * image.rowBytes;
      for (int x = 0; x < task.width; ++x) {
        const uint32_t pixel = Pixels<PixelFormat::kArgb>::Load(pixels, std::min(x, image.width - 1));
        const int red = RedOf(pixel), green = GreenOf(pixel), blue = BlueOf(pixel);
        // White gives (1785 + 3) / 7 = 255. Pure blue gives 258 / 7 = 36, and its blue difference,
        // 219 >> 1 = 109, is stored as 237, since 128 stands for none.
        const int luminance = (2 * red + 4 * green + blue + (blue >> 6)) / 7;
        y(x, row) = static_cast<int16_t>(luminance);
        u(x, row) = static_cast<int16_t>((task.isGray ? 0 : (blue - luminance) >> 1) + 128);
        v(x, row) = static_cast<int16_t>((task.isGray ? 0 : (red - luminance) >> 1) + 128);
      }
    }
    return Halve(u, u2) && Halve(v, v2);
  }

  // Must follow Build. Only the strip being coded needs it, as ChangeOf reads nothing that is made
  // here.
  bool Reduce() { return Halve(y, y2) && Halve(u2, u4) && Halve(v2, v4); }

  /// The quarter of a block at (`x`, `row`), counted in quarters.
  Vector V4Vector(int x, int row) const { return Gather(y, u2, v2, x, row); }
  Vector V1Vector(int column, int row) const { return Gather(y2, u4, v4, column, row); }

  static Vector Gather(const Plane& y, const Plane& u, const Plane& v, int x, int row) {
    return {y(2 * x, 2 * row), y(2 * x + 1, 2 * row), y(2 * x, 2 * row + 1), y(2 * x + 1, 2 * row + 1), u(x, row),
            v(x, row)};
  }

  Plane y, u2, v2, y2, u4, v4;
};

struct BlockMeasures {
  int change;  ///< Since the previous frame.
  int detail;  ///< What coding it as a V1 block would lose.
};

int ChangeOf(const Pyramid& now, const Pyramid& before, int column, int row, bool hasChroma) {
  // A change at a block's edge shows more, as a seam.
  constexpr int kEdgeWeights[kBlockSide] = {1, 0, 0, 1};
  int luminance = 0, chroma = 0;
  for (int y = 0; y < kBlockSide; ++y) {
    for (int x = 0; x < kBlockSide; ++x) {
      const int atX = column * kBlockSide + x, atY = row * kBlockSide + y;
      // A corner pixel counts three times, another edge pixel twice and an inner one once, 32 in
      // all. A luminance change of 2 throughout sums to 128, and so measures 8 with colour or 16
      // without.
      luminance += (1 + kEdgeWeights[x] + kEdgeWeights[y]) * Square(now.y(atX, atY) - before.y(atX, atY));
    }
  }
  for (int quarter = 0; quarter < 4; ++quarter) {
    const int x = 2 * column + quarter % 2, y = 2 * row + quarter / 2;
    chroma += Square(now.u2(x, y) - before.u2(x, y)) + Square(now.v2(x, y) - before.v2(x, y));
  }
  return std::min(hasChroma ? luminance / 16 + chroma / 4 : luminance / 8, kMaxMeasure);
}

int DetailOf(const Pyramid& pyramid, int column, int row) {
  int most = 0;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const auto [y0, y1, y2, y3, u, v] = pyramid.V4Vector(2 * column + quarter % 2, 2 * row + quarter / 2);
    const int mean = (y0 + y1 + y2 + y3 + 2) / 4;
    const int luminance = Square(y0 - mean) + Square(y1 - mean) + Square(y2 - mean) + Square(y3 - mean);
    // A V1 block has one luminance for each quarter and one colour for the whole, and the worst
    // quarter decides. Luminances of 10, 10, 20, 20 have the mean 15 and add 100; colour errors
    // count four times, once for each pixel.
    most = std::max(most, luminance + 4 * (Square(u - pyramid.u4(column, row)) + Square(v - pyramid.v4(column, row))));
  }
  return std::min(most, kMaxMeasure);
}

/// The least measures for which a block is coded at all, and coded as a V4 block.
struct Thresholds {
  static Thresholds For(const Qualities& qualities) {
    // At the best qualities only blocks that change by less than 4 are skipped, and none is coded
    // as V1, because no detail is below 0.
    return {Square(kBestQuality - qualities.temporal) / 2048 + 4, (kBestQuality - qualities.spatial) / 2};
  }

  // The reverse of For, but for rounding: 100 below the best temporal quality gives a threshold of
  // 8, which comes back as 91 below. The change threshold never falls under 4, so the root is
  // real.
  Qualities ToQualities() const {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): a root is never negative.
    const int temporal = kBestQuality - static_cast<int>(std::sqrt((change - 4) * 2048.0) + 0.5);
    return {std::clamp(kBestQuality - 2 * detail, 0, kBestQuality), std::clamp(temporal, 0, kBestQuality)};
  }

  BlockKind KindOf(const BlockMeasures& block) const {
    return block.change < change ? BlockKind::kSkipped : block.detail < detail ? BlockKind::kV1 : BlockKind::kV4;
  }

  int change;
  int detail;
};

struct BlockCounts {
  static BlockCounts Of(std::span<const BlockMeasures> blocks, const Thresholds& thresholds) {
    BlockCounts counts = {.all = static_cast<int>(blocks.size())};
    for (const BlockMeasures& block : blocks) {
      counts.v1 += thresholds.KindOf(block) == BlockKind::kV1;
      counts.v4 += thresholds.KindOf(block) == BlockKind::kV4;
    }
    return counts;
  }

  // Estimates flag bits and index bytes, without the codebooks. With skips each block has a flag
  // and each coded one another: 80 blocks, 40 of them V1 and 8 V4, take 128 bits, or 16 bytes, and
  // 32 + 40 bytes of indexes, 88 in all.
  int64_t Bytes(bool hasSkips) const {
    const int bits = hasSkips ? all + v1 + v4 : v4 > 0 ? all : 0;
    return bits / 8 + int64_t{4} * v4 + v1;
  }

  int all;
  int v1;
  int v4;
};

/// Makes as many V1 blocks as it takes for the blocks and their codebooks to meet the target.
Error FitWithoutSkips(const StripTask& task, std::span<const BlockMeasures> blocks, Thresholds& thresholds) {
  const int64_t count = blocks.size();
  if (count / 8 + kCodebookEntries * task.entryBytes + count > task.byteTarget) {
    thresholds.detail = kMaxMeasure;
    return Error::kNone;
  }

  // Bytes that the codebooks cannot use go back to the blocks.
  int64_t entries = std::min(task.byteTarget / (task.isInterStrip ? 3 : 2) / task.entryBytes, 2 * kCodebookEntries);
  int64_t v1Blocks = count;
  for (int64_t offered = INT32_MAX; entries + 8 < offered;) {
    offered = entries;
    // With every block V4, flags and indexes take 33/8 bytes a block, and each V1 block saves 3.
    // For 800 blocks and 1800 bytes left by the codebooks, 1100 - 600 = 500 become V1: 100 + 500 +
    // 1200 = 1800.
    v1Blocks = std::clamp<int64_t>(11 * count / 8 - (task.byteTarget - offered * task.entryBytes) / 3, 1, count);
    const auto shareOf = [&](int64_t users) { return std::min<int64_t>(users * offered / count, kCodebookEntries); };
    entries = shareOf(count - v1Blocks) + shareOf(v1Blocks);
  }

  Buffer<BlockMeasures> sorted;
  if (!sorted.Assign(blocks)) return Error::kOutOfMemory;
  std::ranges::nth_element(sorted, sorted.begin() + v1Blocks - 1, {}, &BlockMeasures::detail);
  thresholds.detail = std::max(thresholds.detail, sorted[v1Blocks - 1].detail);
  return Error::kNone;
}

/// Raises both thresholds in proportion to the excess, until there is none.
void FitWithSkips(const StripTask& task, std::span<const BlockMeasures> blocks, Thresholds& thresholds) {
  constexpr int kMostRounds = 20, kMostChange = 200;
  const int forCodebooks = std::min(2 * kCodebookEntries * task.entryBytes, task.byteTarget / 5);
  for (int round = 0; round < kMostRounds && thresholds.detail < kMaxMeasure; ++round) {
    const int64_t percent =
        BlockCounts::Of(blocks, thresholds).Bytes(true) * 100 / std::max(task.byteTarget - forCodebooks, 1);
    if (percent <= 100) return;
    const auto raised = [=](int value, int most) {
      // Dividing by 95 rather than 100 overshoots the proportion a little, so that fewer rounds
      // are needed; at 150 percent a detail of 100 becomes 158.
      return static_cast<int>(std::min<int64_t>((value * percent + 47) / 95, most));
    };
    // A detail threshold of 0 could not grow by a factor, so it starts from 32.
    thresholds = {raised(thresholds.change, kMostChange),
                  raised(thresholds.detail > 0 ? thresholds.detail : 32, kMaxMeasure)};
  }
}

/// Shares what the blocks leave of the target between the codebooks.
void AllowEntries(const StripTask& task, const BlockCounts& counts, StripPlan& plan) {
  const int64_t left = (task.byteTarget - counts.Bytes(task.previous)) / task.entryBytes;
  const int entries = static_cast<int>(std::clamp<int64_t>(left, task.isInterStrip ? 32 : 64, 2 * kCodebookEntries));
  int v4 = static_cast<int>(int64_t{entries} * counts.v4 / std::max(counts.v4 + counts.v1, 1));
  // Keeps both shares, v4 and the rest, within one codebook each.
  v4 = std::clamp(v4, entries - kCodebookEntries, kCodebookEntries);
  plan.entries[0] = std::max(v4, 8);
  plan.entries[1] = std::max(entries - v4, 8);
}

}  // namespace

Result<StripPlan> PlanStrip(const StripTask& task) {
  const int columns = task.width / kBlockSide, count = columns * (task.height / kBlockSide);
  Pyramid now, before;
  Buffer<BlockMeasures> measures;
  StripPlan plan = {};
  if (!now.Build(*task.source, task) || !now.Reduce() || (task.previous && !before.Build(*task.previous, task)) ||
      !measures.Resize(count) || !plan.blocks.Resize(count)) {
    return Error::kOutOfMemory;
  }

  for (int block = 0; block < count; ++block) {
    const int column = block % columns, row = block / columns;
    // Without a previous picture the change is put at the greatest measure, to keep the block from
    // being skipped.
    measures[block] = {task.previous ? ChangeOf(now, before, column, row, task.entryBytes == 6) : kMaxMeasure,
                       DetailOf(now, column, row)};
    if (task.previous) plan.motion += measures[block].change;
  }

  Thresholds thresholds = Thresholds::For(task.qualities);
  if (task.previous) {
    FitWithSkips(task, measures, thresholds);
  } else {
    TRY(FitWithoutSkips(task, measures, thresholds));
  }
  const BlockCounts counts = BlockCounts::Of(measures, thresholds);
  AllowEntries(task, counts, plan);
  plan.qualities = thresholds.ToQualities();
  plan.skipFraction = static_cast<int>(int64_t{count - counts.v1 - counts.v4} * 256 / count);

  auto& [v4Vectors, v1Vectors] = plan.vectors;
  if (!v4Vectors.Resize(4 * counts.v4) || !v1Vectors.Resize(counts.v1)) return Error::kOutOfMemory;
  // The counts came from the same thresholds as the kinds below, so the vectors fill both buffers
  // exactly.
  Vector *nextV4 = v4Vectors.data(), *nextV1 = v1Vectors.data();
  for (int block = 0; block < count; ++block) {
    const int column = block % columns, row = block / columns;
    const BlockKind kind = plan.blocks[block] = thresholds.KindOf(measures[block]);
    if (kind == BlockKind::kV1) *nextV1++ = now.V1Vector(column, row);
    for (int quarter = 0; quarter < 4 && kind == BlockKind::kV4; ++quarter) {
      *nextV4++ = now.V4Vector(2 * column + quarter % 2, 2 * row + quarter / 2);
    }
  }
  return plan;
}

}  // namespace hvml::codecs::cvid

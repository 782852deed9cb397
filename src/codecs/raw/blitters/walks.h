// The ways of walking a rectangle. Each is a template over an operation, which draws one pixel:
//
//   struct Operation : Between<kFrom, kTo> {
//     explicit Operation(const BlitRowsParams&);
//     void Draw(const uint8_t* source, uint8_t* destination, Place place) const;
//   };
//
// An operation whose pixel does not depend on its place says so with `kReadsPlace = false`; a walk may then copy a row
// that it has drawn already. One that also has `static uint32_t StoredOf(const uint8_t* source)`, the destination's
// stored form of a source pixel, lets the walk write two pixels at once.
//
// Every walk takes a copy of its parameters, so that the compiler need not fear that a stored pixel changes them.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "codecs/raw/blitters/blit_rows.h"
#include "support/byte_order.h"
#include "support/pixel_format.h"

namespace hvml::codecs {

/// Where a pixel is in the rectangle being drawn. Only dithering looks at this.
struct Place {
  int x;
  int y;
  int pixelsAfter;  ///< In its row.
  int rowsAfter;
  int sample;  ///< How many other source pixels its row has used before this one.
};

template <PixelFormat kFrom, PixelFormat kTo>
struct Between {
  using From = Pixels<kFrom>;
  using To = Pixels<kTo>;
  static constexpr bool kReadsPlace = true;

  explicit Between(const BlitRowsParams&) {}
};

inline Place PlaceIn(const BlitRowsParams& p, int x, int y, int sample) {
  return {.x = x, .y = y, .pixelsAfter = p.width - 1 - x, .rowsAfter = p.FrameRows() - 1 - y, .sample = sample};
}

/// The part of the rectangle for which the frame has pixels, at `scale` destination pixels to one.
inline BlitRowsParams CutToSource(BlitRowsParams p, int scale) {
  p.width = std::min(p.width, p.sourceColumns * scale);
  const int frameRows = std::min(p.FrameRows(), p.FrameSourceRows() * scale);
  p.rows = std::clamp(frameRows - p.FirstRow(), 0, p.rows);
  p.slice.rowsAfter = std::max(0, frameRows - p.FirstRow() - p.rows);
  return p;
}

template <typename Operation>
void WalkActualSize(const BlitRowsParams& params) {
  const BlitRowsParams p = CutToSource(params, 1);
  const Operation operation(p);
  for (int y = p.FirstRow(); y < p.EndRow(); ++y) {
    const uint8_t* source = p.SourceRow(y);
    uint8_t* destination = p.DestinationRow(y);
    for (int x = 0; x < p.width; ++x) {
      operation.Draw(source + x * Operation::From::kBytes, destination + x * Operation::To::kBytes,
                     PlaceIn(p, x, y, x));
    }
  }
}

/// The same where the pixels stay as they are.
template <int kPixelBytes>
void CopyRows(const BlitRowsParams& params) {
  const BlitRowsParams p = CutToSource(params, 1);
  for (int y = p.FirstRow(); y < p.EndRow(); ++y) {
    std::memmove(p.DestinationRow(y), p.SourceRow(y), p.width * kPixelBytes);
  }
}

/// Steps along one axis of the source, in either direction, and never leaves it. A step of a pixel or more takes
/// effect at once. A shorter one, which enlarges, takes effect one pixel late, so that the first two destination pixels
/// show the same source pixel; and upwards such a walk starts on the row above its starting edge.
class AxisWalk {
 public:
  struct Sample {
    uint16_t position;
    uint16_t ordinal;  ///< How often the walk has moved.
  };

  static AxisWalk Across(const BlitRowsParams& p) { return {p.steps.x, p.steps.perColumn, p.sourceColumns, 0}; }
  static AxisWalk Down(const BlitRowsParams& p) {
    const bool startsAbove = p.steps.perRow < 0 && p.steps.perRow > -kFixedOne;
    return {p.steps.y, p.steps.perRow, p.FrameSourceRows(), startsAbove ? -1 : 0};
  }
  /// Down to the first row drawn.
  static AxisWalk DownFromFirstRow(const BlitRowsParams& p) {
    AxisWalk down = Down(p);
    for (int y = 0; y < p.FirstRow(); ++y) down.Next();
    return down;
  }

  Sample Next();
  void Fill(std::span<Sample> samples);

 private:
  AxisWalk(Fixed start, Fixed step, int size, int shift);

  int position_;
  int direction_;
  int last_;
  uint32_t travel_;
  uint32_t stride_;
  bool isLate_;
  uint16_t moves_ = 0;
};

/// One row of a scale, for an operation that ignores the place: `offsets` are those of the strip's columns in `source`.
template <typename Operation>
void DrawStepsOfRow(const Operation& operation, const uint8_t* source, const int32_t* offsets, uint8_t* destination,
                    int count) {
  using To = typename Operation::To;
  int i = 0;
  if constexpr (To::kBytes == 4 && requires { Operation::StoredOf(source); }) {
    for (; i + 1 < count; i += 2) {
      const uint64_t pair =
          Operation::StoredOf(source + offsets[i]) | uint64_t{Operation::StoredOf(source + offsets[i + 1])} << 32;
      StoreLittle<uint64_t>(destination + i * To::kBytes, pair);
    }
  }
  for (; i < count; ++i) operation.Draw(source + offsets[i], destination + i * To::kBytes, {});
}

/// Scales and flips. The columns are the same in every row, so they are worked out once, a strip at a time; and where
/// the pixels do not depend on their place, a row that shows the same source row as the one above is a copy of it.
template <typename Operation>
void WalkBySteps(const BlitRowsParams& params) {
  using From = typename Operation::From;
  using To = typename Operation::To;
  constexpr int kStripWidth = 1024;
  const BlitRowsParams p = params;
  const Operation operation(p);
  AxisWalk across = AxisWalk::Across(p);
  AxisWalk::Sample columns[kStripWidth];
  [[maybe_unused]] int32_t offsets[Operation::kReadsPlace ? 1 : kStripWidth];

  for (int left = 0; left < p.width; left += kStripWidth) {
    const int count = std::min(kStripWidth, p.width - left);
    across.Fill(std::span(columns, count));
    AxisWalk down = AxisWalk::DownFromFirstRow(p);
    if constexpr (!Operation::kReadsPlace) {
      for (int i = 0; i < count; ++i) offsets[i] = columns[i].position * From::kBytes;
    }
    for (int y = p.FirstRow(), shownRow = -1; y < p.EndRow(); ++y) {
      const int sourceRow = down.Next().position;
      uint8_t* destination = p.DestinationRow(y) + left * To::kBytes;
      const uint8_t* source = p.SourceRow(sourceRow);
      if constexpr (Operation::kReadsPlace) {
        for (int i = 0; i < count; ++i) {
          operation.Draw(source + columns[i].position * From::kBytes, destination + i * To::kBytes,
                         PlaceIn(p, left + i, y, columns[i].ordinal));
        }
      } else if (sourceRow == std::exchange(shownRow, sourceRow)) {
        std::memcpy(destination, destination - p.destinationRowBytes, count * To::kBytes);
      } else {
        DrawStepsOfRow(operation, source, offsets, destination, count);
      }
    }
  }
}

/// The map's offsets count from the frame's first row, so a frame walked by its map is drawn with all of its rows.
template <typename Operation>
void WalkByMap(const BlitRowsParams& params) {
  const BlitRowsParams p = params;
  const Operation operation(p);
  const int32_t* entry = p.offsetMap + p.FirstRow() * p.width;
  for (int y = p.FirstRow(); y < p.EndRow(); ++y) {
    uint8_t* destination = p.DestinationRow(y);
    for (int x = 0, drawn = 0; x < p.width; ++x, ++entry) {
      if (*entry == kNoSourcePixel) continue;
      operation.Draw(p.source + *entry, destination + x * Operation::To::kBytes, PlaceIn(p, x, y, drawn++));
    }
  }
}

template <typename Operation, typename FlippedOperation = Operation>
void WalkGeneral(const BlitRowsParams& params) {
  (params.offsetMap ? WalkByMap<Operation> : WalkBySteps<FlippedOperation>)(params);
}

/// Doubles by drawing each source pixel four times.
template <typename Operation>
void WalkRepeating(const BlitRowsParams& params) {
  const BlitRowsParams p = CutToSource(params, 2);
  const Operation operation(p);
  for (int y = p.FirstRow(); y < std::min(p.EndRow(), p.FrameRows() / 2 * 2); ++y) {
    const uint8_t* source = p.SourceRow(y / 2);
    uint8_t* destination = p.DestinationRow(y);
    for (int x = 0; x < p.width / 2 * 2; x += 2, source += Operation::From::kBytes) {
      operation.Draw(source, destination + x * Operation::To::kBytes, PlaceIn(p, x, y, x / 2));
      operation.Draw(source, destination + (x + 1) * Operation::To::kBytes, PlaceIn(p, x + 1, y, x / 2));
    }
  }
}

/// The blitters of one pair of formats; null where there is none.
struct BlitterSet {
  BlitRoutine actualSize;
  BlitRoutine doubled;
  BlitRoutine scaled;
  BlitRoutine general;
};

}  // namespace hvml::codecs

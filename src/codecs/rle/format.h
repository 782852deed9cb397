// The run-length format.
//
// A frame is any number of prefix chunks, a header, and its lines from the top. A line is made of skips, literal runs
// and repeat runs, all counted in units: a pixel at 16 bits and more, 32 bits of pixels from 2 to 8, a word at 1.
//
//   header   flags and length (4)  extension length (2)  [start line, 0, line count, 0 (2 each)]
//   line     skip + 1, then codes: n > 0 literal units, n < -1 repeats of one unit, 0 another skip + 1, -1 the end
//            A first byte of 0 ends the lines.
//   at 1 bit words of: first of its line (1 bit), skip (7), code (8, -1 for none). A first word of 0 ends the lines.
#pragma once

#include "codecs/common/frame_stream.h"
#include "support/result.h"

namespace hvml::codecs::rle {

inline constexpr uint8_t kChunkFlag = 0x80;
inline constexpr uint8_t kKeyFrameFlag = 0x40;
inline constexpr uint8_t kClassCheckFlags = 0x03;
inline constexpr FourCc kImageMap = "imap"_cc;  ///< As a chunk's tag it is stored low byte first.

inline constexpr int kExtensionBytes = 8;
inline constexpr int kMaxLiteral = 127;
inline constexpr int kMaxRepeat = 128;
inline constexpr int8_t kEndOfLine = -1;
inline constexpr int8_t kSkipFollows = 0;
inline constexpr uint16_t kFirstOfLine = 0x8000;

/// How the lines of an image are cut into units.
struct Layout {
  /// kCodecUnimplemented for a depth that the format does not have.
  static Result<Layout> Of(int depthNumber, int width);

  int Units() const { return (width + pixelsPerUnit - 1) / pixelsPerUnit; }
  /// What a frame with kClassCheckFlags must have in common with the frame before it.
  int FrameClass() const { return unitBytes == 2 ? 2 : unitBytes == 4 ? 3 : 4; }
  int64_t MostBytesOfLine() const;
  int64_t MostBytesOfFrame(int height) const;

  int depth;
  int width;
  int unitBytes;
  int pixelsPerUnit;
};

struct FrameHeader {
  uint8_t flags;
  int startLine;
  int lineCount;
  bool isImageMap;
};

enum class Reading { kFrame, kImageMapIfAny };

/// Reads up to the first line. With `endsByLength`, also ends the stream where the frame says that it ends.
Result<FrameHeader> ReadHeader(FrameStream& stream, int imageHeight, bool endsByLength,
                               Reading reading = Reading::kFrame);

/// The bytes of a frame with its prefix chunks.
Result<int32_t> MeasureFrame(FrameStream stream);

/// Units that a line draws, from unit `first` on.
struct Run {
  int first;
  int count;
  const uint8_t* units;
  bool repeats;  ///< There is one unit, for all of them.
};

namespace detail {

/// Far enough right to be outside any image, and far from overflowing.
inline constexpr int kFarRight = 1 << 20;

template <typename OnRun>
[[gnu::always_inline]] inline bool ReadRun(FrameStream& stream, int unitBytes, int code, int& x, OnRun& onRun) {
  const int count = code < 0 ? -code : code;
  const uint8_t* units = stream.Take(code < 0 ? unitBytes : count * unitBytes);
  if (!units) return false;
  onRun(Run{x, count, units, code < 0});
  x += count;
  return true;
}

template <typename OnRun>
bool WalkByteLine(FrameStream& stream, int unitBytes, OnRun& onRun) {
  const uint8_t* first = stream.Peek(1);
  if (!first || *first == 0) return false;
  for (int x = *stream.Take(1) - 1;; x = std::min(x, kFarRight)) {
    const uint8_t* byte = stream.Take(1);
    if (!byte) return false;
    const auto code = static_cast<int8_t>(*byte);
    if (code == kEndOfLine) return true;
    if (code == kSkipFollows) {
      const uint8_t* skip = stream.Take(1);
      if (!skip || *skip == 0) return skip != nullptr;
      x += *skip - 1;
    } else if (!ReadRun(stream, unitBytes, code, x, onRun)) {
      return false;
    }
  }
}

template <typename OnRun>
bool WalkWordLine(FrameStream& stream, OnRun& onRun) {
  int x = 0;
  for (bool isFirst = true;; isFirst = false) {
    const uint8_t* bytes = stream.Peek(2);
    if (!bytes) return false;
    const uint16_t op = bytes[0] << 8 | bytes[1];
    if (isFirst ? (op & ~kFirstOfLine) == 0 : op & kFirstOfLine) return !isFirst;
    stream.Take(2);

    x = std::min(x + ((op & ~kFirstOfLine) >> 8), kFarRight);
    const auto code = static_cast<int8_t>(op);
    if (code != kEndOfLine && !ReadRun(stream, 2, code == 0 ? 1 : code, x, onRun)) return false;
  }
}

}  // namespace detail

/// Tells `onRun` of each run of the next line, which may reach past the image. False when no line is left.
template <typename OnRun>
bool WalkLine(FrameStream& stream, const Layout& layout, OnRun onRun) {
  return layout.depth == 1 ? detail::WalkWordLine(stream, onRun)
                           : detail::WalkByteLine(stream, layout.unitBytes, onRun);
}

}  // namespace hvml::codecs::rle

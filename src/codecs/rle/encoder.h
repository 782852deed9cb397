#pragma once

#include "codecs/rle/format.h"
#include "support/byte_writer.h"

namespace hvml::codecs::rle {

/// The rows of a band in memory. Each begins on a byte.
struct Rows {
  uint8_t* first;
  int rowBytes;
  PixelFormat format;

  uint8_t* Row(int index) const { return first + static_cast<ptrdiff_t>(index) * rowBytes; }
};

/// How far apart two colours may be and still count as one: the most that the squares of their differences add up to.
int ThresholdFor(CodecQuality quality, int depth);

class Encoder {
 public:
  struct Settings {
    Layout layout;
    int spatialThreshold;
    int temporalThreshold;
    bool updatesPrevious;  ///< What is coded is also written into the previous frame.
  };

  Error Start(const Settings& settings);
  /// Whether pixels of this format can be coded at the layout's depth.
  bool Reads(PixelFormat format) const;

  /// Writes one line and answers how many of its units had to be coded. `previous` is null in a key frame.
  int WriteLine(ByteWriter& out, const Rows& source, const Rows* previous, int row);
  void WriteUnchangedLine(ByteWriter& out) const;
  void WriteEndOfLines(ByteWriter& out) const;

  /// Whether the line would code nothing.
  bool IsUnchanged(const Rows& source, const Rows& previous, int row);

 private:
  void Load(const Rows& rows, int row, Buffer<uint32_t>& units) const;
  void Store(const Rows& rows, int row, int first, int end) const;
  bool Alike(uint32_t a, uint32_t b, int threshold) const;
  int EndOfStretch(int x, bool unchanged) const;

  void WriteSkip(ByteWriter& out, int units);
  void WriteChanged(ByteWriter& out, int first, int end);
  void WriteRun(ByteWriter& out, int code, int first, int count);

  Settings settings_ = {};
  Buffer<uint32_t> units_;
  Buffer<uint32_t> previousUnits_;
  bool lineIsNew_ = true;
  int pendingSkip_ = 0;  ///< At 1 bit a skip goes into the word of the run behind it.
};

}  // namespace hvml::codecs::rle

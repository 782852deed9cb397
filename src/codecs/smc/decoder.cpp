/*
 * Decodes rows of 4 by 4 blocks into 8, 16 or 32-bit pixels, at single or double size. DecodeRows
 * picks a version of DecodeAs by pixel size and scale; for each row that makes a RowDecoder, which
 * reads opcodes from the stream, and a RowPainter, which clips and stores the blocks. Indices
 * become pixels through the table that Drawing::For fills beforehand. The stream and the rings of
 * colour sets are shared by all rows and change as they are read, so rows must be decoded in
 * order, and those not wanted passed through SkipRows.
 */
#include "codecs/smc/decoder.h"

#include "support/pixel_format.h"

namespace hvml::codecs::smc {
namespace {

/// Draws one row of blocks, as far as it lies on the canvas.
template <typename Pixel, int kScale>
class RowPainter {
 public:
  // With a bottom of 10 at single size, row 2 has 2 lines and row 3 has none. A row without lines
  // also gets no width and a null origin, and Paint and CopyFromLeft then return before they use
  // it.
  RowPainter(const Drawing& drawing, const Canvas& canvas, int row)
      : pixels_(drawing.pixels.data()),
        rowBytes_(canvas.rowBytes),
        lines_(std::clamp(canvas.bottom - row * kSide, 0, kSide)),
        width_(lines_ > 0 ? canvas.right : 0),
        origin_(lines_ > 0 ? canvas.Row(row * kSide) + canvas.firstColumn * sizeof(Pixel) : nullptr) {}

  Pixel PixelOf(uint8_t index) const { return static_cast<Pixel>(pixels_[index]); }

  /// `next()` gives the block's sixteen pixels in turn.
  void Paint(int column, auto next) const {
    const int width = WidthAt(column);
    if (width == 0) return;
    uint8_t* to = origin_ + column * kLineBytes;
    if (width == kSide && lines_ == kSide) return PaintWhole(to, next);
    // All sixteen pixels are asked for even where some are cut off, since each call of next moves
    // on to the following one.
    for (int y = 0; y < kSide; y += kScale) {
      Pixel line[kSide];
      for (int x = 0; x < kSide; x += kScale) std::fill_n(line + x, kScale, next());
      for (int copy = y; copy < std::min(y + kScale, lines_); ++copy) {
        std::memcpy(to + copy * rowBytes_, line, width * sizeof(Pixel));
      }
    }
  }

  // The distance is in blocks and at least 1, so source and target never overlap. The source is on
  // the canvas whenever the target is, as it lies to the left.
  void CopyFromLeft(int column, int distance) const {
    const int width = WidthAt(column);
    for (int y = 0; y < lines_ && width > 0; ++y) {
      uint8_t* to = origin_ + column * kLineBytes + y * rowBytes_;
      const uint8_t* from = to - distance * kLineBytes;
      // The usual whole block has a size known at compile time, which lets the copy become plain
      // moves.
      width == kSide ? std::memcpy(to, from, kLineBytes) : std::memcpy(to, from, width * sizeof(Pixel));
    }
  }

 private:
  static constexpr int kSide = kBlockSide * kScale;
  static constexpr int kLineBytes = kSide * sizeof(Pixel);

  /// Each pixel goes straight to its places. Gathered in a line first, it would be read back by one wide load that the
  /// narrow stores before it cannot feed.
  void PaintWhole(uint8_t* to, auto next) const {
    for (int y = 0; y < kSide; y += kScale, to += kScale * rowBytes_) {
      for (int x = 0; x < kSide; x += kScale) {
        const Pixel pixel = next();
        for (int copy = 0; copy < kScale; ++copy) {
          std::memcpy(to + copy * rowBytes_ + x * sizeof(Pixel), &pixel, sizeof pixel);
          if constexpr (kScale == 2) std::memcpy(to + copy * rowBytes_ + (x + 1) * sizeof(Pixel), &pixel, sizeof pixel);
        }
      }
    }
  }

  // In destination pixels: with a width of 10 at single size, column 2 gets 2 and column 3 gets 0.
  int WidthAt(int column) const { return std::clamp(width_ - column * kSide, 0, kSide); }

  // Borrowed from the Drawing, which must outlive the painter.
  const uint32_t* pixels_;
  ptrdiff_t rowBytes_;
  int lines_;
  int width_;
  uint8_t* origin_;
};

/// Reads the opcodes of one row of blocks. Each routine answers false when the data has run out.
template <typename Painter>
struct RowDecoder {
  bool Decode() {
    while (column < columns) {
      const uint8_t* opcode = stream.Take(1);
      if (!opcode || !DecodeRun(*opcode)) return false;
    }
    return true;
  }

  // The top three bits give the type and the low bits the count less one, so no run is empty. The
  // second form means a count in a byte of its own for types up to kFill, where 0 stands for 1
  // block and 255 for 256; for the three types with a colour set it means a set already in the
  // ring.
  bool DecodeRun(uint8_t opcode) {
    const auto type = static_cast<RunType>(opcode >> 5);
    const bool isSecondForm = opcode & kSecondForm;
    int count = opcode % kMaxShortRun + 1;
    if (type <= RunType::kFill && isSecondForm) {
      const uint8_t* longCount = stream.Take(1);
      if (!longCount) return false;
      count = *longCount + 1;
    }

    switch (type) {
      // Only the column moves on, so what the destination already shows there stays.
      case RunType::kSkip: return ForBlocks(count, [](int) {});
      case RunType::kRepeat: return Repeat(count, 1);
      // The count is of pairs: 3 gives 6 blocks, each copied from two places to the left, which
      // continues the pattern A B as A B A B A B.
      case RunType::kRepeatPair: return Repeat(2 * count, 2);
      case RunType::kFill: return Fill(count);
      case RunType::kTwoColors: return FromSet<RunType::kTwoColors>(count, isSecondForm);
      case RunType::kFourColors: return FromSet<RunType::kFourColors>(count, isSecondForm);
      case RunType::kEightColors: return FromSet<RunType::kEightColors>(count, isSecondForm);
      case RunType::kSixteenColors: return Literally(count);
    }
    return false;
  }

  /// A run that reaches past the end of the row is cut there.
  bool ForBlocks(int count, auto draw) {
    for (const int end = std::min(column + count, columns); column < end; ++column) draw(column);
    return true;
  }

  bool Repeat(int count, int distance) {
    // Settled once, at the start of the run. Without enough blocks to its left the whole run is
    // passed over undrawn, which keeps the copy from reading before the row.
    const bool hasSource = column >= distance;
    return ForBlocks(count, [&](int at) {
      if (hasSource) painter.CopyFromLeft(at, distance);
    });
  }

  bool Fill(int count) {
    const uint8_t* index = stream.Take(1);
    if (!index) return false;
    const auto pixel = painter.PixelOf(*index);
    return ForBlocks(count, [&](int at) { painter.Paint(at, [=] { return pixel; }); });
  }

  template <RunType kType>
  bool FromSet(int count, bool isInRing) {
    // Sixteen pixels of 1, 2 or 3 bits take 2, 4 or 6 bytes.
    constexpr int kBits = BitsPerPixel(kType), kSize = SetSize(kType), kBlockBytes = 2 * kBits;
    const uint8_t* named = stream.Take(isInRing ? 1 : kSize);
    if (!named) return false;
    // The counter is a byte and wraps from 255 to 0, so new sets replace the oldest. It moves only
    // after the colours were read, and so stays put when the data runs out.
    ColorSet& set = rings.sets[RingOf(kType)][isInRing ? *named : rings.next[RingOf(kType)]++];
    if (!isInRing) std::copy_n(named, kSize, set.begin());

    // Looked up once for the run instead of once for each pixel.
    decltype(painter.PixelOf(0)) pixels[kSize];
    for (int place = 0; place < kSize; ++place) pixels[place] = painter.PixelOf(set[place]);
    return WithData(count, kBlockBytes, [&](int at, const uint8_t* data) {
      using Places = std::conditional_t<kBits == 3, uint64_t, uint32_t>;
      Places places = 0;
      for (int i = 0; i < kBlockBytes; ++i) places = places << 8 | data[i];
      // The 48 bits of eight colours are not stored in pixel order and are rearranged first.
      if constexpr (kBits == 3) places = OctetPlaces(places);
      // The first pixel has the highest bits. With two colours, bytes 80 00 (hex) make the shift
      // begin at 15, so the first pixel takes colour 1 and the rest colour 0.
      int shift = 16 * kBits;
      painter.Paint(at, [&] { return pixels[places >> (shift -= kBits) & (kSize - 1)]; });
    });
  }

  bool Literally(int count) {
    return WithData(count, sizeof(Block),
                    [&](int at, const uint8_t* data) { painter.Paint(at, [&] { return painter.PixelOf(*data++); }); });
  }

  // Unlike ForBlocks, a run past the end of the row still takes the data of its surplus blocks, or
  // the next opcode would be read from the middle of them.
  bool WithData(int count, size_t blockBytes, auto draw) {
    for (; count > 0; --count, ++column) {
      const uint8_t* data = stream.Take(blockBytes);
      if (!data) return false;
      if (column < columns) draw(column, data);
    }
    return true;
  }

  FrameStream& stream;
  Rings& rings;
  const Painter painter;
  // The frame's width in blocks, not the canvas's: blocks off the canvas must be read too.
  const int columns;
  int column = 0;
};

// Stops at the first row whose data runs out and leaves the rows below as they were. The caller
// learns of it only from the stream.
template <typename Pixel, int kScale>
void DecodeAs(FrameStream& stream, Rings& rings, int width, const Drawing& drawing, const Canvas& canvas, int firstRow,
              int endRow) {
  using Painter = RowPainter<Pixel, kScale>;
  for (int row = firstRow; row < endRow; ++row) {
    if (!RowDecoder<Painter>{stream, rings, Painter(drawing, canvas, row), BlocksIn(width)}.Decode()) return;
  }
}

template <typename Pixel>
auto DecoderOf(int scale) {
  return scale == 2 ? DecodeAs<Pixel, 2> : DecodeAs<Pixel, 1>;
}

}  // namespace

Result<uint8_t> ReadHeader(FrameStream& stream, bool endsByLength) {
  const uint8_t* header = stream.Take(kHeaderBytes);
  if (!header) return stream.FailureOrDamage();
  const uint8_t flags = header[0];
  // A stored length shorter than the header counts as the header alone; the subtraction would
  // otherwise wrap to a huge unsigned number.
  if (endsByLength) stream.EndAfter(std::max<uint32_t>(StoredLength(header), kHeaderBytes) - kHeaderBytes);
  if (!(flags & kFlagExtension)) return flags;

  // The extension's length counts its own four bytes, so it is peeked at and then skipped as part
  // of the whole: 4 is an empty extension, and less is damage.
  const uint8_t* length = stream.Peek(sizeof(uint32_t));
  if (!length || LoadBig<uint32_t>(length) < sizeof(uint32_t) || !stream.Skip(LoadBig<uint32_t>(length)))
    return stream.FailureOrDamage();
  return flags;
}

Result<Drawing> Drawing::For(PixelFormat format, const uint32_t* entries, bool doubles) {
  constexpr auto kFormats = FormatSet<PixelFormat::kIndexed8>() + k16BitFormats + k32BitFormats;
  if (!kFormats.Has(format)) return Error::kCodecFailed;

  Drawing drawing = {.pixelBytes = DepthOf(format) / 8, .scale = doubles ? 2 : 1};
  WithFormat(kFormats, format, [&]<PixelFormat kFormat> {
    for (uint32_t index = 0; index < drawing.pixels.size(); ++index) {
      // Packing is done here for all 256 indices, so that painting needs only a lookup and a
      // narrowing.
      drawing.pixels[index] = Pixels<kFormat>::Pack(entries ? entries[index] : index);
    }
  });
  return drawing;
}

void DecodeRows(FrameStream& stream, Rings& rings, int width, const Drawing& drawing, const Canvas& canvas,
                int firstRow, int endRow) {
  // Blocks are copied from those to their left, so the rectangle may overhang the map only below and to the right.
  const Canvas usable = canvas.top == 0 && canvas.left == 0 ? canvas : Canvas{};
  const auto decode = drawing.pixelBytes == 4   ? DecoderOf<uint32_t>(drawing.scale)
                      : drawing.pixelBytes == 2 ? DecoderOf<uint16_t>(drawing.scale)
                                                : DecoderOf<uint8_t>(drawing.scale);
  // Even with an empty canvas the rows are decoded, so that the stream and the rings move on as if
  // they had been drawn.
  decode(stream, rings, width, drawing, usable, firstRow, endRow);
}

// The empty canvas leaves no lines to paint, while the opcodes are read as usual and new sets
// enter the rings. The empty table of pixels is looked up but its values go nowhere.
void SkipRows(FrameStream& stream, Rings& rings, int width, int rows) {
  static constexpr Drawing kNothing = {};
  DecodeAs<uint8_t, 1>(stream, rings, width, kNothing, {}, 0, rows);
}

}  // namespace hvml::codecs::smc

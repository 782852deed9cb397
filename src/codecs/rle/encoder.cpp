/*
 * Turns rows of pixels into the skips, literals and repeats of the run-length format. Each line is
 * loaded as units, compared with the same line of the previous frame if there is one, and cut into
 * unchanged stretches, which become skips, and changed ones, which become runs. Start has to
 * succeed first, since it sizes the unit buffers that set the length of a line. WriteLine
 * overwrites these buffers, and so does IsUnchanged.
 */
#include "codecs/rle/encoder.h"

#include "support/pixel_format.h"

namespace hvml::codecs::rle {
namespace {

// A skip is stored plus 1 in a byte, so 254 becomes 255.
constexpr int kMaxByteSkip = 254;
constexpr int kMaxWordSkip = 127;

constexpr auto kColorFormats = k16BitFormats + k24BitFormats + k32BitFormats;

/// The bits of a unit that are coded.
constexpr uint32_t CodedBits(int depth) { return depth == 16 ? kRgb555Bits : depth == 24 ? kRgbBits : UINT32_MAX; }

// Adds up the squared differences of the channels, taking the lowest bits first. Two 16-bit
// colours one step apart in all three channels are 3 apart.
template <int kChannels, int kBits>
int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int i = 0; i < kChannels; ++i, a >>= kBits, b >>= kBits) {
    const int difference = static_cast<int>(a % (1 << kBits)) - static_cast<int>(b % (1 << kBits));
    sum += difference * difference;
  }
  return sum;
}

int RowBytesOf(const Layout& layout) { return (layout.width * layout.depth + 7) / 8; }

}  // namespace

int ThresholdFor(CodecQuality quality, int depth) {
  constexpr int kBest = kQualityLossless, kHigh = kQualityHigh, kLow = kQualityNormal / 2;
  int q = std::max<int>(static_cast<int16_t>(quality), 0);
  // Qualities above kBest start over from the bottom: kBest + 10 counts as 10. From 2 * kBest on,
  // the result is kBest.
  if (q > kBest) q = q > 2 * kBest ? kBest : q - kBest;

  int tolerance = 0;
  if (depth == 16) {
    tolerance = (kBest - q) >> 8;
  } else if (depth > 16 && q > 0) {
    // Coarser steps the lower the quality; each band of qualities starts where the one above it ends.
    constexpr int kHighEnds = (kBest - kHigh) >> 7;
    constexpr int kNormalEnds = ((kHigh - kLow) >> 6) + kHighEnds;
    // Adding the end of the band above keeps the steps joined: at q == kHigh the middle line gives
    // just kHighEnds.
    tolerance = q > kHigh  ? (kBest - q) >> 7
                : q > kLow ? ((kHigh - q) >> 6) + kHighEnds
                           : ((kLow - q) >> 5) + kNormalEnds;
  }
  // Squared to match Distance: a tolerance of 3 gives 9, which lets one channel differ by 3 if the
  // others are equal. Depths up to 8 keep 0 and match only exactly.
  return tolerance * tolerance;
}

Error Encoder::Start(const Settings& settings) {
  settings_ = settings;
  const int units = settings.layout.Units();
  return units_.Resize(units) && previousUnits_.Resize(units) ? Error::kNone : Error::kOutOfMemory;
}

bool Encoder::Reads(PixelFormat format) const {
  const int depth = settings_.layout.depth;
  // A 24-bit layout also takes 32-bit pixels, whose top byte Load masks off.
  return kDrawableFormats.Has(WithoutGray(format)) &&
         (DepthOf(format) == depth || (depth == 24 && DepthOf(format) == 32));
}

void Encoder::Load(const Rows& rows, int row, Buffer<uint32_t>& units) const {
  const Layout& layout = settings_.layout;
  const uint8_t* pixels = rows.Row(row);
  if (layout.depth > 8) {
    const uint32_t coded = CodedBits(layout.depth);
    return WithFormat(kColorFormats, rows.format, [&]<PixelFormat kFormat> {
      for (size_t x = 0; x < units.size(); ++x) units[x] = Pixels<kFormat>::Load(pixels, x) & coded;
    });
  }

  const int rowBytes = RowBytesOf(layout);
  int byte = 0;
  for (uint32_t& unit : units) {
    unit = 0;
    // The leftmost byte ends up highest. Bytes past the row count as 0, as the last unit may be
    // wider than what is left of the row.
    for (int i = 0; i < layout.unitBytes; ++i, ++byte) unit = unit << 8 | (byte < rowBytes ? pixels[byte] : 0);
  }
  // Bits beyond the right edge are cleared, or leftovers there would make a line look changed. At
  // 4 bits, a width of 10 fills 2 units of 8 pixels and leaves 6 * 4 = 24 spare bits.
  const int spareBits = (layout.Units() * layout.pixelsPerUnit - layout.width) * layout.depth;
  if (!units.empty()) units.back() &= UINT32_MAX << spareBits;
}

void Encoder::Store(const Rows& rows, int row, int first, int end) const {
  const Layout& layout = settings_.layout;
  uint8_t* pixels = rows.Row(row);
  if (layout.depth > 8) {
    return WithFormat(kColorFormats, rows.format, [&]<PixelFormat kFormat> {
      for (int x = first; x < end; ++x) Pixels<kFormat>::Store(pixels, x, units_[x]);
    });
  }
  // Stops at the row's last byte, because the last unit may reach past it.
  for (int byte = first * layout.unitBytes; byte < std::min(end * layout.unitBytes, RowBytesOf(layout)); ++byte) {
    pixels[byte] =
        static_cast<uint8_t>(units_[byte / layout.unitBytes] >> 8 * (layout.unitBytes - 1 - byte % layout.unitBytes));
  }
}

inline bool Encoder::Alike(uint32_t a, uint32_t b, int threshold) const {
  if (a == b || threshold == 0) return a == b;
  return (settings_.layout.depth == 16 ? Distance<3, 5>(a, b) : Distance<4, 8>(a, b)) <= threshold;
}

// With `unchanged` true this answers where the next difference begins, with false where it ends;
// without one, the number of units.
int Encoder::EndOfStretch(int x, bool unchanged) const {
  const int end = static_cast<int>(units_.size());
  while (x < end && Alike(units_[x], previousUnits_[x], settings_.temporalThreshold) == unchanged) ++x;
  return x;
}

bool Encoder::IsUnchanged(const Rows& source, const Rows& previous, int row) {
  Load(source, row, units_);
  Load(previous, row, previousUnits_);
  return EndOfStretch(0, true) == std::ssize(units_);
}

int Encoder::WriteLine(ByteWriter& out, const Rows& source, const Rows* previous, int row) {
  Load(source, row, units_);
  if (previous) Load(*previous, row, previousUnits_);
  const int units = static_cast<int>(units_.size());

  lineIsNew_ = true;
  int coded = 0;
  for (int x = 0;;) {
    // In 10 units of which 3 to 5 differ, this writes a skip of 3 and units 3 to 5, then stops at
    // 10 without a skip for the tail. A key frame is a single stretch after a skip of 0.
    const int first = previous ? EndOfStretch(x, true) : x;
    if (first == units) break;
    WriteSkip(out, first - x);
    x = previous ? EndOfStretch(first, false) : units;
    WriteChanged(out, first, x);
    // Units passed over as near enough keep their old value, so the next frame is compared with
    // that and small changes can't add up unseen.
    if (previous && settings_.updatesPrevious) Store(*previous, row, first, x);
    coded += x - first;
  }

  if (coded == 0) {
    WriteUnchangedLine(out);
  } else if (settings_.layout.depth != 1) {
    // At 1 bit no end is written, since the first-of-line bit in the next word ends the line.
    out.U8(kEndOfLine);
  }
  return coded;
}

void Encoder::WriteUnchangedLine(ByteWriter& out) const {
  // A skip of 0 is stored as 1, because a first byte of 0 would end the frame's lines.
  out.U8(settings_.layout.depth == 1 ? kFirstOfLine >> 8 : 1);
  out.U8(kEndOfLine);
}

void Encoder::WriteEndOfLines(ByteWriter& out) const {
  // At 1 bit the zero word still carries the first-of-line bit, or it would be read as one more
  // run of the line before.
  settings_.layout.depth == 1 ? out.U16(kFirstOfLine) : out.U8(0);
}

void Encoder::WriteSkip(ByteWriter& out, int units) {
  if (settings_.layout.depth == 1) {
    // Long skips are spread over words that hold no run: 300 gives two of 127 and leaves 46 for
    // the next run.
    for (; units > kMaxWordSkip; units -= kMaxWordSkip) {
      pendingSkip_ = kMaxWordSkip;
      WriteRun(out, kEndOfLine, 0, 0);
    }
    pendingSkip_ = units;
    return;
  }
  do {
    // Only the first skip of a line goes without a code in front. A skip of 300 there gives 255,
    // 0, 47. The loop runs even for 0 units, because a line must open with a skip byte.
    if (!std::exchange(lineIsNew_, false)) out.U8(kSkipFollows);
    const int step = std::min(units, kMaxByteSkip);
    out.U8(static_cast<uint8_t>(step + 1));
    units -= step;
  } while (units > 0);
}

void Encoder::WriteChanged(ByteWriter& out, int first, int end) {
  int literalStart = first;
  const auto writeLiteralBefore = [&](int x) {
    if (x > literalStart) WriteRun(out, x - literalStart, literalStart, x - literalStart);
    literalStart = x;
  };

  for (int x = first; x < end;) {
    int alike = 1;
    // Each unit is compared with the first of the run, not with its neighbour, so a slow gradient
    // can't drift beyond the threshold.
    while (alike < std::min(end - x, kMaxRepeat) && Alike(units_[x + alike], units_[x], settings_.spatialThreshold))
      ++alike;
    // A lone unit goes into a literal, as a repeat of 1 would have the code -1, which ends the
    // line. A B B B C becomes literal A, three times B, literal C.
    if (alike > 1) {
      writeLiteralBefore(x);
      WriteRun(out, -alike, x, 1);
      literalStart = x += alike;
    } else if (++x - literalStart == kMaxLiteral) {
      writeLiteralBefore(x);
    }
  }
  writeLiteralBefore(end);
}

void Encoder::WriteRun(ByteWriter& out, int code, int first, int count) {
  const int unitBytes = settings_.layout.unitBytes;
  if (settings_.layout.depth == 1) {
    // Both values are used up here, so only the line's first word has the bit and a skip counts
    // once.
    out.U8(static_cast<uint8_t>((std::exchange(lineIsNew_, false) ? kFirstOfLine >> 8 : 0) |
                                std::exchange(pendingSkip_, 0)));
  }
  out.U8(static_cast<uint8_t>(code));
  for (const uint32_t unit : std::span(units_.data() + first, count)) {
    unitBytes == 4 ? out.U32(unit) : unitBytes == 3 ? out.U24(unit) : out.U16(static_cast<uint16_t>(unit));
  }
}

}  // namespace hvml::codecs::rle

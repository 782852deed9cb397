/*
 * Computes a blit one destination pixel at a time, converting, scaling, dithering and blending
 * between pixel formats. SlowBlit builds a Model, whose Run picks a traversal from the transform;
 * the traversal pairs source and destination positions and works out a dither entry. Except when
 * interpolating, each pair goes to Draw, which chooses between keying, weighting, blending and
 * copying by mode. Pixels pass through Color, in eight or five bits a channel, so a step has to
 * know which scale it holds. IsServed states which requests the model covers and belongs before
 * SlowBlit, which does not ask it.
 */
#include "codecs/raw/slow_blit.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "hvml/transfer_modes.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;
using enum TransformClass;

// The order matches the letters of "RGBA", whose positions Read and Write use as Color indices.
enum Channel { kRed, kGreen, kBlue, kAlpha };
/// Eight bits each; for 16-bit pixels five, with the spare bit as alpha.
using Color = std::array<int, 4>;

// Offsets from 0 to 7, read either as four rows of four or as one running sequence of sixteen.
constexpr int kDither[16] = {5, 1, 4, 0, 3, 7, 2, 6, 4, 0, 5, 1, 2, 6, 3, 7};
constexpr int kRotations[4] = {0, 3, 1, 2};

std::string_view ChannelOrder(PixelFormat format) {
  switch (format) {
    case kRgb: return "RGB";
    case kBgr: return "BGR";
    case kArgb: return "ARGB";
    case kBgra: return "BGRA";
    case kAbgr: return "ABGR";
    default: return "RGBA";
  }
}

Color Read(PixelFormat format, const uint8_t* p) {
  if (DepthOf(format) == 16) {
    // Only kB555 stores its high byte first. For kL565 the lowest of the six green bits is dropped
    // here, so both layouts yield five-bit channels.
    const int v = format == kB555 ? p[0] * 256 + p[1] : p[1] * 256 + p[0];
    return format == kL565 ? Color{v / 2048, v / 64 % 32, v % 32, 0}
                           : Color{v / 1024 % 32, v / 32 % 32, v % 32, v / 32768};
  }
  Color color{};
  for (const char name : ChannelOrder(format)) color[std::string_view("RGBA").find(name)] = *p++;
  return color;
}

void Write(PixelFormat format, uint8_t* p, Color c) {
  if (DepthOf(format) == 16) {
    // Green grows to six bits by repeating its lowest bit: 5 becomes 11 and 4 becomes 8. Reading
    // the pixel back gives the same five bits.
    const int v = format == kL565 ? c[kRed] * 2048 + (2 * c[kGreen] + c[kGreen] % 2) * 32 + c[kBlue]
                                  : c[kAlpha] * 32768 + c[kRed] * 1024 + c[kGreen] * 32 + c[kBlue];
    p[format == kB555] = static_cast<uint8_t>(v);
    p[format != kB555] = static_cast<uint8_t>(v / 256);
    return;
  }
  for (const char name : ChannelOrder(format)) *p++ = static_cast<uint8_t>(c[std::string_view("RGBA").find(name)]);
}

// Alpha comes out as zero, so anything built through here loses the source's alpha.
Color EachColor(auto value) { return {value(kRed), value(kGreen), value(kBlue), 0}; }
/// A channel that five bits show exactly, as its five bits and their top three again, takes no offset.
Color Lightened(Color c, int offset) {
  // 132 is exact, since 128 | 4 gives 132 again; 130 also gives 132, so it takes the offset.
  const auto isExact = [](int channel) { return channel == (channel / 8 * 8 | channel / 32); };
  return EachColor([&](int i) { return isExact(c[i]) ? c[i] : std::min(c[i] + offset, 255); });
}
Color ToFiveBits(Color c) {
  return EachColor([&](int i) { return c[i] / 8; });
}

struct Step {
  int position;
  int moves;
};

// Returns count entries for a 16.16 walk, with positions clamped to the source. The moves field
// counts advances of the walk and goes on counting while the clamp holds the position still.
std::vector<Step> StepsAlong(int count, Fixed start, Fixed step, int size, bool isVertical) {
  std::vector<Step> steps;
  const int64_t stride = std::abs(int64_t{step});
  if (stride >= 65536) {
    // Pixel k lies k steps from the start.
    for (int k = 0; k < count; ++k) {
      // With start 0.5 and step 1.5, pixels 0, 1 and 2 land on 0, 2 and 3. The start's fraction is
      // added to the distance for negative steps too.
      const int64_t position = (start >> 16) + (step < 0 ? -1 : 1) * (((start & 0xFFFF) + k * stride) / 65536);
      steps.push_back({static_cast<int>(std::clamp<int64_t>(position, 0, size - 1)), k});
    }
    return steps;
  }

  // Otherwise a step takes effect one pixel late.
  int64_t position = (start >> 16) - (isVertical && step < 0);
  int64_t accumulator = start & 0xFFFF;
  // The position is stored before the carry is applied. From 0 with step 0.5 the positions run 0,
  // 0, 0, 1, 1, 2, 2. The step is below 65536 here, so the accumulator stays under 131072 and
  // carries at most one.
  for (int moves = 0; std::ssize(steps) < count; accumulator = accumulator % 65536 + std::abs(int64_t{step})) {
    steps.push_back({static_cast<int>(std::clamp<int64_t>(position, 0, size - 1)), moves});
    position += (step < 0 ? -1 : 1) * (accumulator / 65536);
    moves += accumulator >= 65536;
  }
  return steps;
}

class Model {
 public:
  Model(const BlitRequest& request, const BlitRowsParams& params) : r_(request), p_(params) {}

  void Run() const {
    if (r_.transform == kGeneral && p_.offsetMap) return ByMap();
    if (r_.transform == kActualSize) return Unscaled(1);
    // Doubling from 24 bits walks by steps, so params.steps must be filled in for it as well.
    if (r_.transform != kDoubled || DepthOf(r_.from) == 24) return BySteps();
    return r_.to == kIndexed8 ? Unscaled(2) : Interpolated();
  }

 private:
  // Rows count from the frame's first; the model is run on whole frames.
  const uint8_t* Source(int x, int y) const { return p_.SourceRow(y) + x * DepthOf(r_.from) / 8; }
  uint8_t* Destination(int x, int y) const { return p_.DestinationRow(y) + x * DepthOf(r_.to) / 8; }
  bool Narrows() const { return DepthOf(r_.from) > 16 && DepthOf(r_.to) == 16; }
  bool Dithers() const { return r_.mode == kModeDitherFlag; }

  void Unscaled(int repeat) const {
    // Rounding down to whole repeats leaves an odd last row or column untouched when doubling.
    for (int y = 0; y < p_.rows / repeat * repeat; ++y) {
      for (int x = 0; x < p_.width / repeat * repeat; ++x)
        Draw(Source(x / repeat, y / repeat), x, y, y % 4 * 4 + x % 4);
    }
  }

  void BySteps() const {
    const auto columns = StepsAlong(p_.width, p_.steps.x, p_.steps.perColumn, p_.sourceColumns, false);
    const auto rows = StepsAlong(p_.rows, p_.steps.y, p_.steps.perRow, p_.sourceRows, true);
    for (int y = 0; y < p_.rows; ++y) {
      for (int x = 0; x < p_.width; ++x) {
        const int m = columns[x].moves;
        // Past the first source move, scaled kRgb runs through the sixteen entries regardless of
        // row: 5 moves in row 2 give entry 5, not 9. Using moves instead of x gives the copies of
        // one source column in a row the same entry.
        const bool runsOn = r_.from == kRgb && r_.transform == kGeneral && m > 0;
        Draw(Source(columns[x].position, rows[y].position), x, y, runsOn ? m % 16 : y % 4 * 4 + m % 4);
      }
    }
  }

  void ByMap() const {
    for (int y = 0; y < p_.rows; ++y) {
      for (int x = 0, drawn = 0; x < p_.width; ++x) {
        // The map holds byte offsets from source, one per destination pixel. At -1 the destination
        // is kept and the dither sequence does not advance.
        const int32_t offset = p_.offsetMap[y * p_.width + x];
        if (offset != -1) Draw(p_.source + offset, x, y, y % 4 * 4 + drawn++ % 4);
      }
    }
  }

  void Interpolated() const {
    const int w = p_.width / 2;
    const int h = p_.rows / 2;
    // An odd start moves the output one column left. With w = 3, source column 0 fills only column
    // 0, column 1 fills 1 and 2, and column 2 fills 3 to 5.
    const int shift = DepthOf(r_.to) == 16 && p_.startsInOddColumn;
    const auto at = [&](int i, int j) { return Read(r_.from, Source(i, j)); };
    const auto put = [&](int x, int y, Color c) { Write(r_.to, Destination(x, y), Narrows() ? ToFiveBits(c) : c); };

    // The counter carries over between rows. With dithering and w = 4, the first row uses entries
    // 0 to 2 and adds kDither[3], which is 0; the second uses 3 to 5 and adds kDither[6], so the
    // third starts at 8.
    for (int j = 0, counter = 0; j < h && w > 0; ++j, counter += kDither[counter % 16]) {
      for (int i = shift; i < w; ++i) {
        // The last column and row lack a right or lower neighbour, so their pixels are repeated,
        // not averaged.
        const bool isInterior = i < w - 1 && j < h - 1;
        Color pixel = at(i, j);
        if (isInterior && Narrows() && Dithers()) pixel = Lightened(pixel, kDither[counter++ % 16]);
        for (int corner = 0; corner < 4; ++corner) {
          Color shown = pixel;
          if (isInterior && corner > 0) {
            // Corners 1, 2 and 3 average with the right, lower and diagonal neighbour alone. The
            // neighbour is read without an offset, so a lightened pixel passes on about half of
            // its own.
            for (int c = 0; c < 4; ++c) shown[c] = (pixel[c] + at(i + corner % 2, j + corner / 2)[c]) / 2;
            if (DepthOf(r_.from) == 16) shown[kAlpha] = 0;
          }
          put(2 * i - shift + corner % 2, 2 * j + corner / 2, shown);
        }
      }
      for (int y = 2 * j; shift && y < 2 * j + 2; ++y) {
        Copy(Source(0, j), Destination(0, y), 0);
        put(2 * w - 1, y, at(w - 1, j));
      }
    }
  }

  void Draw(const uint8_t* source, int x, int y, int ditherEntry) const {
    uint8_t* destination = Destination(x, y);
    // Mode decides before format: the keyed, weighted and blended paths return before the copy and
    // index conversions below.
    if (WithoutDither(r_.mode) == kModeTransparent) return Key(Read(r_.from, source), destination);
    if (WithoutDither(r_.mode) == kModeAlphaOpColor) return Weigh(Read(r_.from, source), destination);
    if (IsAlphaMode(r_.mode)) return Blend(Read(r_.from, source), x, y);
    if (!IsIndexed(r_.to)) return Copy(source, destination, Dithers() ? kDither[ditherEntry] : 0);

    // The gray result is inverted: white gives 0 and black gives 255.
    if (r_.from == kIndexed8) {
      *destination = r_.translates ? static_cast<uint8_t>(p_.indexEntries[*source]) : *source;
    } else if (const Color c = Read(r_.from, source); r_.to == kGray8) {
      *destination =
          static_cast<uint8_t>(255 - (19589 * c[kRed] + 38443 * c[kGreen] + 7497 * c[kBlue] + 32768) / 65536);
    } else {
      *destination = Index(r_.from == kB555 ? c : ToFiveBits(c), Dithers() ? CellByte(x, y) : 3);
    }
  }

  void Copy(const uint8_t* source, uint8_t* destination, int offset) const {
    const Color color = Read(r_.from, source);
    Write(r_.to, destination, Narrows() ? ToFiveBits(Lightened(color, offset)) : color);
    // Equal formats keep their exact bytes, including the sixth green bit and the alpha that Color
    // may have dropped.
    if (r_.from == r_.to) std::memcpy(destination, source, DepthOf(r_.to) / 8);
  }

  /// Cell bytes count from the last place of the cell, whose first place is the low byte of its entry.
  uint8_t Index(Color five, int cellByte) const {
    // The index reaches 31 * 512 + 31 * 16 + 15 = 16383, so the table needs 16384 entries.
    // Neighbouring blues such as 0 and 1 share one entry of four packed bytes.
    return static_cast<uint8_t>(p_.indexEntries[five[kRed] * 512 + five[kGreen] * 16 + five[kBlue] / 2] >>
                                8 * (3 - cellByte));
  }

  int CellByte(int x, int y) const {
    const int after = p_.width - 1 - x;
    const int below = p_.rows - 1 - y;
    const auto cell = [](bool isTopRow, int column) { return 3 - (isTopRow ? 0 : 2) - column % 2; };
    if (r_.from == kRgb) return (after + kRotations[(r_.transform == kActualSize ? y + 1 : below) % 4]) % 4;
    // Columns beyond the last whole group of four count from the right edge. At width 6, column 4
    // has after = 1 and takes the odd place.
    if (r_.transform == kActualSize) return cell(y % 2 == 1, x < p_.width / 4 * 4 ? x : after);
    if (r_.transform == kDoubled) return cell(y % 2 == 0, x);
    return cell((r_.from == kB555 ? y : below) % 2 == 1, after);
  }

  // Returns a sum scaled by 255, from 0 to 65025. Outside the straight mode the source is not
  // multiplied by alpha again, so the bounds catch channels that do not fit their alpha.
  int Sum(int s, int a, int d) const {
    if (WithoutDither(r_.mode) == kModeAlphaStraight) return s * a + d * (255 - a);
    if (WithoutDither(r_.mode) == kModeAlphaWhite) return std::max(0, (s - (255 - a)) * 255) + d * (255 - a);
    return std::min(65025, s * 255 + d * (255 - a));
  }

  void Blend(Color s, int x, int y) const {
    const int a = s[kAlpha];
    if (a == 0) return;
    uint8_t* destination = Destination(x, y);
    if (DepthOf(r_.to) == 32) {
      const Color d = Read(r_.to, destination);
      return Write(r_.to, destination, EachColor([&](int i) { return Sum(s[i], a, d[i]) / 255; }));
    }

    const Color five = EachColor([&](int i) {
      if (a == 255) return s[i] / 8;
      // Five-bit destination channels are scaled by 8 to match the source; dividing by 2047 turns
      // the largest sum, 65025, into 31.
      if (r_.to != kIndexed8) return Sum(s[i], a, Read(r_.to, destination)[i] * 8) / 2047;
      const int d = p_.palette[*destination] >> (16 - 8 * i) & 255;
      // Straight alpha cuts both sides to five bits before weighting, the other modes after it,
      // which can round differently.
      return WithoutDither(r_.mode) == kModeAlphaStraight ? Sum(s[i] / 8, a, d / 8) / 255 : Sum(s[i], a, d) / 2047;
    });
    if (r_.to != kIndexed8) return Write(r_.to, destination, five);
    *destination = Index(five, (p_.width - 1 - x + kRotations[(p_.rows - 1 - y) % 4]) % 4);
  }

  Color OpColor() const { return {p_.opColor.red / 256, p_.opColor.green / 256, p_.opColor.blue / 256, 0}; }

  void Weigh(Color s, uint8_t* destination) const {
    const Color w = OpColor();
    const Color e = EachColor([&](int i) { return w[i] * s[kAlpha] / 255; });
    // Equal weights with no effect leave the pixel alone. Unequal ones still write, which keeps
    // the colors at zero weight but clears the destination's alpha.
    if (w[kRed] == w[kGreen] && w[kGreen] == w[kBlue] && e[kRed] == 0) return;
    const Color d = Read(r_.to, destination);
    Write(r_.to, destination, EachColor([&](int i) { return (s[i] * e[i] + d[i] * (255 - e[i])) / 255; }));
  }

  void Key(Color s, uint8_t* destination) const {
    // OpColor has zero alpha, so the comparison needs it cleared here too. Pixels that differ from
    // the key are then written with zero alpha.
    s[kAlpha] = 0;
    if (s != (DepthOf(r_.to) == 16 ? ToFiveBits(OpColor()) : OpColor())) Write(r_.to, destination, s);
  }

  const BlitRequest r_;
  const BlitRowsParams p_;
};

}  // namespace

bool IsServed(const BlitRequest& r) {
  const int from = DepthOf(r.from);
  const int to = DepthOf(r.to);
  const int mode = WithoutDither(r.mode);
  const bool isActualSize = r.transform == kActualSize;
  if (mode == kModeTransparent) return isActualSize && r.from == r.to && (to == 16 || to == 32);
  if (mode == kModeAlphaOpColor) return isActualSize && r.from == r.to && to == 32;
  if (IsAlphaMode(mode)) return isActualSize && from == 32 && (r.to == kIndexed8 || to == 16 || to == 32);
  // The special modes have returned by now, so the rules below concern plain copies, with or
  // without dithering.
  if (mode != kModeCopy) return false;

  if (r.to == kGray8) return isActualSize && r.from == kArgb;
  if (r.to == kIndexed8) return r.from == kIndexed8 || r.from == kB555 || r.from == kRgb || r.from == kArgb;
  if (to == 16) return from == 16 || r.from == kRgb || r.from == kArgb;
  if (to == 24) return isActualSize && from == 32;
  return to == 32 && from >= 24;
}

void SlowBlit(const BlitRequest& request, const BlitRowsParams& params) { Model(request, params).Run(); }

}  // namespace hvml::codecs

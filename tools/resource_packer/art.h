// Pixel art, drawn as rows of characters, and the stored forms that it can take.
#pragma once

#include "source.h"
#include "support/byte_writer.h"

namespace hvml::packer {

/// What one character of a palette draws.
struct Ink {
  RgbColor color;
  uint8_t index;
  bool opaque;  ///< Its bit in a mask.
  bool dark;    ///< Its bit in a one-bit image.
};

using Palette = std::map<char, Ink>;

struct Art {
  Palette palette;
  std::vector<std::string> rows;

  int Width() const { return static_cast<int>(rows.front().size()); }
  int Height() const { return static_cast<int>(rows.size()); }
  Rect Bounds() const { return {0, 0, static_cast<int16_t>(Height()), static_cast<int16_t>(Width())}; }
};

/// The palettes and drawings that one source file has named.
class Gallery {
 public:
  Gallery();

  void DefinePalette(Source& source);
  void DefineArt(Source& source);
  /// Reads the name of a drawing, or a palette's name and either the rows or drawings to set side by side.
  Art ReadArt(Source& source) const;
  /// Reads a number of bits per pixel, which must be enough for every index of the art's palette.
  static int ReadDepth(Source& source, const Art& art);

 private:
  std::map<std::string, Palette> palettes_;
  std::map<std::string, Art> drawings_;
};

// Plain rows, each padded to a whole byte, or to a whole 16-bit word as a pixel map needs them.

enum class RowPadding { kByte = 8, kWord = 16 };

void WriteBits(ByteWriter& out, const Art& art, RowPadding padding);
void WriteMask(ByteWriter& out, const Art& art, RowPadding padding);
void WritePixels(ByteWriter& out, const Art& art, int depth, RowPadding padding);

// Records.

void WritePixelMap(ByteWriter& out, const Art& art, int depth, uint32_t colorTableOffset = 0);
void WriteColorTable(ByteWriter& out, const Art& art);

// Whole resources.

void WriteColorIcon(ByteWriter& out, const Art& art, int depth);
void WritePixelPattern(ByteWriter& out, const Art& art, int depth);
void WritePicture(ByteWriter& out, const Art& art, int depth);

}  // namespace hvml::packer

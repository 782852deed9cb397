// Reads a picture's opcodes into steps. It trusts nothing in them, and allocates at most 64 KB for any one.
#pragma once

#include "imaging/pictures/pixel_rows.h"
#include "imaging/pictures/steps.h"
#include "support/result.h"

namespace hvml::imaging {

inline constexpr size_t kMaxPictureColors = 256;

class PictureParser {
 public:
  /// The stream stands behind the PictureRecord.
  explicit PictureParser(PictureStream& stream) : stream_(stream) {}

  /// kBadParameter for data that make no sense.
  Result<PictureStep> Next();

  /// Fills `rows` with the next whole rows of the last step's image. Those that nobody asks for are skipped.
  Error ReadRows(ByteSpan rows);

  int16_t Version() const { return version_; }

  // For the routines of extension opcodes, whose records hold or are followed by the picture's own kinds of data.

  /// The step of an opcode that has been read already.
  Result<PictureStep> StepOf(uint16_t opcode);
  void SkipRows();
  ShapeWords ReadRegion();
  /// Whether the last step's image was wider than its rows hold, and so was cut to them.
  bool WasImageCut() const { return wasImageCut_; }

 private:
  uint16_t ReadOpcode();
  PictureStep ReadStep(uint16_t opcode);
  PictureStep ReadSetting(PictureOpcode opcode);
  PictureStep ReadVersion();
  PictureStep ReadPixelPattern(PatternUse use);
  PictureStep ReadLine(uint16_t opcode);
  PictureStep ReadText(uint16_t opcode);
  PictureStep ReadFontName();
  PictureStep ReadShape(uint16_t opcode);
  PictureStep ReadBits(uint16_t opcode);
  PictureStep ReadLongComment();
  PictureStep SkipReserved(uint16_t opcode);

  Pattern ReadPattern();
  ShapeWords ReadShapeWords();
  PictureImage ReadImageHeader(bool alwaysHasColors);
  void ReadColorTable(PictureImage& image);

  PictureStream& stream_;
  int16_t version_ = kPictureVersion1;
  Rect lastRect_ = {};
  Point lastLineEnd_ = {};
  Point lastTextLocation_ = {};

  RowLayout rowLayout_;
  int rowsLeft_ = 0;
  bool wasImageCut_ = false;
  RowPacker packer_;

  Buffer<uint8_t> bytes_;
  Buffer<int16_t> words_;
  Buffer<ColorTableEntry> colors_;
};

/// Hands each step to `sink(step)`, which answers an Error, until the picture ends or something fails.
template <typename Sink>
Error FeedPicture(PictureParser& parser, Sink&& sink) {
  for (;;) {
    const PictureStep next = TRY(parser.Next());
    if (std::holds_alternative<step::End>(next)) return Error::kNone;
    TRY(std::visit(sink, next));
  }
}

}  // namespace hvml::imaging

// Recording the current port's drawing as a picture. Everything here needs a current port.
//
// A drawing routine calls RecordColorStateInPicture and, if that answers true, writes its own opcode and data.
#pragma once

#include "hvml/color.h"
#include "hvml/ports.h"
#include "imaging/pictures/format.h"
#include "support/byte_writer.h"

namespace hvml::imaging {

/// Each byte of a glyph state is all set or all clear, so a picture records the first state that text brings.
inline constexpr uint32_t kUnrecordedGlyphState = 0x80808080;

/// What a port keeps while it records: the picture, and the last value written to it of every setting.
struct PictureRecordState {
  PictureHandle picture;
  int32_t allocatedSize;
  int32_t size;  ///< 0 once the picture has been cut short.
  int16_t version;

  RegionHandle clip;
  Point origin;
  uint32_t foreColor = kBlackColor;
  uint32_t backColor = kWhiteColor;
  RgbColor foreRgb = kBlackRgb;
  RgbColor backRgb = kWhiteRgb;
  RgbColor operationColor = kBlackRgb;
  RgbColor highlightColor = kBlackRgb;

  Point penSize = {1, 1};
  int16_t penMode = kModePatternCopy;
  /// By PatternUse. The pixel pattern counts unless it is null or has the type kPortOwnedPattern.
  Pattern patterns[3] = {kBlackPattern, kWhitePattern, kBlackPattern};
  PixelPatternHandle pixelPatterns[3] = {};

  Point lineEnd = {};
  Rect rect = {};
  Point ovalSize = {};

  int16_t textFont = 0;
  uint8_t textFace = 0;
  int16_t textMode = kModeOr;
  int16_t textSize = 0;
  Fixed spaceExtra = 0;
  int16_t characterExtra = 0;
  Point textNumerator = {1, 1};
  Point textDenominator = {1, 1};
  Point textLocation = {};
  Fixed lineJustify[2] = {};
  uint32_t glyphState = kUnrecordedGlyphState;
};

/// Null unless the current port records a picture.
PictureRecordState* CurrentRecording();

PictureHandle StartPictureV1(const Rect* frame);
PictureHandle StartPictureV2(const PictureParameters* parameters);
void FinishPictureRecording();
void DefaultPutPictureData(const void* source, int16_t count);

// Writing, through the port's put routine. Nothing is written without a picture, or while an imaging error is pending.

/// With the pad byte that its version may need.
void WritePictureOpcode(int opcode);
void WritePictureBytes(ByteView bytes);
void WritePictureWords(std::span<const int16_t> words);
void WritePictureRegion(RegionHandle region);

/// Integers, points, rectangles, colours and patterns, each as large as its type.
template <typename... Fields>
void WritePictureFields(Fields... fields) {
  uint8_t bytes[(sizeof fields + ...)];
  ByteWriter writer(bytes);
  const auto write = [&]<typename Field>(const Field& field) {
    if constexpr (std::is_integral_v<Field>) writer.Big<Field>(field);
    if constexpr (std::is_same_v<Field, Point>) writer.Point(field);
    if constexpr (std::is_same_v<Field, Rect>) writer.Rect(field);
    if constexpr (std::is_same_v<Field, RgbColor>) writer.Color(field);
    if constexpr (std::is_same_v<Field, Pattern>) writer.Bytes(field.rows);
  };
  (write(fields), ...);
  assert(writer.Size() == sizeof bytes);
  WritePictureBytes(bytes);
}

/// An opcode and its fields.
template <typename... Fields>
void WritePictureItem(int opcode, Fields... fields) {
  WritePictureOpcode(opcode);
  WritePictureFields(fields...);
}

// Bringing the picture up to date. Only what has changed is written.

/// False when there is no picture, or the pen is hidden further than starting one hides it. Otherwise writes the
/// colours, the origin and the clip.
bool RecordColorStateInPicture();
/// Writes what the verb uses of the pen and the patterns. There must be a picture.
void RecordPenStateForVerb(DrawingVerb verb);
/// Writes the font, its style and its scale. There must be a picture.
void RecordTextState(Point numerator, Point denominator, uint32_t glyphState);

// What the standard routines record. Each brings the picture up to date first, and does nothing without one.

void RecordLineInPicture(Point from, Point to);
/// `kind` is kOpRect or kOpOval.
void RecordRectShapeInPicture(PictureOpcode kind, DrawingVerb verb, const Rect& rect);
void RecordRoundRectInPicture(DrawingVerb verb, const Rect& rect, Point ovalSize);
void RecordArcInPicture(DrawingVerb verb, const Rect& rect, int16_t startAngle, int16_t arcAngle);
void RecordPolygonInPicture(DrawingVerb verb, const Rect& bounds, std::span<const Point> points);
void RecordRegionInPicture(DrawingVerb verb, RegionHandle region);
/// At most 255 bytes, drawn at the pen's location.
void RecordTextInPicture(ByteView text, Point numerator, Point denominator, uint32_t glyphState);
/// Always as 32-bit pixels. Fails when their copy cannot be made.
Error RecordBitsInPicture(const BitMapRecord* source, const Rect& from, const Rect& to, int16_t mode,
                          RegionHandle mask);
void DefaultCommentDrawing(int16_t kind, int16_t size, Handle data);

}  // namespace hvml::imaging

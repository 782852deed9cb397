/*
 * Decodes a picture's opcodes one at a time into step values for whoever calls Next. Each call
 * passes over image rows that nobody read, takes an opcode, and picks a reader for it by its
 * range. The readers run on after a failure, which stays in the stream until StepOf tests it and
 * drops the step. The version, the last rectangle, the last line end and the last text location
 * carry over from one opcode to later ones. Words, bytes and colours of a step lie in buffers that
 * later opcodes fill again, so a step must be used up before the next is read.
 */
#include "imaging/pictures/parser.h"

#include "hvml/regions.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using namespace step;

/// The size and the bounds of a region or a polygon.
constexpr size_t kShapeHeaderWords = sizeof(RegionRecord) / sizeof(int16_t);
/// What follows the bounds in the header of a pixel map.
constexpr size_t kPixelMapTailBytes = 36;

// Opcodes of a group differ by single bits, so these differences serve as masks: 0x23 is 0x20 with
// kLineFromFlag (1) and kShortLineFlag (2).
constexpr uint16_t kLineFromFlag = kOpLineFrom - kOpLine;
constexpr uint16_t kShortLineFlag = kOpShortLine - kOpLine;
constexpr uint16_t kTextRightFlag = kOpTextRight - kOpTextAt;
constexpr uint16_t kTextDownFlag = kOpTextDown - kOpTextAt;
constexpr uint16_t kBitsRegionFlag = kOpBitsRegion - kOpBitsRect;

// The reserved opcodes have a 16-bit length before their data, except in these ranges.
constexpr uint16_t kFirstWithoutData = 0xB0;
constexpr uint16_t kLastWithoutData = 0xCF;
constexpr uint16_t kFirstWithLongLength = 0xE0;

/// Whether scan lines run downwards and end inside their record, each with an even number of columns in rising order.
bool AreScanLines(std::span<const int16_t> data) {
  int lastY = INT16_MIN;
  for (auto line = data.begin(); line != data.end();) {
    if (*line == kRegionEndMark) return true;
    const auto end = std::find(line + 1, data.end(), kRegionEndMark);
    // The distance counts the y and the columns, so it is odd for an even number of columns. The
    // words 10, 0, 20, mark, mark pass: the first line spans three words, and the second mark
    // stands where a y would, which ends the region.
    if (*line < lastY || end == data.end() || (end - line) % 2 == 0 || !std::is_sorted(line + 1, end)) return false;
    lastY = *line;
    line = end + 1;
  }
  return false;
}

/// Unlike a point, a distance is stored h first.
template <typename Distance>
Point ReadOffset(PictureStream& stream) {
  ByteReader fields = stream.Fields(2 * sizeof(Distance));
  // Read in a statement of its own, because C++ leaves open in which order a call's arguments are
  // evaluated.
  const int dh = fields.Big<Distance>();  // NOLINT(bugprone-signed-char-misuse): a distance is signed.
  return PointAt(dh, fields.Big<Distance>());
}

void ReadPixelMapTail(ByteReader fields, PictureImage& image) {
  PixelMapRecord& map = image.map;
  fields.Skip(sizeof map.version);  // It could make the pixels pass for a handle.
  map.packType = fields.I16();
  map.packSize = fields.I32();
  map.horizontalResolution = fields.Fixed();
  map.verticalResolution = fields.Fixed();
  map.pixelType = fields.I16();
  map.pixelSize = fields.I16();
  map.componentCount = fields.I16();
  map.componentSize = fields.I16();
  map.pixelFormat = PixelFormat{fields.U32()};
  // A format whose depth disagrees with pixelSize gives way to the one for pixelSize.
  if (DepthOf(map.pixelFormat) != map.pixelSize) map.pixelFormat = FormatOfDepth(map.pixelSize);
  image.storedColorTable = fields.U32();
}

// ReadImageHeader divides by pixelSize afterwards, so zero must not pass. Bounds may be empty but
// not reversed.
bool IsSoundHeader(const PixelMapRecord& map) {
  const bool isKnownSize = map.pixelSize > 0 && DepthOf(FormatOfDepth(map.pixelSize)) == map.pixelSize;
  return isKnownSize && (map.rowBytes & kColorPortMark) != kColorPortMark && map.bounds.Width() >= 0 &&
         map.bounds.Height() >= 0 && RowLayout::Of(map).IsValid();
}

}  // namespace

// Rows stand in the stream between their image and the next opcode, so they must be gone before
// that opcode is read.
void PictureParser::SkipRows() {
  for (; rowsLeft_ > 0 && stream_.Ok(); --rowsLeft_) RowPacker::Skip(stream_, rowLayout_);
}

Result<PictureStep> PictureParser::Next() {
  SkipRows();
  return StepOf(ReadOpcode());
}

// Skips no rows, unlike Next: those of an earlier image must be read or skipped before this is
// called.
Result<PictureStep> PictureParser::StepOf(uint16_t opcode) {
  PictureStep next = ReadStep(opcode);
  TRY(stream_.error());
  return next;
}

// Takes whole rows only: with rowBytes of 100, a span of 250 bytes gets two rows and its last 50
// bytes stay as they were. The next call goes on with the third row.
Error PictureParser::ReadRows(ByteSpan rows) {
  for (; rowsLeft_ > 0 && rows.size() >= rowLayout_.rowBytes && stream_.Ok(); --rowsLeft_) {
    packer_.Read(stream_, rowLayout_, rows.first(rowLayout_.rowBytes));
    rows = rows.subspan(rowLayout_.rowBytes);
  }
  return stream_.error();
}

uint16_t PictureParser::ReadOpcode() {
  if (version_ == kPictureVersion1) return stream_.U8();
  stream_.SkipToEvenOffset();
  return stream_.U16();
}

// Numbers in the gaps between the ranges, such as 0x24 to 0x27, end up in SkipReserved.
PictureStep PictureParser::ReadStep(uint16_t opcode) {
  if (opcode < kOpLine) return ReadSetting(PictureOpcode{opcode});
  if (opcode <= kOpShortLineFrom) return ReadLine(opcode);
  if (opcode >= kOpTextAt && opcode <= kOpTextRightDown) return ReadText(opcode);
  if (opcode >= kOpRect && opcode < kOpBitsRect) return ReadShape(opcode);
  // The data stay in the stream, and whoever gets the step must take them before the next opcode
  // is read.
  if (opcode > kOpEnd) return Extension{opcode, version_};

  switch (opcode) {
    case kOpFontName: return ReadFontName();
    case kOpBitsRect:
    case kOpBitsRegion:
    case kOpPackedBitsRect:
    case kOpPackedBitsRegion:
    case kOpDirectBitsRect:
    case kOpDirectBitsRegion: return ReadBits(opcode);
    case kOpShortComment: return Comment{stream_.I16()};
    case kOpLongComment: return ReadLongComment();
    case kOpEnd: return End{};
    default: return SkipReserved(opcode);
  }
}

PictureStep PictureParser::ReadSetting(PictureOpcode opcode) {
  switch (opcode) {
    case kOpHighlightMode:
    case kOpDefaultHighlight: return SetNumber{opcode};
    case kOpTextFace: return SetNumber{opcode, stream_.U8()};
    case kOpTextFont:
    case kOpTextMode:
    case kOpTextSize:
    case kOpPenMode:
    case kOpPenFraction:
    case kOpCharExtra: return SetNumber{opcode, stream_.I16()};
    case kOpSpaceExtra:
    case kOpForeColor:
    case kOpBackColor: return SetNumber{opcode, stream_.I32()};
    case kOpForeRgb:
    case kOpBackRgb:
    case kOpHighlightColor:
    case kOpOperationColor: return SetColor{opcode, stream_.Color()};
    case kOpPenSize:
    case kOpOvalSize: return SetPair{opcode, stream_.Point()};
    case kOpOrigin: return SetPair{opcode, ReadOffset<int16_t>(stream_)};
    case kOpClipRegion: return SetClip{ReadRegion()};
    // Braces evaluate their values from left to right, so the points are read in stored order.
    // Parentheses would not promise that.
    case kOpTextScale: return SetTextScale{stream_.Point(), stream_.Point()};
    case kOpPenPattern: return SetPattern{PatternUse::kPen, ReadPattern()};
    case kOpBackPattern: return SetPattern{PatternUse::kBack, ReadPattern()};
    case kOpFillPattern: return SetPattern{PatternUse::kFill, ReadPattern()};
    case kOpPenPixelPattern: return ReadPixelPattern(PatternUse::kPen);
    case kOpBackPixelPattern: return ReadPixelPattern(PatternUse::kBack);
    case kOpFillPixelPattern: return ReadPixelPattern(PatternUse::kFill);
    case kOpVersion: return ReadVersion();
    default: return Nothing{};
  }
}

PictureStep PictureParser::ReadVersion() {
  const uint8_t first = stream_.U8();
  // Parsing starts in version 1, so the bytes 00 11 02 FF are read singly: 00 does nothing, 11
  // leads here, and 02 and FF join to 0x02FF. From then on opcodes have two bytes.
  version_ = first == kPictureVersion1 ? first : static_cast<int16_t>(first << 8 | stream_.U8());
  return Nothing{};
}

PictureStep PictureParser::ReadPixelPattern(PatternUse use) {
  const int16_t type = stream_.I16();
  // Read even for the colour form, which has no use for it, since the colour comes after it.
  const Pattern fallback = ReadPattern();
  if (type != kFullPixelPattern && type != kDitheredPixelPattern) return SetRgbPattern{use, stream_.Color()};
  return SetImagePattern{use, type, fallback, ReadImageHeader(true)};
}

PictureStep PictureParser::ReadLine(uint16_t opcode) {
  const Point from = opcode & kLineFromFlag ? lastLineEnd_ : stream_.Point();
  // From v 10, h 20, a short line with dh -5 and dv 3 ends at v 13, h 15, where a later From form
  // starts.
  lastLineEnd_ = opcode & kShortLineFlag ? from + ReadOffset<int8_t>(stream_) : stream_.Point();
  return DrawLine{from, lastLineEnd_};
}

// Distances count from where the last text started, not from where it ended: after h 100,
// kOpTextRight with a byte of 12 gives 112.
PictureStep PictureParser::ReadText(uint16_t opcode) {
  if (opcode == kOpTextAt) lastTextLocation_ = stream_.Point();
  if (opcode & kTextRightFlag) lastTextLocation_.h += stream_.U8();
  if (opcode & kTextDownFlag) lastTextLocation_.v += stream_.U8();
  return DrawCharacters{lastTextLocation_, stream_.Fields(stream_.U8()).Rest()};
}

PictureStep PictureParser::ReadFontName() {
  const size_t length = stream_.U16();
  // The length covers the font number and the string with its count byte.
  if (length <= sizeof(int16_t) || length > sizeof(int16_t) + sizeof(PString)) {
    stream_.Skip(length);
    return Nothing{};
  }
  const int16_t number = stream_.I16();
  ByteReader name = stream_.Fields(length - sizeof number);
  const size_t claimed = name.U8();
  // The shorter length wins: with five characters stored, a count of 10 gives five and a count of
  // 3 gives three.
  return NameFont{number, AsText(name.Rest()).substr(0, claimed)};
}

PictureStep PictureParser::ReadShape(uint16_t opcode) {
  const auto kind = static_cast<PictureOpcode>(opcode & kShapeKindBits);
  const auto verb = static_cast<DrawingVerb>(opcode & kShapeVerbBits);
  const bool isSame = opcode & kSameShapeFlag;
  // The verb bits can hold values past the last verb. Such an opcode draws nothing, but its data
  // are still read, to reach the next opcode.
  const bool isDrawn = verb <= DrawingVerb::kFill;

  if (kind == kOpPolygon || kind == kOpRegion) {
    if (isSame) return Nothing{};
    const ShapeWords words = kind == kOpPolygon ? ReadShapeWords() : ReadRegion();
    if (!isDrawn) return Nothing{};
    if (kind == kOpPolygon) return DrawPolygon{verb, words};
    return DrawRegion{verb, words};
  }

  // Opcode 0x39 is kOpRect with kSameShapeFlag and verb 1, so it reads nothing and uses lastRect_.
  // An arc with the flag still reads its two angles.
  if (!isSame) lastRect_ = stream_.Rect();
  DrawInRect shape = {kind, verb, lastRect_};
  if (kind == kOpArc) {
    shape.startAngle = stream_.I16();
    shape.arcAngle = stream_.I16();
  }
  if (!isDrawn) return Nothing{};
  return shape;
}

PictureStep PictureParser::ReadBits(uint16_t opcode) {
  if (opcode >= kOpDirectBitsRect) stream_.Skip(sizeof(uint32_t));  // In place of a base address.
  DrawImage bits = {ReadImageHeader(false), stream_.Rect(), stream_.Rect(), stream_.I16()};
  // The mask comes before the rows, which stay in the stream for ReadRows.
  if (opcode & kBitsRegionFlag) bits.mask = ReadRegion();
  return bits;
}

PictureStep PictureParser::ReadLongComment() {
  const int16_t kind = stream_.I16();
  const uint16_t size = stream_.U16();
  if (size > INT16_MAX) {
    stream_.Skip(size);
    return Nothing{};
  }
  if (!bytes_.Resize(size)) stream_.Fail(Error::kOutOfMemory);
  stream_.Read(bytes_);
  return Comment{kind, bytes_};
}

PictureStep PictureParser::SkipReserved(uint16_t opcode) {
  if (opcode >= kFirstWithLongLength) {
    stream_.Skip(stream_.U32());
  } else if (opcode < kFirstWithoutData || opcode > kLastWithoutData) {
    stream_.Skip(stream_.U16());
  }
  return Nothing{};
}

Pattern PictureParser::ReadPattern() {
  Pattern pattern;
  stream_.Read(pattern.rows);
  return pattern;
}

ShapeWords PictureParser::ReadShapeWords() {
  const uint16_t size = stream_.U16();
  if (size < sizeof(RegionRecord)) stream_.Fail();
  if (!words_.Resize(size / sizeof(int16_t))) stream_.Fail(Error::kOutOfMemory);
  // Must come before words[1] is touched: after a size that is too small, or a failed Resize, it
  // may not exist.
  if (!stream_.Ok()) return {};

  const std::span<int16_t> words = words_;
  // The stored size counts its own two bytes. An odd one loses its last byte: 13 gives six words,
  // of which five are read, one byte is skipped, and words[0] becomes 12.
  stream_.Read({reinterpret_cast<uint8_t*>(&words[1]), words.size_bytes() - sizeof size});
  stream_.Skip(size - words.size_bytes());
  for (int16_t& word : words) SwapInPlace(word);
  words[0] = static_cast<int16_t>(words.size_bytes());
  return words;
}

ShapeWords PictureParser::ReadRegion() {
  const ShapeWords words = ReadShapeWords();
  // A region of the header alone is a rectangle and has no scan lines to check.
  if (words.size() > kShapeHeaderWords && !AreScanLines(words.subspan(kShapeHeaderWords))) stream_.Fail();
  return words;
}

PictureImage PictureParser::ReadImageHeader(bool alwaysHasColors) {
  PictureImage image = {
      {.rowBytes = stream_.U16(), .bounds = stream_.Rect(), .pixelSize = 1, .componentCount = 1, .componentSize = 1}};
  PixelMapRecord& map = image.map;
  const bool isPixelMap = map.rowBytes & kPixelMapMark;
  if (isPixelMap) ReadPixelMapTail(stream_.Fields(kPixelMapTailBytes), image);
  if (!IsSoundHeader(map)) {
    stream_.Fail();
    return {};
  }
  if (isPixelMap && (alwaysHasColors || map.pixelSize <= 8)) ReadColorTable(image);

  const int heldPixels = image.RowBytes() * 8 / map.pixelSize;
  // Rows of 10 bytes hold 10 pixels of eight bits, so bounds 12 wide are cut to 10 and the flag is
  // set.
  wasImageCut_ = map.bounds.Width() > heldPixels;
  map.bounds.right = static_cast<int16_t>(map.bounds.left + std::min(map.bounds.Width(), heldPixels));
  rowLayout_ = RowLayout::Of(map);
  rowsLeft_ = rowLayout_.rowBytes > 0 ? map.bounds.Height() : 0;
  return image;
}

void PictureParser::ReadColorTable(PictureImage& image) {
  ColorLookupTable header = {stream_.I32(), stream_.U16(), stream_.I16()};
  // The index is one less than the count, so -1 stands for an empty table.
  if (header.lastIndex < -1) return stream_.Fail();
  if (!colors_.Resize(std::min(header.Count(), kMaxPictureColors))) return stream_.Fail(Error::kOutOfMemory);

  for (ColorTableEntry& entry : colors_) {
    ByteReader fields = stream_.Fields(sizeof entry);
    entry = {fields.U16(), fields.Color()};
  }
  // With a lastIndex of 299, 256 of the 300 entries are kept, 44 are skipped, and lastIndex
  // becomes 255.
  stream_.Skip((header.Count() - colors_.size()) * sizeof(ColorTableEntry));
  header.lastIndex = static_cast<int16_t>(colors_.size() - 1);
  image.colorHeader = header;
  image.colors = colors_;
}

}  // namespace hvml::imaging

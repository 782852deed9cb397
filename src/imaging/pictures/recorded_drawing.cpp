// The opcodes of lines, shapes, text and comments, each in its shortest form.
#include "imaging/blocks.h"
#include "imaging/error.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"

namespace hvml::imaging {
namespace {

/// The recording, brought up to date for the verb; null when nothing is to be recorded.
PictureRecordState* BeginShape(DrawingVerb verb) {
  // The verb is later added to the opcode, so one that does not fit in the verb bits cannot be
  // recorded.
  if (static_cast<int>(verb) > kShapeVerbBits || !RecordColorStateInPicture()) return nullptr;
  RecordPenStateForVerb(verb);
  // Writing the pen state can itself fail, and then the shape must not follow it.
  return Failed(ImagingError()) ? nullptr : CurrentRecording();
}

int ShapeOpcode(PictureOpcode kind, DrawingVerb verb) { return kind + static_cast<int>(verb); }

void RecordShapeRect(PictureRecordState& state, int opcode, const Rect& rect) {
  // The exchange remembers the new rectangle and compares the old one in a single step. A repeat
  // is written as an opcode alone, so state.rect must be the last rectangle written.
  if (std::exchange(state.rect, rect) == rect) return WritePictureOpcode(opcode + kSameShapeFlag);
  WritePictureItem(opcode, rect);
}

/// A move right and down that fits in two bytes.
struct ShortMove {
  uint8_t dh;
  uint8_t dv;

  static std::optional<ShortMove> Between(Point from, Point to, int most) {
    const int dh = to.h - from.h;
    const int dv = to.v - from.v;
    // Leftward and upward moves never qualify. With a limit of 255, a move of 290 to the right is
    // refused too, and the caller writes a full point.
    if (dh < 0 || dh > most || dv < 0 || dv > most) return std::nullopt;
    return ShortMove{static_cast<uint8_t>(dh), static_cast<uint8_t>(dv)};
  }
};

void WriteTextLocation(Point last, Point location) {
  const std::optional<ShortMove> move = ShortMove::Between(last, location, UINT8_MAX);
  if (!move) return WritePictureItem(kOpTextAt, location);
  // Text at the same place as the last also ends up here, as a move right of 0.
  if (move->dv == 0) return WritePictureItem(kOpTextRight, move->dh);
  if (move->dh == 0) return WritePictureItem(kOpTextDown, move->dv);
  WritePictureItem(kOpTextRightDown, move->dh, move->dv);
}

}  // namespace

void RecordLineInPicture(Point from, Point to) {
  PictureRecordState* const state = BeginShape(DrawingVerb::kFrame);
  if (!state) return;
  // Short lines stop at 127, not at the 255 allowed for text, because their moves are stored as
  // signed bytes.
  const std::optional<ShortMove> move = ShortMove::Between(from, to, INT8_MAX);
  // A line that starts where the last one ended leaves out its start. From (0,0) to (100,50) and
  // on to (120,60), the second takes only an opcode and the moves 20 and 10.
  if (std::exchange(state->lineEnd, to) == from) {
    WritePictureOpcode(move ? kOpShortLineFrom : kOpLineFrom);
  } else {
    WritePictureItem(move ? kOpShortLine : kOpLine, from);
  }
  move ? WritePictureFields(move->dh, move->dv) : WritePictureFields(to);
}

void RecordRectShapeInPicture(PictureOpcode kind, DrawingVerb verb, const Rect& rect) {
  if (PictureRecordState* const state = BeginShape(verb)) RecordShapeRect(*state, ShapeOpcode(kind, verb), rect);
}

void RecordRoundRectInPicture(DrawingVerb verb, const Rect& rect, Point ovalSize) {
  PictureRecordState* const state = BeginShape(verb);
  if (!state) return;
  // The size has an opcode of its own, which must come before the shape that uses it; it is
  // written only when it changes.
  if (std::exchange(state->ovalSize, ovalSize) != ovalSize) WritePictureItem(kOpOvalSize, ovalSize);
  RecordShapeRect(*state, ShapeOpcode(kOpRoundRect, verb), rect);
}

void RecordArcInPicture(DrawingVerb verb, const Rect& rect, int16_t startAngle, int16_t arcAngle) {
  PictureRecordState* const state = BeginShape(verb);
  if (!state) return;
  RecordShapeRect(*state, ShapeOpcode(kOpArc, verb), rect);
  // The angles follow even when the rectangle was left out as a repeat.
  WritePictureFields(startAngle, arcAngle);
}

void RecordPolygonInPicture(DrawingVerb verb, const Rect& bounds, std::span<const Point> points) {
  if (!BeginShape(verb)) return;
  const auto size = static_cast<uint16_t>(sizeof(PolygonRecord) + points.size_bytes());
  WritePictureItem(ShapeOpcode(kOpPolygon, verb), size, bounds);
  // A point is two words, so three points add 12 bytes to the size above and six words here.
  WritePictureWords({reinterpret_cast<const int16_t*>(points.data()), 2 * points.size()});
}

void RecordRegionInPicture(DrawingVerb verb, RegionHandle region) {
  if (!BeginShape(verb)) return;
  WritePictureOpcode(ShapeOpcode(kOpRegion, verb));
  WritePictureRegion(region);
}

void RecordTextInPicture(ByteView text, Point numerator, Point denominator, uint32_t glyphState) {
  // The length is stored in one byte, so callers must split longer text.
  assert(text.size() <= UINT8_MAX);
  if (!RecordColorStateInPicture()) return;
  RecordTextState(numerator, denominator, glyphState);
  if (Failed(ImagingError())) return;

  const Point location = CurrentPort()->penLocation;
  // Text moves are measured from the last recorded text, not from where the port's pen has been
  // since. The state must be written first, as any opcode of its own would otherwise split this
  // one.
  WriteTextLocation(std::exchange(CurrentRecording()->textLocation, location), location);
  WritePictureFields(static_cast<uint8_t>(text.size()));
  WritePictureBytes(text);
}

void DefaultCommentDrawing(int16_t kind, int16_t size, Handle data) {
  if (!CurrentRecording()) return;
  if (size <= 0) return WritePictureItem(kOpShortComment, kind);
  // Checked before the opcode is written, so bad data leaves no half-written comment in the
  // picture.
  if (!data || !data.Data() || ReadableBytes(data) < static_cast<size_t>(size)) {
    return SetImagingError(Error::kBadParameter);
  }
  // A raw pointer into the block is passed on while the picture is written, so the block must not
  // move.
  const HandleLock lock(data);
  WritePictureItem(kOpLongComment, kind, size);
  WritePictureBytes({data.Data(), static_cast<size_t>(size)});
}

}  // namespace hvml::imaging

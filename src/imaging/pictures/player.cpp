/*
 * Plays a picture by turning each step that the parser yields into a change of the port or a call
 * of one of its routines. Run hands the steps to the Play overloads one at a time and in order,
 * since settings stay in the port or the player until a later drawing step uses them. Positions
 * and shapes pass from frame_ to destination_ on the way. Failures travel in the imaging error:
 * Draw calls nothing once it is set, and Run gives it back to the feeding loop after each step.
 */
#include "imaging/pictures/player.h"

#include "core/low_memory/low_memory.h"
#include "core/memory/memory.h"
#include "imaging/color/port_colors.h"
#include "imaging/error.h"
#include "imaging/geometry/polygons.h"
#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/pictures/played_images.h"
#include "imaging/regions/regions.h"
#include "pixels/scratch_stack.h"
#include "support/fixed_point.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

Point SizeOf(const Rect& rect) { return PointAt(rect.Width(), rect.Height()); }

/// Null, with the imaging error set, when there is no room.
template <typename Record, typename Item>
OwnedHandleTo<Record> HandleWith(std::span<const Item> items) {
  // An empty span still gets a handle, of length zero, so a null result can only mean that memory
  // ran out.
  const Handle handle =
      items.empty() ? AllocateHandle(0) : memory::MakeHandleFromBytes(items.data(), items.size_bytes());
  if (!handle) SetImagingError(Error::kOutOfMemory);
  return OwnedHandleTo<Record>(handle.As<Record>());
}

/// Halves both until they fit.
void StoreRatio(int64_t numerator, int64_t denominator, int16_t& storedNumerator, int16_t& storedDenominator) {
  // Shifting both sides together keeps the ratio roughly the same: 60000/15000 becomes 30000/7500.
  for (; numerator > INT16_MAX || denominator > INT16_MAX; denominator >>= 1) numerator >>= 1;
  storedNumerator = static_cast<int16_t>(numerator);
  storedDenominator = static_cast<int16_t>(denominator);
}

/// MapCoordinate for a coordinate with a fraction.
Fixed MapFixedCoordinate(int whole, uint16_t fraction, int fromOrigin, int fromExtent, int toOrigin, int toExtent) {
  // Needs a fromExtent other than zero. With whole 30, fraction 0x8000, origin 10 and extent 100
  // mapped to origin 0 and extent 200, the distance is 20.5, the scale 2.0 and the result 41.0.
  // The sums are done in 64 bits, as a distance between two coordinates shifted up by the fraction
  // bits can exceed 32, and results out of range are clamped.
  const int64_t distance = int64_t{whole - fromOrigin} * kFixedOne + fraction;
  const Fixed scale = Saturate<Fixed>(int64_t{toExtent} * kFixedOne / fromExtent);
  return Saturate<Fixed>(int64_t{toOrigin} * kFixedOne + math::RoundOff(distance * scale, math::kFixedBits));
}

}  // namespace

// startClip_ keeps the port's region handle, not a copy of the region. ApplyClip writes into
// port_.clipRegion, so the port must have been given a different region before Run, or the
// starting limit would be overwritten.
PicturePlayer::PicturePlayer(DrawingPort& port, PictureParser& parser, const Rect& frame, const Rect& destination)
    : port_(port),
      colorPort_(AsColorPort(&port)),
      parser_(parser),
      frame_(frame),
      destination_(destination),
      startClip_(port.clipRegion),
      textNumerator_(SizeOf(destination)),
      textDenominator_(SizeOf(frame)) {}

Error PicturePlayer::Run() {
  // A picture starts with a pen of one by one in its own coordinates, whatever size the port's pen
  // had.
  port_.penSize = ScaleSize({1, 1}, frame_, destination_);
  TRY(FeedPicture(parser_, [&](const auto& next) {
    const pixels::ScratchMark mark;
    Play(next);
    return ImagingError();
  }));
  // Reached only when every step succeeded, so a failure in playing takes precedence over a
  // deferred one, and a deferred one does not cut the picture short.
  return deferredError_;
}

// Later steps map with the new frame because Mapping is worked out at each use. The clip and pen
// size already in the port stay as they were mapped.
void PicturePlayer::ReplaceFrame(const Rect& frame) {
  frame_ = frame;
  textDenominator_ = SizeOf(frame);
}

template <typename Routine, typename... Arguments>
void PicturePlayer::Draw(Routine* DrawingRoutineTable::*slot, Arguments... arguments) const {
  // The arguments are built before this check, so a handle that could not be allocated arrives
  // here as null, but the error set with it keeps it from reaching the routine.
  Routine* const routine = RoutineOfPort(port_, slot);
  if (routine && !Failed(ImagingError())) routine(arguments...);
}

// Settings

void PicturePlayer::Play(const step::SetNumber& setting) {
  const auto word = static_cast<int16_t>(setting.value);
  switch (setting.what) {
    // A font is translated only if its name came earlier in the picture; otherwise its number is
    // used as it stands.
    case kOpTextFont: port_.textFont = FindFont(word) ? FindFont(word)->local : word; break;
    case kOpTextFace: port_.textFace = static_cast<uint8_t>(setting.value); break;
    case kOpTextMode: port_.textMode = PlayableMode(word); break;
    case kOpTextSize: port_.textSize = word; break;
    case kOpSpaceExtra: port_.spaceExtra = setting.value; break;
    case kOpPenMode: port_.penMode = PlayableMode(word); break;
    // Held back until the next text, which uses it up in PlaceTextPen.
    case kOpPenFraction: pendingPenFraction_ = word; break;
    case kOpForeColor: SetForeColorValue(setting.value); break;
    case kOpBackColor: SetBackColorValue(setting.value); break;
    case kOpHighlightMode: gLowMemory.highlightModeFlags &= ~kHighlightOff; break;
    case kOpDefaultHighlight: SetPortHiliteColor(&gLowMemory.highlightColor); break;
    case kOpCharExtra:
      if (colorPort_) colorPort_->characterExtra = word;
      break;
    default: break;
  }
}

void PicturePlayer::Play(const step::SetColor& setting) {
  switch (setting.what) {
    case kOpForeRgb: SetForeRgb(&setting.color); break;
    case kOpBackRgb: SetBackRgb(&setting.color); break;
    case kOpHighlightColor: SetPortHiliteColor(&setting.color); break;
    default: SetPortOpColor(&setting.color); break;
  }
}

void PicturePlayer::Play(const step::SetPair& setting) {
  // The origin shift is in picture coordinates and must stay unscaled, while the pen and oval
  // sizes are kept in destination units, ready for the routines.
  if (setting.what == kOpOrigin) return MoveOrigin(setting.pair);
  (setting.what == kOpPenSize ? port_.penSize : ovalSize_) = ScaleSize(setting.pair, frame_, destination_);
}

int16_t PicturePlayer::PlayableMode(int16_t mode) const {
  // Only a classic port without routines of its own has arithmetic modes replaced.
  return colorPort_ || port_.routines ? mode : WithoutArithmetic(mode);
}

// The clip and the origin

void PicturePlayer::Play(const step::SetClip& clip) {
  pictureClip_ = HandleWith<RegionRecord>(clip.region);
  ApplyClip();
}

void PicturePlayer::MoveOrigin(Point shift) {
  // Moving the frame moves everything drawn later the other way: with a frame from 0 to 100 and a
  // shift of 10, coordinate 10 now lands on the destination's left edge. The clip is kept in
  // picture coordinates, so it has to be mapped again.
  frame_ = Offset(frame_, shift.h, shift.v);
  OwnGlobals().originShift = OwnGlobals().originShift + shift;
  ApplyClip();
}

void PicturePlayer::ApplyClip() {
  if (!pictureClip_) return;
  // Starts from the unmapped clip each time, so repeated origin moves don't add up rounding
  // errors. The intersection comes last because startClip_ is already in the port's coordinates.
  CopyRegionData(pictureClip_.Get(), port_.clipRegion);
  MapRegionBetweenRects(port_.clipRegion, &frame_, &destination_);
  IntersectRegions(port_.clipRegion, startClip_, port_.clipRegion);
}

// Patterns

void PicturePlayer::Play(const step::SetPattern& pattern) {
  // The stored pixel pattern is let go only after the port has taken the plain one; on failure it
  // stays.
  if (!Failed(Report(SetPortPattern(pattern.use, pattern.bits)))) patterns_[static_cast<int>(pattern.use)].Reset();
}

void PicturePlayer::Play(const step::SetRgbPattern& pattern) {
  OwnedPixelPattern made(AllocPixelPatternRecord());
  MakeRgbPixelPattern(made.Get(), &pattern.color);
  UsePattern(pattern.use, std::move(made));
}

void PicturePlayer::Play(const step::SetImagePattern& pattern) {
  // A classic port gets the fallback pattern, and the rows that follow the step are not read here.
  if (!colorPort_) return Play(step::SetPattern{pattern.use, pattern.fallback});
  OwnedPixelPattern made(AllocPixelPatternRecord());
  if (made) Report(ReadImagePattern(parser_, pattern, **made.Get()));
  UsePattern(pattern.use, std::move(made));
}

void PicturePlayer::UsePattern(PatternUse use, OwnedPixelPattern pattern) {
  if (Failed(ImagingError())) return;
  // The port is switched first, because the assignment below frees the pattern that was in use
  // until now.
  SetPortPixelPattern(use, pattern.Get());
  patterns_[static_cast<int>(use)] = std::move(pattern);
}

// Text

void PicturePlayer::Play(const step::SetTextScale& scale) {
  // The picture's own text scale is multiplied by that of the mapping. A scale of 2/1 with a frame
  // 100 high and a destination 300 high gives 600/100. The products are 64 bits wide until
  // StoreRatio makes them fit.
  StoreRatio(int64_t{scale.numerator.v} * destination_.Height(), int64_t{scale.denominator.v} * frame_.Height(),
             textNumerator_.v, textDenominator_.v);
  StoreRatio(int64_t{scale.numerator.h} * destination_.Width(), int64_t{scale.denominator.h} * frame_.Width(),
             textNumerator_.h, textDenominator_.h);
}

void PicturePlayer::Play(const step::NameFont& font) {
  const int16_t local = gFontNumberOfName ? gFontNumberOfName(font.name) : 0;
  // An alias is kept only when the name is known here under another number. The first name given
  // for a number wins.
  if (local == 0 || local == font.number || FindFont(font.number)) return;
  // Without room, the font keeps the picture's number.
  static_cast<void>(fonts_.Push({font.number, local}));
}

const PicturePlayer::FontAlias* PicturePlayer::FindFont(int16_t inPicture) const {
  const auto found = std::ranges::find(fonts_, inPicture, &FontAlias::inPicture);
  return found == fonts_.end() ? nullptr : found;
}

void PicturePlayer::Play(const step::DrawCharacters& text) {
  PlaceTextPen(text.location);
  Draw(&DrawingRoutineTable::text, static_cast<int16_t>(text.text.size()), text.text.data(), textNumerator_,
       textDenominator_);
}

void PicturePlayer::PlaceTextPen(Point location) {
  // The exchange puts back the half pixel, so a recorded fraction serves one text only, even when
  // the branch below ignores it.
  const uint16_t fraction = std::exchange(pendingPenFraction_, kHalfPixel);
  if (!colorPort_ || parser_.Version() == kPictureVersion1) {
    port_.penLocation = Mapping()(location);
    return;
  }
  const Rect& to = destination_;
  const Fixed v = MapFixedCoordinate(location.v, kHalfPixel, frame_.top, frame_.Height(), to.top, to.Height());
  const Fixed h = MapFixedCoordinate(location.h, fraction, frame_.left, frame_.Width(), to.left, to.Width());
  // The whole part goes to the pen and the low 16 bits to penFraction. Position 21 with fraction
  // 0x8000, scaled by 1.5 from origin 0 to origin 0, is 32.25: pen 32, fraction 0x4000.
  port_.penLocation = PointAt(h >> math::kFixedBits, v >> math::kFixedBits);
  colorPort_->penFraction = static_cast<uint16_t>(h);
}

// Shapes and images

void PicturePlayer::Play(const step::DrawLine& line) {
  // The line routine receives only the end point, so the start must be in the port's pen
  // beforehand.
  port_.penLocation = Mapping()(line.from);
  Draw(&DrawingRoutineTable::line, Mapping()(line.to));
}

void PicturePlayer::Play(const step::DrawInRect& shape) {
  const Rect rect = Mapping()(shape.rect);
  switch (shape.kind) {
    case kOpRect: return Draw(&DrawingRoutineTable::rect, shape.verb, &rect);
    // ovalSize_ was scaled when it was set; mapping it here would scale it twice.
    case kOpRoundRect: return Draw(&DrawingRoutineTable::roundRect, shape.verb, &rect, ovalSize_.h, ovalSize_.v);
    case kOpOval: return Draw(&DrawingRoutineTable::oval, shape.verb, &rect);
    default: return Draw(&DrawingRoutineTable::arc, shape.verb, &rect, shape.startAngle, shape.arcAngle);
  }
}

void PicturePlayer::Play(const step::DrawPolygon& shape) {
  const auto polygon = HandleWith<PolygonRecord>(shape.polygon);
  if (polygon) MapPolygonBetweenRects(polygon.Get(), &frame_, &destination_);
  Draw(&DrawingRoutineTable::polygon, shape.verb, polygon.Get());
}

void PicturePlayer::Play(const step::DrawRegion& shape) {
  Draw(&DrawingRoutineTable::region, shape.verb, MappedRegion(shape.region).Get());
}

void PicturePlayer::Play(const step::DrawImage& bits) {
  const OwnedRegion mask = bits.mask.empty() ? OwnedRegion() : MappedRegion(bits.mask);
  // A null mask means no mask, but it is also what a failed allocation leaves. Without this check
  // such an image would be drawn unmasked.
  if (!Failed(ImagingError())) Report(DrawPictureBits(parser_, bits, Mapping()(bits.destinationRect), mask.Get()));
}

OwnedRegion PicturePlayer::MappedRegion(ShapeWords words) const {
  OwnedRegion region = HandleWith<RegionRecord>(words);
  if (region) MapRegionBetweenRects(region.Get(), &frame_, &destination_);
  return region;
}

// The rest

void PicturePlayer::Play(const step::Comment& comment) {
  // A comment without data passes a null handle, while one with empty data passes a handle of
  // length zero; the size is 0 for both.
  const auto data = comment.data ? HandleWith<uint8_t>(*comment.data) : OwnedHandleTo<uint8_t>();
  const auto size = static_cast<int16_t>(comment.data ? comment.data->size() : 0);
  Draw(&DrawingRoutineTable::comment, comment.kind, size, Handle(data.Get()));
}

void PicturePlayer::Play(const step::Extension& extension) {
  const ColorDrawingRoutineTable* own = colorPort_ ? colorPort_->routines : nullptr;
  // Called directly rather than through Draw, since this routine falls back to the standard one
  // and exists only in a color port's table.
  OpcodeSkipRoutine* const routine = own && own->skipOpcode ? own->skipOpcode : StandardRoutines().skipOpcode;
  // Copies, so that no routine can leave a frame that cannot be mapped.
  const Rect frame = frame_;
  const Rect destination = destination_;
  routine(&frame, &destination, extension.opcode, extension.version);
}

}  // namespace hvml::imaging

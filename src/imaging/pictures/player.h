// Carries out the steps of a picture in the current port, through the port's routines.
#pragma once

#include "imaging/geometry/mapping.h"
#include "imaging/pictures/parser.h"
#include "imaging/ports/patterns.h"
#include "imaging/scopes.h"

namespace hvml::imaging {

class PicturePlayer : Pinned {
 public:
  /// Neither rectangle is empty. The clip that the port has now limits all that the picture draws.
  PicturePlayer(DrawingPort& port, PictureParser& parser, const Rect& frame, const Rect& destination);

  /// Plays to the end, or to the first failure. The port must have a clip region and patterns that it can spare.
  Error Run();

  /// From now on the picture's coordinates are those of `frame`, which is not empty.
  void ReplaceFrame(const Rect& frame);
  void DeferError(Error error) { deferredError_ = error; }

 private:
  struct FontAlias {
    int16_t inPicture;
    int16_t local;
  };

  // Each leaves a failure in the imaging error.
  void Play(step::Nothing) {}
  void Play(step::End) {}
  void Play(const step::SetNumber& setting);
  void Play(const step::SetColor& setting);
  void Play(const step::SetPair& setting);
  void Play(const step::SetClip& clip);
  void Play(const step::SetTextScale& scale);
  void Play(const step::NameFont& font);
  void Play(const step::SetPattern& pattern);
  void Play(const step::SetRgbPattern& pattern);
  void Play(const step::SetImagePattern& pattern);
  void Play(const step::DrawLine& line);
  void Play(const step::DrawCharacters& text);
  void Play(const step::DrawInRect& shape);
  void Play(const step::DrawPolygon& shape);
  void Play(const step::DrawRegion& shape);
  void Play(const step::DrawImage& bits);
  void Play(const step::Comment& comment);
  void Play(const step::Extension& extension);

  /// Calls one of the port's routines, unless something has failed.
  template <typename Routine, typename... Arguments>
  void Draw(Routine* DrawingRoutineTable::*slot, Arguments... arguments) const;

  RectMapping Mapping() const { return *RectMapping::Between(frame_, destination_); }
  OwnedRegion MappedRegion(ShapeWords words) const;
  void ApplyClip();
  void MoveOrigin(Point shift);
  void PlaceTextPen(Point location);
  int16_t PlayableMode(int16_t mode) const;
  const FontAlias* FindFont(int16_t inPicture) const;
  void UsePattern(PatternUse use, OwnedPixelPattern pattern);

  DrawingPort& port_;
  ColorDrawingPort* const colorPort_;  ///< Null for a classic port.
  PictureParser& parser_;
  Rect frame_;
  Rect destination_;

  const RegionHandle startClip_;
  OwnedRegion pictureClip_;  ///< In the picture's coordinates; null until it gives one.
  Point ovalSize_ = {};
  Point textNumerator_;
  Point textDenominator_;
  uint16_t pendingPenFraction_ = kHalfPixel;
  Buffer<FontAlias> fonts_;
  OwnedPixelPattern patterns_[std::size(kPixelPatternFields)];
  Error deferredError_ = Error::kNone;
};

}  // namespace hvml::imaging

// The controller's artwork (resources/controller/), and the colours that it is drawn in.
#pragma once

#include "hvml/icons.h"
#include "hvml/patterns.h"
#include "imaging/scopes.h"

namespace hvml::controller {

/// The squares of the art strip, from the left. A second row has each as it looks when pressed or inactive.
enum class Cell {
  kLoud,
  kMedium,
  kQuiet,
  kSilent,
  kSpeakerDisabled,
  kNoSound,
  kPlay,
  kPlayDisabled,
  kPause,
  kPauseDisabled,
  kStepBackward,
  kStepBackwardDisabled,
  kStepForward,
  kStepForwardDisabled,
  kGrowBox,
  kSliderLeft,
  kSliderRight,
  kThumb,
  kThumbPressed,
  kEditingThumb,
  kEditingThumbPressed,
  kChaptersLeft,
  kChaptersRight,
  kCustom,
  kCustomDisabled,
};
inline constexpr int kCellSize = 16;
inline constexpr int kThumbWidth = 10;

/// Entries of the sixteen greys that mean something to the code as well as to the artist.
enum class Ink { kUnloaded = 1, kFace = 2, kMiddle = 9, kDark = 12, kSelection = 14 };

/// Sixteen rows that are repeated along the bar.
enum class Band { kSlider, kChapters };
inline constexpr size_t kBandCount = 2;

/// Something that exists once in black and white and once in greys.
template <typename T>
struct TwoLooks {
  T mono;
  T color;
};

struct VolumePictures {
  PictureHandle frame;
  PictureHandle thumb;
};

struct SharedArt;

/// One controller's use of the art. All drawing goes to the current port.
class Art : Pinned {
 public:
  ~Art();
  Error Open(ComponentInstance self);

  /// Changes to the art in greys, tinted with the host's control colours and those given, unless the host forbids it.
  void UseColor(const RgbColor& fore, const RgbColor& back);
  void UseMono();
  bool IsColor() const { return static_cast<bool>(colors_.color); }
  ColorTableHandle Colors() const { return IsColor() ? colors_.color.Get() : colors_.mono.Get(); }
  /// Whether the host's control colours have changed since UseColor.
  bool TintIsStale() const;

  void DrawCell(Cell cell, const Rect& rect, bool pressed, RegionHandle mask = nullptr) const;
  /// `top` is where the band's first row belongs.
  void FillWithBand(Band band, const Rect& rect, int top);
  /// Without colour, the light inks are white and the dark ones black.
  RgbColor RgbOf(Ink ink) const;
  void Paint(Ink ink, const Rect& rect) const;

  /// Null when there are none in colour.
  const VolumePictures* VolumeInColor() const;
  const VolumePictures& VolumeInMono() const;
  ColorIconHandle BadgeIcon() const;

 private:
  struct AlignedPattern {
    Owned<PixelPatternHandle, FreePixelPatternHandle> pattern;
    int phase = 0;
  };

  SharedArt* shared_ = nullptr;
  TwoLooks<OwnedColorTable> colors_;
  RgbColor tint_ = {};
  TwoLooks<AlignedPattern> bands_[kBandCount];
};

}  // namespace hvml::controller

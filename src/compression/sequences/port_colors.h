// The colours of the current port that a transfer mode reads.
#pragma once

#include "hvml/color.h"
#include "hvml/ports.h"
#include "support/scope.h"

namespace hvml::compression {

constexpr bool ReadsKeyColor(int mode) { return WithoutDither(mode) == kModeTransparent; }
constexpr bool ReadsOperationColor(int mode) {
  return !ReadsKeyColor(mode) && ((mode & kModeArithmeticFlag) || mode >= kModeAlphaStraight);
}

/// The key colour of the transparent mode, or the operation colour of any other.
inline RgbColor ModeColorOf(const ColorDrawingPort& port, int mode) {
  if (ReadsKeyColor(mode)) return port.backRgb;
  return port.extension ? (*port.extension)->operationColor : RgbColor{};
}

/// Gives the current port `color` as the one that the mode reads, if it reads one, until the end of the scope.
class [[nodiscard]] ModeColorScope : Pinned {
 public:
  ModeColorScope(const ColorDrawingPort& port, int mode, const RgbColor& color)
      : mode_(mode), saved_(ModeColorOf(port, mode)), changes_(saved_ != color) {
    Set(color);
  }
  ~ModeColorScope() { Set(saved_); }

 private:
  void Set(const RgbColor& color) const {
    if (changes_ && ReadsKeyColor(mode_)) SetBackRgb(&color);
    if (changes_ && ReadsOperationColor(mode_)) SetPortOpColor(&color);
  }

  int mode_;
  RgbColor saved_;
  bool changes_;
};

}  // namespace hvml::compression

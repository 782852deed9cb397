// Keeping a port's fore and back colours right while drawing goes from one device to another.
#pragma once

#include "hvml/ports.h"
#include "support/scope.h"

namespace hvml::imaging {

/// Devices that agree in this have the same pixel for every colour.
int32_t ColorSeedOf(DeviceHandle device);

/// The fore and back pixel values of a port.
struct PortPixels {
  uint32_t fore;
  uint32_t back;

  static PortPixels Of(const DrawingPort& port) { return {port.foreColor, port.backColor}; }
  void StoreIn(DrawingPort& port) const {
    port.foreColor = fore;
    port.backColor = back;
  }
  friend bool operator==(PortPixels, PortPixels) = default;
};

/// Puts a port's pixel values back at the end of the scope.
class [[nodiscard]] PortPixelsScope : Pinned {
 public:
  explicit PortPixelsScope(DrawingPort& port) : port_(port), saved_(PortPixels::Of(port)) {}
  ~PortPixelsScope() { saved_.StoreIn(port_); }

 private:
  DrawingPort& port_;
  PortPixels saved_;
};

/// Makes the current port draw black on white, so that a copy tints nothing, until the end of the scope.
class [[nodiscard]] PlainColorsScope : Pinned {
 public:
  PlainColorsScope();
  ~PlainColorsScope();

 private:
  DrawingPort& port_;
  PortPixelsScope pixels_;
  RgbColor foreRgb_ = {};
  RgbColor backRgb_ = {};
  uint16_t paletteFlags_ = 0;
};

}  // namespace hvml::imaging

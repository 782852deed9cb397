// Text that GDI draws and measures, in a font made from a port's text state.
#pragma once

#include <optional>

#include "hvml/ports.h"
#include "hvml/text.h"
#include "imaging/gdi/window_surface.h"

namespace hvml::imaging {

void OpenMeasuringContext();
void CloseMeasuringContext();

/// Never null: the stock system font stands in for one that the host refuses.
windows::GdiObject<HFONT> CreatePortFont(const DrawingPort& port);

/// The device context of a port's window or host bitmap, with the port's font, colours and clip bounds.
class HostTextContext : Pinned {
 public:
  /// `backgroundMode` is TRANSPARENT or OPAQUE.
  HostTextContext(const DrawingPort& port, int backgroundMode);
  ~HostTextContext();

  /// Null when the port has nothing that GDI can draw on.
  HDC Get() const { return context_; }
  POINT ToDevice(Point local) const;
  RECT ToDevice(const Rect& local) const;

 private:
  std::optional<WindowSurface> window_;
  windows::GdiObject<HFONT> font_;
  HDC context_ = nullptr;
  Point corner_;
};

// These need a current port.

void DrawPascalStringHost(const PString* string);
void DrawTextRunHost(const void* text, int16_t first, int16_t count);
int16_t MeasureStringWidth(const PString* string);
int16_t MeasureTextWidth(const void* text, int16_t first, int16_t count);
void GetPortFontMetrics(FontMetricsRecord* metrics);

}  // namespace hvml::imaging

/*
 * Connects a description of pixels to the screen, by the way that the screen allows. Where only
 * GDI can reach it, the description's accessors go to a HostCanvas, which moves runs of pixels
 * through a one-row DIB and gathers fills; where it is a host surface, the description holds a
 * lock instead. The canvas or lock lives in `connection`, so it lasts as long as a description
 * that shares it.
 */
#include "imaging/gdi/host_canvas.h"

#include "imaging/gdi/scratch_dib.h"
#include "imaging/gdi/window_surface.h"
#include "imaging/host/host_record.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/screen/surface_lock.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using pixels::BlitBitsDescription;

/// Reads and writes a screen that only GDI can reach, a run of pixels at a time.
class HostCanvas : Pinned {
 public:
  HostCanvas(ToolboxWindow window, Point origin) : surface_(window, origin), origin_(origin) {}
  // The last fill may still be waiting when the last description goes.
  ~HostCanvas() { FinishFill(); }

  /// False on failure.
  bool Prepare(const BlitBitsDescription& bits) {
    isIndexed_ = bits.IsIndexed();
    // The row is as wide as the bounds, so no run read or written may be longer.
    return surface_.Context() && gRowDib.Prepare(bits, RectOfSize(bits.bounds.Width(), 1));
  }

  Point Origin() const { return origin_; }

  void Read(int x, int y, pixels::PixelSpan pixels) {
    // A waiting fill may cover these pixels, so it must be drawn before they are read.
    FinishFill();
    const Rect run = RunAt(x, y, pixels.size());
    BitBlt(gRowDib.Context(), 0, 0, run.Width(), 1, surface_.Context(), run.left, run.top, SRCCOPY);
    // GDI may batch its calls; without the flush the row's memory could still hold the previous
    // run.
    GdiFlush();
    gRowDib.Bits().Read(0, 0, pixels);
  }

  void Write(int x, int y, pixels::PixelView pixels) {
    // Drawn after this run, an earlier fill would cover it.
    FinishFill();
    const Rect run = RunAt(x, y, pixels.size());
    gRowDib.Bits().Write(0, 0, pixels);
    BitBlt(surface_.Context(), run.left, run.top, run.Width(), 1, gRowDib.Context(), 0, 0, SRCCOPY);
    GdiFlush();
  }

  /// Runs that lie one under the other are gathered into a rectangle, which GDI then fills at once.
  void Fill(int x, int y, int count, uint32_t pixel) {
    const Rect run = RunAt(x, y, count);
    // Fills of 20 pixels at device rows 5 and 6, with the same left edge and pixel value, become
    // one rectangle from 5 to 7. Row 8 would then start a new one, as its top is not 7.
    if (pixel == fillPixel_ && run.top == fill_.bottom && run.left == fill_.left && run.right == fill_.right) {
      fill_.bottom = run.bottom;
      return;
    }
    FinishFill();
    fill_ = run;
    fillPixel_ = pixel;
  }

  void FinishFill() {
    // Emptied first, so that a second call draws nothing.
    const Rect rect = std::exchange(fill_, {});
    if (rect.IsEmpty()) return;
    const HDC context = surface_.Context();
    const HGDIOBJ previous = SelectObject(context, BrushFor(fillPixel_));
    PatBlt(context, rect.left, rect.top, rect.Width(), rect.Height(), PATCOPY);
    // GDI does not delete a brush that is still selected, and BrushFor may soon replace this one.
    SelectObject(context, previous);
  }

 private:
  Rect RunAt(int x, int y, int count) const { return surface_.ToDevice(RectOf(y, x, y + 1, x + count)); }

  HBRUSH BrushFor(uint32_t pixel) {
    constexpr COLORREF kNearestInPalette = PALETTERGB(0, 0, 0);
    if (brush_ && pixel == brushPixel_) return brush_.Get();
    // The row's DIB knows what colour a pixel value is.
    gRowDib.Bits().Fill(0, 0, 1, pixel);
    // On an indexed screen the flag asks for the palette's nearest colour, where a plain RGB brush
    // could come out dithered.
    brush_.Reset(CreateSolidBrush(GetPixel(gRowDib.Context(), 0, 0) | (isIndexed_ ? kNearestInPalette : 0)));
    brushPixel_ = pixel;
    return brush_.Get();
  }

  const WindowSurface surface_;
  const Point origin_;
  bool isIndexed_ = false;
  Rect fill_ = {};
  uint32_t fillPixel_ = 0;
  windows::GdiObject<HBRUSH> brush_;
  uint32_t brushPixel_ = 0;
};

// The cast is unchecked: it holds only for descriptions from ConnectThroughGdi, since LockSurface
// keeps a SurfaceLock in the same field.
HostCanvas& CanvasOf(const BlitBitsDescription& bits) { return *static_cast<HostCanvas*>(bits.connection.get()); }

constexpr pixels::PixelAccess kHostAccess = {
    [](const BlitBitsDescription& bits, int x, int y, pixels::PixelSpan pixels) { CanvasOf(bits).Read(x, y, pixels); },
    [](const BlitBitsDescription& bits, int x, int y, pixels::PixelView pixels) { CanvasOf(bits).Write(x, y, pixels); },
    [](const BlitBitsDescription& bits, int x, int y, int count, uint32_t pixel) {
      CanvasOf(bits).Fill(x, y, count, pixel);
    },
};

/// Descriptions that live at the same time share a canvas, so that what they draw keeps its order.
std::weak_ptr<HostCanvas> gLatestCanvas;

std::shared_ptr<HostCanvas> CanvasWithOrigin(Point origin) {
  std::shared_ptr<HostCanvas> canvas = gLatestCanvas.lock();
  // Done even if the origin differs, so that the old canvas's fill does not land on top of what
  // the new one draws.
  if (canvas) canvas->FinishFill();
  if (!canvas || canvas->Origin() != origin) canvas = std::make_shared<HostCanvas>(WindowWithOrigin(origin), origin);
  gLatestCanvas = canvas;
  return canvas;
}

BlitBitsDescription ConnectThroughGdi(const BlitBitsDescription& model, const Rect& bounds) {
  BlitBitsDescription bits = pixels::DescribeHostPixels(kHostAccess, bounds, model.format);
  bits.colorTable = model.colorTable;
  std::shared_ptr<HostCanvas> canvas = CanvasWithOrigin(bounds.TopLeft());
  // Empty bounds stand for failure here, as they do for a lock that does not hold.
  if (!canvas->Prepare(bits)) bits.bounds = {};
  bits.connection = std::move(canvas);
  return bits;
}

void LockSurface(BlitBitsDescription& bits, DeviceHostRecord& host) {
  std::shared_ptr<SurfaceLock> lock = std::make_shared<SurfaceLock>(host);
  if (!lock->Holds()) bits.bounds = {};
  bits.connection = std::move(lock);
}

}  // namespace

BlitBitsDescription ConnectToScreen(BlitBitsDescription bits, const PixelMapRecord& screen, const Rect& bounds) {
  if (DeviceHostRecord* const host = bounds.IsEmpty() ? nullptr : HostRecordOf(&screen)) {
    // Held while the connection is made, not while it is used.
    const CriticalSection::Guard guard(PixelMutexOf(*host));
    if (IsHostDrawn(screen)) {
      bits = ConnectThroughGdi(bits, bounds);
    } else if (host->flags & kHostSurface) {
      LockSurface(bits, *host);
    }
  }
  bits.isScreen = true;
  return bits;
}

}  // namespace hvml::imaging

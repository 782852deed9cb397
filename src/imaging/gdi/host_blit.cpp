#include "imaging/gdi/host_blit.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <vector>

#include "core/windows/metrics.h"
#include "core/windows/window_list.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/gdi/scratch_dib.h"
#include "imaging/gdi/window_surface.h"
#include "imaging/globals.h"
#include "imaging/host/host_record.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/regions/regions.h"
#include "imaging/screen/direct_access.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/worlds/world_devices.h"
#include "support/buffer.h"

namespace hvml::imaging {
namespace {

/// A rectangle of a device context.
struct HostArea {
  HDC context = nullptr;
  Rect rect = {};
  /// From local coordinates to the context's.
  Point shift = {};
};

PixelFormat FormatOf(const PixelMapRecord& map) { return pixels::DrawableFormat(map.pixelFormat, map.pixelSize); }

/// 0 for a mode that GDI is not given.
DWORD RasterOperationOf(int mode) {
  if (mode == kModeCopy || mode == (kModeCopy | kModeDitherFlag)) return SRCCOPY;
  return mode == kModeNotCopy ? NOTSRCCOPY : 0;
}

bool Shrinks(const Rect& from, const Rect& to) { return to.Width() < from.Width() || to.Height() < from.Height(); }

bool HidesPartOfPort(const DrawingPort& port) { return !Contains((*port.clipRegion)->bounds, port.portRect); }

/// A routine of the host's own may draw a copy into its port otherwise, or elsewhere.
bool HasOwnBitsRoutine(const DrawingPort& port) {
  return RoutineOfPort(port, &DrawingRoutineTable::bits) != StandardRoutines().bits;
}

// Finding the device contexts

bool DescribesSamePixels(const PixelMapRecord& a, const PixelMapRecord& b) {
  return FormatOf(a) == FormatOf(b) && a.rowBytes == b.rowBytes && a.colorTable == b.colorTable &&
         a.bounds.Width() == b.bounds.Width() && a.bounds.Height() == b.bounds.Height();
}

bool CanGdiReadDib(const PixelMapRecord& map) {
  if (map.pixelSize <= 8) return map.pixelSize != 2 && EntriesOf(map.colorTable).size() == size_t{1} << map.pixelSize;
  return FormatOf(map) != PixelFormat::kB555 && FormatOf(map) != PixelFormat::kRgb;
}

/// Has no context unless the area is one of a world whose pixels are a DIB.
HostArea AreaInWorld(const TransferArea& area) {
  const DeviceHandle world = FindOffscreenDeviceForBase(area.map.baseAddress);
  if (!world || !(*(*world)->host)->bitmap || !DescribesSamePixels(area.map, MapOf(world))) return {};
  if (!CanGdiReadDib(area.map)) return {};
  // The program may have edited the world's colour table by hand.
  NoteHostColorsChanged(world);
  const auto context = static_cast<HDC>((*(*world)->host)->context);
  const Point shift = PointAt(-area.map.bounds.left, -area.map.bounds.top);
  return {context, Offset(area.rect, shift.h, shift.v), shift};
}

bool CopyRows(const pixels::BlitBitsDescription& from, const pixels::BlitBitsDescription& to) {
  const Rect& rect = to.bounds;
  if (from.format == to.format && from.depth >= 8) {
    const int pixelBytes = DepthOf(from.format) / 8;
    for (int y = rect.top; y < rect.bottom; ++y) {
      std::copy_n(from.Row(y) + from.Column(rect.left) * pixelBytes, rect.Width() * pixelBytes, to.Row(y));
    }
    return true;
  }
  Buffer<uint32_t> row;
  if (!row.Resize(rect.Width())) return false;
  for (int y = rect.top; y < rect.bottom; ++y) {
    from.Read(rect.left, y, {row.data(), row.size()});
    to.Write(rect.left, y, {row.data(), row.size()});
  }
  return true;
}

/// Has no context if the pixels cannot be copied into a DIB.
HostArea AreaInScratchDib(const TransferArea& area) {
  const pixels::BlitBitsDescription source = DescribeBitsForBlit(area.Bits());
  if (source.depth == 2 || !Contains(source.bounds, area.rect)) return {};
  if (!gSourceDib.Prepare(source, area.rect) || !CopyRows(source, gSourceDib.Bits())) return {};
  return {gSourceDib.Context(), RectOfSize(area.rect.Width(), area.rect.Height())};
}

// Drawing

/// The part of `region` within `limit`, which keeps its coordinates small enough for any GDI.
windows::GdiObject<HRGN> NativeRegionOf(const RegionView& region, const Rect& limit) {
  windows::GdiObject<HRGN> whole(CreateRectRgn(0, 0, 0, 0));
  std::vector<int16_t> edges;
  for (ScanLineCursor lines(region); !lines.AtEnd() && lines.NextY() < limit.bottom;) {
    const int top = std::max<int>(lines.NextY(), limit.top);
    std::vector<int16_t> next;
    std::ranges::set_symmetric_difference(edges, lines.Advance(), std::back_inserter(next));
    edges = std::move(next);
    const int bottom = std::min<int>(lines.NextY(), limit.bottom);
    for (size_t i = 0; i + 1 < edges.size() && top < bottom; i += 2) {
      const int left = std::max<int>(edges[i], limit.left);
      const int right = std::min<int>(edges[i + 1], limit.right);
      if (left >= right) continue;
      const windows::GdiObject<HRGN> band(CreateRectRgn(left, top, right, bottom));
      CombineRgn(whole.Get(), whole.Get(), band.Get(), RGN_OR);
    }
  }
  return whole;
}

/// Keeps what GDI draws in `context`, whose coordinates are the local ones moved by `shift`, within `rect` and what the
/// regions have in common there. False on failure.
bool Confine(HDC context, std::span<const RegionView> regions, const Rect& rect, Point shift) {
  const Rect clip = Offset(rect, shift.h, shift.v);
  if (std::ranges::all_of(regions, &RegionView::IsRect)) {
    return IntersectClipRect(context, clip.left, clip.top, clip.right, clip.bottom) != ERROR;
  }
  const windows::GdiObject<HRGN> shape(CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom));
  if (!shape) return false;
  for (const RegionView& region : regions) {
    if (region.IsRect()) continue;
    const windows::GdiObject<HRGN> part = NativeRegionOf(region, rect);
    if (!part || CombineRgn(shape.Get(), shape.Get(), part.Get(), RGN_AND) == ERROR) return false;
  }
  return OffsetRgn(shape.Get(), shift.h, shift.v) != ERROR && ExtSelectClipRgn(context, shape.Get(), RGN_AND) != ERROR;
}

/// Where a transfer may draw: within what the caller's region and, when it draws into the port, the port's visible and
/// clip regions have in common.
class DrawingArea {
 public:
  DrawingArea(const PixelTransferRequest& request, const DrawingPort& port) : rect_(request.destination.rect) {
    if (TargetsPort(request, port)) {
      Add(port.visibleRegion);
      Add(port.clipRegion);
    }
    Add(request.maskRegion);
    coverage_ = rect_.IsEmpty() ? Coverage::kNothing : ClassifyRectInRegions(std::span(regions_).first(count_), rect_);
    isWhole_ = coverage_ == Coverage::kWhole && rect_ == request.destination.rect;
  }

  bool IsEmpty() const { return coverage_ == Coverage::kNothing; }
  /// Holds every pixel that may be drawn.
  const Rect& Bounds() const { return rect_; }
  /// Nothing need limit a drawing of the whole destination rect.
  bool IsWhole() const { return isWhole_; }

  /// Limits what GDI draws in `context`, whose coordinates are the local ones moved by `shift`. False on failure.
  bool Limit(HDC context, Point shift) const {
    const auto shaped = std::span(regions_).first(coverage_ == Coverage::kPartial ? count_ : 0);
    return Confine(context, shaped, rect_, shift);
  }

 private:
  void Add(RegionHandle region) {
    if (!region) return;
    regions_[count_] = ViewOf(region);
    rect_ = Intersection(rect_, regions_[count_++].bounds);
  }

  std::array<RegionView, 3> regions_;
  size_t count_ = 0;
  Rect rect_;
  Coverage coverage_;
  bool isWhole_;
};

/// Keeps what GDI draws in a context within a drawing area, for the length of a scope.
class LimitedContext : Pinned {
 public:
  LimitedContext(const HostArea& area, const DrawingArea& drawing)
      : context_(drawing.IsWhole() ? nullptr : area.context) {
    if (!context_) return;
    SaveDC(context_);
    holds_ = drawing.Limit(context_, area.shift);
  }
  ~LimitedContext() {
    if (context_) RestoreDC(context_, -1);
  }

  bool Holds() const { return holds_; }

 private:
  HDC context_;
  bool holds_ = true;
};

bool Blit(const HostArea& from, const HostArea& to, DWORD operation, const DrawingArea& drawing) {
  if (!from.context || !to.context) return false;
  const LimitedContext limited(to, drawing);
  if (!limited.Holds()) return false;
  const Rect& s = from.rect;
  const Rect& d = to.rect;
  const ScopeExit flush(GdiFlush);
  if (s.Width() == d.Width() && s.Height() == d.Height()) {
    return BitBlt(to.context, d.left, d.top, d.Width(), d.Height(), from.context, s.left, s.top, operation);
  }
  SetStretchBltMode(to.context, COLORONCOLOR);
  return StretchBlt(to.context, d.left, d.top, d.Width(), d.Height(), from.context, s.left, s.top, s.Width(),
                    s.Height(), operation);
}

bool BlitToWindow(const PixelTransferRequest& request, const DrawingPort& port, bool isHostDrawn, DWORD operation,
                  const DrawingArea& drawing) {
  const ToolboxWindow window = TargetsPort(request, port) ? windows::ListedWindow(&port) : nullptr;
  HostArea source = AreaInWorld(request.source);
  if (!window || (!source.context && !isHostDrawn)) return false;

  const WindowSurface surface(window, request.destination.map.bounds.TopLeft());
  if (!source.context) source = AreaInScratchDib(request.source);
  const HostArea destination = {surface.Context(), surface.ToDevice(request.destination.rect),
                                surface.ToDevice({}).TopLeft()};
  return Blit(source, destination, operation, drawing);
}

/// Whether a mode draws every pixel that it may draw, whatever was there: the copies do.
bool CoversWhatWasThere(int mode) { return (WithoutDither(mode) & ~kModeInvertedFlag) == kModeCopy; }

/// The pixel engine draws into a copy of the window's pixels, which then goes back in one blit. Drawn on the window
/// itself, it would read and write a row at a time.
bool DrawOnWindowCopy(const PixelTransferRequest& request, const DrawingPort& port, const DrawingArea& drawing) {
  const ToolboxWindow window = TargetsPort(request, port) ? windows::ListedWindow(&port) : nullptr;
  if (!window) return false;

  // The engine cuts the copy to the screen's bounds, and here to no less, so that a scaled copy keeps its pixels.
  const PixelMapRecord& screen = MapOf(GetMainDisplayDevice());
  const Point corner = request.destination.map.bounds.TopLeft();
  const Rect frame = Intersection(request.destination.rect, Offset(screen.bounds, corner.h, corner.v));
  const Rect area = Intersection(drawing.Bounds(), frame);
  if (area.IsEmpty()) return true;

  pixels::BlitBitsDescription model = pixels::DescribePixels(nullptr, 0, frame, FormatOf(screen));
  if (model.IsIndexed()) {
    model.colorTable = {(*screen.colorTable)->seed, (*screen.colorTable)->flags, EntriesOf(screen.colorTable)};
  }
  if (!gWindowDib.Prepare(model, frame)) return false;
  const pixels::BlitBitsDescription& bits = gWindowDib.Bits();
  if (bits.format != model.format) return false;

  const WindowSurface surface(window, corner);
  if (!surface.Context()) return false;
  const Rect shown = surface.ToDevice(area);
  const Rect kept = Offset(area, -frame.left, -frame.top);
  if (!CoversWhatWasThere(request.mode)) {
    BitBlt(gWindowDib.Context(), kept.left, kept.top, kept.Width(), kept.Height(), surface.Context(), shown.left,
           shown.top, SRCCOPY);
    GdiFlush();
  }

  PixelTransferRequest onCopy = request;
  onCopy.destination.map = screen;
  onCopy.destination.map.baseAddress = static_cast<uint8_t*>(bits.baseAddress);
  onCopy.destination.map.rowBytes = static_cast<uint16_t>(bits.rowBytes | kPixelMapMark);
  onCopy.destination.map.bounds = frame;
  onCopy.destination.map.extension = nullptr;
  onCopy.maskRegion = nullptr;
  DispatchTransferAcrossDevices(onCopy);

  const HostArea from = {gWindowDib.Context(), kept};
  const HostArea to = {surface.Context(), shown, surface.ToDevice({}).TopLeft()};
  Blit(from, to, SRCCOPY, drawing);
  return true;
}

bool HaveSameColors(const PixelMapRecord& a, const PixelMapRecord& b) {
  return a.pixelSize <= 8 && a.pixelSize == b.pixelSize && a.colorTable && b.colorTable &&
         (*a.colorTable)->seed == (*b.colorTable)->seed;
}

/// Whether GDI would give other pixels than the pixel engine. The port's colours when they tint the source, and the
/// choices of a device's search routines, are the engine's. GDI matches a colour to an index by another rule than the
/// engine's inverse tables, and black or white to a colour by another than its brightness. It inverts an index, which
/// under most colour tables is an unrelated colour, where the engine inverts the colour; and it inverts the bits that
/// a map leaves unused, which the engine leaves clear. A dithered copy is GDI's plain one, colours and all: the engine
/// would dither it.
bool GdiDrawsOtherwise(const PixelTransferRequest& request, const DrawingPort& port, const PixelMapRecord& target,
                       bool toScreen) {
  const DeviceHandle device = toScreen ? GetFirstDisplayDevice() : GetCurrentDisplayDevice();
  if ((*device)->searchRoutines || TintsCopy(port, request.mode, target.pixelSize)) return true;
  const PixelMapRecord& source = request.source.map;
  const bool isDithered = (request.mode & kModeDitherFlag) != 0;
  if (!isDithered && target.pixelSize <= 8 && source.pixelSize > 1 && !HaveSameColors(source, target)) return true;
  const bool isDirect = source.pixelSize > 8 && target.pixelSize > 8;
  return WithoutDither(request.mode) == kModeNotCopy && !(isDirect && toScreen);
}

}  // namespace

bool CopyPixelsToWindow(const PixelTransferRequest& request, const DrawingPort& port) {
  const TransferArea& source = request.source;
  const TransferArea& destination = request.destination;
  const bool toScreen = IsScreen(destination.Bits());
  const PixelMapRecord& target = toScreen ? MapOf(GetMainDisplayDevice()) : destination.map;
  const bool isHostDrawn = IsHostDrawn(target);

  if (!gGdiMayCopy || (toScreen && (*GetFirstDisplayDevice())->next)) return false;
  if (port.recordedPicture || FormatOf(target) == PixelFormat::kB555) return false;
  if (TargetsPort(request, port) && HasOwnBitsRoutine(port)) return false;
  if (!toScreen && source.map.pixelSize == 32 && target.pixelSize == 32) return false;
  if (!isHostDrawn && (request.maskRegion || Shrinks(source.rect, destination.rect))) return false;

  if (source.rect.IsEmpty() || destination.rect.IsEmpty() || IsScreen(source.Bits())) return false;
  // The port's bits routine would draw nothing.
  if (TargetsPort(request, port) && port.penVisibility < 0) return false;

  // The pixel engine draws the copies that GDI would draw otherwise, and the modes that GDI is not given; on a screen
  // that only GDI can reach, into a copy of the window's pixels.
  const DWORD operation = RasterOperationOf(request.mode);
  if (!operation || GdiDrawsOtherwise(request, port, target, toScreen)) {
    if (!isHostDrawn || !toScreen || !IsValidTransferMode(request.mode)) return false;
    // A dithered copy takes its pattern from where it lies in the map that it is drawn into. An indexed window's
    // pixels would not all come back from a copy as they were, so only a copy that covers them is drawn there.
    if ((request.mode & kModeDitherFlag) || (target.pixelSize <= 8 && !CoversWhatWasThere(request.mode))) return false;
    const DrawingArea drawing(request, port);
    return drawing.IsEmpty() || DrawOnWindowCopy(request, port, drawing);
  }
  if (!request.maskRegion && TargetsPort(request, port) && HidesPartOfPort(port)) return false;

  const DrawingArea drawing(request, port);
  if (drawing.IsEmpty()) return true;
  if (toScreen) return BlitToWindow(request, port, isHostDrawn, operation, drawing);
  return Blit(AreaInWorld(source), AreaInWorld(destination), operation, drawing);
}

void CopyScreenIntoWindow(DrawingPort* port, RegionHandle area) {
  if (!port || !area || !PortIsOnScreen(*port)) return;
  const DeviceHostRecord* host = HostRecordOf(&MapOf(GetMainDisplayDevice()));
  const ToolboxWindow window = windows::ListedWindow(port);
  if (!host || !DirectMethodOf(*host) || !window) return;
  {
    const Point corner = ResolvePortBits(&port->bits)->bounds.TopLeft();
    const WindowSurface surface(window, corner);
    const windows::WindowContext screen(nullptr);
    const Rect limit = Intersection(Intersection((*area)->bounds, (*port->clipRegion)->bounds), port->portRect);
    const RegionView region = ViewOf(area);
    const Point shift = surface.ToDevice({}).TopLeft();
    if (!surface.Context() || !screen.Get() || !Confine(surface.Context(), {&region, 1}, limit, shift)) return;
    const Rect from = Offset((*area)->bounds, -corner.h, -corner.v);
    const Rect to = surface.ToDevice((*area)->bounds);
    BitBlt(surface.Context(), to.left, to.top, to.Width(), to.Height(), screen.Get(), from.left, from.top, SRCCOPY);
  }
  // Wine puts its copy on the screen when the thread next waits for messages. Put off until then, it would cover
  // whatever is drawn straight on the screen meanwhile, such as the next frame. A wait of no time shows it now; unlike
  // a look for a message, it handles no message that another thread sends, which could reach the host in mid-turn.
  MsgWaitForMultipleObjects(0, nullptr, false, 0, QS_ALLINPUT);
}

}  // namespace hvml::imaging

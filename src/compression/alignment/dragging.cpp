// Dragging outlines and windows so that where they land is aligned.
#include "compression/alignment/calls.h"
#include "core/low_memory/low_memory.h"
#include "hvml/events.h"
#include "hvml/host_services.h"
#include "hvml/patterns.h"
#include "hvml/regions.h"
#include "hvml/shapes.h"
#include "hvml/transfer_modes.h"
#include "imaging/devices/devices.h"
#include "imaging/scopes.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

constexpr int kTicksBetweenSteps = 2;
/// A limit this far inside the main screen stands for the whole desktop.
constexpr int kScreenLimitInset = 6;
constexpr int kDesktopSlopInset = 4;
constexpr int kBelowMenuBar = 4;

// The mouse and keys, read nowhere else.

bool ButtonIsDown() { return IsButtonDownNow(); }

/// In the current port's coordinates.
Point Mouse() {
  Point mouse = {};
  GetMousePosition(&mouse);
  return mouse;
}

bool CommandKeyIsDown() {
  constexpr int kModifierWord = 1;
  constexpr int kCommandKeyBit = 15;
  uint32_t keys[4] = {};
  ReadKeyboardMap(keys);
  return keys[kModifierWord] >> kCommandKeyBit & 1;
}

void WaitBetweenSteps() {
  uint32_t after = 0;
  WaitTicks(kTicksBetweenSteps, &after);
}

int32_t PackedOffset(Point offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(offset.h)) << 16 |
                              static_cast<uint16_t>(offset.v));
}

Point UnpackedOffset(int32_t packed) {
  return PointAt(static_cast<int16_t>(packed >> 16), static_cast<int16_t>(packed));
}

Rect ToGlobal(const Rect& local) {
  Point topLeft = local.TopLeft();
  PortPointToGlobal(&topLeft);
  return Offset(local, topLeft.h - local.left, topLeft.v - local.top);
}

OwnedRegion RegionOf(const Rect& rect) {
  OwnedRegion region(AllocEmptyRegion());
  if (region) SetRegionToRect(region.Get(), &rect);
  return region;
}

/// The one-pixel rim of the region, drawn and taken away again in grey, so that it shows over anything.
class Outline : Pinned {
 public:
  explicit Outline(RegionHandle region) : rim_(AllocEmptyRegion()), inside_(AllocEmptyRegion()) {
    if (!rim_ || !inside_) return;
    CopyRegionData(region, rim_.Get());
    CopyRegionData(region, inside_.Get());
    InsetRegionBy(inside_.Get(), 1, 1);
    SubtractRegions(rim_.Get(), inside_.Get(), rim_.Get());
  }
  ~Outline() { Hide(); }

  void Show() {
    if (!shown_) Toggle();
  }
  void Hide() {
    if (shown_) Toggle();
  }
  void MoveBy(Point offset) {
    Hide();
    if (rim_) OffsetRegionBy(rim_.Get(), offset.h, offset.v);
  }

 private:
  void Toggle() {
    shown_ = !shown_;
    if (!rim_) return;
    PenSettingsRecord pen;
    SavePenSettings(&pen);
    ResetPenToNormal();
    SetPenMode(kModeNotPatternXor);
    SetPenPattern(&kGrayPattern);
    PaintRegionShape(rim_.Get());
    RestorePenSettings(&pen);
  }

  OwnedRegion rim_;
  OwnedRegion inside_;
  bool shown_ = false;
};

/// Where the mouse may go before the outline disappears, and the rectangle that pins it.
struct DragArea {
  OwnedRegion slop;
  Rect limit;
};

DragArea AreaFor(const Rect& limit, const Rect& slop) {
  const Rect screen = (*imaging::GetMainDisplayDevice())->rect;
  if (limit == Inset(screen, kScreenLimitInset, kScreenLimitInset)) {
    OwnedRegion desktop(AllocEmptyRegion());
    if (desktop) {
      CopyRegionData(GetDesktopRegion(), desktop.Get());
      InsetRegionBy(desktop.Get(), kDesktopSlopInset, kDesktopSlopInset);
      const Rect bounds = (*desktop.Get())->bounds;
      return {std::move(desktop), bounds};
    }
  }
  return {RegionOf(slop), limit};
}

Point PinInto(const Rect& limit, Point point) {
  return PointAt(std::clamp<int>(point.h, limit.left, limit.right - 1),
                 std::clamp<int>(point.v, limit.top, limit.bottom - 1));
}

/// How far the content must move besides `offset` so that it lands aligned.
int AlignmentCorrection(const Rect& globalContent, Point offset, const AlignmentRecord* routine) {
  const Rect moved = Offset(globalContent, offset.h, offset.v);
  Rect aligned = moved;
  AlignRectToDevice(&aligned, routine);
  return aligned.left - moved.left;
}

void CallHooks(DragActionRoutine action) {
  if (action) action();
  if (gLowMemory.dragHook) gLowMemory.dragHook();
}

}  // namespace

int32_t DragOutlineAligned(RegionHandle region, Point start, const Rect* limit, const Rect* slop, int16_t axis,
                           DragActionRoutine action, const Rect* content, const AlignmentRecord* routine) {
  if (!region || !limit || !slop) return kDragEndedOutside;
  const Rect globalContent = ToGlobal(content ? *content : (*region)->bounds);
  const DragArea area = AreaFor(*limit, *slop);
  Outline outline(region);

  Point offset = {};
  bool inside = true;
  while (ButtonIsDown()) {
    const Point mouse = Mouse();
    inside = area.slop && IsPointInRegion(mouse, area.slop.Get());
    if (!inside) {
      outline.Hide();
    } else {
      Point wanted = PinInto(area.limit, mouse) - start;
      if (axis == kDragHorizontally) wanted.v = 0;
      if (axis == kDragVertically) wanted.h = 0;
      if (!CommandKeyIsDown()) wanted.h += AlignmentCorrection(globalContent, wanted, routine);
      if (wanted != offset) outline.MoveBy(wanted - offset);
      offset = wanted;
      outline.Show();
    }
    CallHooks(action);
    WaitBetweenSteps();
  }
  outline.Hide();
  return inside ? PackedOffset(offset) : kDragEndedOutside;
}

void DragWindowAligned(ToolboxWindow window, Point start, const Rect* limit, const Rect* content,
                       const AlignmentRecord* routine) {
  if (!window || !limit || !ButtonIsDown()) return;
  Rect bounds = *limit;
  bounds.top = std::max<int16_t>(bounds.top, GetMenuBarHeight() + kBelowMenuBar);

  const Rect frame = (*window->structureRegion)->bounds;
  Rect globalContent;
  {
    const PortScope port(&window->port);
    globalContent = ToGlobal(content ? *content : window->port.portRect);
  }
  const OwnedRegion structure(AllocEmptyRegion());
  if (!structure) return;
  CopyRegionData(window->structureRegion, structure.Get());

  DrawingPort* desktop = nullptr;
  GetDesktopPort(&desktop);
  int32_t packed;
  {
    const PortScope port(desktop);
    const OwnedRegion savedClip(AllocEmptyRegion());
    if (savedClip) GetPortClipRegion(savedClip.Get());
    SetPortClipRegion(GetDesktopRegion());
    packed =
        DragOutlineAligned(structure.Get(), start, &bounds, &bounds, kDragFreely, nullptr, &globalContent, routine);
    if (savedClip) SetPortClipRegion(savedClip.Get());
  }

  if (packed == kDragEndedOutside) return;
  const Point offset = UnpackedOffset(packed);
  if (offset == Point{}) {
    if (!CommandKeyIsDown()) ActivateToolboxWindow(window);
    return;
  }
  MoveToolboxWindow(window, frame.left + offset.h, frame.top + offset.v, false);
}

}  // namespace hvml::compression

// Aligning rectangles and windows to the screens they lie on.
#include "compression/alignment/alignment.h"
#include "compression/alignment/calls.h"
#include "core/low_memory/low_memory.h"
#include "imaging/devices/devices.h"
#include "imaging/scopes.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

AlignmentSpan SpanOnScreens(const Rect& rect) {
  AlignmentSpan span = {.left = rect.left, .right = rect.right};
  for (const DeviceHandle device : imaging::DeviceChain()) {
    const DisplayDevice& screen = **device;
    if (!screen.Has(kScreenDeviceBit) || !Overlap(screen.rect, rect)) continue;
    const int mask = AlignmentMaskForDepth(imaging::MapOf(device).pixelSize, gLowMemory.processorType);
    span.mask = std::max(span.mask, mask);
    span.screenRight = screen.rect.right;
    ++span.screenCount;
  }
  return span;
}

/// The port rectangle of the window when `content` is null.
Rect GlobalContent(ToolboxWindow window, const Rect* content) {
  const PortScope port(&window->port);
  const Rect local = content ? *content : window->port.portRect;
  Point topLeft = local.TopLeft();
  PortPointToGlobal(&topLeft);
  return Offset(local, topLeft.h - local.left, topLeft.v - local.top);
}

}  // namespace

void AlignRectToDevice(Rect* rect, const AlignmentRecord* routine) {
  if (!rect) return;
  *rect = Offset(*rect, AlignmentShift(SpanOnScreens(*rect)), 0);
  if (routine && routine->routine) routine->routine(rect, routine->refCon);
}

void AlignWindowToDevice(ToolboxWindow window, bool front, const Rect* content, const AlignmentRecord* routine) {
  if (!window) return;
  const DeviceScope device(imaging::GetMainDisplayDevice());
  const Rect before = GlobalContent(window, content);
  Rect after = before;
  AlignRectToDevice(&after, routine);
  if (after.left == before.left) return;

  const Rect frame = (*window->structureRegion)->bounds;
  MoveToolboxWindow(window, frame.left + after.left - before.left, frame.top, front);
  if (front) ActivateToolboxWindow(window);
}

}  // namespace hvml::compression

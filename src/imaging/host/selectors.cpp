/*
 * Lists the host-facing imaging calls, cursors and a port's host objects, as a table of rows for
 * the selector dispatcher.
 */
#include "imaging/host/cursor.h"
#include "imaging/host/host_record.h"
#include "imaging/serve.h"

namespace hvml {
namespace imaging {
namespace {

// One body serves the context, bitmap and extra calls; the member pointer picks the field.
template <void* DeviceHostRecord::*kObject>
void* GetPortHostObject(DrawingPort* port) {
  // Anything that is not a port, or has no host record, answers null.
  const DeviceHostRecord* host = IsPort(port) ? HostRecordOf(AsPixelMap(&port->bits)) : nullptr;
  return host ? host->*kObject : nullptr;
}

}  // namespace
}  // namespace imaging

namespace {

using imaging::ServeImaging;

constexpr Row kRows[] = {
    Serve<HideHostCursor, imaging::HideHostCursor>,
    Serve<ShowHostCursor, imaging::ShowHostCursor>,
    ServeImaging<SetToolboxCursor, imaging::SetToolboxCursor>,
    ServeImaging<SetColorCursorImage, imaging::SetColorCursorImage>,
    ServeImaging<GetPortHostDC, imaging::GetPortHostObject<&DeviceHostRecord::context>>,
    ServeImaging<GetPortHostBitmap, imaging::GetPortHostObject<&DeviceHostRecord::bitmap>>,
    ServeImaging<GetPortHostExtraValue, imaging::GetPortHostObject<&DeviceHostRecord::extra>>,
};

}  // namespace

// A constexpr variable is internal to its file by default; extern makes it linkable.
extern constexpr SelectorGroup kHostImagingSelectors = kRows;

}  // namespace hvml

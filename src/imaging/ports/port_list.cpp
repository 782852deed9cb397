/*
 * Keeps the open ports in one low-memory handle, a count followed by the port addresses. SetCount
 * resizes the block and the count together, and OpenPorts gives a view straight into it.
 */
#include "imaging/ports/port_list.h"

#include "core/low_memory/low_memory.h"
#include "imaging/blocks.h"
#include "support/result.h"

namespace hvml::imaging {
namespace {

/// The ports' addresses follow it.
struct PortListHeader {
  uint16_t count;
  uint16_t reserved;
};

Error SetCount(size_t count) {
  // A list that was never made is reported like one that cannot grow.
  if (count > INT16_MAX || !IsSet(gLowMemory.portList)) return Error::kOutOfMemory;
  TRY(TryResizeHandle(gLowMemory.portList, sizeof(PortListHeader) + count * sizeof(DrawingPort*)));
  // Read through the handle again, as resizing may have moved the block.
  gLowMemory.portList.Data<PortListHeader>()->count = count;
  return Error::kNone;
}

}  // namespace

void MakePortList() {
  if (!IsSet(gLowMemory.portList)) gLowMemory.portList = AllocateRecordHandle<PortListHeader>();
}

std::span<DrawingPort*> OpenPorts() {
  if (!IsSet(gLowMemory.portList)) return {};
  PortListHeader* header = gLowMemory.portList.Data<PortListHeader>();
  return {reinterpret_cast<DrawingPort**>(header + 1), header->count};
}

Error AddOpenPort(DrawingPort* port) {
  if (std::ranges::count(OpenPorts(), port) > 0) return Error::kNone;
  TRY(SetCount(OpenPorts().size() + 1));
  // The span is fetched afresh to include the new last slot.
  OpenPorts().back() = port;
  return Error::kNone;
}

void RemoveOpenPort(DrawingPort* port) {
  const std::span ports = OpenPorts();
  // std::ranges::remove returns the leftover tail, so its size is the number removed: 0 for an
  // unlisted port, which leaves the count as it was.
  SetCount(ports.size() - std::ranges::remove(ports, port).size());
}

}  // namespace hvml::imaging

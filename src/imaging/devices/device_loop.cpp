/*
 * Runs a drawing routine over the screen devices, once for each group of devices that are alike.
 * ForEachScreenDevice picks the start of the chain, GroupDevices sorts the qualifying devices into
 * groups, and VisitNarrowed clips the current port to each group while the routine draws. With
 * kLoopAllDevices the region and the clipping are left out, and no port is needed.
 */
#include "imaging/devices/device_loop.h"

#include <vector>

#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/coordinates.h"
#include "imaging/ports/current_port.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

/// The flags in which the devices of a group agree.
constexpr uint16_t kGroupFlags = 1 << kActiveDeviceBit | 1 << kScreenDeviceBit | 1 << kColorDeviceBit;

/// Devices that one call of the routine draws on. The first stands for them all.
using DeviceGroup = std::vector<DeviceHandle>;

bool Qualifies(DeviceHandle device, RegionHandle region, uint32_t flags) {
  if (!(*device)->Has(kActiveDeviceBit) || !(*device)->Has(kScreenDeviceBit)) return false;
  if (flags & kLoopAllDevices) return true;
  // The region is in the port's coordinates, the device's rectangle in global ones.
  const Rect local = GlobalRectToPort((*device)->rect);
  return DoesRectTouchRegion(&local, region);
}

bool AreAlike(DeviceHandle a, DeviceHandle b, uint32_t flags) {
  if ((flags & kLoopSingleDevices) || (((*a)->flags ^ (*b)->flags) & kGroupFlags)) return false;
  if (MapOf(a).pixelSize != MapOf(b).pixelSize) return false;
  // Equal seeds stand for equal colours: two 8-bit devices with seeds 8 and 9 get separate calls
  // unless kLoopIgnoresColors is set.
  return (flags & kLoopIgnoresColors) || (*MapOf(a).colorTable)->seed == (*MapOf(b).colorTable)->seed;
}

std::vector<DeviceGroup> GroupDevices(DeviceHandle first, RegionHandle region, uint32_t flags) {
  std::vector<DeviceGroup> groups;
  for (const DeviceHandle device : DeviceChain(first)) {
    if (!Qualifies(device, region, flags)) continue;
    // Comparing with the first member is enough, since likeness here is equality of the same few
    // properties.
    const auto like = std::ranges::find_if(groups, [&](auto& group) { return AreAlike(group[0], device, flags); });
    (like != groups.end() ? *like : groups.emplace_back()).push_back(device);
  }
  return groups;
}

/// Calls `visit` for each group, with the current port's visible region narrowed to the group's share of `region`.
template <typename Visit>
void VisitNarrowed(std::span<const DeviceGroup> groups, RegionHandle region, Visit visit) {
  const OwnedRegion wanted(AllocEmptyRegion());
  const OwnedRegion visible(AllocEmptyRegion());
  const OwnedRegion screen(AllocEmptyRegion());
  // Checked before the port is touched, so a shortage of room leaves it as it was.
  if (!wanted || !visible || !screen) return;

  DrawingPort& port = *CurrentPort();
  // Must come before the exchange below, while the port still has its own visible region.
  IntersectRegions(region, port.visibleRegion, wanted.Get());
  const RegionHandle kept = std::exchange(port.visibleRegion, visible.Get());
  for (const DeviceGroup& group : groups) {
    // The same region serves each group, so the previous group's area has to go first.
    MakeRegionEmpty(visible.Get());
    for (const DeviceHandle device : group) {
      const Rect local = GlobalRectToPort((*device)->rect);
      SetRegionToRect(screen.Get(), &local);
      UnionRegions(visible.Get(), screen.Get(), visible.Get());
    }
    IntersectRegions(visible.Get(), wanted.Get(), visible.Get());
    visit(group);
  }
  // The port must have its own region back before `visible` is released at the end of the
  // function.
  port.visibleRegion = kept;
}

}  // namespace

void ForEachScreenDevice(RegionHandle region, DeviceLoopRoutine* routine, void* context, uint32_t flags) {
  const DeviceHandle current = GetCurrentDisplayDevice();
  // From the main device the whole list is covered; any other current device starts the walk at
  // itself, leaving out those before it.
  const DeviceHandle first = current == GetMainDisplayDevice() ? GetFirstDisplayDevice() : current;
  // With no device after it, the first is reported directly, with all its flags and without a test
  // of the region or any clipping.
  if (!(*first)->next) return routine(MapOf(first).pixelSize, (*first)->flags, first, context);
  if (!(flags & kLoopAllDevices) && !CurrentPort()) return SetImagingError(Error::kBadParameter);

  const auto visit = [&](const DeviceGroup& group) {
    const DeviceHandle device = group[0];
    // A group reports only the flags that its members share; the others may differ from device to
    // device.
    const uint16_t reported = flags & kLoopSingleDevices ? (*device)->flags : (*device)->flags & kGroupFlags;
    routine(MapOf(device).pixelSize, reported, device, context);
  };
  const std::vector<DeviceGroup> groups = GroupDevices(first, region, flags);
  if (flags & kLoopAllDevices) {
    std::ranges::for_each(groups, visit);
  } else {
    VisitNarrowed(groups, region, visit);
  }
}

}  // namespace hvml::imaging

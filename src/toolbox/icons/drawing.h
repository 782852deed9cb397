// Drawing an icon in the current port, as each device can best show it.
#pragma once

#include "hvml/devices.h"
#include "toolbox/icons/members.h"

namespace hvml::icons {

/// One device's turn at drawing. A classic port has one turn, at depth 1 and without a device.
struct DevicePass {
  DeviceHandle device;
  int depth;
  Look look;  ///< Without the label, on a device that has no colours.

  bool WantsColorMember() const;
};

void ForEachDevicePass(const Rect& rect, const Look& look, void (*draw)(const DevicePass&, const void* context),
                       const void* context);

template <typename Draw>
void ForEachDevicePass(const Rect& rect, const Look& look, const Draw& draw) {
  ForEachDevicePass(
      rect, look, [](const DevicePass& pass, const void* context) { (*static_cast<const Draw*>(context))(pass); },
      &draw);
}

/// The current port's pixels; the thread must have a port.
const BitMapRecord* CurrentPortBits();

void DrawOneBitMember(const PlacedIcon& icon, const DevicePass& pass);
void DrawColorMember(const PlacedIcon& icon, const PixelMapRecord& pixels, Look::Mode mode);

enum class Purpose { kDraw, kOnlyFetch };
Error DrawIconThroughGetter(const Rect* rect, int16_t alignment, int16_t transform, const MemberSource& source,
                            Purpose purpose = Purpose::kDraw);

}  // namespace hvml::icons

#include "storage/resources/flippers.h"

#include "core/handles.h"
#include "storage/resources/converters.h"
#include "support/buffer.h"

namespace hvml::resources {
namespace {

constexpr int32_t kNoRoomForFlipper = 0;
constexpr int32_t kTypeHasFlipper = 1;
constexpr int32_t kFlipperAdded = 2;

struct HostFlipper {
  FourCc type;
  ResourceFlipper flip;
};

Buffer<HostFlipper> gHostFlippers;

ResourceFlipper FindHostFlipper(FourCc type) {
  const HostFlipper* found = std::ranges::find(gHostFlippers, type, &HostFlipper::type);
  return found == gHostFlippers.end() ? nullptr : found->flip;
}

}  // namespace

void FlipResource(FourCc type, Handle resource) {
  if (const BuiltInConverter* converter = FindBuiltInConverter(type)) {
    converter->convert(BytesOf(resource), FieldSwapper::kToHost);
  } else if (const ResourceFlipper flip = FindHostFlipper(type)) {
    flip(resource);
  }
}

int32_t RegisterResourceFlipper(FourCc type, ResourceFlipper flipper) {
  if (FindBuiltInConverter(type) || FindHostFlipper(type)) return kTypeHasFlipper;
  return !flipper || gHostFlippers.Push({type, flipper}) ? kFlipperAdded : kNoRoomForFlipper;
}

void ForgetResourceFlippers() { gHostFlippers = {}; }

}  // namespace hvml::resources

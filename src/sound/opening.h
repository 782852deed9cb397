// Finding and opening sound components, on any thread.
#pragma once

#include <optional>

#include "core/dispatch/api_lock.h"
#include "core/handles.h"
#include "hvml/components.h"
#include "storage/resources/scopes.h"

namespace hvml::sound {

using OwnedInstance = Owned<ComponentInstance, CloseInstance>;

/// Undoes what components do to the current resource file as they open. A service thread leaves it alone, since a
/// host's call may be changing it at the same time.
class [[nodiscard]] ResourceFileKeeper {
 public:
  ResourceFileKeeper() {
    if (core::HoldsGlobalLock()) scope_.emplace();
  }

 private:
  std::optional<CurrentResourceFileScope> scope_;
};

inline Component FirstComponent(FourCc type, FourCc subtype) {
  const ComponentKey key = {.type = type, .subtype = subtype};
  return NextMatchingComponent(Component::kNone, &key);
}

/// The decompressor or compressor of a format. As a key, a format of 0 would match any.
inline Component FirstCodec(FourCc type, FourCc format) {
  return format == 0 ? Component::kNone : FirstComponent(type, format);
}

inline ComponentKey KeyOf(Component component) {
  ComponentKey key = {};
  DescribeComponent(component, &key, nullptr, nullptr, nullptr);
  return key;
}

}  // namespace hvml::sound

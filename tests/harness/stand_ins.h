// Components that a test serves from an object of its own.
#pragma once

#include "harness/test.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "support/scope.h"

namespace hvml {

/// Registered while it lives; each instance's storage is the object, so that its rows' routines are its members.
/// `Self` derives from StandIn<Self> first, and lists its rows in `kRows`.
template <typename Self>
struct StandIn : Pinned {
  StandIn(FourCc type, FourCc subtype, uint32_t flags = 0) {
    const ComponentKey key = {type, subtype, "host"_cc, flags};
    component = RegisterComponentEntry(&key, ComponentTable<Self::kRows>::Dispatch, 0, nullptr, nullptr, nullptr);
    ComponentRefconPut(component, static_cast<Self*>(this));
  }
  ~StandIn() { CloseInstancesThenUnregister(component); }

  static Error Open(ComponentInstance self) {
    InstanceStoragePut(self, ComponentRefconGet(self));
    return Error::kNone;
  }

  Component component;
};

}  // namespace hvml

// The component instances that the media layer opens.
#pragma once

#include "core/handles.h"
#include "hvml/components.h"
#include "support/result.h"

namespace hvml::media {

using OwnedInstance = Owned<ComponentInstance, CloseInstance>;

inline Result<OwnedInstance> OpenHandler(Component component) {
  if (component == ComponentId::kNone) return Error::kNoSuchHandler;
  OwnedInstance instance(OpenInstanceOrZero(component));
  if (!instance) return Error::kCannotOpenHandler;
  return instance;
}

/// The first of its kind that opens.
inline Result<OwnedInstance> OpenHandler(FourCc type, FourCc subtype) {
  const ComponentKey key = {.type = type, .subtype = subtype};
  if (NextMatchingComponent(ComponentId::kNone, &key) == ComponentId::kNone) return Error::kNoSuchHandler;
  OwnedInstance instance(OpenFirstWorkingComponentOrZero(type, subtype));
  if (!instance) return Error::kCannotOpenHandler;
  return instance;
}

}  // namespace hvml::media

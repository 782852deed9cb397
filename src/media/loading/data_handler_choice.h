// Choosing the data handler for a reference.
#pragma once

#include "core/handles.h"
#include "hvml/data_handlers.h"
#include "media/layer/instances.h"
#include "support/result.h"

namespace hvml::media {

/// Records a missing argument.
Component FindBestDataHandler(Handle reference, FourCc type, uint32_t capabilities);

/// An instance of the best one, which has been given the reference. Data that is to be written need not exist.
Result<OwnedInstance> OpenDataHandler(Handle reference, FourCc type, uint32_t capabilities);

}  // namespace hvml::media

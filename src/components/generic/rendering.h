// Deciding when a sample is drawn, and having it drawn.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

Error ServiceAtTime(Handler& generic, uint32_t flags, uint32_t* answers, TimeValue time, const TimeRecord* baseTime);
Error PrepareForTime(Handler& generic, uint32_t flags, TimeValue mediaTime, const TimeRecord* movieTime);

}  // namespace hvml::generic_handler

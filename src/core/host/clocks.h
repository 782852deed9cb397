// The host's clocks.
#pragma once

#include "hvml/host_services.h"

namespace hvml::host {

uint64_t MicrosecondsNow(uint64_t* microseconds = nullptr);
inline uint32_t MicrosecondsLow32() { return static_cast<uint32_t>(MicrosecondsNow()); }
uint32_t SecondsSince1904();

/// The ticks since a reading of the tick count, even if that has fallen back to 0 meanwhile.
uint32_t TicksSince(uint32_t start);
uint32_t WaitTicks(int32_t ticks, uint32_t* finalTicks);

}  // namespace hvml::host

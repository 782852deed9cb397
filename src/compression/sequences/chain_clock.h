// Scheduled frames in a chain. The parent's codec waits for a frame's time and draws it into the image buffer; the
// chained sequence waits for the frame's number, on a clock that each of the parent's finished frames advances.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// The time of the next frame of the chained sequence that `chain` belongs to.
Result<FrameTimeRecord> ScheduleNextInChain(SequenceChain& chain);

/// Lets that sequence draw its oldest frame, at once. Any thread may call this.
void ReleaseNextInChain(SequenceChain& chain);

void DisposeChainClock(SequenceChain& chain);

}  // namespace hvml::compression

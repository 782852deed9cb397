// The port that a sequence draws into.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// A classic port is drawn into through a colour port, which the sequence makes and keeps.
Error AttachDestination(Sequence& sequence, ColorDrawingPort* port, DeviceHandle device);
void DetachDestination(Sequence& sequence);

/// Gives that colour port the bounds and the visible region that the classic port has now.
void FollowClassicPort(Sequence& sequence);

bool IsOnScreen(const PixelMapRecord& map);

/// The pixels of a screen, in the coordinates of a port whose own map is `portMap`.
PixelMapRecord ScreenSeenFrom(const PixelMapRecord& portMap, DeviceHandle screen);

/// Notes the visible region and the bounds against which LockSequenceDestination checks the port.
void RememberDestination(Sequence& sequence);

Error LockSequenceDestination(SequenceId sequence, PixelMapRecord* pixels, uint32_t lockFlags);
Error UnlockSequenceDestination(SequenceId sequence, uint32_t lockFlags);

/// The same, for a sequence that is known to be open.
Error UnlockDestination(Sequence& sequence, uint32_t lockFlags);

}  // namespace hvml::compression

/*
 * Ties a sequence to the port that it draws into, and hands out that port's pixels or those of the
 * sequence's buffer under a lock. A classic port is wrapped in a colour port that describes the
 * same memory and has to be brought up to date when the classic one changes. RememberDestination
 * notes how the port looks, and later locks of the destination compare it with that note and
 * report a difference. Locks on the destination and on the buffer are counted apart, so that an
 * unlock gives back only what was taken.
 */
#include "compression/sequences/destination.h"

#include "core/critical_section.h"
#include "core/low_memory/low_memory.h"
#include "imaging/devices/devices.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/ports.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

/// Guards what RememberDestination notes.
CriticalSection gRememberedLock;

void DescribeOneBitPixels(PixelMapRecord& map, const BitMapRecord& bits) {
  // The map shares the classic port's memory and copies no pixels. The mark in the row bytes tells
  // a pixel map from a bitmap; WithPlainAddress masks it off again.
  map.baseAddress = bits.baseAddress;
  map.rowBytes = bits.rowBytes | kPixelMapMark;
  map.bounds = bits.bounds;
  map.version = kPixelsFixed;
  map.pixelType = kIndexedPixels;
  map.pixelSize = map.componentCount = map.componentSize = 1;
  map.pixelFormat = PixelFormat::kIndexed1;
  if (map.extension && !IsOnScreen(map)) (*map.extension)->flags = 0;
}

Error WrapClassicPort(Sequence& sequence, DrawingPort& classic) {
  OwnedColorTable colors(GetColorTableById(1));
  OwnedObject<ColorDrawingPort> wrapper(NewObject<ColorDrawingPort>());
  if (!colors || !wrapper) return Error::kOutOfMemory;
  const PortScope keepsCurrentPort(&classic);
  TRY(imaging::OpenColorPort(wrapper.Get()));

  // The sequence is changed only once everything that can fail has succeeded; until then the
  // owners above release the wrapper and the colours.
  SequenceDestination& destination = sequence.destination;
  destination.classicPort = &classic;
  destination.port = wrapper.Take();
  destination.classicColors = std::move(colors);
  (*destination.port->pixelMap)->colorTable = destination.classicColors.Get();
  // This reads the classic port and the wrapper from the destination, so both have to be set by
  // now.
  FollowClassicPort(sequence);
  if (!IsOnScreen(**destination.port->pixelMap)) {
    destination.port->foreColor = 1;
    destination.port->backColor = 0;
  }
  return Error::kNone;
}

// Only these results mean that there is nothing to draw on. Any other lock failure is passed over,
// and the lock goes on as if it had succeeded.
bool LeavesNoPixels(Error lockResult) {
  return lockResult == Error::kScreenSurfaceLost || lockResult == Error::kNoNativeWindow ||
         lockResult == Error::kScreenUnavailable;
}

PixelMapRecord WithPlainAddress(PixelMapRecord map) {
  // The address is worked out while the map still says how its pixels are kept. Once it is a plain
  // pointer the version must no longer say that it is a handle, or a reader would follow it once
  // too often.
  map.baseAddress = imaging::PixelAddressOf(map);
  map.rowBytes &= kRowBytesMask;
  if (map.version == kPixelsInHandle) map.version = kPixelsLocked;
  return map;
}

PixelMapRecord RealPixels(const SequenceDestination& destination) {
  // For a port on the screen the device's own map is used, moved into the port's coordinates.
  const PixelMapRecord& map = **(destination.pixels ? destination.pixels : destination.port->pixelMap);
  return IsOnScreen(map) && destination.device ? ScreenSeenFrom(map, destination.device) : map;
}

Error ChangeSincePreparation(const SequenceDestination& destination) {
  CriticalSection::Guard guard(gRememberedLock);
  // The first difference found is the one reported: a port whose visible region and width have
  // both changed yields kDestinationClipChanged.
  if (!destination.visibleRegion.Matches(destination.port->visibleRegion)) return Error::kDestinationClipChanged;
  const Rect now = (*destination.port->pixelMap)->bounds;
  const Rect& then = destination.bounds;
  if (now.Width() != then.Width() || now.Height() != then.Height()) return Error::kDestinationResized;
  return now.left == then.left ? Error::kNone : Error::kDestinationMoved;
}

// Takes one from the count unless it is zero, and says whether it did: 2 becomes 1 and gives true,
// 0 stays and gives false. A failed exchange reloads the held value, so a count changed by another
// thread is tested anew.
bool TakeOne(std::atomic<int32_t>& count) {
  int32_t held = count;
  while (held > 0 && !count.compare_exchange_weak(held, held - 1)) {
  }
  return held > 0;
}

}  // namespace

Error AttachDestination(Sequence& sequence, ColorDrawingPort* port, DeviceHandle device) {
  // Tested before the old destination is let go, so a bad port leaves the sequence as it was.
  if (!IsPort(port)) return Error::kBadParameter;
  DetachDestination(sequence);
  SequenceDestination& destination = sequence.destination;
  if (IsColorPort(AsPort(port))) {
    destination.port = port;
  } else {
    TRY(WrapClassicPort(sequence, *AsPort(port)));
  }
  destination.device = device;
  destination.pixels = destination.port->pixelMap;
  return Error::kNone;
}

void DetachDestination(Sequence& sequence) {
  SequenceDestination& destination = sequence.destination;
  // Only a wrapper belongs to the sequence; a host's colour port is merely forgotten. The colour
  // table is owned by the sequence, so it is taken out of the map before the port is closed.
  if (std::exchange(destination.classicPort, nullptr)) {
    (*destination.port->pixelMap)->colorTable = nullptr;
    imaging::CloseColorDrawingPort(destination.port);
    DisposeObject(destination.port);
  }
  destination.port = nullptr;
}

void FollowClassicPort(Sequence& sequence) {
  const DrawingPort* classic = sequence.destination.classicPort;
  if (!classic) return;
  ColorDrawingPort& wrapper = *sequence.destination.port;
  DescribeOneBitPixels(**wrapper.pixelMap, classic->bits);
  wrapper.portRect = classic->portRect;
  if (!RegionsEqual(classic->visibleRegion, wrapper.visibleRegion)) {
    CopyRegionData(classic->visibleRegion, wrapper.visibleRegion);
  }
}

bool IsOnScreen(const PixelMapRecord& map) { return map.baseAddress == gLowMemory.screenBaseAddress; }

PixelMapRecord ScreenSeenFrom(const PixelMapRecord& portMap, DeviceHandle screen) {
  PixelMapRecord map = imaging::MapOf(screen);
  // A port whose map bounds start at -100, -50 sees a screen of 1024 by 768 at 0, 0 as running
  // from -100 to 924 across and from -50 to 718 down.
  map.bounds = Offset((*screen)->rect, portMap.bounds.left, portMap.bounds.top);
  map.version = kPixelsFixed;
  return map;
}

void RememberDestination(Sequence& sequence) {
  SequenceDestination& destination = sequence.destination;
  CriticalSection::Guard guard(gRememberedLock);
  destination.visibleRegion.Update(destination.port->visibleRegion);
  destination.bounds = (*destination.port->pixelMap)->bounds;
}

Error LockSequenceDestination(SequenceId sequence, PixelMapRecord* pixels, uint32_t lockFlags) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  SequenceDestination& destination = sequence->destination;

  if (sequence->target == DrawingTarget::kDestination || (lockFlags & kLockRealDestination)) {
    if (!destination.port || !IsColorPort(AsPort(destination.port))) return Error::kBadParameter;
    const Error locked = LockPortPixels(AsPort(destination.port));
    // Counted whatever the lock answered. The caller has to unlock even when this returns an error
    // such as kDestinationResized, in which case the pixels have been filled in too.
    ++destination.locks;
    if (pixels) *pixels = WithPlainAddress(RealPixels(destination));
    return LeavesNoPixels(locked) ? locked : ChangeSincePreparation(destination);
  }

  const OffscreenWorld buffer = sequence->buffer.world;
  // The buffer is the sequence's own world, so it is not compared with the remembered port.
  if (sequence->target != DrawingTarget::kBuffer || !buffer) return Error::kBadParameter;
  const Error locked = LockPortPixels(AsPort(buffer));
  ++destination.bufferLocks;
  if (pixels) *pixels = WithPlainAddress(**buffer->pixelMap);
  return LeavesNoPixels(locked) ? locked : Error::kNone;
}

Error UnlockDestination(Sequence& sequence, uint32_t lockFlags) {
  SequenceDestination& destination = sequence.destination;
  const bool meansReal =
      sequence.target == DrawingTarget::kDestination || (lockFlags & (kLockShieldsCursor | kLockRealDestination));
  if (!meansReal && sequence.target != DrawingTarget::kBuffer) return Error::kBadParameter;

  // If no lock on the destination is left, one on the buffer is given back instead. With neither
  // held, nothing happens and the result is still kNone.
  if (meansReal && TakeOne(destination.locks)) {
    UnlockPortPixels(AsPort(destination.port));
  } else if (TakeOne(destination.bufferLocks) && sequence.buffer.world) {
    UnlockPortPixels(AsPort(sequence.buffer.world));
  }
  return Error::kNone;
}

Error UnlockSequenceDestination(SequenceId sequence, uint32_t lockFlags) {
  return IsOpenSequence(sequence) ? UnlockDestination(*sequence, lockFlags) : Error::kBadParameter;
}

}  // namespace hvml::compression

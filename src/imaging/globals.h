// The state that all of the imaging layer shares.
#pragma once

#include "hvml/imaging.h"
#include "hvml/ports.h"

namespace hvml::imaging {

/// The library's own record, whose private fields the imaging layer works with.
ImagingGlobals& OwnGlobals();

/// What a port without a table of its own draws with. The modules that start later put their own routines here.
ColorDrawingRoutineTable& StandardRoutines();

/// The routine in a slot of a port's own table; the standard one where the port has no table, or the slot is empty.
template <typename Routine>
Routine* RoutineOfPort(const DrawingPort& port, Routine* DrawingRoutineTable::*slot) {
  return port.routines && port.routines->*slot ? port.routines->*slot : StandardRoutines().*slot;
}

/// White and black: the colours of every plain bit map. Not a block of the memory manager.
ColorTableHandle OneBitColorTable();
/// A device without a mode, whose colour table has room for 256 entries; null if there was no room for it.
DeviceHandle SpareDevice();

/// A plain function that makes a call, for a table of routines: `.rect = RoutineFor<DefaultRectDrawing>`.
template <auto kCall, typename Result, typename... Arguments>
Result RoutineFor(Arguments... arguments) {
  return kCall(arguments...);
}

}  // namespace hvml::imaging

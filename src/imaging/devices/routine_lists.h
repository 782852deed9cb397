// The search and complement routines of the current device.
#pragma once

#include "hvml/devices.h"

namespace hvml::imaging {

void AddColorSearchRoutine(ColorSearchRoutine* routine);
void AddColorComplementRoutine(ColorComplementRoutine* routine);
void RemoveColorSearchRoutine(ColorSearchRoutine* routine);
void RemoveColorComplementRoutine(ColorComplementRoutine* routine);

/// Calls the routines of a list in turn until one answers true.
template <typename Routine, typename... Arguments>
bool AskRoutines(RoutineNode<Routine>** node, Arguments... arguments) {
  while (node) {
    // A copy: the routine may remove itself.
    const RoutineNode<Routine> asked = **node;
    if (asked.routine(arguments...)) return true;
    node = asked.next;
  }
  return false;
}

}  // namespace hvml::imaging

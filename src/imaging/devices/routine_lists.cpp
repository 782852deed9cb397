/*
 * Keeps the current device's search and complement routines as linked lists of handles, newest
 * first: a routine goes in at the head, so AskRoutines, started there, asks the latest one first.
 */
#include "imaging/devices/routine_lists.h"

#include "core/handles.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"

namespace hvml::imaging {
namespace {

DisplayDevice& Current() { return **GetCurrentDisplayDevice(); }

template <typename Routine>
void Add(RoutineNode<Routine>**& first, Routine* routine) {
  if (!routine) return;
  RoutineNode<Routine>** node = AllocateRecordHandle<RoutineNode<Routine>>();
  if (!node) return SetImagingError(Error::kOutOfMemory);
  **node = {first, routine};
  first = node;
}

template <typename Routine>
void Remove(RoutineNode<Routine>**& first, Routine* routine) {
  RoutineNode<Routine>** before = nullptr;
  // `exchange` leaves the node just passed in `before`, which is null only while `node` is the
  // head.
  for (RoutineNode<Routine>** node = first; node; before = std::exchange(node, (*node)->next)) {
    // Only the first match goes: a routine added twice stays listed once.
    if ((*node)->routine != routine) continue;
    (before ? (*before)->next : first) = (*node)->next;
    // The return also keeps the loop's step from reading the released node.
    return ReleaseHandle(node);
  }
}

}  // namespace

void AddColorSearchRoutine(ColorSearchRoutine* routine) { Add(Current().searchRoutines, routine); }
void AddColorComplementRoutine(ColorComplementRoutine* routine) { Add(Current().complementRoutines, routine); }
void RemoveColorSearchRoutine(ColorSearchRoutine* routine) { Remove(Current().searchRoutines, routine); }
void RemoveColorComplementRoutine(ColorComplementRoutine* routine) { Remove(Current().complementRoutines, routine); }

}  // namespace hvml::imaging

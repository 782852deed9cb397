// Loading and freeing the code of components.
#pragma once

#include "storage/components/registry.h"

namespace hvml::registry {

inline constexpr Error kCodeLibraryNotLoaded = static_cast<Error>(-2020);
inline constexpr Error kCodeEntryNotFound = static_cast<Error>(-2021);

/// A routine, and the use of its library that the caller must give back with FreeLibrary.
struct LoadedCode {
  HMODULE library;
  ComponentEntryRoutine* entry;
};

/// Finds an exported routine. Nothing stays loaded on failure.
Result<LoadedCode> LookupNamedEntry(const char* libraryPath, const char* entryName);
/// Asks the library's identify routine for its entry of this index. The library stays loaded even if there is none.
LoadedCode LookupIdentifiedEntry(const char* libraryPath, int index);

/// The first use loads the code, and the last one to be given back frees it, once no call runs in it.
Error TakeCodeUse(ComponentEntry& record);
void GiveBackCodeUse(ComponentEntry& record);

/// Counts a call into the code that an instance of the record runs, under the registry's guard: a component may close
/// its own last instance, or one opened for the call, and its library must stay until the call returns. Answers the
/// library to hand to EndCallInto, or null for code that the registry did not load.
HMODULE BeginCallInto(const ComponentEntry& record);
void EndCallInto(HMODULE library);
/// Frees a use of a code library, or leaves that to the last call still running in it.
void ReleaseLibrary(HMODULE library);

}  // namespace hvml::registry

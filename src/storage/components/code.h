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

/// The first use loads the code, and the last one to be given back frees it.
Error TakeCodeUse(ComponentEntry& record);
void GiveBackCodeUse(ComponentEntry& record);

}  // namespace hvml::registry

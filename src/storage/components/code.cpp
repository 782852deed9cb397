#include "storage/components/code.h"

#include <string>

#include "support/scope.h"

namespace hvml::registry {
namespace {

constexpr char kIdentifyExport[] = "THNGIDENTIFY32";
constexpr uint32_t kIdentifyAnswer = "gnht"_cc;
constexpr int32_t kNewestIdentifyVersion = 0x20000;

#pragma pack(push, 2)

struct IdentifiedEntry {
  ComponentKey key;
  ComponentEntryRoutine* entry;
};
static_assert(sizeof(IdentifiedEntry) == 24);

/// Win32 global memory, which the caller of the identify routine frees.
struct IdentifyBlock {
  int32_t version;
  int16_t count;
  const IdentifiedEntry* entries;
};
static_assert(offsetof(IdentifyBlock, entries) == 6);

#pragma pack(pop)

using IdentifyRoutine = uint32_t(IdentifyBlock** block);

template <typename Routine>
Routine* FindExport(HMODULE library, const char* name) {
  return reinterpret_cast<Routine*>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

ComponentEntryRoutine* Identify(IdentifyRoutine* identify, int index) {
  IdentifyBlock* block = nullptr;
  const uint32_t answer = identify(&block);
  if (!block) return nullptr;
  ScopeExit freeBlock([&] {
    const HGLOBAL memory = GlobalHandle(block);
    GlobalUnlock(memory);
    GlobalFree(memory);
  });
  const bool understood = answer == kIdentifyAnswer && block->version <= kNewestIdentifyVersion;
  return understood && index >= 0 && index < block->count ? block->entries[index].entry : nullptr;
}

Result<LoadedCode> Load(const ResourceOrigin& origin) {
  if (!origin.file) return kCodeLibraryNotLoaded;
  const std::string path(origin.file->spec.name.View());
  if (origin.entryName.empty()) return LookupIdentifiedEntry(path.c_str(), origin.id);
  return LookupNamedEntry(path.c_str(), origin.entryName.data());
}

}  // namespace

Result<LoadedCode> LookupNamedEntry(const char* libraryPath, const char* entryName) {
  const HMODULE library = LoadLibraryA(libraryPath);
  if (!library) return kCodeLibraryNotLoaded;
  if (auto* entry = FindExport<ComponentEntryRoutine>(library, entryName)) return LoadedCode{library, entry};
  FreeLibrary(library);
  return kCodeEntryNotFound;
}

LoadedCode LookupIdentifiedEntry(const char* libraryPath, int index) {
  const HMODULE library = LoadLibraryA(libraryPath);
  auto* identify = library ? FindExport<IdentifyRoutine>(library, kIdentifyExport) : nullptr;
  return {library, identify ? Identify(identify, index) : nullptr};
}

Error TakeCodeUse(ComponentEntry& record) {
  Guard guard(gRegistryGuard);
  if (record.origin && record.openCount == 0) {
    const LoadedCode code = TRY(Load(*record.origin));
    record.library = code.library;
    record.entry = code.entry;
  }
  ++record.openCount;
  return Error::kNone;
}

void GiveBackCodeUse(ComponentEntry& record) {
  Guard guard(gRegistryGuard);
  if (record.openCount == 0 || --record.openCount > 0 || !record.origin) return;
  record.entry = nullptr;
  if (record.library) ReleaseLibrary(std::exchange(record.library, nullptr));
}

void ReleaseLibrary(HMODULE library) {
  Guard guard(gRegistryGuard);
  for (Registry::CodeInUse& inUse : gRegistry.codeInUse) {
    if (inUse.library == library) {
      ++inUse.releases;
      return;
    }
  }
  FreeLibrary(library);
}

HMODULE BeginCallInto(const ComponentEntry& record) {
  const ComponentEntry& provider = record.aliasTarget ? *record.aliasTarget : record;
  if (!provider.library) return nullptr;
  for (Registry::CodeInUse& inUse : gRegistry.codeInUse) {
    if (inUse.library == provider.library) {
      ++inUse.calls;
      return provider.library;
    }
  }
  gRegistry.codeInUse.push_back({provider.library, 1, 0});
  return provider.library;
}

void EndCallInto(HMODULE library) {
  int releases = 0;
  {
    Guard guard(gRegistryGuard);
    auto& codeInUse = gRegistry.codeInUse;
    const auto inUse = std::ranges::find(codeInUse, library, &Registry::CodeInUse::library);
    if (--inUse->calls > 0) return;
    releases = inUse->releases;
    codeInUse.erase(inUse);
  }
  while (releases-- > 0) FreeLibrary(library);
}

Error LoadComponentCode(Component component, ComponentEntry** record, ComponentEntryRoutine** entry, Word* reserved) {
  Guard guard(gRegistryGuard);
  ComponentEntry* found = ComponentEntryFromID(component);
  if (!found) return Error::kInvalidComponent;
  TRY(TakeCodeUse(*found));
  if (record) *record = found;
  if (entry) *entry = found->entry;
  if (reserved) *reserved = 0;
  return Error::kNone;
}

Error ReleaseComponentCode(Component component) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  GiveBackCodeUse(*record);
  return Error::kNone;
}

}  // namespace hvml::registry

// The component manager's records.
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/critical_section.h"
#include "storage/components/calls.h"
#include "storage/components/component_files.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml {
namespace registry {

/// An identifier is a generation, which changes whenever a record or slot is given up, and an index below it.
struct IdParts {
  uint16_t index;
  uint16_t generation;

  static constexpr IdParts Of(ComponentId id) { return std::bit_cast<IdParts>(id); }
  constexpr ComponentId Id() const { return std::bit_cast<ComponentId>(*this); }
};

inline constexpr uint16_t kMaxIndex = 0x7FFF;

/// The generations of components run from 1 to 127. Those of instances have this bit too, so the two never meet.
inline constexpr uint16_t kInstanceGenerationBit = 0x80;

constexpr IdParts NextGeneration(IdParts id) {
  constexpr int kGenerations = kInstanceGenerationBit - 1;
  const int next = (id.generation & kGenerations) % kGenerations + 1;
  return {id.index, static_cast<uint16_t>((id.generation & kInstanceGenerationBit) | next)};
}

/// A failure, from a call that otherwise answers an identifier.
constexpr Component AsComponent(Error error) { return static_cast<Component>(Widen(error)); }

/// A component's name, information or icon.
struct Label {
  /// Loaded from `source`, purgeable between uses. The heap goes when the library stops, and this with it.
  Handle data = nullptr;
  /// Where to load it from. Type 0 when it was given, or could not be loaded.
  ComponentResourceRef source = {};
  /// What the host gave at registration, kept outside the heap, since the registration outlives a stop.
  std::string given;
};
inline constexpr size_t kLabelCount = 3;

/// What only a component registered from a resource has.
struct ResourceOrigin {
  int16_t id = 0;
  ComponentFile* file = nullptr;  ///< Null after kRegisterWithoutFile.
  Buffer<char> entryName;         ///< Zero-terminated.
  int32_t version = 0;            ///< 0 when the component must be asked.
  uint32_t options = 0;           ///< RegistrationOptions.
  std::optional<ComponentKey> aliasKey;
};

}  // namespace registry

struct ComponentEntry {
  registry::IdParts id = {};
  bool registered = false;
  ComponentEntry* next = nullptr;  ///< In search order, or among the free records.

  ComponentKey key = {};
  std::array<registry::Label, registry::kLabelCount> labels;
  std::optional<registry::ResourceOrigin> origin;
  bool global = false;
  bool captured = false;
  bool everOpened = false;
  void* refcon = nullptr;

  int32_t openCount = 0;                   ///< Uses of the code. An instance of an alias counts for its target too.
  ComponentEntryRoutine* entry = nullptr;  ///< Null while the code is not loaded.
  HMODULE library = nullptr;
  ComponentEntry* aliasTarget = nullptr;  ///< While instances of this alias are open.
  /// The thread that is closing its instances to unregister it. No other thread opens one meanwhile.
  DWORD unregisterer = 0;

  Component Id() const { return id.Id(); }
  bool IsAlias() const { return origin && origin->aliasKey; }
  registry::ComponentFile* File() const { return origin ? origin->file : nullptr; }
  bool HasOption(uint32_t option) const { return origin && (origin->options & option); }
};

struct InstanceSlot {
  registry::IdParts id;
  ComponentEntry* record;  ///< Null in a free slot.
  void* storage;
  Word secondWord;
  Error error;
  DWORD closer;  ///< The thread that has sent its Close, so that it is sent once; 0 while it is open.
};

namespace registry {

struct Registry {
  std::deque<ComponentEntry> records;  ///< They never move.
  ComponentEntry* firstRegistered = nullptr;
  ComponentEntry* firstFree = nullptr;
  std::deque<InstanceSlot> slots;  ///< At least as many as records. They never move either.
  std::list<ComponentFile> files;

  uint32_t listSeed = 0;
  std::map<FourCc, uint32_t> typeSeeds;
  Word hookWord = 0;

  /// Code libraries that calls are running in, and how often each is to be freed once the last of them returns.
  struct CodeInUse {
    HMODULE library;
    int calls;
    int releases;
  };
  std::vector<CodeInUse> codeInUse;
};

/// The registry lives as long as the process: the host's registrations outlast a stop of the library, and no
/// identifier is handed out twice.
extern Registry gRegistry;

/// Task routines register, find, call, open, close and unregister components without the API lock. This guards all of
/// the registry against them. No component routine is called while it is held, since one may wait for another thread.
extern CriticalSection gRegistryGuard;
using Guard = CriticalSection::Guard;
using Unguard = CriticalSection::Unguard;

/// The record itself or, for an alias, that of its target; kNoSuchHandler when it has none.
Result<ComponentEntry*> FollowAlias(ComponentEntry& record);

/// Registers the components of the library's own file, but for those that still stand from an earlier start.
int32_t RegisterLibraryComponents(int16_t file);

/// What the memory manager calls when it stops.
void CloseInstancesWithStorageInRange(uintptr_t first, uintptr_t last);

}  // namespace registry
}  // namespace hvml

// The records of components, their order, and searches.
#include "storage/components/registry.h"

#include <tuple>

#include "core/handles.h"
#include "core/memory/memory.h"
#include "storage/components/registration_format.h"

namespace hvml::registry {

Registry gRegistry;
CriticalSection gRegistryGuard;

namespace {

constexpr int16_t kRecordsPerGrowth = 8;

/// What records are sorted by. The type is wide, so that there is a place behind every type.
using SortKey = std::tuple<uint64_t, FourCc, FourCc>;

SortKey SortKeyOf(const ComponentKey& key) { return {key.type, key.subtype, key.manufacturer}; }

/// Puts the record before the first one that does not sort below `place`.
void Link(ComponentEntry& record, const SortKey& place) {
  // Walking the links makes the head of the list no special case. The walk stops at an equal key,
  // so a new record goes ahead of its equals and is found first.
  ComponentEntry** link = &gRegistry.firstRegistered;
  while (*link && SortKeyOf((*link)->key) < place) link = &(*link)->next;
  record.next = std::exchange(*link, &record);
}

void Unlink(ComponentEntry& record) {
  // The record must be in the list, as nothing else ends the walk.
  ComponentEntry** link = &gRegistry.firstRegistered;
  while (*link != &record) link = &(*link)->next;
  *link = record.next;
}

void MakeFree(ComponentEntry& record, IdParts nextId) {
  // The assignment resets every other field, so the key, labels and origin must be finished with
  // before. The record is the next to be reused, under `nextId`, so an old identifier no longer
  // fits it.
  record = {.id = nextId, .next = gRegistry.firstFree};
  gRegistry.firstFree = &record;
}

void NoteChange(const ComponentEntry& record) {
  ++gRegistry.listSeed;
  ++gRegistry.typeSeeds[record.key.type];
}

// A 0 in the wanted type, subtype or manufacturer fits anything, and only flag bits in the mask
// count. With wanted flags 2 and mask 3, record flags 6 fit (6 ^ 2 = 4, no masked bit), but 1 does
// not (1 ^ 2 = 3).
bool Matches(const ComponentEntry& record, const ComponentKey& wanted) {
  const auto codeMatches = [&](FourCc ComponentKey::*code) {
    return wanted.*code == 0 || wanted.*code == record.key.*code;
  };
  return !record.captured && codeMatches(&ComponentKey::type) && codeMatches(&ComponentKey::subtype) &&
         codeMatches(&ComponentKey::manufacturer) && ((record.key.flags ^ wanted.flags) & wanted.flagsMask) == 0;
}

ComponentEntry* FindFrom(ComponentEntry* record, const ComponentKey& wanted) {
  while (record && !Matches(*record, wanted)) record = record->next;
  return record;
}

/// In place of a label a caller may pass 1, which for a component without resources means the same as null.
bool IsGiven(Handle label) { return ToWords(label) > 1; }

Label CopyLabel(Handle label) {
  const ByteView bytes = IsGiven(label) ? BytesOf(label) : ByteView();
  return {.given = std::string(AsText(bytes))};
}

/// A name may be written as the letter p and its text, for the length to be filled in.
void FinishLiteralName(Handle name) {
  const ByteSpan bytes = IsGiven(name) ? BytesOf(name) : ByteSpan();
  // For the five bytes pTune the first becomes 4. This writes into the caller's own handle.
  if (!bytes.empty() && bytes[0] == 'p') bytes[0] = static_cast<uint8_t>(bytes.size() - 1);
}

Result<ComponentEntry*> FindUnusedRecord(Component component) {
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  if (record->openCount != 0) return Error::kComponentInUse;
  return record;
}

}  // namespace

ComponentEntry* ComponentEntryFromID(Component component) {
  Guard guard(gRegistryGuard);
  if (const size_t index = IdParts::Of(component).index; index < gRegistry.records.size()) {
    ComponentEntry& record = gRegistry.records[index];
    // The generation is compared too, so an identifier from an earlier use of the record fails.
    // What is no component may still be an instance, which yields its slot's record.
    if (record.registered && record.Id() == component) return &record;
  }
  const InstanceSlot* slot = InstanceSlotFromID(component);
  return slot ? slot->record : nullptr;
}

Error GrowComponentEntryArray(int16_t count) {
  Guard guard(gRegistryGuard);
  const int oldCount = static_cast<int>(gRegistry.records.size());
  const int newCount = oldCount + count;
  if (count < 0 || newCount > kMaxIndex) return Error::kOutOfMemory;
  // Slots grow first: should that fail, the records are untouched and still no more numerous than
  // the slots.
  if (const int lacking = newCount - static_cast<int>(gRegistry.slots.size()); lacking > 0) {
    TRY(GrowInstanceTable(static_cast<int16_t>(lacking)));
  }
  gRegistry.records.resize(newCount);
  // Counting down leaves the lowest new index first in the free list: growth from 0 to 8 hands out
  // 0 first.
  for (int index = newCount - 1; index >= oldCount; --index) {
    MakeFree(gRegistry.records[index], {.index = static_cast<uint16_t>(index), .generation = 1});
  }
  return Error::kNone;
}

Component RegisterComponentEntry(const ComponentKey* key, ComponentEntryRoutine* entry, uint16_t flags, Handle name,
                                 Handle info, Handle icon) {
  Guard guard(gRegistryGuard);
  if (!key || (!gRegistry.firstFree && Failed(GrowComponentEntryArray(kRecordsPerGrowth)))) return Component::kNone;
  ComponentEntry& record = *std::exchange(gRegistry.firstFree, gRegistry.firstFree->next);
  record.registered = true;
  record.key = *key;
  record.entry = entry;
  record.global = flags & kRegisterGlobally;
  // Comes before the copies, so that the stored name has its length filled in.
  FinishLiteralName(name);
  record.labels = {CopyLabel(name), CopyLabel(info), CopyLabel(icon)};

  SortKey place = SortKeyOf(*key);
  // One more than the type sorts behind every subtype and manufacturer of that type: a type of 5
  // is placed as 6. The key itself keeps the 5.
  if (flags & kRegisterAfterSameType) ++std::get<0>(place);
  Link(record, place);
  NoteChange(record);
  return record.Id();
}

Error UnregisterComponentEntry(Component component) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = TRY(FindUnusedRecord(component));
  if (record->everOpened && record->HasOption(kWantsUnregisterCall)) {
    // The component may call the registry meanwhile, even to unregister itself.
    record->origin->options &= ~kWantsUnregisterCall;
    {
      Unguard unguard(gRegistryGuard);
      ComponentUnregister(component);
    }
    // Without the guard the record may have been opened or given up, so the earlier check no
    // longer holds and the identifier is looked up afresh.
    record = TRY(FindUnusedRecord(component));
  }

  Unlink(*record);
  for (const Label& label : record->labels) {
    if (label.data) ReleaseHandle(label.data);
  }
  if (ComponentFile* file = record->File()) ReleaseComponentFile(*file);
  // Has to precede MakeFree, which wipes the type whose seed is raised.
  NoteChange(*record);
  MakeFree(*record, NextGeneration(record->id));
  return Error::kNone;
}

Component NextMatchingComponent(Component after, const ComponentKey* key) {
  Guard guard(gRegistryGuard);
  if (!key) return Component::kNone;
  const ComponentEntry* previous = ComponentEntryFromID(after);
  // An identifier without a record starts from the front, any other just behind its record, so a
  // caller walks the matches by passing each answer back in.
  const ComponentEntry* found = FindFrom(previous ? previous->next : gRegistry.firstRegistered, *key);
  return found ? found->Id() : Component::kNone;
}

int32_t CountMatchingComponents(const ComponentKey* key) {
  if (!key) return 0;
  Guard guard(gRegistryGuard);
  int32_t count = 0;
  for (const ComponentEntry* record = gRegistry.firstRegistered; record; record = record->next) {
    count += Matches(*record, *key);
  }
  return count;
}

// A captured component stays registered and can be reached by its identifier; only searches pass
// over it. A second capture answers kNone, an unknown identifier an error.
Component HideComponentForCapture(Component captured, Component capturer) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(captured);
  if (!record || !ComponentEntryFromID(capturer)) return AsComponent(Error::kInvalidComponent);
  if (std::exchange(record->captured, true)) return Component::kNone;
  NoteChange(*record);
  return captured;
}

Error UnhideCapturedComponent(Component component) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  if (!std::exchange(record->captured, false)) return Error::kComponentNotCaptured;
  NoteChange(*record);
  return Error::kNone;
}

Error MoveComponentAheadInSearchOrder(Component component, uint16_t flags) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  ComponentKey place = record->key;
  // Only the place changes, not the key. A 0 sorts ahead of any other code, so clearing the
  // subtype moves the component ahead of those of its type whose subtype is not 0.
  if (flags & kMoveAheadOfAnySubtype) place.subtype = 0;
  if (flags & kMoveAheadOfAnyManufacturer) place.manufacturer = 0;
  Unlink(*record);
  Link(*record, SortKeyOf(place));
  return Error::kNone;
}

Error DescribeComponent(Component component, ComponentKey* key, Handle name, Handle info, Handle icon) {
  Guard guard(gRegistryGuard);
  const ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  if (key) {
    *key = record->key;
    // This field carries the component's identifier out, even when `component` was an instance.
    key->flagsMask = ToWords(record->Id());
  }
  return name || info || icon ? CopyComponentNameInfoIcon(component, name, info, icon) : Error::kNone;
}

Result<ComponentEntry*> FollowAlias(ComponentEntry& record) {
  Guard guard(gRegistryGuard);
  if (!record.IsAlias()) return &record;
  // While instances of the alias are open its target is fixed, whatever has been registered since.
  // Otherwise the first match in search order is taken anew at each call.
  if (record.aliasTarget) return record.aliasTarget;
  if (ComponentEntry* target = FindFrom(gRegistry.firstRegistered, *record.origin->aliasKey)) return target;
  return Error::kNoSuchHandler;
}

Component TargetOfAliasComponent(Component alias) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(alias);
  if (!record || !record->IsAlias()) return Component::kNone;
  const Result<ComponentEntry*> target = FollowAlias(*record);
  return target ? (*target)->Id() : Component::kNone;
}

int32_t ComponentTypeSeed(FourCc type) {
  Guard guard(gRegistryGuard);
  // Looks up without inserting, so that asking about an unknown type leaves no entry.
  const auto found = gRegistry.typeSeeds.find(type);
  return found == gRegistry.typeSeeds.end() ? 0 : static_cast<int32_t>(found->second);
}

}  // namespace hvml::registry

// Opening and closing instances.
#include <algorithm>

#include "storage/components/code.h"
#include "storage/components/registry.h"
#include "support/scope.h"

namespace hvml::registry {
namespace {

constexpr int16_t kSlotsPerGrowth = 32;

/// Takes an instance's use of a component's code. An alias runs the code of its target, and both count the use.
Error Engage(ComponentEntry& record) {
  ComponentEntry* provider = TRY(FollowAlias(record));
  // An alias has no code to lend: what it runs may be unloaded as soon as its own instances close.
  if (provider->IsAlias()) return Error::kBadInstance;
  TRY(TakeCodeUse(*provider));
  if (record.IsAlias()) {
    ++record.openCount;
    record.aliasTarget = provider;
    record.entry = provider->entry;
  }
  return Error::kNone;
}

void Disengage(ComponentEntry& record) {
  if (record.aliasTarget) GiveBackCodeUse(*record.aliasTarget);
  GiveBackCodeUse(record);
  if (record.openCount == 0) record.aliasTarget = nullptr;
}

/// Gives the lowest free slot to a new instance of the component.
Result<ComponentInstance> Occupy(ComponentEntry& record) {
  std::deque<InstanceSlot>& slots = gRegistry.slots;
  const size_t index = std::ranges::find(slots, nullptr, &InstanceSlot::record) - slots.begin();
  if (index == slots.size()) TRY(GrowInstanceTable(kSlotsPerGrowth));

  const Word owner = record.global ? 0 : ToWords(GetCurrentProcess());
  slots[index] = {.id = slots[index].id, .record = &record, .secondWord = owner};
  record.everOpened = true;
  return slots[index].id.Id();
}

/// Sends Open and judges the whole 32-bit answer, of which the caller gets the low half.
Error SendOpen(ComponentInstance instance) {
  constexpr ComponentCall<ComponentOpen.kSelector, int32_t(ComponentInstance self)> kOpen;
  const int32_t answer = kOpen(instance, instance);
  const auto error = static_cast<Error>(static_cast<int16_t>(answer));
  return answer != 0 && !Failed(error) ? Error::kCannotOpenHandler : error;
}

/// Takes a slot and a use of the code for a new instance, all at once for the threads that may unregister meanwhile.
Result<ComponentInstance> Enter(Component component) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record || (record->unregisterer && record->unregisterer != GetCurrentThreadId())) {
    return Error::kInvalidComponent;
  }
  TRY(Engage(*record));
  ScopeExit disengage([&] { Disengage(*record); });
  const ComponentInstance instance = TRY(Occupy(*record));
  disengage.Dismiss();
  return instance;
}

Result<ComponentInstance> Open(Component component) {
  const ComponentInstance instance = TRY(Enter(component));

  const Error refusal = SendOpen(instance);
  if (!Failed(refusal)) return instance;
  CloseInstance(instance);
  return refusal;
}

Result<ComponentInstance> OpenFirstWorking(FourCc type, FourCc subtype) {
  const ComponentKey key = {.type = type, .subtype = subtype};
  Result<ComponentInstance> opened = Error::kNoSuchHandler;
  for (Component next = Component::kNone; !opened && (next = NextMatchingComponent(next, &key)) != Component::kNone;) {
    opened = Open(next);
  }
  return opened;
}

ComponentInstance OrNone(const Result<ComponentInstance>& opened) { return opened ? *opened : ComponentId::kNone; }

Error Deliver(const Result<ComponentInstance>& opened, ComponentInstance& instance) {
  instance = OrNone(opened);
  return opened.error();
}

void CloseInstancesIf(auto condition) {
  Guard guard(gRegistryGuard);
  // By index: a component's Close may open and close others.
  for (size_t index = 0; index < gRegistry.slots.size(); ++index) {
    const InstanceSlot& slot = gRegistry.slots[index];
    if (!slot.record || slot.closer || !condition(slot)) continue;
    const ComponentInstance instance = slot.id.Id();
    Unguard unguard(gRegistryGuard);
    CloseInstance(instance);
  }
}

bool AnyInstanceIf(auto condition) {
  Guard guard(gRegistryGuard);
  return std::ranges::any_of(gRegistry.slots, [&](const InstanceSlot& slot) { return slot.record && condition(slot); });
}

}  // namespace

InstanceSlot* InstanceSlotFromID(ComponentInstance instance) {
  Guard guard(gRegistryGuard);
  const size_t index = IdParts::Of(instance).index;
  if (index >= gRegistry.slots.size()) return nullptr;
  InstanceSlot& slot = gRegistry.slots[index];
  return slot.record && slot.id.Id() == instance ? &slot : nullptr;
}

Error GrowInstanceTable(int16_t count) {
  Guard guard(gRegistryGuard);
  std::deque<InstanceSlot>& slots = gRegistry.slots;
  const size_t oldCount = slots.size();
  if (count < 0 || oldCount + count > kMaxIndex) return Error::kOutOfMemory;
  slots.resize(oldCount + count);
  for (size_t index = oldCount; index < slots.size(); ++index) {
    slots[index].id = {.index = static_cast<uint16_t>(index), .generation = kInstanceGenerationBit | 1};
  }
  return Error::kNone;
}

Error OpenInstanceOfComponent(Component component, ComponentInstance* instance) {
  return instance ? Deliver(Open(component), *instance) : Error::kBadParameter;
}

ComponentInstance OpenInstanceOrZero(Component component) { return OrNone(Open(component)); }

Error OpenFirstWorkingComponentOfType(FourCc type, FourCc subtype, ComponentInstance* instance) {
  return instance ? Deliver(OpenFirstWorking(type, subtype), *instance) : Error::kBadParameter;
}

ComponentInstance OpenFirstWorkingComponentOrZero(FourCc type, FourCc subtype) {
  return OrNone(OpenFirstWorking(type, subtype));
}

Error CloseInstance(ComponentInstance instance) {
  {
    Guard guard(gRegistryGuard);
    InstanceSlot* slot = InstanceSlotFromID(instance);
    if (!slot || slot->closer) return Error::kInvalidComponent;
    slot->closer = GetCurrentThreadId();
  }
  const Error answer = ComponentClose(instance, instance);
  Guard guard(gRegistryGuard);
  if (InstanceSlot* slot = InstanceSlotFromID(instance)) {
    ComponentEntry& record = *slot->record;
    *slot = {.id = NextGeneration(slot->id)};
    Disengage(record);
  }
  return answer;
}

Error CloseInstancesThenUnregister(Component component) {
  ComponentEntry* record = nullptr;
  Component id = Component::kNone;
  const DWORD thread = GetCurrentThreadId();
  {
    Guard guard(gRegistryGuard);
    record = ComponentEntryFromID(component);
    if (!record) return Error::kInvalidComponent;
    id = record->Id();
    record->unregisterer = thread;
  }
  const auto isInstance = [&](const InstanceSlot& slot) { return slot.record == record && record->Id() == id; };
  CloseInstancesIf(isInstance);
  // A close that another thread has begun ends before the component can go. One that this thread began, further out,
  // cannot end first.
  while (AnyInstanceIf(
      [&](const InstanceSlot& slot) { return isInstance(slot) && slot.closer && slot.closer != thread; })) {
    Sleep(1);
  }
  const Error answer = UnregisterComponentEntry(id);
  Guard guard(gRegistryGuard);
  if (Failed(answer) && record->registered && record->Id() == id) record->unregisterer = 0;
  return answer;
}

void CloseInstancesWithStorageInRange(uintptr_t first, uintptr_t last) {
  CloseInstancesIf([&](const InstanceSlot& slot) {
    const auto storage = reinterpret_cast<uintptr_t>(slot.storage);
    return storage >= first && storage <= last;
  });
}

Error InstanceErrorTake(ComponentInstance instance) {
  Guard guard(gRegistryGuard);
  InstanceSlot* slot = InstanceSlotFromID(instance);
  return slot ? std::exchange(slot->error, Error::kNone) : Error::kInvalidComponent;
}

}  // namespace hvml::registry

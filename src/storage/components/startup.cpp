#include "core/memory/memory.h"
#include "hvml/features.h"
#include "hvml/resources.h"
#include "storage/components/components.h"
#include "storage/components/registry.h"

namespace hvml::registry {
namespace {

constexpr FourCc kRegistryFeature = "cpnt"_cc;
constexpr int16_t kInitialRecords = 32;

}  // namespace

void* InitComponentRegistry(Word* /*unused*/) {
  Guard guard(gRegistryGuard);
  memory::RegisterShutdownRoutine(CloseInstancesWithStorageInRange, memory::ShutdownOrder::kComponents);
  SetSelectorValue(kRegistryFeature, kRegistryVersion);
  if (gRegistry.records.empty()) GrowComponentEntryArray(kInitialRecords);
  return &gRegistry;
}

void RegisterStartupComponents() {
  InitComponentRegistry(nullptr);
  RegisterLibraryComponents(CurrentResourceFileRefNum());
  RegisterComponentFilesNearProgram();
}

void ForgetComponents() {
  // The registrations and the generations stay; what lay in the heap, the instances and the uses of code go.
  Guard guard(gRegistryGuard);
  for (InstanceSlot& slot : gRegistry.slots) {
    if (slot.record) slot = {.id = NextGeneration(slot.id)};
  }
  for (ComponentEntry& record : gRegistry.records) {
    for (Label& label : record.labels) label.data = nullptr;
    if (record.library) FreeLibrary(std::exchange(record.library, nullptr));
    if (record.origin) {
      record.entry = nullptr;
      // The code of a component from a file may have kept a block of the heap there. The host's value is its own.
      record.refcon = nullptr;
    }
    record.openCount = 0;
    record.aliasTarget = nullptr;
  }
  for (ComponentFile& file : gRegistry.files) file.publicResources.clear();
}

}  // namespace hvml::registry

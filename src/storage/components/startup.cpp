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
  memory::RegisterShutdownRoutine(CloseInstancesWithStorageInRange, memory::ShutdownOrder::kComponents);
  SetSelectorValue(kRegistryFeature, kRegistryVersion);
  if (gRegistry.records.empty()) GrowComponentEntryArray(kInitialRecords);
  return &gRegistry;
}

void RegisterStartupComponents() {
  InitComponentRegistry(nullptr);
  RegisterResourceFileComponents(CurrentResourceFileRefNum(), kRegisterGlobally);
  RegisterComponentFilesNearProgram();
}

void ForgetComponents() {
  for (const ComponentEntry& record : gRegistry.records) {
    if (record.library) FreeLibrary(record.library);
  }
  gRegistry = {};
}

}  // namespace hvml::registry

#include "storage/resources/resource_layer.h"

#include <cstdio>
#include <functional>

#include "core/handles.h"

#include "core/low_memory/low_memory.h"
#include "core/module.h"
#include "storage/resources/chain.h"
#include "storage/resources/flippers.h"

namespace hvml::resources {
namespace {

FileRefNum gOwnResourceRefNum = kNoResourceFile;

PString ModulePath() {
  char path[sizeof(PString)];
  return PString::From({path, GetModuleFileNameA(core::GetModuleInstance(), path, sizeof path)});
}

void CloseEveryFile() {
  gLowMemory.resourceError = Error::kNone;
  while (!AllResourceFiles().empty()) gLowMemory.resourceError = CloseResourceFile(*AllResourceFiles().front());
  gOwnResourceRefNum = kNoResourceFile;
}

}  // namespace

Error InitResourceLayer() {
  CloseEveryFile();  // Those of a start-up that failed later on.
  gLowMemory.systemResourceFile = gLowMemory.currentResourceFile = kSystemResourceFile;
  gLowMemory.resourceLoadFlag = true;
  std::fputs("must have fontmgr set up spline key expandmem\n\r", stderr);

  const Result<FileRefNum> system = OpenResourceFile(ModulePath(), kPermissionRead);
  if (system) gLowMemory.systemResourceFile = *system;
  return gLowMemory.resourceError = system.error();
}

void TermResourceLayer() {
  CloseEveryFile();
  ForgetResourceFlippers();
}

Error OpenOwnResourceFile() {
  // Opening a module that has no resources would put a new, empty fork beside it.
  if (AllResourceFiles().empty()) return Error::kResourceFileNotFound;
  const PString path = ModulePath();
  gOwnResourceRefNum = OpenResourceFileByName(&path);
  return LastResourceError();
}

ByteView LoadedResourceHolding(FourCc type, const void* address) {
  const auto* byte = static_cast<const uint8_t*>(address);
  for (const std::unique_ptr<ResourceFile>& file : AllResourceFiles()) {
    for (const ResourceEntry& entry : file->store.Map().Entries()) {
      const ByteView data = entry.type == type && entry.handle ? BytesOf(entry.handle) : ByteView();
      if (!data.empty() && std::less_equal()(data.data(), byte) && std::less()(byte, data.data() + data.size())) {
        return data;
      }
    }
  }
  return {};
}

void CloseOwnResourceFile() { CloseResourceFileByRefNum(std::exchange(gOwnResourceRefNum, kNoResourceFile)); }

}  // namespace hvml::resources

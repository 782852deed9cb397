// The code of the tests' component files.
#include <windows.h>

#include "hvml/component_table.h"

namespace hvml {
namespace {

struct NoStorage {};

int32_t NoteUnregistration() { return SetEnvironmentVariableA("HVML_SAMPLE_UNREGISTERED", "1"); }

template <int32_t kRegisterAnswer>
constexpr ComponentRow<NoStorage> kRows[] = {
    Answers<ComponentOpen>,
    Answers<ComponentClose>,
    Answers<ComponentVersion, 0x30000>,
    Answers<ComponentRegister, kRegisterAnswer>,
    Serves<ComponentUnregister, NoteUnregistration>,
};

/// The instance that was opened last.
ComponentInstance gOpened = ComponentId::kNone;

#pragma pack(push, 2)
struct IdentifiedEntry {
  uint8_t description[20];
  ComponentEntryRoutine* entry;
};

struct IdentifyBlock {
  int32_t version;
  int16_t count;
  const IdentifiedEntry* entries;
};
#pragma pack(pop)

}  // namespace

extern "C" int32_t SampleDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows<0>>::Dispatch(block, storage);
}

extern "C" int32_t RefusingDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows<1>>::Dispatch(block, storage);
}

/// Hands the instance that it opened last to the routine that its call passes, and then runs more of its own code. This
/// library does not call into the one that loads it, so the routine is what closes that instance meanwhile.
extern "C" int32_t CallingBackDispatch(const ComponentCallBlock* block, void*) {
  constexpr int16_t kCallBack = 1;
  if (block->selector == ComponentOpen.kSelector) gOpened = FromWords<ComponentInstance>(block->Parameters()[0]);
  if (block->selector != kCallBack) return 0;
  const auto routine = FromWords<int32_t (*)(ComponentInstance)>(block->Parameters()[0]);
  const int32_t answer = routine(gOpened);
  return SampleDispatch(block, nullptr) == Widen(Error::kBadSelector) ? answer : -1;
}

extern "C" uint32_t THNGIDENTIFY32(void** block) {
  static constexpr IdentifiedEntry kEntries[] = {{{}, RefusingDispatch}, {{}, SampleDispatch}};
  *block = GlobalLock(GlobalAlloc(GMEM_MOVEABLE, sizeof(IdentifyBlock)));
  *static_cast<IdentifyBlock*>(*block) = {0x20000, std::size(kEntries), kEntries};
  return 0x676E6874;
}

}  // namespace hvml

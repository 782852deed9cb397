#include "core/dispatch/serve.h"
#include "storage/components/registry.h"

namespace hvml {
namespace {

using registry::gRegistry;

/// Reads a field of the record that `kFind` finds; zero for a stale identifier.
template <auto kFind, auto kField>
auto Get(ComponentId id) {
  registry::Guard guard(registry::gRegistryGuard);
  const auto* record = kFind(id);
  return record ? record->*kField : std::remove_cvref_t<decltype(record->*kField)>{};
}

template <auto kFind, auto kField>
void Put(ComponentId id, std::remove_reference_t<decltype(kFind(id)->*kField)> value) {
  registry::Guard guard(registry::gRegistryGuard);
  if (auto* record = kFind(id)) record->*kField = value;
}

constexpr auto kComponent = registry::ComponentEntryFromID;
constexpr auto kInstance = registry::InstanceSlotFromID;

int32_t ListSeed() { return static_cast<int32_t>(gRegistry.listSeed); }
Word HookWord() { return gRegistry.hookWord; }
void SetHookWord(Word value) { gRegistry.hookWord = value; }

Error ClearAndFail(Word, Word* output) {
  if (output) *output = 0;
  return Error::kOutOfMemory;
}

constexpr Row kRows[] = {
    Serve<CallComponent, registry::CallComponent>,
    Serve<ForwardCallBlockToInstance, registry::ForwardCallBlockToInstance>,

    Serve<NextMatchingComponent, registry::NextMatchingComponent>,
    Serve<CountMatchingComponents, registry::CountMatchingComponents>,
    Serve<DescribeComponent, registry::DescribeComponent>,
    Serve<CopyComponentNameInfoIcon, registry::CopyComponentNameInfoIcon>,
    Serve<ComponentListSeed, ListSeed>,
    Serve<ComponentTypeSeed, registry::ComponentTypeSeed>,
    Serve<HideComponentForCapture, registry::HideComponentForCapture>,
    Serve<UnhideCapturedComponent, registry::UnhideCapturedComponent>,
    Serve<MoveComponentAheadInSearchOrder, registry::MoveComponentAheadInSearchOrder>,

    Serve<OpenInstanceOfComponent, registry::OpenInstanceOfComponent>,
    Serve<OpenInstanceOrZero, registry::OpenInstanceOrZero>,
    Serve<OpenFirstWorkingComponentOfType, registry::OpenFirstWorkingComponentOfType>,
    Serve<OpenFirstWorkingComponentOrZero, registry::OpenFirstWorkingComponentOrZero>,
    Serve<CloseInstance, registry::CloseInstance>,
    Serve<OpenInstanceCount, Get<kComponent, &ComponentEntry::openCount>>,

    Serve<InstanceStorageGet, Get<kInstance, &InstanceSlot::storage>>,
    Serve<InstanceStoragePut, Put<kInstance, &InstanceSlot::storage>>,
    Serve<InstanceErrorTake, registry::InstanceErrorTake>,
    Serve<InstanceErrorPut, Put<kInstance, &InstanceSlot::error>>,
    Serve<InstanceSecondWordGet, Get<kInstance, &InstanceSlot::secondWord>>,
    Serve<InstanceSecondWordPut, Put<kInstance, &InstanceSlot::secondWord>>,
    Serve<ComponentRefconGet, Get<kComponent, &ComponentEntry::refcon>>,
    Serve<ComponentRefconPut, Put<kComponent, &ComponentEntry::refcon>>,
    Serve<ComponentHookWord, HookWord>,
    Serve<SetComponentHookWord, SetHookWord>,

    Serve<ComponentPublicResource, registry::ComponentPublicResource>,
    Serve<ComponentPublicIndexedString, registry::ComponentPublicIndexedString>,
    Serve<OpenResourceFileOfComponentFromTable, registry::OpenResourceFileOfComponentFromTable>,
    Serve<OpenResourceFileOfComponentResolved, registry::OpenResourceFileOfComponentResolved>,
    Serve<OpenResourceFileOfComponent, registry::OpenResourceFileOfComponent>,
    Serve<CloseResourceFileOfComponent, registry::CloseResourceFileOfComponent>,
    Serve<TargetOfAliasComponent, registry::TargetOfAliasComponent>,

    Serve<RegisterComponentEntry, registry::RegisterComponentEntry>,
    Serve<RegisterComponentFromThngResource, registry::RegisterComponentFromThngResource>,
    Serve<RegisterResourceFileComponents, registry::RegisterResourceFileComponents>,
    Serve<RegisterComponentFilesNearProgram, registry::RegisterComponentFilesNearProgram>,
    Serve<ChoosePlatformCodeEntry, registry::ChoosePlatformCodeEntry>,
    Serve<UnregisterComponentEntry, registry::UnregisterComponentEntry>,
    Serve<CloseInstancesThenUnregister, registry::CloseInstancesThenUnregister>,

    Serve<InitComponentRegistry, registry::InitComponentRegistry>,
    Answer<ComponentRegistryVersion, registry::kRegistryVersion>,
    Serve<ComponentEntryFromID, kComponent>,
    Serve<InstanceSlotFromID, kInstance>,
    Serve<GrowComponentEntryArray, registry::GrowComponentEntryArray>,
    Serve<GrowInstanceTable, registry::GrowInstanceTable>,
    Serve<LoadComponentCode, registry::LoadComponentCode>,
    Serve<ReleaseComponentCode, registry::ReleaseComponentCode>,
    Serve<ComponentStub29OutOfMemory, ClearAndFail>,
    Answer<ComponentNoOp_Sel16>,
    Answer<ComponentNoOp_Sel1A>,
    Answer<ComponentNoOp_Sel1B>,
    Answer<ComponentNoOp_Sel2A>,
    Answer<ComponentNoOp_Sel30>,
};

}  // namespace

extern constexpr SelectorGroup kComponentSelectors = kRows;

}  // namespace hvml

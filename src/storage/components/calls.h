// The routines behind the calls of hvml/components.h, which documents them.
#pragma once

#include "hvml/components.h"

namespace hvml::registry {

// startup.cpp
void* InitComponentRegistry(Word* unused);
inline constexpr int32_t kRegistryVersion = 7;

// registry.cpp
ComponentEntry* ComponentEntryFromID(Component component);
Error GrowComponentEntryArray(int16_t count);
Component RegisterComponentEntry(const ComponentKey* key, ComponentEntryRoutine* entry, uint16_t flags, Handle name,
                                 Handle info, Handle icon);
Error UnregisterComponentEntry(Component component);
Component NextMatchingComponent(Component after, const ComponentKey* key);
int32_t CountMatchingComponents(const ComponentKey* key);
Component HideComponentForCapture(Component captured, Component capturer);
Error UnhideCapturedComponent(Component component);
Error MoveComponentAheadInSearchOrder(Component component, uint16_t flags);
Error DescribeComponent(Component component, ComponentKey* key, Handle name, Handle info, Handle icon);
Component TargetOfAliasComponent(Component alias);
int32_t ComponentTypeSeed(FourCc type);

// instances.cpp
InstanceSlot* InstanceSlotFromID(ComponentInstance instance);
Error GrowInstanceTable(int16_t count);
Error OpenInstanceOfComponent(Component component, ComponentInstance* instance);
ComponentInstance OpenInstanceOrZero(Component component);
Error OpenFirstWorkingComponentOfType(FourCc type, FourCc subtype, ComponentInstance* instance);
ComponentInstance OpenFirstWorkingComponentOrZero(FourCc type, FourCc subtype);
Error CloseInstance(ComponentInstance instance);
Error CloseInstancesThenUnregister(Component component);
Error InstanceErrorTake(ComponentInstance instance);

// code.cpp
Error LoadComponentCode(Component component, ComponentEntry** record, ComponentEntryRoutine** entry, Word* reserved);
Error ReleaseComponentCode(Component component);

// routing.cpp
int32_t CallComponent(ComponentId target, const ComponentCallBlock* block);
int32_t ForwardCallBlockToInstance(const ComponentCallBlock* block, ComponentInstance delegate);

// registration.cpp
int32_t ChoosePlatformCodeEntry(Handle thng, ComponentKey* key, ComponentResourceRef* code);
Component RegisterComponentFromThngResource(Handle resource, uint8_t flags);
int32_t RegisterResourceFileComponents(int16_t file, uint8_t flags);

// component_files.cpp
void RegisterComponentFilesNearProgram();

// component_resources.cpp
Error OpenResourceFileOfComponentFromTable(Component component, int16_t* file);
Error OpenResourceFileOfComponentResolved(Component component, int16_t* file);
int16_t OpenResourceFileOfComponent(Component component);
Error CloseResourceFileOfComponent(int16_t file);
Error ComponentPublicResource(Component component, FourCc type, int16_t id, Handle* resource);
Error ComponentPublicIndexedString(Component component, PString* text, int16_t listId, int16_t index);
Error CopyComponentNameInfoIcon(Component component, Handle name, Handle info, Handle icon);

}  // namespace hvml::registry

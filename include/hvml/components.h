// The component manager: registering, finding, opening and describing components.
//
// A call that takes a component also takes an open instance of it. An identifier goes stale when its component is
// unregistered or its instance closed; calls then answer kInvalidComponent, or zero where they answer a value.
// Registrations last as long as the process, and outlive a stop of the library; instances close when it stops. Any
// thread may use the registry at any time, a task routine's included.
// component_call.h is about calling a component, component_table.h and component_storage.h about writing one.
#pragma once

#include "hvml/component_call.h"

namespace hvml {

/// The manufacturer of the library's own components.
inline constexpr FourCc kOwnManufacturer = "vnnc"_cc;

/// The component flag that asks for ComponentRegister when the component is registered from a resource.
inline constexpr uint32_t kComponentWantsRegisterCall = 0x80000000;

#pragma pack(push, 2)

/// Describes a component. As the key of a search, a zero code matches any, and only the flags in the mask count.
struct ComponentKey {
  FourCc type;
  FourCc subtype;
  FourCc manufacturer;
  uint32_t flags;
  uint32_t flagsMask;
};
static_assert(sizeof(ComponentKey) == 20);

/// As the subtype of a key, matches any.
inline constexpr FourCc kAnySubtype = 0;

/// Names a resource in a component's file; type 0 names none.
struct ComponentResourceRef {
  FourCc type;
  int16_t id;
};
static_assert(sizeof(ComponentResourceRef) == 6);

#pragma pack(pop)

// Searching. Components are kept sorted by type, subtype and manufacturer; among equals the newest comes first.

/// The first match behind `after`, or from the start when `after` is none or stale; none at the end.
inline constexpr Call<1, 0x04, Component(Component after, const ComponentKey* key)> NextMatchingComponent;
/// How many registered components match the key, as a search would find them; 0 for a null key.
inline constexpr Call<1, 0x03, int32_t(const ComponentKey* key)> CountMatchingComponents;

/// Fills whichever of the key and the three handles are given. The key's mask receives the component's identifier.
inline constexpr Call<1, 0x05, Error(Component component, ComponentKey* key, Handle name, Handle info, Handle icon)>
    DescribeComponent;
/// Fills whichever handles are given, and empties those for which the component has nothing.
inline constexpr Call<1, 0x28, Error(Component component, Handle name, Handle info, Handle icon)>
    CopyComponentNameInfoIcon;

/// Changes whenever a component is registered, unregistered, captured or released.
inline constexpr Call<1, 0x06, int32_t()> ComponentListSeed;
/// The same for the components of one type; 0 for a type never seen.
inline constexpr Call<1, 0x2C, int32_t(FourCc type)> ComponentTypeSeed;

/// Hides a component from searches; it can still be opened by its identifier, which is the answer. Answers none when
/// it was hidden already, and kInvalidComponent, widened, when either identifier is stale.
inline constexpr Call<1, 0x1C, Component(Component captured, Component capturer)> HideComponentForCapture;
/// kComponentNotCaptured when the component is not hidden.
inline constexpr Call<1, 0x1D, Error(Component component)> UnhideCapturedComponent;

enum MoveAheadFlags : uint16_t {
  kMoveAheadOfAnyFlags = 0x1,
  kMoveAheadOfAnyManufacturer = 0x2,
  kMoveAheadOfAnySubtype = 0x4,
};

/// Puts a component in front of its equals, or of the wider group that `flags` name.
inline constexpr Call<1, 0x1E, Error(Component component, uint16_t flags)> MoveComponentAheadInSearchOrder;

// Instances. A component's code is loaded by its first open and freed by its last close.

/// `*instance` is none on failure. A component that refuses ComponentOpen still receives ComponentClose.
inline constexpr Call<1, 0x2D, Error(Component component, ComponentInstance* instance)> OpenInstanceOfComponent;
/// The same, answering the new instance, or none on failure.
inline constexpr Call<1, 0x07, ComponentInstance(Component component)> OpenInstanceOrZero;
/// Tries each match in search order. Answers the last one's error, or kNoSuchHandler when nothing matches.
inline constexpr Call<1, 0x2E, Error(FourCc type, FourCc subtype, ComponentInstance* instance)>
    OpenFirstWorkingComponentOfType;
/// The same, answering the instance, or none when nothing opens.
inline constexpr Call<1, 0x21, ComponentInstance(FourCc type, FourCc subtype)> OpenFirstWorkingComponentOrZero;
/// Answers what the component answers to ComponentClose.
inline constexpr Call<1, 0x08, Error(ComponentInstance instance)> CloseInstance;
/// How many instances of the component are open; 0 for a stale identifier.
inline constexpr Call<1, 0x13, int32_t(Component component)> OpenInstanceCount;

// Words that the manager keeps for components.

/// The word that the instance's entry routine receives with every call.
inline constexpr Call<1, 0x0C, void*(ComponentInstance instance)> InstanceStorageGet;
/// Ignored for a stale instance, as are the other puts.
inline constexpr Call<1, 0x0D, void(ComponentInstance instance, void* storage)> InstanceStoragePut;
/// Answers the error that the instance last left, and clears it.
inline constexpr Call<1, 0x0A, Error(ComponentInstance instance)> InstanceErrorTake;
/// Leaves an error for the next InstanceErrorTake.
inline constexpr Call<1, 0x0B, void(ComponentInstance instance, Error error)> InstanceErrorPut;
/// Starts as 0 for an instance of a component registered with kRegisterGlobally, and as another value otherwise.
inline constexpr Call<1, 0x0E, Word(ComponentInstance instance)> InstanceSecondWordGet;
/// Sets the word that InstanceSecondWordGet answers.
inline constexpr Call<1, 0x0F, void(ComponentInstance instance, Word value)> InstanceSecondWordPut;
/// One word for all instances of a component, null at registration.
inline constexpr Call<1, 0x10, void*(Component component)> ComponentRefconGet;
/// Sets the word that ComponentRefconGet answers.
inline constexpr Call<1, 0x11, void(Component component, void* value)> ComponentRefconPut;
/// One word for the whole registry, which gives it no meaning.
inline constexpr Call<1, 0x32, Word()> ComponentHookWord;
/// Sets the word that ComponentHookWord answers.
inline constexpr Call<1, 0x31, void(Word value)> SetComponentHookWord;

// A component's resources.

/// A copy of a resource of the component's file, which the caller releases. For a component without a file it is the
/// resource found in the chain, detached. `*resource` is null on failure.
inline constexpr Call<1, 0x35, Error(Component component, FourCc type, int16_t id, Handle* resource)>
    ComponentPublicResource;
/// String `index`, from 1, of a 'STR#' resource of the component's file; empty when the list has no such string.
inline constexpr Call<1, 0x36, Error(Component component, PString* text, int16_t listId, int16_t index)>
    ComponentPublicIndexedString;

/// Opens the component's own file for reading and makes it the current resource file. `*file` is -1 on failure.
inline constexpr Call<1, 0x1F, Error(Component component, int16_t* file)> OpenResourceFileOfComponentFromTable;
/// The same, but for an alias it opens the file of the alias's target.
inline constexpr Call<1, 0x2F, Error(Component component, int16_t* file)> OpenResourceFileOfComponentResolved;
/// The same again, answering the file or -1.
inline constexpr Call<1, 0x15, int16_t(Component component)> OpenResourceFileOfComponent;
/// Does nothing for the -1 of a failed open.
inline constexpr Call<1, 0x18, Error(int16_t file)> CloseResourceFileOfComponent;

/// The component that opening an alias would open; none when nothing matches or `alias` is no alias.
inline constexpr Call<1, 0x20, Component(Component alias)> TargetOfAliasComponent;

// Registering.

enum RegistrationFlags : uint8_t {
  kRegisterGlobally = 0x01,
  kRegisterNoDuplicates = 0x02,  ///< Refuse a resource whose description and id are registered already.
  kRegisterAfterSameType = 0x04,
  kRegisterWithoutFile = 0x80,  ///< Do not record the resource's file. The component's code cannot be loaded then.
};

/// Registers code that is in memory. The handles, which may be null, are copied. Answers none when there is no room.
inline constexpr Call<1, 0x01,
                      Component(const ComponentKey* key, ComponentEntryRoutine* entry, uint16_t flags, Handle name,
                                Handle info, Handle icon)>
    RegisterComponentEntry;

/// Registers a 'thng' or 'thga' resource of the current resource file. Answers none when it is refused, and
/// kComponentNotRegistered, widened, when a 'thng' has no code for this platform.
inline constexpr Call<1, 0x12, Component(Handle resource, uint8_t flags)> RegisterComponentFromThngResource;
/// Registers every component that an open resource file describes, and answers how many were accepted.
inline constexpr Call<1, 0x14, int32_t(int16_t file, uint8_t flags)> RegisterResourceFileComponents;
/// Registers the "*.HVX" files, beside the host program and beside the library, that are not registered yet.
inline constexpr Call<1, 0x22, void()> RegisterComponentFilesNearProgram;

/// Gives the description and code of a 'thng' for this platform and answers the platform's number. Without an entry for
/// it, gives the resource's defaults and answers 0. Either output may be null.
inline constexpr Call<1, 0x2B, int32_t(Handle thng, ComponentKey* key, ComponentResourceRef* code)>
    ChoosePlatformCodeEntry;

/// kComponentInUse while an instance is open.
inline constexpr Call<1, 0x02, Error(Component component)> UnregisterComponentEntry;
/// Closes every open instance of the component, and then unregisters it; meanwhile other threads open none of it, and
/// the closes that they have begun are waited for. kInvalidComponent for a stale identifier.
inline constexpr Call<1, 0x09, Error(Component component)> CloseInstancesThenUnregister;

// The registry's own workings, which hosts seldom need. The records are private.

struct ComponentEntry;
struct InstanceSlot;

/// Start-up does this. Answers a token for the registry that is never null.
inline constexpr Call<1, 0x17, void*(Word* unused)> InitComponentRegistry;
/// The version of the registry, 7.
inline constexpr Call<1, 0x19, int32_t()> ComponentRegistryVersion;
/// Null for a stale identifier.
inline constexpr Call<1, 0x23, ComponentEntry*(Component component)> ComponentEntryFromID;
/// Null for a stale identifier.
inline constexpr Call<1, 0x25, InstanceSlot*(ComponentInstance instance)> InstanceSlotFromID;
/// Makes room for `count` more components, or instances.
inline constexpr Call<1, 0x27, Error(int16_t count)> GrowComponentEntryArray;
/// kOutOfMemory when the table would pass its largest size.
inline constexpr Call<1, 0x26, Error(int16_t count)> GrowInstanceTable;

/// Takes one use of a component's code, loading it if need be. `*reserved` becomes 0. Each output may be null.
inline constexpr Call<
    1, 0x33, Error(Component component, ComponentEntry** record, ComponentEntryRoutine** entry, Word* reserved)>
    LoadComponentCode;
/// Gives back a use that LoadComponentCode took; the last one frees code that was loaded from a file.
inline constexpr Call<1, 0x34, Error(Component component)> ReleaseComponentCode;

/// Stores 0 and answers kOutOfMemory.
inline constexpr Call<1, 0x29, Error(Word unused, Word* output)> ComponentStub29OutOfMemory;
/// Does nothing; nor do the four that follow.
inline constexpr Call<1, 0x16, void()> ComponentNoOp_Sel16;
/// Does nothing.
inline constexpr Call<1, 0x1A, void()> ComponentNoOp_Sel1A;
/// Does nothing.
inline constexpr Call<1, 0x1B, void()> ComponentNoOp_Sel1B;
/// Does nothing.
inline constexpr Call<1, 0x2A, void()> ComponentNoOp_Sel2A;
/// Does nothing.
inline constexpr Call<1, 0x30, void()> ComponentNoOp_Sel30;

}  // namespace hvml

// Two more exports, for components' own use. They take no lock: the caller must be inside a call of the library.

/// CallComponent, without the dispatcher.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the names are the exports'.
extern "C" int32_t _CallComponent(hvml::ComponentId target, const hvml::ComponentCallBlock* block);
/// Calls `routine(storage, word 1, ..., word n)` with the block's words. More than 16 are refused with kBadParameter.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int32_t _CallComponentFunctionWithStorage(void* storage, const hvml::ComponentCallBlock* block,
                                                     void* routine);

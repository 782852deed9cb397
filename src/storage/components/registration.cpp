// Registering the components that resources describe.
#include "core/handles.h"
#include "hvml/features.h"
#include "hvml/low_memory.h"
#include "hvml/resources.h"
#include "storage/components/registration_format.h"
#include "storage/components/registry.h"
#include "storage/resources/scopes.h"
#include "support/text.h"

namespace hvml::registry {
namespace {

constexpr FourCc kPlatformFeature = "sysa"_cc;

/// What a 'thng' or 'thga' asks to have registered.
struct Request {
  RegistrationHead head;
  ResourceOrigin origin;
};

// The target description becomes `aliasKey`, whose presence makes the record an alias later. A
// resource under 64 bytes is refused.
Result<Request> ReadAliasRequest(Handle thga) {
  const auto alias = LeadingRecord<AliasRegistration>(BytesOf(thga));
  if (!alias) return Error::kBadParameter;
  return Request{alias->head, {.aliasKey = alias->target}};
}

// Copies the name and ends it with a zero, because the resource is released on every way out once
// found. A missing resource and an empty name fail alike.
Error LoadEntryName(ComponentResourceRef code, Buffer<char>& entryName) {
  const Handle dlle = ResourceByTypeAndIdInCurrentFile(code.type, code.id);
  if (!dlle) return Error::kResourceNotFound;
  ScopeExit release([&] { FreeResourceHandle(dlle); });
  LoadResourceDataForHandle(dlle);
  const std::string_view name = UpToTerminator(AsText(BytesOf(dlle)));
  if (name.empty()) return Error::kResourceNotFound;
  return entryName.Assign(name) && entryName.Push('\0') ? Error::kNone : Error::kOutOfMemory;
}

Result<Request> ReadComponentRequest(Handle thng) {
  if (BytesOf(thng).size() < sizeof(RegistrationHead)) return Error::kBadParameter;
  ComponentResourceRef code;
  // The key pointer aims at the resource's own first bytes, so the flags chosen for the platform
  // are written into the loaded resource and the copy below picks them up. A nonzero answer also
  // means that FindPlatformEntry saw all 54 bytes of a VersionedRegistration, which that copy
  // needs.
  if (ChoosePlatformCodeEntry(thng, thng.Data<ComponentKey>(), &code) == 0) return Error::kComponentNotRegistered;

  const VersionedRegistration registration = *thng.Data<VersionedRegistration>();
  Request request = {registration.head, {.version = registration.version, .options = registration.options}};
  TRY(LoadEntryName(code, request.origin.entryName));
  return request;
}

Result<Request> ReadRequest(Handle resource) {
  int16_t id = 0;
  FourCc type = 0;
  ResourceIdTypeNameOfHandle(resource, &id, &type, nullptr);
  // A failed lookup must stop here, since the type decides how the bytes are read and the id goes
  // into the origin.
  TRY(LastResourceError());
  LoadResourceDataForHandle(resource);
  // The readers use raw pointers into the resource, so its block must not move while they look up
  // and load others.
  const HandleLock lock(resource);
  Request request = TRY(type == kAliasResource ? ReadAliasRequest(resource) : ReadComponentRequest(resource));
  request.origin.id = id;
  return request;
}

ComponentFile* AddFileOf(Handle resource) {
  // Enter already holds the guard when it calls this, so the guard has to nest.
  Guard guard(gRegistryGuard);
  const FileRefNum file = OwningResourceFileOfHandle(resource);
  return AddComponentFile(file == kSystemResourceFile ? GetSystemResourceFile() : file);
}

/// The other components with the same description and owner for which `condition` holds, in search order.
std::vector<Component> FindNamesakes(const ComponentEntry& record, auto condition) {
  // Flags are left to `condition`. The answer holds identifiers, not records, because
  // ReplaceOlderVersions uses them after letting go of the guard, when a record may already have
  // been given up.
  Guard guard(gRegistryGuard);
  std::vector<Component> namesakes;
  for (const ComponentEntry* other = gRegistry.firstRegistered; other; other = other->next) {
    const bool same = other->key.type == record.key.type && other->key.subtype == record.key.subtype &&
                      other->key.manufacturer == record.key.manufacturer && other->global == record.global;
    if (other != &record && same && condition(*other)) namesakes.push_back(other->Id());
  }
  return namesakes;
}

// Needs `record.origin` to be set. The file is not compared: 'thng' 128 from two files counts as a
// duplicate if description, flags and ownership agree.
bool IsDuplicate(const ComponentEntry& record) {
  const auto sameResource = [&](const ComponentEntry& other) {
    return other.key.flags == record.key.flags && other.origin && other.origin->id == record.origin->id;
  };
  return !FindNamesakes(record, sameResource).empty();
}

// One side with kAutoVersion is enough. Different flags keep the two apart if either side compares
// flags, which takes both options. With flags 0 and 1, options 0x01 and 0x05 do not compete, while
// 0x01 and 0x04 do.
bool Compete(const ComponentEntry& a, const ComponentEntry& b) {
  const auto comparesFlags = [](const ComponentEntry& record) {
    return record.HasOption(kAutoVersion) && record.HasOption(kAutoVersionComparesFlags);
  };
  if (!a.HasOption(kAutoVersion) && !b.HasOption(kAutoVersion)) return false;
  return a.key.flags == b.key.flags || (!comparesFlags(a) && !comparesFlags(b));
}

int32_t VersionOf(Component component) {
  {
    Guard guard(gRegistryGuard);
    const ComponentEntry* record = ComponentEntryFromID(component);
    if (record && record->origin && record->origin->version != 0) return record->origin->version;
  }
  // Asking the component runs its code, so it waits until the guard is released. A negative answer
  // counts as version 0.
  return std::max(ComponentVersion(component), 0);
}

/// Removes the older versions of a new component; false when one that is registered is at least as new.
bool ReplaceOlderVersions(Component newcomer) {
  std::vector<Component> rivals;
  {
    Guard guard(gRegistryGuard);
    const ComponentEntry* record = ComponentEntryFromID(newcomer);
    // The newcomer may be gone by now, since its register call ran without the guard.
    if (!record) return false;
    rivals = FindNamesakes(*record, [&](const auto& other) { return Compete(*record, other); });
  }
  std::optional<int32_t> version;
  for (const Component rival : rivals) {
    const int32_t rivalVersion = VersionOf(rival);
    if (!version) version = VersionOf(newcomer);
    // A tie goes to the rival: newcomer 3 against rival 3 is turned down, while rival 2 would be
    // removed.
    if (rivalVersion >= *version) return false;
    CloseInstancesThenUnregister(rival);
  }
  return true;
}

/// Enters the component whole, its file and origin with it, or not at all: another thread finds it only so.
Component Enter(Request& request, Handle resource, uint8_t flags) {
  Guard guard(gRegistryGuard);
  const RegistrationHead& head = request.head;
  const Component component = RegisterComponentEntry(&head.key, nullptr, flags, nullptr, nullptr, nullptr);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Component::kNone;
  record->labels = {Label{.source = head.name}, Label{.source = head.info}, Label{.source = head.icon}};
  record->origin = std::move(request.origin);
  // Must follow the move above, which would overwrite the file.
  if (!(flags & kRegisterWithoutFile)) record->origin->file = AddFileOf(resource);
  const bool refused =
      (!(flags & kRegisterWithoutFile) && !record->File()) || ((flags & kRegisterNoDuplicates) && IsDuplicate(*record));
  // Never opened, so no component routine runs while the guard is held.
  if (refused) UnregisterComponentEntry(component);
  return refused ? Component::kNone : component;
}

/// Decides whether a component that has just been entered may stay.
bool Admit(Component component, uint32_t componentFlags) {
  // The component's own veto comes first, so that one which declines has not yet displaced an
  // older version.
  if ((componentFlags & kComponentWantsRegisterCall) && ComponentRegister(component) != 0) return false;
  return ReplaceOlderVersions(component);
}

void ForEachResourceInCurrentFile(FourCc type, auto visit) {
  const int count = CountResourcesOfTypeInCurrentFile(type);
  for (int index = 1; index <= count; ++index) {
    if (const Handle resource = ResourceAtIndexInCurrentFile(type, static_cast<int16_t>(index))) visit(resource);
  }
}

/// The registrations of the current file, each once: those that its lists name, then its components, then its aliases.
std::vector<Handle> RegistrationsInOrder() {
  std::vector<Handle> order;
  const auto add = [&](Handle resource) {
    // A listed resource that the file lacks arrives as null. If a list names 'thga' 5 and the file
    // holds 'thng' 128 and 129 and 'thga' 5, the order is 5, 128, 129.
    if (resource && std::ranges::find(order, resource) == order.end()) order.push_back(resource);
  };
  ForEachResourceInCurrentFile(kRegistrationOrderResource, [&](Handle list) {
    for (const ComponentResourceRef listed : ReadRegistrationOrder(BytesOf(list))) {
      if (listed.type != kComponentResource && listed.type != kAliasResource) continue;
      add(ResourceByTypeAndIdInCurrentFile(listed.type, listed.id));
    }
  });
  ForEachResourceInCurrentFile(kComponentResource, add);
  ForEachResourceInCurrentFile(kAliasResource, add);
  return order;
}

/// Whether a component of the file stands for the resource still, since an earlier start of the library.
bool StandsRegistered(const ComponentFile* file, Handle resource) {
  int16_t id = 0;
  FourCc type = 0;
  ResourceIdTypeNameOfHandle(resource, &id, &type, nullptr);
  Guard guard(gRegistryGuard);
  for (const ComponentEntry* record = gRegistry.firstRegistered; file && record; record = record->next) {
    // A 'thng' and a 'thga' may share an id, so the kind is compared too. Matching a file that is
    // not null implies an origin, so its id can be read.
    if (record->File() == file && record->origin->id == id && record->IsAlias() == (type == kAliasResource)) {
      return true;
    }
  }
  return false;
}

int32_t RegisterFileComponents(int16_t file, uint8_t flags, bool skipRegistered) {
  const CurrentResourceFileScope current(file);
  if (Failed(LastResourceError())) return 0;
  const ResourceAutoLoadScope load(true);
  // Null, when nothing is to be skipped, makes StandsRegistered answer false throughout.
  const ComponentFile* known = skipRegistered ? KnownComponentFile(file) : nullptr;

  int32_t registered = 0;
  // The list is complete before the first registration, so component code that changes the current
  // file cannot disturb the enumeration.
  for (const Handle resource : RegistrationsInOrder()) {
    if (StandsRegistered(known, resource)) continue;
    // A component that was called during the last registration may have left another file current.
    MakeResourceFileCurrent(file);
    // An identifier is positive, since its generation is at most 127 and fills the upper half:
    // index 3 with generation 1 is 0x00010003.
    registered += static_cast<int32_t>(RegisterComponentFromThngResource(resource, flags)) > 0;
  }
  return registered;
}

}  // namespace

// Without an entry for the platform the caller still gets the head's key and code, but the answer
// is 0. A resource too short for a head leaves both outputs untouched.
int32_t ChoosePlatformCodeEntry(Handle thng, ComponentKey* key, ComponentResourceRef* code) {
  const ByteView bytes = BytesOf(thng);
  // This is a copy, so `key` may point into the resource itself, as it does in
  // ReadComponentRequest.
  std::optional<RegistrationHead> head = LeadingRecord<RegistrationHead>(bytes);
  if (!head) return 0;

  int32_t platform = 0;
  const auto entry =
      Failed(GetSelectorValue(kPlatformFeature, &platform)) ? std::nullopt : FindPlatformEntry(bytes, platform);
  if (entry) {
    head->key.flags = entry->componentFlags;
    head->code = entry->code;
  }
  if (key) *key = head->key;
  if (code) *code = head->code;
  return entry ? platform : 0;
}

Component RegisterComponentFromThngResource(Handle resource, uint8_t flags) {
  Result<Request> request = ReadRequest(resource);
  // Only this failure reaches the caller as an error; the others become kNone.
  if (request.error() == Error::kComponentNotRegistered) return AsComponent(request.error());
  if (!request) return Component::kNone;

  // Taken from the request because other threads may remove the record once Enter returns.
  const uint32_t componentFlags = request->head.key.flags;
  const Component component = Enter(*request, resource, flags);
  if (component == Component::kNone) return Component::kNone;
  if (Admit(component, componentFlags)) return component;
  UnregisterComponentEntry(component);
  return Component::kNone;
}

int32_t RegisterResourceFileComponents(int16_t file, uint8_t flags) {
  return RegisterFileComponents(file, flags, false);
}

int32_t RegisterLibraryComponents(int16_t file) { return RegisterFileComponents(file, kRegisterGlobally, true); }

}  // namespace hvml::registry

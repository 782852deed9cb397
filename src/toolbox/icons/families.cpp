/*
 * Keeps the members of an icon family in a relocatable record and finds them by type code or by
 * selector bit. A member's position in `kIconMemberTypes` is also its slot in the record, which
 * ties types, selectors and slots together. A family made with a routine starts with empty slots;
 * a fetch through a MemberSource asks the routine on a miss and stores the answer, while reading a
 * member directly does not. Addresses inside the record hold only until its block moves.
 */
#include "toolbox/icons/families.h"

#include <climits>

#include "core/handles.h"
#include "hvml/resources.h"
#include "support/result.h"

namespace hvml::icons {
namespace {

constexpr size_t kMemberCount = std::size(kIconMemberTypes);

/// A selector has a byte for each size and in it a bit for each depth, as `kIconMemberTypes` orders them.
bool IsSelected(uint32_t selector, size_t member) {
  // Member 4, the second size at 4 bits, is bit 1 * 8 + 1 = 9.
  return selector >> (member / kDepthsPerSize * CHAR_BIT + member % kDepthsPerSize) & 1;
}

Handle* SlotOf(IconFamily family, FourCc type) {
  const size_t member = std::ranges::find(kIconMemberTypes, type) - kIconMemberTypes;
  // A type outside the list yields the index kMemberCount, so it gets null just as a null family
  // does.
  return family && member < kMemberCount ? &(*family)->members[member] : nullptr;
}

template <typename Record>
Error Make(IconFamily* family, const Record& record) {
  if (!family) return Error::kBadParameter;
  const Handle handle = AllocateHandle(sizeof record);
  *family = handle.As<IconFamilyRecord>();
  if (handle) *handle.Data<Record>() = record;
  return GetMemoryError();
}

Handle FetchResource(FourCc type, void* id) { return ResourceByTypeAndIdInChain(type, reinterpret_cast<intptr_t>(id)); }

Handle FetchFamilyMember(FourCc type, void* reference) {
  const auto family = static_cast<IconFamily>(reference);
  Handle member = nullptr;
  ReadIconFamilyMember(&member, family, type);
  const RoutineIconFamily* cache = AsRoutineFamily(family);
  if (member || !cache || !cache->routine) return member;
  member = cache->routine(type, cache->reference);
  // The slot is looked up afresh here, as the routine may have moved the family's block. A null
  // answer leaves the slot empty, so the next fetch asks again.
  StoreIconFamilyMember(member, family, type);
  return member;
}

}  // namespace

Error MakeIconFamily(IconFamily* family) { return Make(family, IconFamilyRecord{}); }

Error MakeRoutineIconFamily(IconFamily* family, IconMemberRoutine* routine, void* reference) {
  return Make(family, RoutineIconFamily{{.hasRoutine = true}, reference, routine});
}

Error LoadIconFamily(IconFamily* family, int16_t id, uint32_t selector) {
  // This also turns away a null `family`, which the loop below would dereference.
  TRY(MakeIconFamily(family));
  for (size_t member = 0; member < kMemberCount; ++member) {
    if (!IsSelected(selector, member)) continue;
    const Handle resource = ResourceByTypeAndIdInChain(kIconMemberTypes[member], id);
    if (!resource) break;
    (**family)->members[member] = resource;
  }
  return Error::kNone;
}

Error DestroyIconFamily(IconFamily family, bool freeMembers) {
  if (family && freeMembers) {
    for (const Handle member : (*family)->members) {
      // A member that belongs to a resource file stays with that file.
      if (member && OwningResourceFileOfHandle(member) == kNoResourceFile) ReleaseHandle(member);
    }
  }
  ReleaseHandle(family);
  return GetMemoryError();
}

Error StoreIconFamilyMember(Handle member, IconFamily family, FourCc type) {
  Handle* slot = SlotOf(family, type);
  if (!slot) return Error::kBadParameter;
  *slot = member;
  return Error::kNone;
}

Error ReadIconFamilyMember(Handle* member, IconFamily family, FourCc type) {
  const Handle* slot = SlotOf(family, type);
  if (!slot || !member) return Error::kBadParameter;
  *member = *slot;
  return Error::kNone;
}

Error ForEachIconInFamily(IconFamily family, uint32_t selector, IconAction* action, void* reference) {
  if (!family || !action) return Error::kBadParameter;
  // The action receives the address of the slot itself and may replace the member, so the block
  // must not move during the walk.
  const HandleLock lock(family);
  for (size_t member = 0; member < kMemberCount; ++member) {
    // Empty slots are passed on too, and the first error from the action ends the walk.
    if (IsSelected(selector, member)) TRY(action(kIconMemberTypes[member], &(*family)->members[member], reference));
  }
  return Error::kNone;
}

// The label is kept in the transform word's units: label 2 is stored as 2 * kIconLabelUnit.
Error ChangeIconFamilyLabel(IconFamily family, int16_t label) {
  if (!family || label < 0 || label >= kIconLabelCount) return Error::kBadParameter;
  (*family)->label = label * kIconLabelUnit;
  return Error::kNone;
}

int16_t ReadIconFamilyLabel(IconFamily family) { return family ? (*family)->label / kIconLabelUnit : 0; }

RoutineIconFamily* AsRoutineFamily(IconFamily family) {
  // The flag vouches for the longer record, since MakeRoutineIconFamily sets it on a block of that
  // full size.
  return family && (*family)->hasRoutine ? static_cast<RoutineIconFamily*>(*family) : nullptr;
}

// The id travels as the pointer's own value, and FetchResource converts it back.
MemberSource::MemberSource(int16_t resourceId) : MemberSource(FetchResource, reinterpret_cast<void*>(resourceId)) {}
MemberSource::MemberSource(IconFamily family) : MemberSource(FetchFamilyMember, family) {}

}  // namespace hvml::icons

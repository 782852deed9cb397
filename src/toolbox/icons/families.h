// Icon families as records.
#pragma once

#include "hvml/icons.h"

namespace hvml::icons {

/// The members stand in `kIconMemberTypes` by size, from the largest, and within a size by depth: 1, 4 and 8 bits.
inline constexpr size_t kDepthsPerSize = 3;
constexpr size_t MemberIndex(size_t size, int depth) { return size * kDepthsPerSize + depth / 4; }

Error MakeIconFamily(IconFamily* family);
Error MakeRoutineIconFamily(IconFamily* family, IconMemberRoutine* routine, void* reference);
Error LoadIconFamily(IconFamily* family, int16_t id, uint32_t selector);
Error DestroyIconFamily(IconFamily family, bool freeMembers);

Error StoreIconFamilyMember(Handle member, IconFamily family, FourCc type);
Error ReadIconFamilyMember(Handle* member, IconFamily family, FourCc type);
Error ForEachIconInFamily(IconFamily family, uint32_t selector, IconAction* action, void* reference);
Error ChangeIconFamilyLabel(IconFamily family, int16_t label);
int16_t ReadIconFamilyLabel(IconFamily family);

/// Null for a null or a plain family.
RoutineIconFamily* AsRoutineFamily(IconFamily family);

/// Where the members of an icon come from, however the caller has named it.
struct MemberSource {
  explicit MemberSource(int16_t resourceId);
  explicit MemberSource(IconFamily family);
  MemberSource(IconMemberRoutine* routine, void* reference) : routine(routine), reference(reference) {}

  Handle Fetch(FourCc type) const { return routine ? routine(type, reference) : nullptr; }

  IconMemberRoutine* routine;
  void* reference;
};

}  // namespace hvml::icons

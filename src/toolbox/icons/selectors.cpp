/*
 * Binds icon calls to the functions that carry them out, in one table that is handed out as a
 * selector group. Calls that need no preparation go straight to `icons`; the rest pass through the
 * small templates here. Those turn whatever names the icon (an ID, a family, or a routine with its
 * data) into a MemberSource, so that drawing, hit testing and regions are each worked out in one
 * place. Drawing a family merges in its label first, and drawing a lone member poses as a routine
 * that supplies just that one.
 */
#include "core/dispatch/serve.h"
#include "hvml/resources.h"
#include "toolbox/icons/color_icons.h"
#include "toolbox/icons/drawing.h"
#include "toolbox/icons/labels.h"

namespace hvml {
namespace {

using icons::MemberSource;

// Each of these serves the three calls that differ only in how they name the icon.

template <typename... Icon>
Error Draw(const Rect* rect, int16_t alignment, int16_t transform, Icon... icon) {
  return icons::DrawIconThroughGetter(rect, alignment, transform, MemberSource(icon...));
}

template <typename... Icon>
bool TestPoint(Point point, const Rect* rect, int16_t alignment, Icon... icon) {
  return icons::IsPointInIcon(point, rect, alignment, MemberSource(icon...));
}

template <typename... Icon>
bool TestRect(const Rect* tested, const Rect* rect, int16_t alignment, Icon... icon) {
  return icons::DoesRectTouchIcon(tested, rect, alignment, MemberSource(icon...));
}

template <typename... Icon>
Error GetRegion(RegionHandle region, const Rect* rect, int16_t alignment, Icon... icon) {
  return icons::GetIconRegion(region, rect, alignment, MemberSource(icon...));
}

template <icons::Purpose kPurpose>
Error DrawFamily(const Rect* rect, int16_t alignment, int16_t transform, IconFamily family) {
  // The null test has to come first, because the second reads through the handle. Only the
  // kOnlyFetch form insists on a family with a routine; kDraw takes either kind.
  if (!family || (kPurpose == icons::Purpose::kOnlyFetch && !(*family)->hasRoutine)) return Error::kBadParameter;
  // A label in the caller's transform wins. The family's own is merged in only when there is none,
  // since ORing two labels together would give a third.
  if (!icons::Look(transform).label) transform |= (*family)->label;
  return icons::DrawIconThroughGetter(rect, alignment, transform, MemberSource(family), kPurpose);
}

/// Draws a family in which `member` is each of these types, and the only member.
template <FourCc... kTypes>
Error DrawMember(const Rect* rect, int16_t alignment, int16_t transform, Handle member) {
  // The lambda captures nothing, so it converts to a plain routine pointer, and the handle reaches
  // it through the data pointer. With "ics#" and "icm#" as kTypes, a request for either gets the
  // same handle, and one for "ICN#" gets null.
  IconMemberRoutine* fetch = [](FourCc type, void* only) {
    return ((type == kTypes) || ...) ? *static_cast<Handle*>(only) : nullptr;
  };
  // `&member` is the address of this call's own parameter, so it must not be kept beyond the
  // return.
  return Draw(rect, alignment, transform, fetch, &member);
}

template <auto kField, typename Value>
Error Read(IconFamily family, Value* value) {
  const RoutineIconFamily* record = icons::AsRoutineFamily(family);
  // On failure `*value` is left as it was.
  if (!record || !value) return Error::kBadParameter;
  *value = record->*kField;
  return Error::kNone;
}

template <auto kField, typename Value>
Error Store(IconFamily family, Value value) {
  RoutineIconFamily* record = icons::AsRoutineFamily(family);
  if (!record) return Error::kBadParameter;
  // A null `value` is stored like any other, which clears the field.
  record->*kField = value;
  return Error::kNone;
}

Handle LoadMonoIcon(int16_t id) { return ResourceByTypeAndIdInChain("ICON"_cc, id); }

// The template arguments are the types that name the icon, in the call's order:
// `Draw<IconMemberRoutine*, void*>` takes rect, alignment, transform, routine and data.
constexpr Row kRows[] = {
    Serve<LoadColorIconResource, icons::LoadColorIconResource>,
    Serve<DrawColorIcon, icons::DrawColorIcon>,
    Serve<DrawIconHandleInRect, icons::DrawIconHandleInRect>,
    Serve<DestroyColorIcon, icons::DestroyColorIcon>,
    Serve<LoadMonoIconResource, LoadMonoIcon>,
    Serve<DrawMonoIcon, icons::DrawMonoIcon>,

    Serve<MakeIconFamily, icons::MakeIconFamily>,
    Serve<MakeRoutineIconFamily, icons::MakeRoutineIconFamily>,
    Serve<LoadIconFamily, icons::LoadIconFamily>,
    Serve<DestroyIconFamily, icons::DestroyIconFamily>,
    Serve<StoreIconFamilyMember, icons::StoreIconFamilyMember>,
    Serve<ReadIconFamilyMember, icons::ReadIconFamilyMember>,
    Serve<ForEachIconInFamily, icons::ForEachIconInFamily>,
    Serve<ChangeIconFamilyLabel, icons::ChangeIconFamilyLabel>,
    Serve<ReadIconFamilyLabel, icons::ReadIconFamilyLabel>,
    Serve<GetIconLabelInfo, icons::GetIconLabelInfo>,
    Serve<ReadIconFamilyRefValue, Read<&RoutineIconFamily::reference, void*>>,
    Serve<StoreIconFamilyRefValue, Store<&RoutineIconFamily::reference, void*>>,
    Serve<ReadIconFamilyRoutine, Read<&RoutineIconFamily::routine, IconMemberRoutine*>>,
    Serve<StoreIconFamilyRoutine, Store<&RoutineIconFamily::routine, IconMemberRoutine*>>,

    Serve<DrawIconById, Draw<int16_t>>,
    Serve<DrawIconFamily, DrawFamily<icons::Purpose::kDraw>>,
    Serve<DrawIconFamilyMarked, DrawFamily<icons::Purpose::kOnlyFetch>>,
    Serve<DrawIconFromRoutine, Draw<IconMemberRoutine*, void*>>,
    Serve<DrawMonoIconHandle, DrawMember<"ICN#"_cc>>,
    Serve<DrawSmallMonoIconHandle, DrawMember<"ics#"_cc, "icm#"_cc>>,

    Serve<IsPointInIconById, TestPoint<int16_t>>,
    Serve<IsPointInIconFamily, TestPoint<IconFamily>>,
    Serve<IsPointInIconFromRoutine, TestPoint<IconMemberRoutine*, void*>>,
    Serve<DoesRectTouchIconById, TestRect<int16_t>>,
    Serve<DoesRectTouchIconFamily, TestRect<IconFamily>>,
    Serve<DoesRectTouchIconFromRoutine, TestRect<IconMemberRoutine*, void*>>,
    Serve<IconRegionById, GetRegion<int16_t>>,
    Serve<IconRegionOfFamily, GetRegion<IconFamily>>,
    Serve<IconRegionFromRoutine, GetRegion<IconMemberRoutine*, void*>>,
};

}  // namespace

extern constexpr SelectorGroup kIconSelectors = kRows;

}  // namespace hvml

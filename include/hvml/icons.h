// Icons: one-bit icons, colour icons, and families that hold one icon in three sizes and three depths.
//
// Of a family, the member is drawn whose size suits the rectangle and whose colours the device can show.
#pragma once

#include "hvml/pixel_maps.h"
#include "hvml/regions.h"

namespace hvml {

/// Large, small and mini; each with one bit and a mask, four bits, and eight bits.
inline constexpr FourCc kIconMemberTypes[] = {"ICN#"_cc, "icl4"_cc, "icl8"_cc, "ics#"_cc, "ics4"_cc,
                                              "ics8"_cc, "icm#"_cc, "icm4"_cc, "icm8"_cc};
/// A type selector has a byte for each size, from the lowest, and in it a bit for each depth.
inline constexpr uint32_t kAllIconMembers = 0x070707;
/// The family has no one-bit member, and so no mask.
inline constexpr Error kNoIconMask{-1000};

/// Where the visible part of an icon goes in its rectangle: at most one vertical and one horizontal choice.
enum IconAlignment : int16_t {
  kAlignIconMiddle = 1,
  kAlignIconTop = 2,
  kAlignIconBottom = 3,
  kAlignIconCenter = 4,
  kAlignIconLeft = 8,
  kAlignIconRight = 12,
};

/// At most one of the first three, a label times kIconLabelUnit, and perhaps kIconSelected.
enum IconTransform : int16_t {
  kIconDimmed = 1,
  kIconOffline = 2,
  kIconOpen = 3,
  kIconLabelUnit = 0x100,
  kIconSelected = 0x4000,
};
inline constexpr int kIconLabelCount = 8;

/// Answers the member of this type, or null.
using IconMemberRoutine = Handle(FourCc type, void* reference);
using IconAction = Error(FourCc type, Handle* member, void* reference);

#pragma pack(push, 2)

struct IconFamilyRecord {
  int16_t hasRoutine;  ///< Then this begins a RoutineIconFamily.
  int16_t label;       ///< Times kIconLabelUnit.
  Handle members[std::size(kIconMemberTypes)];
};

struct RoutineIconFamily : IconFamilyRecord {
  void* reference;
  IconMemberRoutine* routine;
};
static_assert(OnTarget(sizeof(IconFamilyRecord) == 40 && sizeof(RoutineIconFamily) == 48));

/// The rows of the mask and then those of the one-bit image follow.
struct ColorIconRecord {
  PixelMapRecord map;
  BitMapRecord mask;
  BitMapRecord bits;
  Handle pixels;
};
static_assert(OnTarget(sizeof(ColorIconRecord) == 82));

#pragma pack(pop)

using IconFamily = IconFamilyRecord**;
using ColorIconHandle = ColorIconRecord**;

// Colour icons ('cicn') and one-bit icons ('ICON').

/// The caller's own copy; null on failure, for which GetImagingError has the reason.
inline constexpr Call<18, 1, ColorIconHandle(int16_t id)> LoadColorIconResource;
/// Draws the icon into the rectangle of the current port, through its mask if it has one.
inline constexpr Call<18, 2, void(const Rect* rect, ColorIconHandle icon)> DrawColorIcon;
/// Frees the icon and its pixels and colours. A null or empty handle is ignored.
inline constexpr Call<18, 3, void(ColorIconHandle icon)> DestroyColorIcon;
/// The 'ICON' resource of this id in the resource chain, or null.
inline constexpr Call<18, 4, Handle(int16_t id)> LoadMonoIconResource;
/// Draws a 32 x 32 one-bit icon into the rectangle. Ignored without a rectangle, a whole icon or a current port.
inline constexpr Call<18, 5, void(const Rect* rect, Handle icon)> DrawMonoIcon;

// Families.
inline constexpr Call<18, 7, Error(IconFamily* family)> MakeIconFamily;
/// The family asks the routine for a member that it lacks, and keeps the answer.
inline constexpr Call<18, 14, Error(IconFamily* family, IconMemberRoutine* routine, void* reference)>
    MakeRoutineIconFamily;
/// Stops at the first selected type that has no resource.
inline constexpr Call<18, 11, Error(IconFamily* family, int16_t id, uint32_t selector)> LoadIconFamily;
/// Members that are resources are never freed.
inline constexpr Call<18, 12, Error(IconFamily family, bool freeMembers)> DestroyIconFamily;
/// Puts the member in its place in the family, which does not copy it. kBadParameter for a type that families do not
/// hold.
inline constexpr Call<18, 8, Error(Handle member, IconFamily family, FourCc type)> StoreIconFamilyMember;
/// The member of the type, or null; kBadParameter for a type that families do not hold.
inline constexpr Call<18, 9, Error(Handle* member, IconFamily family, FourCc type)> ReadIconFamilyMember;
/// Stops at the first failure of the action, and answers it.
inline constexpr Call<18, 10, Error(IconFamily family, uint32_t selector, IconAction* action, void* reference)>
    ForEachIconInFamily;
/// Gives the family one of the eight labels, 0 for none. kBadParameter outside 0 to 7.
inline constexpr Call<18, 27, Error(IconFamily family, int16_t label)> ChangeIconFamilyLabel;
/// The family's label; 0 for a null family.
inline constexpr Call<18, 28, int16_t(IconFamily family)> ReadIconFamilyLabel;
/// The label's colour and its name from the 'lstr' resources. kBadParameter outside 0 to 7.
inline constexpr Call<18, 17, Error(int16_t label, RgbColor* color, PString* name)> GetIconLabelInfo;
// These four fail with kBadParameter for a family without a routine.
inline constexpr Call<18, 29, Error(IconFamily family, void** reference)> ReadIconFamilyRefValue;
/// Sets the value that is given to the family's routine.
inline constexpr Call<18, 30, Error(IconFamily family, void* reference)> StoreIconFamilyRefValue;
/// The routine that the family asks for missing members.
inline constexpr Call<18, 31, Error(IconFamily family, IconMemberRoutine** routine)> ReadIconFamilyRoutine;
/// Sets that routine.
inline constexpr Call<18, 32, Error(IconFamily family, IconMemberRoutine* routine)> StoreIconFamilyRoutine;

// Drawing and testing. The last arguments name the icon: a resource id, a family, a routine and its reference value,
// or a single member.

template <int kNumber, typename... Icon>
using IconDrawing = Call<18, kNumber, Error(const Rect* rect, int16_t alignment, int16_t transform, Icon...)>;
inline constexpr IconDrawing<6, int16_t> DrawIconById;
/// A transform without a label takes the family's.
inline constexpr IconDrawing<13, IconFamily> DrawIconFamily;
/// Draws nothing, but has a routine family fetch what drawing would need.
inline constexpr IconDrawing<15, IconFamily> DrawIconFamilyMarked;
inline constexpr IconDrawing<16, IconMemberRoutine*, void*> DrawIconFromRoutine;
inline constexpr IconDrawing<33, Handle> DrawMonoIconHandle;
inline constexpr IconDrawing<34, Handle> DrawSmallMonoIconHandle;
inline constexpr IconDrawing<35, ColorIconHandle> DrawIconHandleInRect;

template <int kNumber, typename... Icon>
using IconPointTest = Call<18, kNumber, bool(Point point, const Rect* rect, int16_t alignment, Icon...)>;
inline constexpr IconPointTest<18, int16_t> IsPointInIconById;
inline constexpr IconPointTest<19, IconFamily> IsPointInIconFamily;
inline constexpr IconPointTest<20, IconMemberRoutine*, void*> IsPointInIconFromRoutine;

template <int kNumber, typename... Icon>
using IconRectTest = Call<18, kNumber, bool(const Rect* tested, const Rect* rect, int16_t alignment, Icon...)>;
inline constexpr IconRectTest<21, int16_t> DoesRectTouchIconById;
inline constexpr IconRectTest<22, IconFamily> DoesRectTouchIconFamily;
inline constexpr IconRectTest<23, IconMemberRoutine*, void*> DoesRectTouchIconFromRoutine;

template <int kNumber, typename... Icon>
using IconRegionQuery = Call<18, kNumber, Error(RegionHandle region, const Rect* rect, int16_t alignment, Icon...)>;
inline constexpr IconRegionQuery<24, int16_t> IconRegionById;
inline constexpr IconRegionQuery<25, IconFamily> IconRegionOfFamily;
inline constexpr IconRegionQuery<26, IconMemberRoutine*, void*> IconRegionFromRoutine;

}  // namespace hvml

// Tweens: values between a start and an end, for a time within a duration.
//
// A tween is described by an atom with the children below, all big-endian. The values that it gives are in host order.
#pragma once

#include "hvml/atom_containers.h"
#include "hvml/codec_records.h"
#include "hvml/component_call.h"

namespace hvml {

struct TweenRecord;
using Tween = TweenRecord*;

inline constexpr FourCc kTweenAtom = "twen"_cc;
inline constexpr FourCc kTweenTypeAtom = "twnt"_cc;      ///< A TweenType, or the subtype of a tween component.
inline constexpr FourCc kTweenDataAtom = "data"_cc;      ///< The start value, then the end value.
inline constexpr FourCc kTweenOffsetAtom = "twst"_cc;    ///< Optional.
inline constexpr FourCc kTweenDurationAtom = "twdu"_cc;  ///< Optional.
inline constexpr FourCc kTweenRegionAtom = "rsrg"_cc;
inline constexpr FourCc kTweenPictureAtom = "PICT"_cc;
/// Makes its parent a sequence of the tweens beside it: the fraction at which the entry ends, the ID of its tween, and
/// that of the tween's data.
inline constexpr FourCc kTweenSequenceAtom = "seqe"_cc;
/// Says that the time comes from the value of another tween, whose range the next two give: the time is (value -
/// minimum) x duration / (maximum - minimum), so that the range covers the duration.
inline constexpr FourCc kTweenDrivenAtom = "intr"_cc;
inline constexpr FourCc kTweenMinimumAtom = "omin"_cc;
inline constexpr FourCc kTweenMaximumAtom = "omax"_cc;

enum class TweenType : uint32_t {
  kShort = 1,
  kLong = 2,
  kFixed = 3,
  kPoint = 4,
  kRect = 5,
  kRegion = 6,  ///< The data are rectangles, between which a region or the shape of a picture moves.
  kMatrix = 7,
  kColor = 8,
  kGraphicsMode = 9,  ///< Keeps the mode of the start value.
  kFloat = 10,
  kDouble = 11,
  kSoundLocalization = "3slc"_cc,  ///< Cannot be run: kUnsupportedFeature.
};

struct TweenRunRecord;

/// Takes a value. The arguments after its size are those of media_handler::SetSourceSample.
using TweenOutputRoutine = Error(TweenRunRecord* run, void* value, int32_t size, int32_t descriptionIndex,
                                 Handle description, const CompletionRecord* completion, Word extra1, Word extra2);

#pragma pack(push, 2)

struct TweenRunRecord {
  AtomContainer container;
  AtomRef tweenAtom;
  AtomRef dataAtom;
  Fixed fraction;
  TweenOutputRoutine* output;
  void* refCon;
};
static_assert(OnTarget(sizeof(TweenRunRecord) == 24));

#pragma pack(pop)

/// The container stays the caller's and must not change. A duration of 0 takes the stored one.
inline constexpr Call<2, 669, Error(Tween* tween, AtomContainer container, AtomRef atom, int32_t duration)> TweenCreate;
/// Gives the value to `output`, with the `refCon` of `run`; without that routine, to the handle and `size`. All four
/// may be null.
inline constexpr Call<2, 670,
                      Error(Tween tween, int32_t time, Handle value, int32_t* size, TweenOutputRoutine* output,
                            TweenRunRecord* run)>
    TweenRun;
/// Frees the tween and any component behind it. kBadParameter for a null tween.
inline constexpr Call<2, 671, Error(Tween tween)> TweenDispose;

/// Tween components serve the types that are not built in. They come from component files.
inline constexpr FourCc kTweenComponentType = "twen"_cc;

namespace tween_component {

/// Readies the component to interpolate the tween atom, whose data are in `dataAtom`; sent again after Reset.
inline constexpr ComponentCall<1, Error(AtomContainer container, AtomRef tweenAtom, AtomRef dataAtom)> Initialize;
/// Gives the value at the run's time, through the run's routine.
inline constexpr ComponentCall<2, Error(TweenRunRecord* run)> Interpolate;
/// Forgets the tween that Initialize gave, before another is given or the tween is disposed.
inline constexpr ComponentCall<3, Error()> Reset;

}  // namespace tween_component
}  // namespace hvml

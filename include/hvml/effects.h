// Video effects: image decompressors that describe their parameters in an atom container, and the dialog in which a
// user picks an effect and sets its parameters.
//
// An effects list holds, for effect n from 1, a root child 'name' of ID n with the component's name and a root child
// 'type' of ID n with the effect's type, its subtype. A root child 'what' of ID 1 names the effect to choose first.
// The parameters of an effect hold its type in 'what', and its description tells in 'srcs' how many sources it takes.
#pragma once

#include "hvml/atom_containers.h"
#include "hvml/codecs.h"
#include "hvml/events.h"
#include "hvml/window_manager.h"

namespace hvml {

inline constexpr FourCc kEffectNameAtom = "name"_cc;
inline constexpr FourCc kEffectTypeAtom = "type"_cc;
inline constexpr FourCc kEffectWhatAtom = "what"_cc;
inline constexpr FourCc kEffectSourcesAtom = "srcs"_cc;

/// What an effect component answers for its part of the effect dialog.
using ParameterDialog = Word;

/// Actions of ParameterDialogAction. From 2 on, the dialog's own actions also reach the component.
enum ParameterDialogActions : int32_t {
  kAcceptParameters = 1,
  kSetOtherMenu = 2,  ///< The value points to the 16-bit ID of a menu of the host's.
  kSetEditMenu = 3,   ///< The same for the host's edit menu, whose items 3 to 6 cut, copy, paste and clear.
  kSetDialogOptions = 5,
};

// What an effect serves, besides the calls of a decompressor.

/// A new container that the caller disposes of.
inline constexpr ComponentCall<28, Error(AtomContainer* description)> GetParameterDescription;
/// Adds the component's items to the dialog, numbered from `firstItem` on.
inline constexpr ComponentCall<29, Error(AtomContainer description, AtomContainer parameters, Word hostValue,
                                         ToolboxWindow dialog, int16_t firstItem, ParameterDialog* reference)>
    OpenParameterDialog;
/// Error::kUnsupportedFeature for an event that is not the component's.
inline constexpr ComponentCall<30, Error(const InputEvent* event, ParameterDialog reference)> IsParameterDialogEvent;
/// Ends what OpenParameterDialog began.
inline constexpr ComponentCall<31, Error(ParameterDialog reference)> CloseParameterDialog;
/// Passes an action of the effect dialog on to the component, with its value.
inline constexpr ComponentCall<32, Error(ParameterDialog reference, int32_t action, void* value)> ParameterDialogAction;
/// What this means, and what it answers, is the effect's own.
inline constexpr ComponentCall<261, Error(AtomContainer parameters, Word* value)> AskEffect;

// The media layer's calls.

/// A new effects list of the effects that take from `minSources` to `maxSources` sources; both -1 for all.
inline constexpr Call<2, 713, Error(AtomContainer* list, int32_t minSources, int32_t maxSources)> ListEffectComponents;
/// Hands the parameters to the first working effect of the type that they name, and answers what it answers. A value
/// of 0 without a 'what' atom.
inline constexpr Call<2, 722, Error(AtomContainer parameters, Word* value)> AskEffectComponent;

/// The effect dialog, which the library keeps.
struct EffectDialog;

/// Shows the dialog for choosing among the effects of a list, or of all when `list` is null, and setting the
/// parameters of the effect that `parameters` names. Error::kNoCodec for a list without effects. The calls of the
/// dialog leave the host's resource file current.
inline constexpr Call<2, 714,
                      Error(AtomContainer list, AtomContainer parameters, Word hostValue, EffectDialog** dialog)>
    CreateEffectDialog;
/// Whether the event is the dialog's: kParameterDialogAccepted when OK is clicked, kCancelled for Cancel, 0 for any
/// other event that it dealt with, and kUnsupportedFeature for one that the host is to deal with.
inline constexpr Call<2, 715, Error(const InputEvent* event, EffectDialog* dialog)> EffectDialogEvent;
/// Closes the dialog. The parameters are the effect's if OK was the last item clicked.
inline constexpr Call<2, 716, Error(EffectDialog* dialog)> DisposeEffectDialog;
/// Passes an action on to the effect's parameter dialog; the menu IDs of kSetOtherMenu and kSetEditMenu are kept as
/// well. kBadParameter without a dialog.
inline constexpr Call<2, 717, Error(EffectDialog* dialog, int32_t action, void* value)> EffectDialogAction;
/// Does nothing.
inline constexpr Call<2, 723, void(Word)> EffectsNoOp;

}  // namespace hvml

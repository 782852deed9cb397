// The effects that the registered components offer, and the dialog in which a user chooses one.
#pragma once

#include "core/handles.h"
#include "hvml/effects.h"
#include "support/result.h"

namespace hvml::media {

using OwnedContainer = Owned<AtomContainer, AtomContainerDispose>;

/// As both bounds of ListEffectComponents, lists every effect whatever the number of its sources.
inline constexpr int32_t kAnySourceCount = -1;

Error ListEffectComponents(AtomContainer* list, int32_t minSources, int32_t maxSources);
Error AskEffectComponent(AtomContainer parameters, Word* value);

/// The four characters of a leaf atom; none when it is missing or of another size.
std::optional<uint32_t> ReadAtomWord(AtomContainer container, AtomRef parent, FourCc type, int32_t index);

Error CreateEffectDialog(AtomContainer list, AtomContainer parameters, Word hostValue, EffectDialog** dialog);
Error EffectDialogEvent(const InputEvent* event, EffectDialog* dialog);
Error DisposeEffectDialog(EffectDialog* dialog);
Error EffectDialogAction(EffectDialog* dialog, int32_t action, void* value);

}  // namespace hvml::media

/*
 * Binds the public effect calls to their implementations in the media namespace, each through
 * Checked, and offers the table as kEffectSelectors; EffectsNoOp has a row but no implementation
 * named here.
 */
#include "core/dispatch/serve.h"
#include "media/effects/effects.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

constexpr Row kRows[] = {
    Checked<ListEffectComponents, media::ListEffectComponents>,
    Checked<AskEffectComponent, media::AskEffectComponent>,
    Checked<CreateEffectDialog, media::CreateEffectDialog>,
    Checked<EffectDialogEvent, media::EffectDialogEvent>,
    Checked<DisposeEffectDialog, media::DisposeEffectDialog>,
    Checked<EffectDialogAction, media::EffectDialogAction>,
    Answer<EffectsNoOp>,
};

}  // namespace

extern constexpr SelectorGroup kEffectSelectors = kRows;

}  // namespace hvml

/*
 * Binds each sprite call to the routine of the same name in `sprites`.
 */
#include "core/dispatch/serve.h"
#include "media/sprites/sprites.h"

namespace hvml {
namespace {

// These rows use Serve and not media::Checked, so the routines have to test for a null world or
// sprite themselves.
constexpr Row kRows[] = {
    Serve<SpriteWorldCreate, sprites::SpriteWorldCreate>,
    Serve<SpriteWorldDispose, sprites::SpriteWorldDispose>,
    Serve<SpriteWorldSetFlags, sprites::SpriteWorldSetFlags>,
    Serve<SpriteWorldSetClip, sprites::SpriteWorldSetClip>,
    Serve<SpriteWorldSetMatrix, sprites::SpriteWorldSetMatrix>,
    Serve<SpriteWorldIdle, sprites::SpriteWorldIdle>,
    Serve<SpriteWorldInvalidate, sprites::SpriteWorldInvalidate>,
    Serve<SpriteWorldDisposeAllSprites, sprites::SpriteWorldDisposeAllSprites>,
    Serve<SpriteWorldHitTest, sprites::SpriteWorldHitTest>,
    Serve<SpriteCreate, sprites::SpriteCreate>,
    Serve<SpriteDispose, sprites::SpriteDispose>,
    Serve<SpriteInvalidate, sprites::SpriteInvalidate>,
    Serve<SpriteSetProperty, sprites::SpriteSetProperty>,
    Serve<SpriteGetProperty, sprites::SpriteGetProperty>,
    Serve<SpriteHitTest, sprites::SpriteHitTest>,
};

}  // namespace

// `extern` gives the constant external linkage, which a constexpr variable at namespace scope
// otherwise lacks.
extern constexpr SelectorGroup kSpriteSelectors = kRows;

}  // namespace hvml

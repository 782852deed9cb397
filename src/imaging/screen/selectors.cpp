/*
 * Binds the public calls for the system palette, the choice of screen access and pixel locking to
 * their routines; the two locking calls also clear the imaging error before they run.
 */
#include "imaging/screen/identity_palette.h"
#include "imaging/screen/main_screen.h"
#include "imaging/screen/surface_lock.h"
#include "imaging/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<ReloadSystemPaletteColors, imaging::ReloadSystemPaletteColors>,
    Serve<ReselectScreenAccess, imaging::ReselectScreenAccess>,
    Serve<GetScreenAccessDirectDraw, imaging::GetScreenAccessDirectDraw>,
    imaging::ServeImaging<LockPortPixels, imaging::LockPortPixels>,
    imaging::ServeImaging<UnlockPortPixels, imaging::UnlockPortPixels>,
};

}  // namespace

extern constexpr SelectorGroup kScreenSelectors = kRows;

}  // namespace hvml

/*
 * Ties the public full-screen and dialog calls to their implementations in `media` and exports the
 * rows as one selector group.
 */
#include "core/dispatch/serve.h"
#include "media/full_screen/dialog_utilities.h"
#include "media/full_screen/full_screen.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<FullScreenBegin, media::FullScreenBegin>,
    Serve<FullScreenEnd, media::FullScreenEnd>,
    Serve<NewDialogWithOptions, media::NewDialogWithOptions>,
    Serve<DisposeDialogAndItems, media::DisposeDialogAndItems>,
    Serve<DialogFilterWithDrag, media::DialogFilterWithDrag>,
    Serve<FrameDialogItemGrey, media::FrameDialogItemGrey>,
    Serve<FrameRectGrey, media::FrameRectGrey>,
};

}  // namespace

// Without `extern` a constexpr at namespace scope has internal linkage and other sources could not
// refer to it.
extern constexpr SelectorGroup kFullScreenSelectors = kRows;

}  // namespace hvml

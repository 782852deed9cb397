/*
 * Binds the public file preview calls to the functions in `compression` that serve them, and
 * gathers the rows into one selector group.
 */
#include "compression/previews/storing.h"
#include "core/dispatch/serve.h"
#include "hvml/image_importers.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    Serve<StoreFilePreview, compression::StoreFilePreview>,
    Serve<CreateFilePreview, compression::CreateFilePreview>,
    Serve<GetFileNameExtension, compression::GetFileNameExtension>,

    Serve<PreviewOpenFileSimple, compression::PreviewOpenFileSimple>,
    Serve<PreviewOpenFileDialog, compression::PreviewOpenFileDialog>,
    Serve<PreviewOpenFileStandard, compression::PreviewOpenFileStandard>,
    Serve<PreviewOpenFileCustom, compression::PreviewOpenFileCustom>,
};

}  // namespace

// A namespace-scope constexpr has internal linkage by default; `extern` lets other sources link to
// it.
extern constexpr SelectorGroup kFilePreviewSelectors = kRows;

}  // namespace hvml

/*
 * Builds the table that ties the public calls for movie exchange to the functions in hvml::media
 * that carry them out.
 */
#include "media/exchange/export_dialog.h"
#include "media/exchange/exporting.h"
#include "media/exchange/importing.h"
#include "media/exchange/scrap.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

// The two calls that return a movie or a component go through Serve, the others through Checked.
constexpr Row kRows[] = {
    Checked<PutMovieOnScrap, media::PutMovieOnScrap>,
    Serve<NewMovieFromScrap, media::NewMovieFromScrap>,
    Serve<FindScrapImporter, media::FindScrapImporter>,

    Checked<PasteHandleIntoMovie, media::PasteHandleIntoMovie>,
    Checked<FindMovieImporterForDataRef, media::FindMovieImporterForDataRef>,
    Checked<ImportFileAsMovie, media::ImportFileAsMovie>,

    Checked<ConvertMovieToFile, media::ConvertMovieToFile>,
    Checked<ExportMovieToHandle, media::ExportMovieToHandle>,
    Checked<AskExportFile, media::AskExportFile>,
};

}  // namespace

// A constexpr object is by default visible in its own source file alone; `extern` lets others link
// to it.
extern constexpr SelectorGroup kMovieExchangeSelectors = kRows;

}  // namespace hvml

/*
 * Lists the routines for track references and text search as rows of one selector group.
 */
#include "media/references/references.h"
#include "media/references/text_search.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

// SearchMovieText checks its movie itself, so it goes without Checked.
constexpr Row kRows[] = {
    Checked<AddTrackReference, media::AddTrackReference>,
    Checked<SetTrackReference, media::SetTrackReference>,
    Checked<DeleteTrackReference, media::DeleteTrackReference>,
    Checked<GetTrackReference, media::GetTrackReference>,
    Checked<CountTrackReferences, media::CountTrackReferences>,
    Checked<GetNextTrackReferenceType, media::GetNextTrackReferenceType>,
    Serve<SearchMovieText, media::SearchMovieText>,
};

}  // namespace

// A constexpr object would otherwise be private to this source file; extern lets others link to
// it.
extern constexpr SelectorGroup kTrackReferenceSelectors = kRows;

}  // namespace hvml

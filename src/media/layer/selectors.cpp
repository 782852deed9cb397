/*
 * Ties the media layer's calls to the functions that serve them. The rows of one constant table
 * pair the two, and the table leaves this code through the selector group at the end. Where a
 * served function does not fit its call as it stands, a small adapter in front of the table
 * changes the arguments or the result.
 */
#include "media/layer/globals.h"
#include "media/layer/preferences.h"
#include "media/layer/text_atoms.h"
#include "media/layer/utilities.h"
#include "media/serve.h"

namespace hvml {
namespace {

// The error is a template argument, so that one body yields three functions without parameters,
// one for each of the calls that report an invalid movie, track or media.
template <Error kError>
Error Record() {
  return media::SetMediaError(kError);
}

// The call has a movie as its result and no other way to report a failure. A failed registration
// therefore returns the words of the error code in the movie's place, and such a result must not
// be followed as a movie.
Movie RegisterMovie(Movie movie) {
  const Error outcome = media::AddToMovieTable(movie);
  return Failed(outcome) ? FromWords<Movie>(ToWords(outcome)) : movie;
}

// A new call needs its row here; an adapter is needed just where the function's parameters or
// result differ from the call's.
constexpr Row kRows[] = {
    Serve<RegisterClientProcess, media::RegisterClientProcess>,
    Serve<UnregisterClientProcess, media::UnregisterClientProcess>,
    Serve<CurrentProcessRecord, media::CurrentProcessRecord>,
    Serve<FindProcessRecordByID, media::FindProcessRecordByID>,
    Serve<TearDownProcessRecord, media::TearDownProcessRecord>,
    Serve<TearDownProcessRecordsInRange, media::TearDownProcessRecordsInRange>,

    Serve<GetAndClearMediaError, media::GetAndClearMediaError>,
    Serve<PeekMediaError, media::PeekMediaError>,
    Serve<SetMediaError, media::SetMediaError>,
    Serve<ReportInvalidMovie, Record<Error::kInvalidMovie>>,
    Serve<ReportInvalidTrack, Record<Error::kInvalidTrack>>,
    Serve<ReportInvalidMedia, Record<Error::kInvalidMedia>>,
    Serve<GetStickyMediaError, media::GetStickyMediaError>,
    Serve<ClearStickyMediaError, media::ClearStickyMediaError>,
    Serve<SetMediaErrorProc, media::SetMediaErrorProc>,

    Serve<RegisterMovieGlobally, RegisterMovie>,
    Serve<UnregisterMovieGlobally, media::UnregisterMovieGlobally>,
    Serve<FindMovieGlobalIndex, media::FindMovieGlobalIndex>,

    Serve<OpenMediaPrefs, media::OpenMediaPrefs>,
    Serve<CloseMediaPrefs, media::CloseMediaPrefs>,
    Serve<GetMediaPrefsOfType, media::GetMediaPrefsOfType>,
    Serve<SetMediaPrefsOfType, media::SetMediaPrefsOfType>,

    Serve<OpenMediaLayerResourceFile, media::OpenMediaLayerResourceFile>,
    Serve<CloseMediaLayerResourceFile, media::CloseMediaLayerResourceFile>,
    Serve<FileSpecFromRefNum, media::FileSpecFromRefNum>,
    Serve<NewTaggedHandle, media::NewTaggedHandle>,
    Serve<NewTaggedHandleClear, media::NewTaggedHandleClear>,
    Serve<HandlesEqual, media::HandlesEqual>,
    Serve<SizedRecordsEqual, media::SizedRecordsEqual>,
    Serve<CopyHandleContents, media::CopyHandleContents>,
    Serve<NewEmptyRegion, media::NewEmptyRegion>,
    Serve<CopyRegionToNew, media::CopyRegionToNew>,
    Serve<RegionsEqualOrBothAbsent, media::RegionsEqualOrBothAbsent>,

    Serve<SetTextAtom, media::SetTextAtom>,
    Serve<DeleteTextAtom, media::DeleteTextAtom>,
    Serve<GetTextAtom, media::GetTextAtom>,
};

}  // namespace

extern constexpr SelectorGroup kMediaLayerSelectors = kRows;

}  // namespace hvml

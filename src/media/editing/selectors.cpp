#include "media/editing/edit_states.h"
#include "media/editing/file_references.h"
#include "media/editing/mattes.h"
#include "media/editing/media_insertion.h"
#include "media/editing/movie_insertion.h"
#include "media/editing/movie_segments.h"
#include "media/editing/progress.h"
#include "media/editing/selection.h"
#include "media/editing/track_segments.h"
#include "media/editing/track_settings.h"
#include "media/layer/globals.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

Error AddLike(Track source, Movie movie, Handle dataRef, FourCc dataRefType, Track* track) {
  return media::Report(media::AddTrackLike(source, movie, dataRef, dataRefType, track));
}

uint32_t LibraryVersion() { return media::gMediaLayer.libraryVersion; }

constexpr Row kRows[] = {
    Checked<SetMovieProgressRoutine, media::SetMovieProgressRoutine>,
    Checked<BeginMovieEdit, media::BeginMovieEdit>,
    Checked<AdvanceMovieProgress, media::AdvanceMovieProgress>,
    Checked<EndMovieEdit, media::EndMovieEdit>,

    Checked<DeleteTrackSegment, media::DeleteTrackSegment>,
    Checked<InsertSegmentOfTrack, media::InsertSegmentOfTrack>,
    Checked<InsertTrackSegment, media::InsertTrackSegment>,
    Checked<CopyEditsWithinTrack, media::CopyEditsWithinTrack>,
    Checked<CopyEditsAcrossTracks, media::CopyEditsAcrossTracks>,
    Checked<TrackRangeDataSize, media::TrackRangeDataSize>,
    Checked<MediaInsertCore, media::MediaInsertCore>,
    Checked<ResetSampleRange, media::ResetSampleRange>,
    Serve<AddTrackLike, AddLike>,
    Checked<CopyTrackSettings, media::CopyTrackSettings>,
    Checked<TracksHaveSameSettings, media::TracksHaveSameSettings>,
    Checked<CopyMatte, media::CopyMatte>,

    Checked<InsertEmptyMovieSegment, media::InsertEmptyMovieSegment>,
    Checked<DeleteMovieSegment, media::DeleteMovieSegment>,
    Checked<ScaleMovieSegment, media::ScaleMovieSegment>,
    Checked<InsertMovieSegment, media::InsertMovieSegment>,
    Checked<InsertMovieSegmentWithProgress, media::InsertMovieSegmentWithProgress>,
    Checked<AddMovieInParallel, media::AddMovieInParallel>,
    Checked<DeleteEmptyTracks, media::DeleteEmptyTracks>,

    Checked<CopyMovieSelectionToNew, media::CopyMovieSelectionToNew>,
    Checked<CopyMovieSelection, media::CopyMovieSelection>,
    Checked<CutMovieSelection, media::CutMovieSelection>,
    Checked<PasteMovieSelection, media::PasteMovieSelection>,
    Checked<ClearMovieSelection, media::ClearMovieSelection>,
    Checked<MovieOfOneTrack, media::MovieOfOneTrack>,

    Checked<SaveMovieEditState, media::SaveMovieEditState>,
    Checked<RestoreMovieEditState, media::RestoreMovieEditState>,
    Checked<DisposeMovieEditState, media::DisposeMovieEditState>,
    Checked<NewTrackEditState, media::NewTrackEditState>,
    Checked<RestoreTrackEditState, media::RestoreTrackEditState>,
    Checked<DisposeTrackEditState, media::DisposeTrackEditState>,
    Checked<AppendTrackEditState, media::AppendTrackEditState>,
    Checked<ReinstateTrackEditState, media::ReinstateTrackEditState>,

    Checked<RemoveForwardMovieReferences, media::RemoveForwardMovieReferences>,
    Checked<RemoveBackMovieReferences, media::RemoveBackMovieReferences>,
    Checked<GuardFileInUseByMovies, media::GuardFileInUseByMovies>,
    Serve<GetLibraryVersion, LibraryVersion>,
};

}  // namespace

extern constexpr SelectorGroup kMovieEditingSelectors = kRows;

}  // namespace hvml

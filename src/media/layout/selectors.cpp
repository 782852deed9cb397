// The calls of hvml/movie_layout.h. Those that only read or store fields are served here.
#include "media/layer/utilities.h"
#include "media/layout/alternates.h"
#include "media/layout/destination.h"
#include "media/layout/drawing_order.h"
#include "media/layout/geometry.h"
#include "media/layout/layout.h"
#include "media/layout/offscreen.h"
#include "media/layout/region_queries.h"
#include "media/layout/regions.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;
using media::Deliver;

// The result points into the record itself, so a caller's write changes the stored matrix at once
// without passing through any setter here. It is good only while the record stays in place.
template <typename MovieOrTrack>
TransformMatrix3x3* MatrixAddress(MovieOrTrack owner) {
  return &(*owner)->header.matrix;
}

// Unlike MatrixAddress, this hands over the matrix's value, so what the caller holds does not
// follow later changes to the record.
template <typename MovieOrTrack>
void GetMatrix(MovieOrTrack owner, TransformMatrix3x3* matrix) {
  Deliver(matrix, (*owner)->header.matrix);
}

// Passes flags of 0 to the function that also serves SetMovieMatrixWithFlags, so both calls share
// one path.
void SetMatrixCounted(Movie movie, const TransformMatrix3x3* matrix) {
  media::SetMovieMatrixWithFlags(movie, matrix, 0);
}

// A missing `box` is answered with kInvalidRect, where GetCompositionMode answers a missing
// pointer with kBadParameter.
Error GetBox(Movie movie, Rect* box) {
  if (!box) return Error::kInvalidRect;
  *box = media::MovieBoxOf(movie);
  return Error::kNone;
}

// `kClip` is a pointer to member fixed at instantiation, so one body serves both clip regions
// listed in kRows. The caller gets what CopyRegionToNew makes, and the record keeps its own
// region.
template <OwnedRegion MovieRecord::*kClip>
RegionHandle CopyClip(Movie movie) {
  return media::CopyRegionToNew(((*movie)->*kClip).Get());
}

// Marks the movie that owns the track, not the track. Nothing is drawn or recomputed here; the
// flag waits for whoever reads it.
void InvalidateMovieOf(Track track) { media::MovieOf(track).needsRedraw = true; }

void GetDestination(Movie movie, ColorDrawingPort** port, DeviceHandle* device) {
  Deliver(port, (*movie)->port);
  Deliver(device, (*movie)->device);
}

// The pointer is tested here because the mode is written straight through it rather than by
// Deliver.
Error GetCompositionMode(Movie movie, int32_t* mode) {
  if (!mode) return Error::kBadParameter;
  *mode = (*movie)->compositionMode;
  return Error::kNone;
}

// `uncover` comes before `cover`, here and in GetCoverRoutines. Both have the same type, so the
// compiler would not notice them being swapped. The two routines share one `refCon`.
void SetCoverRoutines(Movie movie, MovieCoverRoutine* uncover, MovieCoverRoutine* cover, Word refCon) {
  (*movie)->uncoverRoutine = uncover;
  (*movie)->coverRoutine = cover;
  (*movie)->coverRefCon = refCon;
}

// Each value goes out through its own Deliver, and the result is kNone in every case.
Error GetCoverRoutines(Movie movie, MovieCoverRoutine** uncover, MovieCoverRoutine** cover, Word* refCon) {
  Deliver(uncover, (*movie)->uncoverRoutine);
  Deliver(cover, (*movie)->coverRoutine);
  Deliver(refCon, (*movie)->coverRefCon);
  return Error::kNone;
}

// The three fields are replaced as a set, so no flag or `refCon` of an earlier routine stays
// behind. The routine is not called here.
void SetCompleteRoutine(Movie movie, uint32_t flags, MovieDrawingCompleteRoutine* routine, Word refCon) {
  (*movie)->drawCompleteFlags = flags;
  (*movie)->drawCompleteRoutine = routine;
  (*movie)->drawCompleteRefCon = refCon;
}

// Also overwrites flags set earlier through SetCompleteRoutine, since it goes through the same
// three fields.
void SetCompleteRoutineAlways(Movie movie, MovieDrawingCompleteRoutine* routine, Word refCon) {
  SetCompleteRoutine(movie, kDrawingCompleteAlways, routine, refCon);
}

// Each row names the public call first and the function that serves it second. An unqualified
// first name is the declaration in hvml; many functions in hvml::media bear the same name, so the
// `media::` in front tells the two apart. For example, SetMovieMatrix is served by
// SetMatrixCounted, which goes on to media::SetMovieMatrixWithFlags with flags of 0.
constexpr Row kRows[] = {
    Checked<GetMovieBox, GetBox>,
    Checked<SetMovieBox, media::SetMovieBox>,
    Checked<GetMovieSecondBox, media::GetMovieSecondBox>,
    Checked<GetPosterBox, media::GetPosterBox>,
    Checked<SetPosterBox, media::SetPosterBox>,

    Checked<GetMovieMatrix, GetMatrix<Movie>>,
    Checked<SetMovieMatrix, SetMatrixCounted>,
    Checked<SetMovieMatrixWithFlags, media::SetMovieMatrixWithFlags>,
    Checked<GetMovieMatrixAddress, MatrixAddress<Movie>>,
    Checked<GetTrackMatrix, GetMatrix<Track>>,
    Checked<SetTrackMatrix, media::SetTrackMatrix>,
    Checked<SetTrackMatrixQuiet, media::SetTrackMatrixQuiet>,
    Checked<GetTrackMatrixAddress, MatrixAddress<Track>>,
    Checked<GetTrackDisplayMatrix, media::GetTrackDisplayMatrix>,
    Checked<SetTrackDimensions, media::SetTrackDimensions>,

    Checked<GetMovieClipRegion, CopyClip<&MovieRecord::clipRegion>>,
    Checked<SetMovieClipRegion, media::SetMovieClipRegion>,
    Checked<GetMovieDisplayClipRegion, CopyClip<&MovieRecord::displayClipRegion>>,
    Checked<SetMovieDisplayClipRegion, media::SetMovieDisplayClipRegion>,
    Serve<DisposeMatte, media::DisposeMatte>,

    Checked<GetMovieBoundsRegion, media::GetMovieBoundsRegion>,
    Checked<GetMovieDisplayBoundsRegion, media::GetMovieDisplayBoundsRegion>,
    Checked<GetMovieSegmentBoundsRegion, media::GetMovieSegmentBoundsRegion>,
    Checked<GetTrackCurrentRegion, media::GetTrackCurrentRegion>,
    Checked<GetTrackBoundsInMovie, media::GetTrackBoundsInMovie>,
    Checked<GetTrackDisplayRegion, media::GetTrackDisplayRegion>,
    Checked<GetTrackDisplayRegionClipped, media::GetTrackDisplayRegionClipped>,
    Checked<GetTrackSegmentBoundsRegion, media::GetTrackSegmentBoundsRegion>,
    Checked<PointInMovie, media::PointInMovie>,
    Checked<PointInTrack, media::PointInTrack>,
    Checked<TrackIsActiveAt, media::TrackIsActiveAt>,

    Checked<GetTrackLayer, media::HeaderField<&media::TrackHeader::layer>>,
    Checked<SetTrackLayer, media::SetTrackLayer>,
    Checked<GetMovieLayerRange, media::GetMovieLayerRange>,
    Checked<SetTrackDrawFirst, media::SetTrackDrawFirst>,
    Serve<NextTrackInDrawingOrder, media::NextTrackInDrawingOrder>,
    Serve<PreviousTrackInDrawingOrder, media::PreviousTrackInDrawingOrder>,
    Checked<MakeLayerMap, media::MakeLayerMap>,
    Serve<MapLayer, media::MapLayer>,

    Checked<SetTrackAlternate, media::SetTrackAlternate>,
    Checked<NextTrackInAlternateGroup, media::NextTrackInAlternateGroup>,
    Checked<NextAlternateGroup, media::NextAlternateGroup>,
    Checked<AlternateGroupTracks, media::AlternateGroupTracks>,
    Checked<NewAlternateGroupNumber, media::NewAlternateGroupNumber>,
    Checked<CountAlternateGroups, media::CountAlternateGroups>,
    Checked<ChooseMovieAlternates, media::ChooseMovieAlternates>,
    Checked<SetAutoTrackAlternatesEnabled, media::SetAutoTrackAlternatesEnabled>,
    Checked<SetMovieLanguage, media::SetMovieLanguage>,

    Checked<GetMovieDestination, GetDestination>,
    Checked<SetMovieDestination, media::SetMovieDestination>,
    Checked<SetTrackDestination, media::SetTrackDestination>,
    Checked<SetMovieDrawingWorld, media::SetMovieDrawingWorld>,
    Checked<SetMovieCompositionMode, media::SetMovieCompositionMode>,
    Checked<GetMovieCompositionMode, GetCompositionMode>,
    Checked<FindMovieDeepestDevice, media::FindMovieDeepestDevice>,
    Checked<SetMovieColorTable, media::SetMovieColorTable>,
    Checked<GetMovieColors, media::GetMovieColors>,
    Checked<RefreshMovieForDisplay, media::RefreshMovieForDisplay>,

    Checked<SetMovieCoverProcs, SetCoverRoutines>,
    Checked<GetMovieCoverProcs, GetCoverRoutines>,
    Checked<SetMovieDrawingCompleteProcWithFlags, SetCompleteRoutine>,
    Checked<SetMovieDrawingCompleteProc, SetCompleteRoutineAlways>,

    Checked<InvalidateMovieLayout, media::InvalidateMovieLayout>,
    Checked<InvalidateTrackLayout, media::InvalidateTrackLayout>,
    Checked<InvalidateTrackMovie, InvalidateMovieOf>,
    Checked<RebuildMovieDrawingOrder, media::RebuildMovieDrawingOrder>,
    Checked<UpdateMovieLayout, media::UpdateMovieLayout>,
    Checked<ComputeMovieLayoutAt, media::ComputeMovieLayoutAt>,
    Checked<FinishMovieLayout, media::FinishMovieLayout>,
    Checked<TrackRegionAtTime, media::TrackRegionAtTime>,
    Checked<ComputeMovieRegions, media::ComputeMovieRegions>,
    Checked<ComputeSegmentRegion, media::ComputeSegmentRegion>,
    Checked<UpdateMovieOffscreen, media::UpdateMovieOffscreen>,
    Checked<DisposeMovieOffscreen, media::DisposeMovieOffscreen>,
    Checked<RetargetMediaDrawing, media::RetargetMediaDrawing>,
};

}  // namespace

// A constexpr variable at namespace scope has internal linkage by default; `extern` lets other
// source files refer to this one. It is the way out of this file for kRows and the helpers above,
// which sit in an unnamed namespace.
extern constexpr SelectorGroup kMovieLayoutSelectors = kRows;

}  // namespace hvml

#include "hvml/movie_editing.h"
#include "media/edits/insertion.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;

int32_t CountEdits(Track track) { return (*track)->edits.size(); }

Fixed RateAt(Track track, TimeValue time) {
  const std::optional<media::EditPlace> place = media::FindTrackEdit(track, time);
  if (!place) media::SetMediaError(Error::kInvalidTime);
  return place ? (*track)->edits[place->index].mediaRate : 0;
}

Error Split(Track track, TimeValue time, int32_t* index, uint8_t* splitCount) {
  media::Deliver(splitCount, 0);
  const media::EditSplit split = TRY((*track)->edits.SplitAt(time, media::TimeLinesOf(track)));
  media::Deliver(index, split.index + 1);
  media::Deliver(splitCount, split.added);
  return Error::kNone;
}

void Merge(Track track, int32_t index, uint8_t splitCount) {
  (*track)->edits.Merge({static_cast<size_t>(index) - 1, splitCount});
}

Error Reserve(Track track, int32_t extraEdits) { return (*track)->edits.Reserve(std::max(extraEdits, 0)); }
void Trim(Track track) { (*track)->edits.Trim(); }

constexpr Row kRows[] = {
    Checked<GetTrackEditCount, CountEdits>,
    Checked<TrackTimeToEditIndex, media::TrackTimeToEditIndex>,
    Checked<GetTrackEditInfo, media::GetTrackEditInfo>,
    Checked<GetTrackEditRate, RateAt>,
    Serve<TrackTimeToMediaTime, media::TrackTimeToMediaTime>,
    Checked<TrackTimeOfShadowSync, media::TrackTimeOfShadowSync>,
    Checked<GetTrackOffset, media::GetTrackOffset>,
    Checked<SetTrackOffset, media::SetTrackOffset>,
    Checked<ScaleTrackSegment, media::ScaleTrackSegment>,
    Checked<InsertTrackEdit, media::InsertTrackEdit>,
    Checked<InsertEmptyTrackSegment, media::InsertEmptyTrackSegment>,
    Checked<InsertMediaIntoTrack, media::InsertMediaIntoTrack>,

    Checked<SplitTrackEditAt, Split>,
    Checked<MergeAdjacentEdits, Merge>,
    Checked<CompactTrackEdits, media::CompactTrackEdits>,
    Checked<EnsureEditListCapacity, Reserve>,
    Checked<TrimEditListCapacity, Trim>,
    Checked<ScaleTrackEdits, media::ScaleTrackEdits>,
    Checked<NoteTrackEdited, media::NoteTrackEdited>,
    Checked<RecomputeMovieDuration, media::RecomputeMovieDuration>,

    Checked<SetMovieTimeScale, media::SetMovieTimeScale>,
    Checked<SetMediaTimeScale, media::SetMediaTimeScale>,
    Checked<MovieDurationToMediaDuration, media::MovieDurationToMediaDuration>,
    Checked<MediaDurationToMovieDuration, media::MediaDurationToMovieDuration>,
    Serve<ConvertBetweenMovieScales, media::ConvertBetweenMovieScales>,
    Serve<ConvertBetweenTrackMovieScales, media::ConvertBetweenTrackMovieScales>,
    Serve<ConvertBetweenMediaScales, media::ConvertBetweenMediaScales>,
};

}  // namespace

extern constexpr SelectorGroup kEditListSelectors = kRows;

}  // namespace hvml

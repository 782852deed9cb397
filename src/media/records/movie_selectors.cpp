// The calls about movies and tracks. Those that only read a field are served here.
#include "media/layer/utilities.h"
#include "media/records/movies.h"
#include "media/records/tracks.h"
#include "media/serve.h"

namespace hvml {
namespace {

using media::Checked;
using media::HeaderField;
using media::RecordField;
using media::TrackHeader;

// Stays true until ClearMovieChanged sets the count back to 0.
bool HasChanged(Movie movie) { return (*movie)->changeCount != 0; }

Error VisitTracksForHost(Movie movie, TrackRoutine* routine, Word refCon) {
  // Binds the host's refCon into the one-argument callable that VisitTracks takes, and hands the
  // routine's own error back to it. The captures are copies, so the callable does not depend on
  // this function's variables.
  return media::VisitTracks(movie, [=](Track track) { return routine(track, refCon); });
}

Error VisitMediaForHost(Movie movie, MediaRoutine* routine, Word refCon) {
  return media::VisitMedia(movie, [=](Media media) { return routine(media, refCon); });
}

Media RequiredMedia(Track track) {
  // Called for the error it records when the track has no media; its result is not used, and the
  // host then receives the null media itself.
  media::Require((*track)->media);
  return (*track)->media;
}

// The top byte of versionAndFlags is the version and the lower 24 bits are the flags, so a stored
// 0x01000003 answers 3.
constexpr uint32_t kFlagsWithoutVersion = 0x00FFFFFF;

// With the mask as a template argument, one function serves both GetTrackFlags and GetTrackUsage.
template <uint32_t kMask>
uint32_t FlagsOf(Track track) {
  return (*track)->header.versionAndFlags & kMask;
}

bool IsEnabled(Track track) { return (*track)->IsEnabled(); }
// Limits the change to the usage bits, so that the enabled flag beside them in the same field is
// kept.
void SetUsage(Track track, uint32_t usage) { media::SetTrackFlags(track, usage, kTrackUsageMask); }
RegionHandle CopyClip(Track track) { return media::CopyRegionToNew((*track)->clipRegion.Get()); }

// Answers the size stored in the header, without applying the track's matrix.
void GetDimensions(Track track, Fixed* width, Fixed* height) {
  media::Deliver(width, (*track)->header.width);
  media::Deliver(height, (*track)->header.height);
}

// Serve is kept for calls that start without a record, such as NewEmptyMovie, and for those whose
// purpose is to test one, such as IsValidTrack. RecordField and HeaderField read a single field
// through a member pointer, so a plain getter needs no function here. GetTrackEnabled asks the
// record's IsEnabled, while GetTrackStoredEnabled reads the separate storedEnabled field, so the
// two are not interchangeable.
constexpr Row kRows[] = {
    Serve<NewEmptyMovie, media::NewEmptyMovie>,
    Serve<NewMovieObject, media::NewMovieObject>,
    Checked<DisposeMovie, media::DisposeMovie>,
    Serve<IsValidMovie, media::IsValidMovie>,
    Checked<GetMovieIndexedTrack, media::GetMovieIndexedTrack>,
    Checked<GetMovieIndexedTrackOfType, media::GetMovieIndexedTrackOfType>,
    Checked<GetMovieTrackByID, media::GetMovieTrackByID>,
    Checked<FindTrackByID, media::FindTrackByID>,
    Checked<ForEachTrack, VisitTracksForHost>,
    Checked<ForEachTrackMedia, VisitMediaForHost>,
    Checked<RefreshChangedTrackList, media::RefreshChangedTrackList>,
    Checked<GetMovieChangeCount, RecordField<&MovieRecord::changeCount>>,
    Checked<HasMovieChanged, HasChanged>,
    Checked<ClearMovieChanged, media::ClearMovieChanged>,

    Checked<NewMovieTrack, media::NewMovieTrack>,
    Checked<NewMovieTrackSized, media::NewMovieTrackSized>,
    Checked<DeleteMovieTrack, media::DeleteMovieTrack>,
    Checked<DisposeTrack, media::DisposeTrack>,
    Serve<IsValidTrack, media::IsValidTrack>,
    Serve<ValidateTrackArgument, media::Require<Track>>,
    Checked<GetTrackMovie, RecordField<&TrackRecord::movie>>,
    Checked<TrackIndexInMovie, media::TrackIndexInMovie>,
    Checked<GetTrackMedia, RequiredMedia>,
    Checked<GetTrackMediaHandler, media::HandlerOf>,

    Checked<GetTrackFlags, FlagsOf<kFlagsWithoutVersion>>,
    Checked<SetTrackFlags, media::SetTrackFlags>,
    Checked<GetTrackEnabled, IsEnabled>,
    Checked<SetTrackEnabled, media::SetTrackEnabled>,
    Checked<GetTrackStoredEnabled, RecordField<&TrackRecord::storedEnabled>>,
    Checked<GetTrackUsage, FlagsOf<kTrackUsageMask>>,
    Checked<SetTrackUsage, SetUsage>,
    Checked<GetTrackID, HeaderField<&TrackHeader::trackID>>,
    Checked<GetTrackCreationTime, HeaderField<&TrackHeader::creationTime>>,
    Checked<GetTrackModificationTime, HeaderField<&TrackHeader::modificationTime>>,
    Checked<GetTrackDuration, HeaderField<&TrackHeader::duration>>,
    Checked<GetTrackVolume, HeaderField<&TrackHeader::volume>>,
    Checked<GetTrackDimensions, GetDimensions>,
    Checked<GetTrackClipRegion, CopyClip>,
    Checked<SetTrackClipRegion, media::SetTrackClipRegion>,
    Checked<GetTrackMatte, media::GetTrackMatte>,
    Checked<SetTrackMatte, media::SetTrackMatte>,
    Checked<CountTrackChange, media::CountTrackChange>,
    Checked<GetTrackChangeCount, RecordField<&TrackRecord::changeCount>>,
};

}  // namespace

// Needs `extern` for linkage outside this file, since constexpr alone would keep it internal.
extern constexpr SelectorGroup kMovieRecordSelectors = kRows;

}  // namespace hvml

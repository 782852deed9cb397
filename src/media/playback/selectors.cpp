// The calls that play and draw a movie. Those that only read or store fields are served here.
#include "media/playback/active_segment.h"
#include "media/playback/background.h"
#include "media/playback/control.h"
#include "media/playback/invalidation.h"
#include "media/playback/preview.h"
#include "media/playback/settings.h"
#include "media/playback/task.h"
#include "media/records/movies.h"
#include "media/serve.h"
#include "media/time/time_bases.h"

namespace hvml {
namespace {

using media::Checked;
using media::Deliver;
using media::HeaderField;
using media::MovieHeader;
using media::RecordField;

// The version is the top byte of versionAndFlags, above 24 bits of flags.
constexpr int kVersionShift = 24;

// Setters for header fields that need no more than storing. The field is a template argument, so
// each row of the table gets a plain function of a movie and a value.
template <typename T, T MovieHeader::*kField>
void SetHeaderField(Movie movie, T value) {
  // The exchange stores the value and gives back the old one. Setting a poster time of 600 to 600
  // again counts no change, and setting it to 601 counts one.
  if (std::exchange((*movie)->header.*kField, value) != value) media::CountMovieChange(movie);
}

// Reads two header fields as a start and a duration. The preview and the selection share it, each
// with its own pair of fields.
template <auto kStart, auto kDuration>
void HeaderSegment(Movie movie, TimeValue* start, TimeValue* duration) {
  Deliver(start, (*movie)->header.*kStart);
  Deliver(duration, (*movie)->header.*kDuration);
}

// With versionAndFlags at 0x01000002 the shift leaves 1, and the flag bits drop out.
uint8_t HeaderVersion(Movie movie) { return (*movie)->header.versionAndFlags >> kVersionShift; }
// The size of the whole list, with no regard to whether a track is enabled or visual.
int32_t CountTracks(Movie movie) { return (*movie)->tracks.size(); }
// Stopping is a rate of zero and takes the same path as any other change of rate.
void Stop(Movie movie) { media::SetMovieRate(movie, 0); }

// Joins the two values into the Segment that SetActiveSegment takes. The answer is kNone whatever
// they are, so a caller can't use it to learn whether the segment suits the movie.
Error SetSegment(Movie movie, TimeValue start, TimeValue duration) {
  media::SetActiveSegment(movie, {start, duration});
  return Error::kNone;
}

// Asks ActiveSegmentOf instead of reading the record, so a host sees the same segment that the
// preview code saves and later restores.
void GetSegment(Movie movie, TimeValue* start, TimeValue* duration) {
  const media::Segment segment = media::ActiveSegmentOf(movie);
  Deliver(start, segment.start);
  Deliver(duration, segment.duration);
}

// The master belongs to the movie's time base and not to the movie, so whatever else reads that
// time base follows the new master too.
void SetMasterBase(Movie movie, TimeBase master, const TimeRecord* slaveZero) {
  media::SetTimeBaseMasterBase((*movie)->timeBase, master, slaveZero);
}

// Here the caller gets the error itself, whereas ChooseMovieMasterClock records its failure.
Error SetMasterClock(Movie movie, ComponentId clock, const TimeRecord* slaveZero) {
  return media::SetTimeBaseMasterClock((*movie)->timeBase, clock, slaveZero);
}

// The values are stored as they come, with no check of range. The braces fill the members by
// position, and flags and hints have the same type, so swapping those two would still compile.
void SetLoadSettings(Track track, TimeValue start, TimeValue duration, uint32_t flags, uint32_t hints) {
  (*track)->loadSettings = {start, duration, flags, hints};
  // Counted at every call, even if the settings are the same as before, unlike the header fields
  // above.
  media::CountTrackChange(track);
}

void GetLoadSettings(Track track, TimeValue* start, TimeValue* duration, uint32_t* flags, uint32_t* hints) {
  const media::TrackLoadSettings& settings = (*track)->loadSettings;
  Deliver(start, settings.preloadStart);
  Deliver(duration, settings.preloadDuration);
  Deliver(flags, settings.preloadFlags);
  Deliver(hints, settings.defaultHints);
}

// These are the hints of the media itself; the default hints that GetLoadSettings delivers belong
// to the track.
Error GetHints(Media media, uint32_t* hints) {
  // Refused before the media is read, as the answer has nowhere else to go.
  if (!hints) return Error::kBadParameter;
  *hints = (*media)->playHints;
  return Error::kNone;
}

// Gives the call an Error to answer with; it is kNone every time.
Error ReleaseCaches(Movie movie) {
  media::ReleaseEditCaches(movie);
  return Error::kNone;
}

// Each row pairs a public call, named first, with the function that serves it. Inside hvml the
// bare name means the public call, so the library's functions keep their media:: prefix and the
// local adapters have names of their own, such as Stop or SetSegment. An adapter is needed where
// the parameters or the answer differ from the library's. MovieServiceTask and IsMovieDrawPending
// go through Serve and the other rows through Checked, so keep to the right wrapper when changing
// a row.
constexpr Row kRows[] = {
    Serve<MovieServiceTask, media::MovieServiceTask>,
    Checked<MovieRedraw, media::MovieRedraw>,
    Serve<IsMovieDrawPending, media::IsMovieDrawPending>,
    Checked<IsMovieDone, media::IsMovieDone>,
    Checked<SetMovieActive, media::SetMovieActive>,
    Checked<GetMovieActive, RecordField<&MovieRecord::active>>,
    Checked<GetTrackStatus, media::GetTrackStatus>,
    Checked<GetMovieStatus, media::GetMovieStatus>,

    Checked<InvalidateMovieRegion, media::InvalidateMovieRegion>,
    Checked<RedrawInvalidRegion, media::RedrawInvalidRegion>,
    Checked<EraseWithMovieBackground, media::EraseWithMovieBackground>,

    Checked<StartMovie, media::StartMovie>,
    Checked<StopMovie, Stop>,
    Checked<GetMovieRate, RecordField<&MovieRecord::rate>>,
    Checked<SetMovieRate, media::SetMovieRate>,
    Checked<GetMovieEffectiveRate, RecordField<&MovieRecord::effectiveRate>>,
    Checked<PrepareMovieForTime, media::PrepareMovieForTime>,
    Checked<PrerollMovie, media::PrerollMovie>,

    Checked<GetMovieTime, media::GetMovieTime>,
    Checked<SetMovieTime, media::SetMovieTime>,
    Checked<SetMovieTimeValue, media::SetMovieTimeValue>,
    Checked<GoToMovieStart, media::GoToMovieStart>,
    Checked<GoToMovieEnd, media::GoToMovieEnd>,
    Checked<SetMovieActiveSegment, SetSegment>,
    Checked<GetMovieActiveSegment, GetSegment>,
    Checked<GetMediaPlaybackRange, media::GetMediaPlaybackRange>,
    Checked<AttachMovieTimeCallbacks, media::AttachMovieTimeCallbacks>,
    Checked<DetachMovieTimeCallbacks, media::DetachMovieTimeCallbacks>,
    Checked<NoteMovieRateSignChange, media::NoteMovieRateSignChange>,
    Checked<SetMovieMasterTimeBase, SetMasterBase>,
    Checked<SetMovieMasterClock, SetMasterClock>,
    Checked<ChooseMovieMasterClock, media::ChooseMovieMasterClock>,

    Checked<GetMovieVolume, RecordField<&MovieRecord::volume>>,
    Checked<SetMovieVolume, media::SetMovieVolume>,
    Checked<SetTrackVolume, media::SetTrackVolume>,
    Checked<GetTrackSoundLocalization, media::GetTrackSoundLocalization>,
    Checked<SetTrackSoundLocalization, media::SetTrackSoundLocalization>,

    Checked<GetMoviePreviewMode, media::GetMoviePreviewMode>,
    Checked<SetMoviePreviewMode, media::SetMoviePreviewMode>,
    Checked<GetMoviePreviewTime, HeaderSegment<&MovieHeader::previewTime, &MovieHeader::previewDuration>>,
    Checked<SetMoviePreviewTime, media::SetMoviePreviewTime>,
    Checked<PlayMoviePreview, media::PlayMoviePreview>,
    Checked<GetMoviePosterTime, HeaderField<&MovieHeader::posterTime>>,
    Checked<SetMoviePosterTime, SetHeaderField<TimeValue, &MovieHeader::posterTime>>,
    Checked<ShowMoviePoster, media::ShowMoviePoster>,

    Checked<GetMovieCreationTime, HeaderField<&MovieHeader::creationTime>>,
    Checked<GetMovieModificationTime, HeaderField<&MovieHeader::modificationTime>>,
    Checked<GetMovieHeaderVersion, HeaderVersion>,
    Checked<GetMovieTimeScale, HeaderField<&MovieHeader::timeScale>>,
    Checked<GetMovieDuration, HeaderField<&MovieHeader::duration>>,
    Checked<GetMovieTrackCount, CountTracks>,
    Checked<GetMoviePreferredRate, HeaderField<&MovieHeader::preferredRate>>,
    Checked<SetMoviePreferredRate, SetHeaderField<Fixed, &MovieHeader::preferredRate>>,
    Checked<GetMoviePreferredVolume, HeaderField<&MovieHeader::preferredVolume>>,
    Checked<SetMoviePreferredVolume, SetHeaderField<int16_t, &MovieHeader::preferredVolume>>,
    Checked<GetMovieSelection, HeaderSegment<&MovieHeader::selectionTime, &MovieHeader::selectionDuration>>,
    Checked<SetMovieSelection, media::SetMovieSelection>,
    Checked<CopyMovieSettings, media::CopyMovieSettings>,
    Checked<SetTrackLoadSettings, SetLoadSettings>,
    Checked<GetTrackLoadSettings, GetLoadSettings>,

    Checked<GetMediaFlags, GetHints>,
    Checked<SetMediaFlags, media::SetMediaFlags>,
    Checked<SetMovieMediaFlags, media::SetMovieMediaFlags>,
    Checked<MovieRangeDataSize, media::MovieRangeDataSize>,
    Checked<ReleaseMovieEditCaches, ReleaseCaches>,
};

}  // namespace

// A constexpr variable at namespace scope is private to its file by default; extern lets other
// files refer to this group, while kRows stays local.
extern constexpr SelectorGroup kPlaybackSelectors = kRows;

}  // namespace hvml

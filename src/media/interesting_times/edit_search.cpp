#include "media/interesting_times/edit_search.h"

#include <numeric>

#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

/// An edit on the time line of its track.
struct PlacedEdit {
  TimeValue start;
  TimeValue end;
  TimeValue mediaTime;
};

/// The first instant of the edit that plays `mediaTime` or something later; the edit's end if none does. Converting
/// the other way round would round, and might land on the sample before.
TimeValue FirstInstantPlaying(Track track, const PlacedEdit& edit, TimeValue mediaTime) {
  TimeValue low = edit.start;
  for (TimeValue high = edit.end; low < high;) {
    const TimeValue middle = std::midpoint(low, high);
    if (MediaTimeOf(track, middle) < mediaTime) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

class EditSearch {
 public:
  EditSearch(Track track, TimeQuery query, TimeValue time, TimeValue reference)
      : track_(track),
        query_(query),
        origin_(time),
        originCounts_(query.Has(kNextMayBeStart)),
        reference_(MediaTimeOf(track, reference)),
        time_(time) {}

  Result<TimeValue> Run() {
    const EditList& edits = (*track_)->edits;
    std::optional<EditPlace> place = FindTrackEdit(track_, time_);
    if (!place) return kNoTime;

    for (auto [index, start] = *place;;) {
      const PlacedEdit edit = {Saturate<TimeValue>(start), Saturate<TimeValue>(start + edits[index].duration),
                               edits[index].mediaTime};
      if (edit.start <= time_ && time_ < edit.end) {
        const TimeValue found = query_.Has(kNextTrackEdit) ? FindBoundary(edit) : TRY(FindInMedia(edit));
        if (found != kNoTime) return found;
        Leave(edit);
      }
      if (query_.Forwards()) {
        if (++index == edits.size()) return (*track_)->header.duration;
        start = edit.end;
      } else {
        if (index-- == 0) return kNoTime;
        start -= edits[index].duration;
      }
    }
  }

 private:
  bool HereCounts() const { return query_.Has(kNextMayBeStart); }

  /// Backwards, as with samples, the start of the edit that the search begins in counts only if its own time may.
  TimeValue FindBoundary(const PlacedEdit& edit) const {
    if (!query_.Forwards()) return HereCounts() ? edit.start : kNoTime;
    return HereCounts() && time_ == edit.start ? edit.start : edit.end;
  }

  Result<TimeValue> FindInMedia(const PlacedEdit& edit) const {
    if (edit.mediaTime == kNoTime) return kNoTime;
    if (HereCounts() && time_ == edit.start && query_.Has(kAnySampleKind)) return edit.start;

    const TimeValue mediaTime = TRY(SearchMedia((*track_)->media, query_, MediaStart(edit), reference_));
    if (mediaTime == kNoTime) return kNoTime;
    const bool beforeEdit = mediaTime < edit.mediaTime;
    if (beforeEdit && SampleAt(track_, mediaTime) != SampleAt(track_, edit.mediaTime)) return kNoTime;

    TimeValue found = FirstInstantPlaying(track_, edit, mediaTime);
    // Many samples of sound pass in one unit of the movie's time.
    if (found == origin_ && !originCounts_) found += query_.Step();
    const bool onwards = query_.Forwards() ? found >= time_ : found <= time_;
    return onwards && found >= edit.start && found < edit.end ? found : kNoTime;
  }

  /// Where the handler starts to search. If the present instant counts, so does all that begins with it.
  TimeValue MediaStart(const PlacedEdit& edit) const {
    const bool fromJustBefore = query_.Forwards() && HereCounts() && time_ > edit.start;
    return fromJustBefore ? MediaTimeOf(track_, time_ - 1) + 1 : MediaTimeOf(track_, time_);
  }

  /// Where the next edit begins is a new sample, but need not be a new description.
  void Leave(const PlacedEdit& edit) {
    time_ = query_.Forwards() ? edit.end : edit.start - 1;
    if (query_.Has(kNextTrackEdit) || !query_.Has(kNextMediaEdit)) query_ = query_.CountingStart();
  }

  const Track track_;
  TimeQuery query_;
  const TimeValue origin_;
  const bool originCounts_;
  const TimeValue reference_;  ///< In media time.
  TimeValue time_;
};

}  // namespace

Result<TimeValue> SearchTrack(Track track, TimeQuery query, TimeValue time, TimeValue reference) {
  const TimeValue end = (*track)->header.duration;
  const bool startCounts = query.Has(kNextMayBeStart);
  if (time < 0) return kNoTime;
  if (time >= end) {
    if (startCounts && query.Has(kNextTrackEdit)) return end;
    if (query.Forwards() || end <= 0) return kNoTime;
    return EditSearch(track, query.CountingStart(), end - 1, reference).Run();
  }
  // Backwards, the sync sample on which the present one depends is the first to be found.
  if (!query.Forwards() && !startCounts && query.Has(kNextSyncSample)) {
    return EditSearch(track, query.CountingStart(), time - 1, reference).Run();
  }
  return EditSearch(track, query, time, reference).Run();
}

Result<TimeValue> SearchMedia(Media media, TimeQuery query, TimeValue time, TimeValue reference) {
  TimeValue found = kNoTime;
  TRY(TellHandler(media, media_handler::NextInterestingTime, query.flags, time, query.rate, &found, 0, reference));
  return found;
}

TimeValue MediaTimeOf(Track track, TimeValue time) {
  if (time < 0 || time >= (*track)->header.duration) return kNoTime;
  return (*track)->edits.MediaTimeAt(time, TimeLinesOf(track));
}

int32_t SampleAt(Track track, TimeValue mediaTime) {
  int32_t sample = 0;
  TimeValue start = 0;
  TimeValue duration = 0;
  if (mediaTime == kNoTime) return 0;
  return Failed(AskHandler(track, media_handler::SampleAtTime, mediaTime, &sample, &start, &duration)) ? 0 : sample;
}

}  // namespace hvml::media

/*
 * Finds text in a movie's text tracks by asking their media handlers, then moves the movie to the
 * hit and highlights it. SearchMovieText settles the start time and first track, and a TextSearch
 * made for that one call does the rest. Run asks one track, or all of them in turn, and keeps the
 * hit that comes soonest in the direction of the search. The offset flags in handlerFlags_ are
 * only ever cleared on the way, so the order in which tracks are asked matters.
 */
#include "media/references/text_search.h"

#include "hvml/media_handler_types.h"
#include "hvml/movie_playback.h"
#include "media/edits/track_edits.h"
#include "media/playback/control.h"
#include "media/playback/task.h"
#include "media/records/tracks.h"
#include "media/time/time_bases.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

using text_media::kFindAfterOffset;
using text_media::kFindUsesOffset;

struct Hit {
  Track track = nullptr;
  TimeValue time = kNoTime;  ///< Of the sample that holds the text.
  TimeValue duration = 0;
  int16_t offset = 0;

  explicit operator bool() const { return time >= 0; }
  // In 64 bits, so that the sum cannot overflow. Time 100 and duration 50 give 149.
  int64_t LastInstant() const { return int64_t{time} + duration - 1; }
};

class TextSearch {
 public:
  TextSearch(Movie movie, const char* text, int32_t size, uint32_t flags, TimeValue start, int16_t offset)
      : movie_(movie), text_(text), size_(size), flags_(flags), start_(start), offset_(offset) {
    constexpr uint16_t kOffsetFlags = kFindAfterOffset | kFindUsesOffset;
    handlerFlags_ = offset >= 0 ? flags | kOffsetFlags : flags & ~kOffsetFlags;
  }

  /// `wanted` if it can be searched, else the first track that can, or null.
  Track StartingTrack(Track wanted) const {
    // A deleted track that an edit state holds still names its movie, so its index is checked too.
    if (wanted && (*wanted)->movie == movie_ && TrackIndexInMovie(wanted) != 0 && IsSearchable(wanted)) return wanted;
    for (const Track track : (*movie_)->tracks) {
      if (IsSearchable(track)) return track;
    }
    return nullptr;
  }

  Hit Run(Track first) { return flags_ & kSearchOneTrackOnly ? SearchTrack(first, true) : SearchAllTracks(first); }

  void Show(const Hit& hit) const {
    if (!(flags_ & kSearchDontGoToResult)) {
      // Going backwards, the movie stops at the end of the sample, 149 for one that runs from 100
      // for 50.
      SetMovieTimeValue(movie_, Backwards() ? Saturate<TimeValue>(hit.LastInstant()) : hit.time);
    }
    if (!(flags_ & kSearchDontHighlight)) Highlight(hit);
    MovieServiceTask(movie_, 0);
  }

 private:
  bool Backwards() const { return flags_ & kSearchBackwards; }
  bool ContinuesAfterOffset() const { return handlerFlags_ & kFindAfterOffset; }

  bool IsSearchable(Track track) const {
    if ((flags_ & kSearchEnabledTracksOnly) && !(*track)->IsEnabled()) return false;
    return HasCharacteristic(track, kTextCharacteristic);
  }

  Hit Ask(Track track, TimeValue from, uint16_t flags) {
    Hit hit = {.track = track, .offset = offset_};
    const Error outcome = AskHandler(track, text_media::FindTextInSample, text_, size_, flags, from, &hit.time,
                                     &hit.duration, &hit.offset);
    // The call above had its flags by value, so the offset counts for the first request alone.
    handlerFlags_ &= ~kFindUsesOffset;
    return Failed(outcome) ? Hit() : hit;
  }

  /// Going backwards from where a track shows nothing, the search starts at its next sample.
  TimeValue SearchTimeIn(Track track) {
    if (!Backwards() || TrackTimeToMediaTime(start_, track) >= 0) return start_;
    // The search moves to another sample, where the offset means nothing.
    handlerFlags_ &= ~kFindAfterOffset;
    TimeValue next = kNoTime;
    hvml::GetTrackNextInterestingTime.KeepingError(track, kNextSample, start_, kFixedOne, &next, nullptr);
    return next >= 0 ? next : start_;
  }

  Hit SearchTrack(Track track, bool isFirst) {
    const TimeValue from = SearchTimeIn(track);
    const Hit hit = Ask(track, from, handlerFlags_);
    if (isFirst || !ContinuesAfterOffset()) return hit;

    // The offset means something only in the sample at which the search stands.
    const int64_t here = Backwards() ? int64_t{from} - hit.duration : from;
    return std::abs(hit.time - here) > 1 ? Ask(track, from, handlerFlags_ & ~kFindAfterOffset) : hit;
  }

  /// Smaller for a hit that comes sooner in the direction of the search, which goes round the end of the movie.
  int64_t RankOf(const Hit& hit) const {
    // In a movie of 1000 searched from 600, a hit at 700 ranks 700 and one at 200 ranks 1200, so
    // 700 wins. Backwards the sign turns: a sample ending at 549 ranks -1549 and beats one ending
    // at 749, which ranks -749.
    const int64_t lap = hit.time < start_ ? (*movie_)->header.duration : 0;
    return Backwards() ? -(hit.LastInstant() + lap) : hit.time + lap;
  }

  bool IsBetter(const Hit& hit, const Hit& best) const {
    if (!best) return true;
    if (RankOf(hit) != RankOf(best)) return RankOf(hit) < RankOf(best);
    // Of hits at the same time, the one in the track with the lower index wins.
    return TrackIndexInMovie(hit.track) < TrackIndexInMovie(best.track);
  }

  Hit SearchAllTracks(Track first) {
    const Buffer<Track>& tracks = (*movie_)->tracks;
    const size_t firstIndex = TrackIndexInMovie(first) - 1;
    Hit best;
    Hit last;
    for (size_t step = 0; step < tracks.size(); ++step) {
      // Here the round passes the last track and goes on with the first. With 3 tracks and a start
      // at the second, that is step 2, and tracks before the starting one are searched without
      // regard to the offset.
      if (firstIndex + step == tracks.size()) handlerFlags_ &= ~kFindAfterOffset;
      const Track track = tracks[(firstIndex + step) % tracks.size()];
      if (!IsSearchable(track)) continue;

      last = SearchTrack(track, track == first);
      // Unless the search continues after an offset, a sample that covers the start time is not
      // taken as best, so that the search moves on.
      const bool isShowing = !ContinuesAfterOffset() && last.time <= start_ && start_ <= last.LastInstant();
      if (last && !isShowing && IsBetter(last, best)) best = last;
    }
    return best ? best : last;
  }

  void Highlight(const Hit& hit) const {
    for (const Track track : (*movie_)->tracks) {
      // Asks for the characteristic alone, so disabled tracks are reached even when the search
      // left them out.
      if (!HasCharacteristic(track, kTextCharacteristic)) continue;
      TellHandler(track, text_media::HighlightTextRange, kNoTime, int16_t{-1}, int16_t{-1}, nullptr);
    }
    // One past the last character: offset 12 and size 5 give 17.
    const auto end = static_cast<int16_t>(int64_t{hit.offset} + size_);
    TellHandler(hit.track, text_media::HighlightTextRange, hit.time, hit.offset, end, nullptr);
  }

  Movie movie_;
  const char* text_;
  int32_t size_;
  uint32_t flags_;
  TimeValue start_;
  int16_t offset_;  ///< Negative for none.
  // What the handlers are given: the low 16 bits of the flags, with the offset bits set or cleared
  // to suit offset_.
  uint16_t handlerFlags_;
};

}  // namespace

// `track`, `time` and `offset` say where to start and receive the hit; a search that fails leaves
// them as they were.
Error SearchMovieText(Movie movie, const char* text, int32_t size, uint32_t flags, Track* track, TimeValue* time,
                      int32_t* offset) {
  TRY(Require(movie));
  const MovieRecord& record = **movie;
  // Without a time, or with a negative one, the search starts at the movie's current time.
  const TimeValue start =
      time && *time >= 0 ? *time : ReadTimeBaseTime(record.timeBase, record.header.timeScale, nullptr);
  TextSearch search(movie, text, size, flags, start, offset ? static_cast<int16_t>(*offset) : -1);

  const Track first = search.StartingTrack(track ? *track : nullptr);
  if (!first) return Error::kFailed;
  const Hit hit = search.Run(first);
  if (!hit) return Report(Error::kTextNotFound);

  search.Show(hit);
  Deliver(track, hit.track);
  Deliver(time, hit.time);
  Deliver(offset, hit.offset);
  return Error::kNone;
}

}  // namespace hvml::media

#include "media/edits/track_edits.h"

#include "hvml/media_handlers.h"
#include "hvml/movie_editing.h"
#include "media/time/time_bases.h"
#include "support/checked.h"
#include "support/fixed_point.h"

namespace hvml::media {
namespace {

bool StartsEmpty(const EditList& edits) { return !edits.empty() && edits[0].IsEmpty(); }

Error ChangeOffset(Track track, TimeValue offset) {
  TrackRecord& record = **track;
  if (offset < 0) return Error::kInvalidDuration;
  if (!StartsEmpty(record.edits)) {
    return offset == 0 ? Error::kNone : hvml::InsertEmptyTrackSegment.KeepingError(track, 0, offset);
  }

  const EditListEntry gap = record.edits[0];
  const auto duration = CheckedAdd<TimeValue>(int64_t{record.header.duration} - gap.duration, offset);
  if (!duration) return Error::kInvalidDuration;
  record.header.duration = *duration;
  if (offset == 0) {
    record.edits.Erase(0);
  } else {
    record.edits.Set(0, {offset, kNoTime, gap.mediaRate});
  }
  NoteTrackEdited(track, 0, std::max(offset, gap.duration));
  return Error::kNone;
}

/// How far into `edit` a sample begins to play, in media time; nothing if the edit plays neither of its ends.
std::optional<TimeValue> OffsetOfSample(const EditListEntry& edit, const TimeLines& lines, TimeValue sampleTime,
                                        TimeValue sampleDuration) {
  if (edit.IsEmpty()) return std::nullopt;
  const int64_t span = lines.ToMedia(edit.duration, edit.mediaRate);
  const int64_t start = int64_t{sampleTime} - edit.mediaTime;
  const int64_t end = start + sampleDuration;
  if (start >= 0 && start < span) return static_cast<TimeValue>(start);
  if (end > 0 && end <= span) return 0;
  return std::nullopt;
}

}  // namespace

TimeLines TimeLinesOf(Track track) {
  const TimeScale movieScale = MovieOf(track).header.timeScale;
  const Media media = (*track)->media;
  if (!media) return {movieScale, movieScale, 0};
  return {movieScale, (*media)->header.timeScale, (*media)->header.duration};
}

TimeValue MovieDurationToMediaDuration(Track track, TimeValue duration, Fixed rate) {
  return TimeLinesOf(track).ToMedia(duration, rate);
}

TimeValue MediaDurationToMovieDuration(Media media, TimeValue duration, Fixed rate) {
  const MediaHeader& header = (*media)->header;
  return TimeLines{MovieOf(media).header.timeScale, header.timeScale, header.duration}.ToMovie(duration, rate);
}

std::optional<EditPlace> FindTrackEdit(Track track, TimeValue time) {
  return time < (*track)->header.duration ? (*track)->edits.Find(time) : std::nullopt;
}

int32_t TrackTimeToEditIndex(Track track, TimeValue time) {
  const std::optional<EditPlace> place = FindTrackEdit(track, time);
  return place ? place->index + 1 : 0;
}

TimeValue TrackTimeToMediaTime(TimeValue time, Track track) {
  if (Failed(Require(track)) || time >= (*track)->header.duration) return kNoTime;
  const MovieRecord& movie = MovieOf(track);
  if (movie.HasActiveSegment() && (time < movie.activeSegmentStart || time >= movie.activeSegmentEnd)) return kNoTime;
  return (*track)->edits.MediaTimeAt(time, TimeLinesOf(track));
}

Error GetTrackEditInfo(Track track, int32_t index, TimeValue* start, TimeValue* duration, TimeValue* mediaTime,
                       TimeValue* mediaDuration, Fixed* rate) {
  const EditList& edits = (*track)->edits;
  if (index < 1 || std::cmp_greater(index, edits.size())) return Error::kBadEditIndex;
  const EditListEntry& edit = edits[index - 1];
  if (start) *start = Saturate<TimeValue>(edits.StartOf(index - 1));
  Deliver(duration, edit.duration);
  Deliver(mediaTime, edit.mediaTime);
  Deliver(mediaDuration, MovieDurationToMediaDuration(track, edit.duration, edit.mediaRate));
  Deliver(rate, edit.mediaRate);
  return Error::kNone;
}

Error TrackTimeOfShadowSync(Track track, int32_t shadow, TimeValue time, Fixed direction, TimeValue* found) {
  const TrackRecord& record = **track;
  if (time < 0 || time > record.header.duration) return Error::kInvalidTrack;
  if (!found) return Error::kBadParameter;
  *found = kNoTime;

  int32_t sample = 0;
  TimeValue sampleTime = 0;
  TimeValue sampleDuration = 0;
  TRY(AskHandler(track, media_handler::FindShadowSync, shadow, &sample));
  if (sample == 0) return Error::kNone;
  TRY(AskHandler(track, media_handler::TimeOfSample, sample, &sampleTime, &sampleDuration));

  const std::optional<EditPlace> from = FindTrackEdit(track, std::min(time, record.header.duration - 1));
  if (!from) return Error::kNone;
  const TimeLines lines = TimeLinesOf(track);
  const int step = direction < 0 ? -1 : 1;
  for (int index = from->index; index >= 0 && std::cmp_less(index, record.edits.size()); index += step) {
    const EditListEntry& edit = record.edits[index];
    if (const std::optional<TimeValue> offset = OffsetOfSample(edit, lines, sampleTime, sampleDuration)) {
      *found = Saturate<TimeValue>(record.edits.StartOf(index) + lines.ToMovie(*offset, edit.mediaRate));
      break;
    }
  }
  return Error::kNone;
}

TimeValue GetTrackOffset(Track track) { return StartsEmpty((*track)->edits) ? (*track)->edits[0].duration : 0; }

void SetTrackOffset(Track track, TimeValue offset) { SetMediaError(ChangeOffset(track, offset)); }

void CompactTrackEdits(Track track) {
  TrackRecord& record = **track;
  // Splits past the end leave empty time that the track's duration never included.
  if (record.edits.Compact(TimeLinesOf(track)) == 0) return;
  record.header.duration = record.edits.Duration();
  RecomputeMovieDuration(record.movie);
}

Error ScaleTrackEdits(Track track, TimeValue start, TimeValue end, TimeValue newDuration, Fixed factor, bool stretch) {
  TrackRecord& record = **track;
  const TimeValue trackEnd = record.header.duration;
  if (start < 0) return Error::kInvalidTime;
  if (start >= trackEnd) return Error::kNone;
  if (end <= start || newDuration < 0) return Error::kInvalidDuration;
  if (end > trackEnd) {
    const TimeValue beyond = math::MultiplyFixed(math::DivideFixed(newDuration, end - start), end - trackEnd);
    newDuration = std::max(newDuration - beyond, 0);
    end = trackEnd;
  }
  if (!CheckedAdd<TimeValue>(trackEnd - (end - start), newDuration)) return Error::kInvalidDuration;

  constexpr size_t kRoomForTwoSplits = 4;
  TRY(record.edits.Reserve(kRoomForTwoSplits));
  const TimeLines lines = TimeLinesOf(track);
  const size_t first = TRY(record.edits.SplitAt(start, lines)).index;
  const size_t last = TRY(record.edits.SplitAt(end, lines)).index;
  if (stretch) {
    record.edits.Stretch(first, last, newDuration);
  } else {
    record.edits.MultiplyRates(first, last, factor);
  }
  record.header.duration = record.edits.Duration();
  CompactTrackEdits(track);
  return Error::kNone;
}

Error ScaleTrackSegment(Track track, TimeValue start, TimeValue oldDuration, TimeValue newDuration) {
  if (oldDuration <= 0 || newDuration <= 0) return Error::kInvalidDuration;
  if (start < 0) return Error::kInvalidTime;
  if (oldDuration == newDuration || start >= (*track)->header.duration) return Error::kNone;

  const auto end = Saturate<TimeValue>(int64_t{start} + oldDuration);
  TRY(ScaleTrackEdits(track, start, end, newDuration, math::DivideFixed(oldDuration, newDuration), true));
  NoteTrackEdited(track, start, std::max(oldDuration, newDuration));
  return Error::kNone;
}

void NoteTrackEdited(Track track, TimeValue time, TimeValue duration) {
  MovieOf(track).needsRedraw = true;
  RecomputeMovieDuration((*track)->movie);
  CountTrackChange(track);
  if ((*track)->holdsEditNotices) {
    (*track)->editNoticeWaits = true;
  } else {
    TellHandler(track, media_handler::TrackEdited, time, duration);
  }
}

void HoldTrackEditNotifications(Track track) { (*track)->holdsEditNotices = true; }

void ReleaseTrackEditNotifications(Track track) {
  (*track)->holdsEditNotices = false;
  if (std::exchange((*track)->editNoticeWaits, false)) NoteTrackEdited(track, 0, (*track)->header.duration);
}

void RecomputeMovieDuration(Movie movie) {
  MovieRecord& record = **movie;
  TimeValue duration = 0;
  for (const Track track : record.tracks) duration = std::max(duration, (*track)->header.duration);
  if (std::exchange(record.header.duration, duration) == duration) return;

  const TimeValue end = record.HasActiveSegment() ? std::min(duration, record.activeSegmentEnd) : duration;
  const TimeRecord stop = {end, record.header.timeScale, record.timeBase};
  SetTimeBaseStopTime(record.timeBase, &stop);
}

}  // namespace hvml::media

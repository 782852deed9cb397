#include "media/edits/insertion.h"

#include "support/wide.h"

namespace hvml::media {
namespace {

/// Whether media that is appended goes on from the last edit, to within what a unit of movie time can tell.
bool ContinuesLastEdit(const EditList& edits, const TimeLines& lines, TimeValue mediaTime, Fixed rate) {
  if (edits.empty()) return false;
  const EditListEntry& last = edits.back();
  if (last.IsEmpty() || last.mediaRate != rate || last.mediaTime >= mediaTime) return false;

  const int64_t lastEnd = int64_t{last.mediaTime} + lines.ToMedia(last.duration, rate);
  const uint64_t tolerance = math::RoundFixedToShort(math::MulDivVia64(lines.mediaScale, rate, lines.movieScale));
  return math::Magnitude(mediaTime - lastEnd) < tolerance;
}

Error ExtendLastEdit(Track track, TimeValue mediaEnd) {
  TrackRecord& record = **track;
  const EditListEntry last = record.edits.back();
  const TimeValue length = TimeLinesOf(track).ToMovie(mediaEnd - last.mediaTime, last.mediaRate);
  const auto duration = CheckedAdd<TimeValue>(record.header.duration, int64_t{length} - last.duration);
  if (!duration) return Error::kInvalidDuration;

  record.edits.Set(record.edits.size() - 1, {length, last.mediaTime, last.mediaRate});
  NoteTrackEdited(track, std::exchange(record.header.duration, *duration), last.duration);
  return Error::kNone;
}

}  // namespace

Error InsertTrackEdit(Track track, TimeValue time, TimeValue duration, TimeValue mediaTime, Fixed rate) {
  TrackRecord& record = **track;
  const TimeValue end = record.header.duration;
  if (duration <= 0) return Error::kInvalidDuration;
  if (time < 0) return Error::kInvalidTime;
  const auto newEnd = CheckedAdd<TimeValue>(std::max(time, end), duration);
  if (!newEnd) return Error::kInvalidDuration;

  constexpr size_t kRoomForSplitAndEdit = 3;
  TRY(record.edits.Reserve(kRoomForSplitAndEdit));
  if (time > end) record.edits.Append(EditListEntry::Empty(time - end));
  const size_t index = time < end ? TRY(record.edits.SplitAt(time, TimeLinesOf(track))).index : record.edits.size();
  record.edits.Insert(index, {duration, mediaTime, rate});
  record.header.duration = *newEnd;
  NoteTrackEdited(track, time, duration);
  return Error::kNone;
}

Error InsertEmptyTrackSegment(Track track, TimeValue time, TimeValue duration) {
  if (duration < 0) return Error::kInvalidDuration;
  if (time < 0) return Error::kInvalidTime;
  if (time >= (*track)->header.duration) return Error::kNone;

  TRY(InsertTrackEdit(track, time, duration, kNoTime, kFixedOne));
  CompactTrackEdits(track);
  NoteTrackEdited(track, time, duration);
  return Error::kNone;
}

Error InsertMediaIntoTrack(Track track, TimeValue time, TimeValue mediaTime, TimeValue mediaDuration, Fixed rate) {
  if (rate <= 0 || mediaDuration <= 0) return Error::kInvalidDuration;
  if (time < kNoTime || mediaTime < 0) return Error::kInvalidTime;
  const TimeLines lines = TimeLinesOf(track);
  if (mediaTime >= lines.mediaDuration) return Error::kNone;
  if (mediaDuration > lines.mediaDuration - mediaTime) return Error::kInvalidDuration;

  const bool appends = time == kNoTime;
  if (appends && ContinuesLastEdit((*track)->edits, lines, mediaTime, rate)) {
    TRY(ExtendLastEdit(track, mediaTime + mediaDuration));
  } else {
    const TimeValue duration = std::max(lines.ToMovie(mediaDuration, rate), 1);
    TRY(InsertTrackEdit(track, appends ? (*track)->header.duration : time, duration, mediaTime, rate));
  }
  CompactTrackEdits(track);
  return Error::kNone;
}

}  // namespace hvml::media

#include "media/editing/track_segments.h"

#include "hvml/media_handlers.h"
#include "media/editing/media_insertion.h"
#include "media/editing/progress.h"
#include "media/edits/insertion.h"
#include "media/records/movies.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr size_t kRoomForSplit = 2;

/// The part of an edit that lies within a range of its track.
struct Piece : EditListEntry {
  TimeValue mediaSpan;  ///< How much of the media it plays, at least 1.

  bool Plays() const { return mediaTime >= 0; }
};

/// Both ends are measured from the start of the edit, so that neighbouring pieces leave no sample out between them.
Piece PieceOf(const EditListEntry& edit, TimeValue from, TimeValue to, const TimeLines& lines) {
  if (edit.mediaTime < 0) return {{to - from, kNoTime, edit.mediaRate}, 1};
  const auto mediaAt = [&](TimeValue offset) {
    return int64_t{edit.mediaTime} + lines.ToMedia(offset, edit.mediaRate);
  };
  const int64_t start = mediaAt(from);
  const int64_t end = std::max({mediaAt(to), mediaAt(to - 1) + 1, start + 1});
  return {{to - from, Saturate<TimeValue>(start), edit.mediaRate}, Saturate<TimeValue>(end - start)};
}

Result<Buffer<Piece>> PiecesOf(Track track, TimeValue start, TimeValue end) {
  if (start < 0) return Error::kInvalidTime;
  Buffer<Piece> pieces;
  const std::optional<EditPlace> first = FindTrackEdit(track, start);
  if (!first) return pieces;

  const TimeLines lines = TimeLinesOf(track);
  int64_t editStart = first->start;
  for (const EditListEntry& edit : (*track)->edits.Entries().subspan(first->index)) {
    if (editStart >= end) break;
    const auto from = Saturate<TimeValue>(std::max<int64_t>(start - editStart, 0));
    const auto to = Saturate<TimeValue>(std::min<int64_t>(end - editStart, edit.duration));
    if (from < to && !pieces.Push(PieceOf(edit, from, to, lines))) return Error::kOutOfMemory;
    editStart += edit.duration;
  }
  return pieces;
}

TimeValue EndOf(TimeValue start, TimeValue duration) { return Saturate<TimeValue>(int64_t{start} + duration); }

Error CopyPieces(Track source, Track destination, std::span<const Piece> pieces, TimeValue time, bool byReference,
                 SampleRangeContext* context) {
  // Converting the running total keeps rounding from adding up, which would put tracks out of step.
  TimeValue copied = 0;
  TimeValue inserted = 0;
  for (const Piece& piece : pieces) {
    copied += piece.duration;
    const TimeValue total = ConvertBetweenTrackMovieScales(source, destination, copied);
    if (total < inserted) return Error::kInvalidDuration;
    const TimeValue duration = total - std::exchange(inserted, total);
    if (duration == 0) continue;

    if (piece.Plays()) {
      TRY(MediaInsertCore((*source)->media, (*destination)->media, piece.mediaTime, piece.mediaSpan, nullptr,
                          byReference, &time, duration, piece.mediaRate, context));
    } else {
      TRY(InsertTrackEdit(destination, time, duration, kNoTime, piece.mediaRate));
      time += duration;
    }
  }
  return Error::kNone;
}

/// Data is copied only into a media that is open for it, and by default not into the place where it lies already.
Result<bool> CopiesByReference(Track source, Track destination) {
  const Media media = (*destination)->media;
  if (!media || !(*media)->editing || (*media)->sampleDataRefIndex == 0) return true;
  if ((*media)->sampleDataRefIndex > 0) return false;

  OwnedHandle reference;
  FourCc type = 0;
  Flag same = false;
  TRY(AskHandler(source, media_handler::GetDataReference, 1, reference.Out(), &type, nullptr));
  TRY(AskHandler(media, media_handler::CompareDataReference, 1, reference.Get(), type, &same));
  return same != 0;
}

Error CopyEdits(Track source, Track destination, TimeValue start, TimeValue end, TimeValue destinationTime) {
  if (start >= end) return Error::kNone;
  if (source == destination) return CopyEditsWithinTrack(source, start, end, destinationTime);
  const bool byReference = TRY(CopiesByReference(source, destination));
  SampleRangeContext context;
  return CopyEditsAcrossTracks(source, destination, start, end, destinationTime, byReference,
                               ResetSampleRange(&context));
}

Error AddDataSize(Track track, TimeValue start, TimeValue end, int64_t& total) {
  int64_t previousEnd = kNoTime;
  const Buffer<Piece> pieces = TRY(PiecesOf(track, start, end));
  for (const Piece& piece : pieces) {
    if (!piece.Plays()) continue;
    // A piece that goes on from the one before needs no sync sample of its own.
    TimeValue from = piece.mediaTime;
    if (from != previousEnd && from != previousEnd + 1) {
      TRY(AskHandler(track, media_handler::GetSyncSampleTime, piece.mediaTime, &from));
    }
    previousEnd = int64_t{piece.mediaTime} + piece.mediaSpan;
    int32_t size = 0;
    TRY(AskHandler(track, media_handler::DataSizeOfRange, from, Saturate<TimeValue>(previousEnd - from), &size));
    total += size;
  }
  return Error::kNone;
}

}  // namespace

Error DeleteTrackSegment(Track track, TimeValue time, TimeValue duration) {
  TrackRecord& record = **track;
  if (duration < 0) return Error::kInvalidDuration;
  if (time < 0) return Error::kInvalidTime;
  if (duration == 0 || time >= record.header.duration) return Error::kNone;

  const TimeValue end = std::min(EndOf(time, duration), record.header.duration);
  const TimeLines lines = TimeLinesOf(track);
  TRY(record.edits.Reserve(2 * kRoomForSplit));
  const size_t first = TRY(record.edits.SplitAt(time, lines)).index;
  const size_t last = TRY(record.edits.SplitAt(end, lines)).index;
  record.edits.Erase(first, last - first);
  record.header.duration -= end - time;
  CompactTrackEdits(track);
  NoteTrackEdited(track, time, duration);
  return Error::kNone;
}

Error InsertSegmentOfTrack(Track source, Track destination, TimeValue start, TimeValue duration,
                           TimeValue destinationTime) {
  if (!destination) return Error::kInvalidTrack;
  if (start < 0 || destinationTime < 0 || start > (*source)->header.duration) return Error::kInvalidTime;
  if (duration <= 0) return Error::kInvalidDuration;
  const Media from = (*source)->media;
  const Media to = (*destination)->media;
  if (!from || !to) return Error::kInvalidMedia;
  if ((*from)->handlerHeader.subtype != (*to)->handlerHeader.subtype) return Error::kMediaTypesDiffer;

  HoldTrackEditNotifications(destination);
  const ProgressScope progress((*source)->movie, kOperationInsertTrackSegment,
                               [&] { return TrackRangeDataSize(source, start, duration); });
  const Error outcome = InsertTrackSegment(source, destination, start, duration, destinationTime);
  ReleaseTrackEditNotifications(destination);
  return outcome;
}

Error InsertTrackSegment(Track source, Track destination, TimeValue start, TimeValue duration,
                         TimeValue destinationTime) {
  if (!destination) return Error::kInvalidTrack;
  if (start < 0) return Error::kInvalidTime;
  if (duration < 0) return Error::kInvalidDuration;
  const ScopeExit releaseCaches([&] { ReleaseEditCaches((*source)->movie); });

  const TimeValue available = std::clamp(EndOf((*source)->header.duration, -start), 0, duration);
  TRY(CopyEdits(source, destination, start, start + available, destinationTime));

  const TimeValue filled = ConvertBetweenTrackMovieScales(source, destination, available);
  const TimeValue whole = ConvertBetweenTrackMovieScales(source, destination, duration);
  if (whole > filled) TRY(InsertEmptyTrackSegment(destination, EndOf(destinationTime, filled), whole - filled));
  CompactTrackEdits(destination);
  return Error::kNone;
}

Error CopyEditsWithinTrack(Track track, TimeValue start, TimeValue end, TimeValue destinationTime) {
  TrackRecord& record = **track;
  if (destinationTime < 0) return Error::kInvalidTime;
  const Buffer<Piece> pieces = TRY(PiecesOf(track, start, end));
  if (pieces.empty()) return Error::kNone;
  const TimeValue duration = std::min(end, record.header.duration) - start;
  if (!CheckedAdd<TimeValue>(std::max(record.header.duration, destinationTime), duration))
    return Error::kInvalidDuration;

  Buffer<EditListEntry> copies;
  if (!copies.Resize(pieces.size())) return Error::kOutOfMemory;
  std::ranges::copy(pieces, copies.begin());
  TRY(record.edits.Reserve(kRoomForSplit + copies.size()));
  const size_t index = TRY(record.edits.SplitAt(destinationTime, TimeLinesOf(track))).index;
  record.edits.Replace(index, 0, copies);
  record.header.duration = record.edits.Duration();
  NoteTrackEdited(track, start, duration);
  NoteTrackEdited(track, destinationTime, duration);
  return Error::kNone;
}

Error CopyEditsAcrossTracks(Track source, Track destination, TimeValue start, TimeValue end, TimeValue destinationTime,
                            bool byReference, SampleRangeContext* context) {
  if (!destination) return Error::kInvalidTrack;
  if (!context) return Error::kBadParameter;
  if (HandlerOf(source) == ComponentId::kNone || HandlerOf(destination) == ComponentId::kNone)
    return Error::kInvalidMedia;
  if (destinationTime < 0) return Error::kInvalidTime;

  const Buffer<Piece> pieces = TRY(PiecesOf(source, start, end));
  const Error outcome = CopyPieces(source, destination, pieces, destinationTime, byReference, context);
  if (Failed(outcome)) ResetSampleRange(context);
  return outcome;
}

int32_t TrackRangeDataSize(Track track, TimeValue start, TimeValue duration) {
  int64_t total = 0;
  SetMediaError(AddDataSize(track, start, EndOf(start, duration), total));
  return Saturate<int32_t>(total);
}

}  // namespace hvml::media

/*
 * Builds, for a track's data references, a table of the bytes that must have arrived before each
 * step of movie time can play. The media's handler supplies such a table in media time.
 * BuildTrackByteTable then walks the track's edits once per reference, maps each stretch to media
 * time and takes the highest need found there.
 */
#include "media/loading/byte_tables.h"

#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

struct Steps {
  int64_t start;
  int64_t end;
  int64_t length;
};

/// One data reference's row of the media's own table.
struct MediaRow {
  std::span<const int32_t> cells;
  TimeValue step;

  /// For the media times from `first` to `last`, inclusive.
  int32_t Highest(int64_t first, int64_t last) const {
    const auto cellOf = [&](int64_t time) { return std::clamp<int64_t>(time / step, 0, cells.size() - 1); };
    // Both ends are included: with a step of 100, times 250 to 420 cover cells 2 to 4. `cells`
    // must not be empty, which BuildTrackByteTable ensures by refusing a stride below 1.
    return *std::max_element(cells.begin() + cellOf(first), cells.begin() + cellOf(std::max(first, last)) + 1);
  }
};

/// What an edit needs in order to play from `from` to `to`, counted from its start.
int32_t BytesNeeded(const EditListEntry& edit, int64_t from, int64_t to, const TimeLines& lines, const MediaRow& row) {
  const auto mediaTimeAt = [&](int64_t offset) {
    return int64_t{edit.mediaTime} + lines.ToMedia(static_cast<TimeValue>(offset), edit.mediaRate);
  };
  // The last instant is a unit before the end, in whichever scale is finer.
  return row.Highest(mediaTimeAt(from), std::max(mediaTimeAt(to - 1), mediaTimeAt(to) - 1));
}

void FillRow(std::span<int32_t> row, Track track, const Steps& steps, const MediaRow& mediaRow) {
  const TimeLines lines = TimeLinesOf(track);
  size_t unfilled = 0;
  int64_t editEnd = 0;
  for (const EditListEntry& edit : (*track)->edits) {
    // Runs before the skip below, so that empty edits still take up time. Durations of 300 and 200
    // put the second edit at 300 to 500.
    const int64_t editStart = std::exchange(editEnd, editEnd + std::max(edit.duration, 0));
    if (edit.IsEmpty() || edit.mediaRate <= 0) continue;

    const int64_t end = std::min(editEnd, steps.end);
    for (int64_t time = std::max(editStart, steps.start); time < end;) {
      const auto index = static_cast<size_t>((time - steps.start) / steps.length);
      // This is what moves the loop on, to the next step boundary or the end. With steps of 600,
      // an edit from 500 to 1500 is taken as 500 to 600, 600 to 1200 and 1200 to 1500.
      const int64_t from = std::exchange(time, std::min(steps.start + (index + 1) * steps.length, end));
      const int32_t needed = BytesNeeded(edit, from - editStart, time - editStart, lines, mediaRow);
      if (needed == 0) continue;
      // Two edits can meet within one step, which then needs the larger amount.
      row[index] = std::max(row[index], needed);
      // The steps of a gap wait for the data that follows it.
      for (; unfilled <= index; ++unfilled) row[unfilled] = needed;
    }
  }
}

}  // namespace

Result<int32_t> CountSteps(TimeValue start, TimeValue end, TimeValue step) {
  if (step < 1) return Error::kInvalidDuration;
  // Rounds up, so a partial last step counts: 0 to 1500 by 600 gives 3. The sum is done in 64 bits
  // to avoid overflow.
  const int64_t count = (int64_t{end} - start + step - 1) / step;
  if (count < 0) return Error::kInvalidDuration;
  if (count > INT32_MAX) return Error::kOutOfMemory;
  return static_cast<int32_t>(count);
}

Error MediaTimeTable(Media media, Handle table, TimeValue start, TimeValue end, TimeValue step, int16_t first,
                     int16_t last, int32_t* stride) {
  return AskHandler(media, media_handler::MakeTimeTable, table, start, end, step, first, last, stride);
}

Error BuildTrackByteTable(Track track, Handle table, TimeValue start, TimeValue end, TimeValue step, int16_t first,
                          int16_t last, int32_t* stride) {
  const int rowCount = last - first + 1;
  if (!table || rowCount < 0) return Error::kBadParameter;
  const int32_t stepCount = TRY(CountSteps(start, end, step));
  if (stepCount == 0) return Error::kInvalidDuration;
  if (!(*track)->media) return Error::kInvalidMedia;
  TRY(ResetArray<int32_t>(table, int64_t{rowCount} * stepCount));
  Deliver(stride, stepCount);

  const TimeLines lines = TimeLinesOf(track);
  // At least 1, because MediaRow divides by it and a short step could come to 0 in media time.
  const TimeValue mediaStep = std::max(lines.ToMedia(step, kFixedOne), 1);
  const OwnedHandle mediaTable = TRY(NewArray<int32_t>(0));
  int32_t mediaStride = 0;
  TRY(MediaTimeTable((*track)->media, mediaTable.Get(), 0, lines.mediaDuration, mediaStep, first, last, &mediaStride));
  const std::span<const int32_t> mediaCells = ArrayIn<int32_t>(mediaTable.Get());
  // Without a usable table from the handler the call still succeeds, and the zeros written above
  // say that nothing is needed.
  if (mediaStride < 1 || int64_t{rowCount} * mediaStride > std::ssize(mediaCells)) return Error::kNone;

  // Steps beyond the track's end keep their zeros.
  const Steps steps = {start, std::min(end, (*track)->header.duration), step};
  for (int row = 0; row < rowCount; ++row) {
    FillRow(ArrayIn<int32_t>(table).subspan(row * stepCount, stepCount), track, steps,
            {mediaCells.subspan(row * mediaStride, mediaStride), mediaStep});
  }
  return Error::kNone;
}

}  // namespace hvml::media

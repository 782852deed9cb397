#include "media/edits/edit_list.h"

#include "media/time/rescale.h"
#include "support/fixed_point.h"

namespace hvml::media {
namespace {

constexpr size_t kSpareEdits = 10;

constexpr bool IsNormalRate(Fixed rate) { return rate == 0 || rate == kFixedOne; }

int64_t MediaTimeInto(const EditListEntry& edit, TimeValue offset, const TimeLines& lines) {
  return int64_t{edit.mediaTime} + lines.ToMedia(offset, edit.mediaRate);
}

/// What is left of an edit from `offset` on.
EditListEntry Remainder(EditListEntry edit, TimeValue offset, const TimeLines& lines) {
  if (!edit.IsEmpty()) {
    const int64_t mediaTime = MediaTimeInto(edit, offset, lines);
    edit.mediaTime = mediaTime > lines.mediaDuration ? kNoTime : static_cast<TimeValue>(mediaTime);
  }
  edit.duration = WrappingSubtract(edit.duration, offset);
  return edit;
}

bool Continues(const EditListEntry& first, const EditListEntry& second, const TimeLines& lines) {
  if (first.IsEmpty()) return second.IsEmpty();
  return first.mediaRate == second.mediaRate && MediaTimeInto(first, first.duration, lines) == second.mediaTime;
}

EditListEntry Joined(const EditListEntry& first, const EditListEntry& second) {
  return {WrappingAdd(first.duration, second.duration), first.mediaTime, second.mediaRate};
}

}  // namespace

TimeValue TimeLines::ToMedia(TimeValue movieDuration, Fixed rate) const {
  const int64_t span = RescaleWideTime(movieDuration, movieScale, mediaScale);
  return static_cast<TimeValue>(IsNormalRate(rate) ? span : math::Mul64RatioWithRemainder(span, rate, kFixedOne));
}

TimeValue TimeLines::ToMovie(TimeValue mediaSpan, Fixed rate) const {
  const int64_t played = IsNormalRate(rate) ? mediaSpan : math::Mul64Ratio(mediaSpan, kFixedOne, rate);
  return static_cast<TimeValue>(RescaleWideTime(played, mediaScale, movieScale));
}

int64_t EditList::StartOf(size_t index) const {
  int64_t start = 0;
  for (const EditListEntry& edit : Entries().first(index)) start += edit.duration;
  return start;
}

TimeValue EditList::Duration() const { return Saturate<TimeValue>(StartOf(size())); }

std::optional<EditPlace> EditList::Find(TimeValue time) const {
  if (empty() || time < 0) return std::nullopt;
  EditPlace place = cursor_;
  while (place.index > 0 && place.start > time) place.start -= edits_[--place.index].duration;
  while (place.index + 1 < size() && place.start + edits_[place.index].duration <= time) {
    place.start += edits_[place.index++].duration;
  }
  cursor_ = place;
  return place;
}

TimeValue EditList::MediaTimeAt(TimeValue time, const TimeLines& lines) const {
  const std::optional<EditPlace> place = Find(time);
  if (!place || edits_[place->index].mediaTime < 0) return kNoTime;
  const int64_t mediaTime = MediaTimeInto(edits_[place->index], static_cast<TimeValue>(time - place->start), lines);
  return Saturate<TimeValue>(std::min(mediaTime, int64_t{lines.mediaDuration} - 1));
}

Error EditList::Reserve(size_t extra) {
  return edits_.Reserve(uint64_t{size()} + extra) ? Error::kNone : Error::kOutOfMemory;
}

void EditList::Trim() { edits_.Trim(std::max(kSpareEdits, size() / 2)); }

Error EditList::Replace(size_t index, size_t count, std::span<const EditListEntry> edits) {
  return Changing().Replace(index, count, edits) ? Error::kNone : Error::kOutOfMemory;
}

Result<EditSplit> EditList::SplitAt(TimeValue time, const TimeLines& lines) {
  if (time < 0) return Error::kInvalidTime;
  TRY(Reserve(2));

  EditPlace next = {};
  while (next.index < size() && next.start < time) next.start += edits_[next.index++].duration;
  if (next.index < size() && next.start == time) return EditSplit{next.index, 0};

  if (next.start < time) {
    Append(EditListEntry::Empty(Saturate<TimeValue>(time - next.start)));
    Append(EditListEntry::Empty(0));
    return EditSplit{size() - 1, 2};
  }
  if (empty()) {
    Append({});
    return EditSplit{0, 1};
  }

  const EditListEntry whole = edits_[next.index - 1];
  const auto offset = static_cast<TimeValue>(time - (next.start - whole.duration));
  const EditListEntry halves[] = {{offset, whole.mediaTime, whole.mediaRate}, Remainder(whole, offset, lines)};
  Replace(next.index - 1, 1, halves);
  return EditSplit{next.index, 1};
}

void EditList::Merge(EditSplit split) {
  if (split.added == 0 || split.index == 0 || split.index >= size()) return;
  if (split.added == 2) return Erase(size() - 2, 2);
  const EditListEntry whole = Joined(edits_[split.index - 1], edits_[split.index]);
  Replace(split.index - 1, 2, {&whole, 1});
}

TimeValue EditList::Compact(const TimeLines& lines) {
  Buffer<EditListEntry>& edits = Changing();
  size_t kept = 0;
  for (const EditListEntry edit : edits) {
    if (edit.duration == 0) continue;
    if (kept > 0 && Continues(edits[kept - 1], edit, lines)) {
      edits[kept - 1] = Joined(edits[kept - 1], edit);
    } else {
      edits[kept++] = edit;
    }
  }
  const TimeValue dropped = kept > 0 && edits[kept - 1].IsEmpty() ? edits[--kept].duration : 0;
  edits.Truncate(kept);
  Trim();
  return dropped;
}

void EditList::MultiplyRates(size_t first, size_t last, Fixed factor) {
  for (size_t i = first; i < last; ++i) edits_[i].mediaRate = math::MultiplyFixed(edits_[i].mediaRate, factor);
}

void EditList::Stretch(size_t first, size_t last, TimeValue newDuration) {
  if (first >= last) return;
  const auto oldDuration = Saturate<TimeValue>(StartOf(last) - StartOf(first));
  const std::span<EditListEntry> range(Changing().data() + first, last - first);

  TimeValue remaining = std::max(newDuration, 0);
  for (EditListEntry& edit : range.first(range.size() - 1)) {
    const Fixed rate = math::MulDivVia64(edit.mediaRate, oldDuration, newDuration);
    const TimeValue duration = rate != 0 ? math::MulDivVia64(edit.duration, edit.mediaRate, rate)
                                         : math::MulDivVia64(edit.duration, newDuration, oldDuration);
    // Rounding up many short edits could use more than there is.
    edit = {std::clamp(duration, 0, remaining), edit.mediaTime, rate};
    remaining -= edit.duration;
  }
  EditListEntry& final = range.back();
  final = {remaining, final.mediaTime, math::MulDivVia64(final.mediaRate, final.duration, remaining)};
}

void EditList::Rescale(TimeScale from, TimeScale to) {
  for (EditListEntry& edit : Changing()) {
    edit.duration = static_cast<TimeValue>(RescaleWideTime(static_cast<uint32_t>(edit.duration), from, to));
  }
}

}  // namespace hvml::media

// The edit list: how a track's time line maps onto pieces of its media's.
#pragma once

#include <optional>

#include "hvml/tracks.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::media {

struct EditListEntry {
  TimeValue duration;   ///< In the movie's scale.
  TimeValue mediaTime;  ///< Where the media starts to play; kNoTime for an empty edit.
  Fixed mediaRate;

  static constexpr EditListEntry Empty(TimeValue duration) { return {duration, kNoTime, kFixedOne}; }
  constexpr bool IsEmpty() const { return mediaTime == kNoTime; }

  friend constexpr bool operator==(const EditListEntry&, const EditListEntry&) = default;
};

/// What a list must know of the two time lines that it joins. A rate of 0 counts as 1.
struct TimeLines {
  TimeScale movieScale;
  TimeScale mediaScale;
  TimeValue mediaDuration;

  TimeValue ToMedia(TimeValue movieDuration, Fixed rate) const;
  TimeValue ToMovie(TimeValue mediaSpan, Fixed rate) const;
};

/// An edit by its index, which counts from 0 in this class, and the track time at which it starts.
struct EditPlace {
  size_t index;
  int64_t start;
};

/// The edit that starts at a time, and how many edits (0 to 2) the list gained to make it so.
struct EditSplit {
  size_t index;
  uint8_t added;
};

/// Between edits a list is compact: see Compact. A stored list need not be, and may hold any numbers at all.
class EditList {
 public:
  size_t size() const { return edits_.size(); }
  bool empty() const { return edits_.empty(); }
  const EditListEntry* begin() const { return edits_.begin(); }
  const EditListEntry* end() const { return edits_.end(); }
  const EditListEntry& back() const { return edits_.back(); }
  const EditListEntry& operator[](size_t index) const { return edits_[index]; }
  std::span<const EditListEntry> Entries() const { return edits_; }

  /// The sum of the durations before `index`.
  int64_t StartOf(size_t index) const;
  TimeValue Duration() const;

  /// The edit that holds `time`, or the last one for a later time. Quickest near the time that was last looked up.
  std::optional<EditPlace> Find(TimeValue time) const;
  /// kNoTime in an empty edit, and never past the media's last instant.
  TimeValue MediaTimeAt(TimeValue time, const TimeLines& lines) const;

  // Each change that can fail, for want of memory unless it says otherwise, then changes nothing.

  /// Makes sure that adding so many edits cannot fail.
  Error Reserve(size_t extra);
  /// Gives back most of the spare room.
  void Trim();

  /// Puts `edits`, which must lie outside the list, in the place of `count` edits from `index` on.
  Error Replace(size_t index, size_t count, std::span<const EditListEntry> edits);
  Error Assign(std::span<const EditListEntry> edits) { return Replace(0, size(), edits); }
  Error Insert(size_t index, EditListEntry edit) { return Replace(index, 0, {&edit, 1}); }
  Error Append(EditListEntry edit) { return Insert(size(), edit); }
  void Erase(size_t index, size_t count = 1) { Replace(index, count, {}); }
  void Set(size_t index, EditListEntry edit) { Replace(index, 1, {&edit, 1}); }

  /// Makes `time` the start of an edit: at the end of the list one without length, and past the end one that follows
  /// a new empty edit. kInvalidTime for a negative time.
  Result<EditSplit> SplitAt(TimeValue time, const TimeLines& lines);
  /// Undoes a split. Undo the later of two first.
  void Merge(EditSplit split);

  /// Drops edits without length, joins those that continue each other, and drops an empty edit at the end. Answers
  /// by how much that last step shortened the list.
  TimeValue Compact(const TimeLines& lines);

  // These change the edits from index `first` up to `last`.

  void MultiplyRates(size_t first, size_t last, Fixed factor);
  /// Makes them last exactly `newDuration` together, each playing the same media as before.
  void Stretch(size_t first, size_t last, TimeValue newDuration);

  /// Converts the durations to another movie scale.
  void Rescale(TimeScale from, TimeScale to);

 private:
  /// The edits, for changing them.
  Buffer<EditListEntry>& Changing() {
    cursor_ = {};
    return edits_;
  }

  Buffer<EditListEntry> edits_;
  mutable EditPlace cursor_ = {};
};

}  // namespace hvml::media

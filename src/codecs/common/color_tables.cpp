/*
 * Keeps an image's colour table and the index table made from it, and avoids fetching or locking
 * either more often than needed. An index table is locked while it is held, and letting go leaves
 * the unlocking to a queued task, so that a new hold soon afterwards finds it still locked.
 */
#include "codecs/common/color_tables.h"

#include <algorithm>

namespace hvml::codecs {

Error ImageColors::Update(ImageDescriptionHandle description) {
  if (table_ && Matches(description)) return Error::kNone;
  id_ = (*description)->colorTableId;
  depth_ = (*description)->depth;
  return GetDescriptionColorTable(description, table_.Out());
}

bool ImageColors::Matches(ImageDescriptionHandle description) const {
  if (id_ != (*description)->colorTableId || depth_ != (*description)->depth) return false;
  if (id_ != kColorTableFollows) return true;

  constexpr size_t kSeedBytes = sizeof(ColorLookupTable::seed);
  const ByteView held = BytesOf(table_.Get());
  const ByteView whole = BytesOf(description);
  // The description must be long enough to contain a table of the held size behind its fixed part.
  if (held.size() < kSeedBytes || whole.size() < sizeof(ImageDescription) + held.size()) return false;
  const ByteView stored = whole.subspan(sizeof(ImageDescription), held.size());
  // The seed is left out, so tables with equal colours match even if their seeds differ.
  return std::ranges::equal(held.subspan(kSeedBytes), stored.subspan(kSeedBytes));
}

Error IndexTableUse::Acquire(ColorTableHandle source) {
  // The lock belongs to the old table, so it must go before table_ is replaced.
  Unlock();
  uint16_t outcome = 0;
  const Error result = AcquireColorIndexTable(source, nullptr, &table_, 0, &outcome);
  if (Failed(result)) table_ = nullptr;
  converts_ = outcome & kIndexTableConverts;
  if (held_) Lock();
  return result;
}

void IndexTableUse::Release() {
  // The task points back to this object, so it is taken off the queue before the table goes.
  DequeueMediaProcessTask.KeepingError(&task_);
  Unlock();
  if (table_) ReleaseColorIndexTable(std::exchange(table_, nullptr));
}

void IndexTableUse::Hold() {
  held_ = true;
  Lock();
}

void IndexTableUse::LetGo() {
  held_ = false;
  if (locked_) QueueMediaProcessTask.KeepingError(&task_);
}

void IndexTableUse::RunUnlockTask(MediaProcessTask* task) {
  IndexTableUse& use = *static_cast<UnlockTask*>(task)->owner;
  // A Hold may have come after the task was queued, and then the lock has to stay.
  if (!use.held_) use.Unlock();
}

void IndexTableUse::Lock() {
  if (table_ && !locked_) locked_ = !Failed(LockColorIndexTable(table_, true));
}

void IndexTableUse::Unlock() {
  // The exchange lets a single caller see true, so a lock is undone once even if the task and
  // another call meet here.
  if (locked_.exchange(false)) LockColorIndexTable(table_, false);
}

}  // namespace hvml::codecs

/*
 * Draws frames at once or from a time callback, and reports them to their completion routines. A
 * scheduled frame passes from Reserve through Submit into pending_, and one callback is armed for
 * the oldest there; DrawIfDue takes it out, draws it and has SettleTimer arm the next. The lock
 * guards the shared state but is let go to call hooks and completion routines, so the queue may
 * have changed afterwards. Threads inside are listed as visits, which lets Flush wait for them.
 */
#include "codecs/common/frame_queue.h"

#include "codecs/common/band.h"
#include "hvml/codec_services.h"
#include "hvml/library.h"
#include "support/geometry.h"

namespace hvml::codecs {

using Guard = CriticalSection::Guard;
using Unguard = CriticalSection::Unguard;

class FrameQueue::Visit : Pinned {
 public:
  explicit Visit(FrameQueue& queue) : queue_(queue) {
    Guard guard(queue_.lock_);
    next = std::exchange(queue_.visits_, this);
  }

  ~Visit() {
    Guard guard(queue_.lock_);
    Visit** link = &queue_.visits_;
    while (*link != this) link = &(*link)->next;
    *link = next;
  }

  const DWORD thread = GetCurrentThreadId();
  Visit* next;
  bool isWaiting = false;  ///< For the others in turn: its frame is drawn, and its report has led to a flush.

 private:
  FrameQueue& queue_;
};

FrameQueue::~FrameQueue() {
  // Without a callback no frame was ever queued. Otherwise the flush comes first, so that no
  // queued frame is left to be drawn once the callback is gone.
  if (!callback_) return;
  Flush();
  DisposeTimeCallback.KeepingError(callback_);
}

Result<int> FrameQueue::Reserve(const DecompressParams& params) {
  Frame frame = {
      .queue = this,
      .taken = true,
      .sequence = params.sequence,
      .completion = params.completion,
      .destination = params.destination,
      .drawnArea = Intersection(params.destinationRect, params.destination.bounds),
      .shieldsCursor = (params.conditions & kBandShieldsCursor) != 0,
  };
  if (!IsScheduled(params)) {
    frames_[kImmediateSlot] = frame;
    return kImmediateSlot;
  }

  const FrameTimeRecord& when = *params.frameTime;
  frame.trigger = when.rate < 0 ? kTriggerBackwards : kTriggerForwards;
  frame.time = static_cast<int32_t>(when.value);
  frame.timeScale = when.scale;
  if (!callback_) callback_ = MakeTimeCallback.KeepingError(when.timeBase, kCallbackAtTime | kCallbackDeferred);
  if (!callback_) return policy_.withoutCallback;

  // Slots are used in rotation, so that a late firing for a dropped frame does not find a new frame in its slot.
  Guard guard(lock_);
  for (int tried = 0; tried < kScheduledSlots; ++tried) {
    lastTaken_ = (lastTaken_ + 1) % kScheduledSlots;
    if (frames_[lastTaken_].taken) continue;
    frames_[lastTaken_] = frame;
    return lastTaken_;
  }
  return Error::kCodecQueueFull;
}

Error FrameQueue::Submit(int slot) {
  if (slot == kImmediateSlot) {
    const bool callerWaits = !frames_[slot].completion;
    Visit visit(*this);
    Draw(frames_[slot]);
    if (callerWaits) WaitForOthers();
    return Error::kNone;
  }

  Guard guard(lock_);
  pending_[pendingCount_++] = &frames_[slot];
  // Only a frame that is next in line needs the timer now. Behind others, or while one is being
  // drawn, it waits for a later round of SettleTimer.
  timerIsStale_ |= NextDue() == &frames_[slot];
  return SettleTimer(&frames_[slot]);
}

bool FrameQueue::IsBusy() {
  YieldToSystem();
  return HasOtherVisitors();
}

void FrameQueue::Flush() {
  if (!callback_) return;
  Guard guard(lock_);

  // Taken out at once, so that none of them starts while this waits; reported after the frame that is being drawn.
  const std::array<Frame*, kScheduledSlots> dropped = pending_;
  const int count = std::exchange(pendingCount_, 0);
  {
    Unguard unguard(lock_);
    WaitForOthers();
  }
  for (Frame* frame : std::span(dropped).first(count)) Discard(*frame);

  // A flush lets go of the codec's resources even if it does not hold them.
  if (!settling_ && pendingCount_ == 0) holding_ = true;
  timerIsStale_ = true;
  SettleTimer();
}

void FrameQueue::DropNewest() {
  Guard guard(lock_);
  if (pendingCount_ == 0) return;
  Discard(TakePending(pendingCount_ - 1));
  SettleTimer();
}

void FrameQueue::FrameIsDue(TimeCallback, Word word) {
  Frame* frame = FromWords<Frame*>(word);
  frame->queue->DrawIfDue(*frame);
}

void FrameQueue::DrawIfDue(Frame& frame) {
  Visit visit(*this);
  Guard guard(lock_);
  // A firing may come late, when its frame has been flushed or another is being drawn.
  if (NextDue() != &frame) return;

  // The slot stays taken until the drawing ends, so Reserve cannot hand it out, and drawing_ makes
  // NextDue null, so no other scheduled frame starts meanwhile.
  TakePending(0);
  drawing_ = true;
  {
    Unguard unguard(lock_);
    Draw(frame);
  }
  drawing_ = false;
  frame.taken = false;
  timerIsStale_ = true;
  SettleTimer();
}

void FrameQueue::Draw(const Frame& queued) {
  const int slot = SlotOf(queued);
  Frame frame = queued;  // The completion routine may reuse the immediate slot.
  if (!LockDestination(frame)) {
    hooks_.drop(codec_, slot, Drop::kDestinationLost);
    return ReportLoss(frame);
  }
  hooks_.draw(codec_, slot, frame.destination);
  ReportBand(frame.sequence, Error::kNone, kFrameDone | kCompletionUnlocks, frame.completion);
}

bool FrameQueue::LockDestination(Frame& frame) {
  if (!frame.sequence) return true;
  // Noted first, because locking may replace the map. A moved destination still serves if it has
  // this depth and holds the whole drawn area; an area 320 wide does not fit bounds of 300, and
  // the frame is lost.
  const int16_t depth = frame.destination.pixelSize;
  const Error outcome =
      LockSequenceDestination(frame.sequence, &frame.destination, frame.shieldsCursor ? kLockShieldsCursor : 0u);
  if (Failed(outcome) && outcome != Error::kDestinationMoved) return false;
  return frame.destination.pixelSize == depth &&
         Intersection(frame.drawnArea, frame.destination.bounds) == frame.drawnArea;
}

void FrameQueue::ReportLoss(const Frame& frame) const {
  constexpr uint16_t kFlags = kFrameDone | kCompletionUnlocks;
  if (!policy_.flushesChainItself) {
    return ReportBand(frame.sequence, Error::kFailed, kFlags | kCompletionFlushesChain, frame.completion);
  }
  ReportBand(frame.sequence, Error::kFailed, kFlags, frame.completion);
  SequenceId first = nullptr;
  if (!Failed(GetChainedSequence(frame.sequence, &first, ChainLink::kFirst))) FlushSequence(first);
}

void FrameQueue::WaitForOthers() {
  const auto markWaiting = [this](bool isWaiting) {
    Guard guard(lock_);
    for (Visit* visit = visits_; visit; visit = visit->next) {
      if (visit->thread == GetCurrentThreadId()) visit->isWaiting = isWaiting;
    }
  };
  markWaiting(true);
  while (HasOtherVisitors()) YieldToSystem();
  markWaiting(false);
}

bool FrameQueue::HasOtherVisitors() {
  Guard guard(lock_);
  for (const Visit* visit = visits_; visit; visit = visit->next) {
    // A thread's own visits do not count, or a flush from inside a completion routine would wait
    // for itself. Nor do waiting ones, or two threads that flush from within their visits would
    // wait for each other.
    if (visit->thread != GetCurrentThreadId() && !visit->isWaiting) return true;
  }
  return false;
}

FrameQueue::Frame& FrameQueue::TakePending(int index) {
  Frame& frame = *pending_[index];
  std::shift_left(pending_.begin() + index, pending_.begin() + pendingCount_--, 1);
  timerIsStale_ |= index == 0;
  return frame;
}

void FrameQueue::Discard(Frame& frame) {
  {
    Unguard unguard(lock_);
    hooks_.drop(codec_, SlotOf(frame), Drop::kFlushed);
    ReportBand(frame.sequence, Error::kFailed, kFrameDone, frame.completion);
  }
  // Freed last, because the drop hook may still use what the codec keeps for this slot.
  frame.taken = false;
}

/// Brings the time callback and the codec's resources in line with the queue. That means calling out, during which the
/// queue may change again; so one thread at a time does it, for all of them, until nothing has changed.
Error FrameQueue::SettleTimer(const Frame* submitted) {
  // The call that is already settling sees timerIsStale_ in its loop, under the lock, and does the
  // work for this one too.
  if (settling_) return Error::kNone;
  ScopedValue settling(settling_, true);

  Error result = Error::kNone;
  while (std::exchange(timerIsStale_, false)) {
    Frame* next = NextDue();
    const Error armed = SetTimer(next, pendingCount_ > 0 || drawing_);
    // A failure matters only if the frame is still next. Taking it out marks the timer stale
    // again, so the loop goes on to the following frame.
    if (!Failed(armed) || NextDue() != next) continue;

    TakePending(0);
    // The codec reports a frame whose Submit fails; any other was accepted earlier, and so is
    // reported here.
    if (next == submitted) {
      next->taken = false;
      result = armed;
    } else {
      Discard(*next);
    }
  }
  return result;
}

Error FrameQueue::SetTimer(const Frame* next, bool holds) {
  const bool held = std::exchange(holding_, holds);
  // Copied under the lock, since the slot may be freed and reused once that is let go.
  const Frame due = next ? *next : Frame{};
  Unguard unguard(lock_);

  CancelTimeCallback.KeepingError(callback_);
  // Resources are held before the callback is armed, so that they are ready when it fires.
  if (holds != held) hooks_.hold(codec_, holds);
  if (!next) return Error::kNone;
  return ScheduleTimeCallback.KeepingError(callback_, FrameIsDue, ToWords(next), due.trigger, due.time, due.timeScale);
}

}  // namespace hvml::codecs

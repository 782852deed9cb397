// Draws a decompressor's frames: at once, or on the clock's thread when their time comes.
//
// The queue locks the destination, reports every frame exactly once, and allocates nothing per frame. A frame is known
// by its slot, and the codec keeps whatever it needs to draw it in an array of FrameQueue::kSlots of its own:
//
//   const int slot = TRY(queue.Reserve(params));
//   jobs[slot] = ...;
//   return queue.Submit(slot);
//
// It calls these members of the codec, of which only the first is required. None is called with the queue's lock held,
// and each may be called on the clock's thread.
//
//   void DrawFrame(int slot, const PixelMapRecord& destination);
//   void DropFrame(int slot, FrameQueue::Drop why);
//   void HoldResources();     // Before the first of a run of scheduled frames,
//   void ReleaseResources();  // and after the last.
//
// Destroying the queue flushes it, so declare it after every member that these use.
#pragma once

#include <array>

#include "core/critical_section.h"
#include "hvml/codec_records.h"
#include "hvml/time_bases.h"
#include "support/result.h"

namespace hvml::codecs {

struct FrameQueuePolicy {
  Error withoutCallback = Error::kCodecQueueFull;  ///< The answer when the frame's time base gives no callback.
  /// A frame whose destination cannot be locked flushes the chain of sequences. Either the codec does that itself, or
  /// it asks the manager to in its report.
  bool flushesChainItself = false;
};

class FrameQueue : Pinned {
 public:
  static constexpr int kScheduledSlots = 30;
  static constexpr int kImmediateSlot = kScheduledSlots;
  static constexpr int kSlots = kScheduledSlots + 1;

  enum class Drop { kFlushed, kDestinationLost };

  template <typename Codec>
  explicit FrameQueue(Codec& codec, FrameQueuePolicy policy = {})
      : codec_(&codec), hooks_(HooksOf<Codec>()), policy_(policy) {}
  ~FrameQueue();

  /// Takes a slot for a band, which is scheduled if it has a frame time and no routine for progress or data.
  /// Error::kCodecQueueFull when none is free. Submit must follow.
  Result<int> Reserve(const DecompressParams& params);

  /// Draws the frame, or queues it. After an error, here or in Reserve, the frame is still the codec's to report.
  Error Submit(int slot);

  static bool IsScheduled(const DecompressParams& params) {
    return params.frameTime && !params.progress && !params.dataLoading;
  }

  /// Whether another thread is drawing a frame, after giving it a turn.
  bool IsBusy();

  /// Waits for a frame that is being drawn, then drops all that are queued.
  void Flush();

  /// Drops the frame that was queued last.
  void DropNewest();

 private:
  struct Hooks {
    void (*draw)(void* codec, int slot, const PixelMapRecord& destination);
    void (*drop)(void* codec, int slot, Drop why);
    void (*hold)(void* codec, bool holds);
  };

  struct Frame {
    FrameQueue* queue;
    bool taken;
    SequenceId sequence;
    CompletionRecord completion;
    PixelMapRecord destination;
    Rect drawnArea;
    bool shieldsCursor;
    TimeTrigger trigger;
    int32_t time;
    int32_t timeScale;
  };

  /// A thread's stay inside the queue, for which others wait.
  class Visit;

  template <typename Codec>
  static Hooks HooksOf();

  static void FrameIsDue(TimeCallback callback, Word frame);
  void DrawIfDue(Frame& frame);
  void Draw(const Frame& frame);
  static bool LockDestination(Frame& frame);
  void ReportLoss(const Frame& frame) const;
  void WaitForOthers();
  bool HasOtherVisitors();

  // These are called with the lock held, and let go of it to call out.
  void Discard(Frame& frame);
  Error SettleTimer(const Frame* submitted = nullptr);
  Error SetTimer(const Frame* next, bool holds);

  Frame& TakePending(int index);
  Frame* NextDue() const { return pendingCount_ > 0 && !drawing_ ? pending_[0] : nullptr; }
  int SlotOf(const Frame& frame) const { return static_cast<int>(&frame - frames_.data()); }

  void* const codec_;
  const Hooks hooks_;
  const FrameQueuePolicy policy_;
  TimeCallback callback_ = nullptr;

  CriticalSection lock_;
  std::array<Frame, kSlots> frames_{};
  std::array<Frame*, kScheduledSlots> pending_{};  ///< Oldest first.
  int pendingCount_ = 0;
  int lastTaken_ = 0;
  Visit* visits_ = nullptr;
  bool drawing_ = false;  ///< A scheduled frame.
  bool timerIsStale_ = false;
  bool settling_ = false;
  bool holding_ = false;
};

template <typename Codec>
FrameQueue::Hooks FrameQueue::HooksOf() {
  return {
      .draw = [](void* codec, int slot,
                 const PixelMapRecord& map) { static_cast<Codec*>(codec)->DrawFrame(slot, map); },
      .drop =
          []([[maybe_unused]] void* codec, [[maybe_unused]] int slot, [[maybe_unused]] Drop why) {
            if constexpr (requires { &Codec::DropFrame; }) static_cast<Codec*>(codec)->DropFrame(slot, why);
          },
      .hold =
          []([[maybe_unused]] void* codec, [[maybe_unused]] bool holds) {
            if constexpr (requires { &Codec::HoldResources; }) {
              holds ? static_cast<Codec*>(codec)->HoldResources() : static_cast<Codec*>(codec)->ReleaseResources();
            }
          },
  };
}

}  // namespace hvml::codecs

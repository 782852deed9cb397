// The frames that are on their way from the media's data to the screen, in the order in which they play.
#pragma once

#include "core/critical_section.h"
#include "hvml/codec_records.h"
#include "hvml/samples.h"
#include "hvml/time_bases.h"
#include "support/buffer.h"
#include "support/bytes.h"

namespace hvml::video_handler {

inline constexpr int32_t kChunkHeaderBytes = 16;

/// Where a chunk is read to: a buffer of the cache, or memory of the codec's that is laid out like one.
struct ChunkBuffer {
  int32_t chunk = 0;
  Handle cached = nullptr;
  uint8_t* codecBlock = nullptr;

  /// A buffer of the cache that is not locked may be purged, and then given to another chunk.
  bool IsGone() const { return !Start() || Header().chunk != chunk; }
  bool IsLoaded() const { return !IsGone() && Header().state == kChunkRead; }

  ChunkBufferHeader& Header() const { return *reinterpret_cast<ChunkBufferHeader*>(Start()); }
  uint8_t* Data() const { return Start() + kChunkHeaderBytes; }
  uint8_t* Start() const { return cached ? cached.Data() : codecBlock; }

  friend bool operator==(const ChunkBuffer&, const ChunkBuffer&) = default;
};

class FrameReports;

struct ScheduledFrame {
  int32_t sample;
  int32_t descriptionIndex;
  ChunkBuffer buffer;
  int32_t offsetInChunk;
  int32_t size;

  int32_t editIndex;
  TimeValue time;  ///< With the duration: as much of the sample as lies in its edit.
  TimeValue duration;
  TimeValue wholeTime;
  TimeValue wholeDuration;

  bool key;
  bool boundary;   ///< The codec cannot simply go on to this frame; a service has to draw it, or decode it unseen.
  bool afterWrap;  ///< It belongs to the next round of a loop.

  bool inCodec;   ///< Handed to the codec, or to a dependant, which has yet to report on it.
  bool finished;  ///< Decoded, or passed over.
  bool hidden;    ///< Decoded into the image buffer rather than onto the screen.
  bool lent;      ///< A dependant shows it already, and reports only when it lets go.

  /// Guarded by `reports`.
  struct {
    FrameReports* reports;
    bool awaited;
    Error result;
    uint16_t flags;
    ScheduledFrame* next;
  } report;

  ByteView Bytes() const { return {buffer.Data() + offsetInChunk, static_cast<size_t>(size)}; }
  TimeValue End() const { return time + duration; }
  bool Covers(TimeValue moment) const { return moment >= time && moment < End(); }
};

/// Carries the codec's reports from the thread on which it draws to the handler's, which alone acts on them.
class FrameReports : Pinned {
 public:
  /// Of the reports that come through the record, the first that ends the frame counts.
  CompletionRecord Await(ScheduledFrame& frame) {
    CriticalSection::Guard guard(lock_);
    frame.report = {.reports = this, .awaited = true};
    return {Completed, &frame};
  }

  void Post(ScheduledFrame& frame, Error result, uint16_t flags = kFrameDone) {
    CriticalSection::Guard guard(lock_);
    if (!frame.report.awaited) return;
    frame.report = {.reports = this, .result = result, .flags = flags};
    *std::exchange(end_, &frame.report.next) = &frame;
  }

  /// The frame of the oldest report, or null.
  ScheduledFrame* Take() {
    CriticalSection::Guard guard(lock_);
    ScheduledFrame* frame = first_;
    if (frame) first_ = frame->report.next;
    if (!first_) end_ = &first_;
    return frame;
  }

 private:
  static void Completed(Error result, uint16_t flags, void* refCon) {
    auto& frame = *static_cast<ScheduledFrame*>(refCon);
    const bool ends = Failed(result) || flags & kDestinationDone;
    if (ends && frame.report.reports) frame.report.reports->Post(frame, result, flags);
  }

  CriticalSection lock_;
  ScheduledFrame* first_ = nullptr;
  ScheduledFrame** end_ = &first_;
};

/// A queue of fixed capacity, in which a frame keeps its address. What answers a frame answers null when there is none.
class FrameRing {
 public:
  struct Iterator {
    const FrameRing* ring;
    ScheduledFrame* frame;

    ScheduledFrame& operator*() const { return *frame; }
    void operator++() { frame = ring->Next(*frame); }
    bool operator==(const Iterator&) const = default;
  };

  Iterator begin() const { return {this, First()}; }
  Iterator end() const { return {this, nullptr}; }

  size_t Capacity() const { return slots_.size(); }
  bool IsEmpty() const { return count_ == 0; }
  bool IsFull() const { return count_ == Capacity(); }

  /// For an empty ring. After a failure it has no room at all.
  bool SetCapacity(size_t capacity) {
    slots_.Clear();
    first_ = 0;
    return slots_.Resize(capacity);
  }

  ScheduledFrame* First() const { return At(0); }
  ScheduledFrame* Last() const { return At(count_ - 1); }
  ScheduledFrame* Next(const ScheduledFrame& frame) const { return At(PlaceOf(frame) + 1); }
  ScheduledFrame* Previous(const ScheduledFrame& frame) const { return At(PlaceOf(frame) - 1); }

  template <typename Predicate>
  ScheduledFrame* Find(Predicate matches) const {
    for (ScheduledFrame& frame : *this) {
      if (matches(frame)) return &frame;
    }
    return nullptr;
  }

  void Append(const ScheduledFrame& frame) {
    assert(!IsFull());
    ++count_;
    *Last() = frame;
  }

  void Remove(const ScheduledFrame& firstOrLast) {
    if (&firstOrLast == First()) first_ = (first_ + 1) % Capacity();
    --count_;
  }

 private:
  ScheduledFrame* At(size_t place) const { return place < count_ ? &slots_[(first_ + place) % Capacity()] : nullptr; }
  size_t PlaceOf(const ScheduledFrame& frame) const {
    return (&frame - slots_.data() + Capacity() - first_) % Capacity();
  }

  mutable Buffer<ScheduledFrame> slots_;
  size_t first_ = 0;
  size_t count_ = 0;
};

}  // namespace hvml::video_handler

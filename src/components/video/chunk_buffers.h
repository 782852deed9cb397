// Getting at the bytes of samples, and giving their memory back.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// What becomes of a chunk's data when no frame needs it any more.
enum class Leftovers { kDiscard, kKeep };

struct SampleLocation {
  ChunkRecord chunk;
  int32_t offsetInChunk;
  int32_t size;
};

Result<SampleLocation> LocateSample(const Handler& video, int32_t sample);

/// A locked buffer with the sample's chunk, whose read has at least been started.
Result<ChunkBuffer> StartReading(Handler& video, const SampleLocation& sample, const ReadScheduleRecord& when);

/// Waits for the buffer's read; fails if the data is not there afterwards.
Error FinishReading(Handler& video, const ChunkBuffer& buffer);

/// Keeps a buffer where it is, or lets the memory manager purge it.
void Pin(const ChunkBuffer& buffer);
void Unpin(Handler& video, const ChunkBuffer& buffer);

/// Does nothing while a scheduled frame uses the buffer. A read that is still under way is cancelled.
void LetGo(Handler& video, const ChunkBuffer& buffer, Leftovers leftovers);

bool HoldsCodecMemory(const Handler& video);

/// Frees the data that was left in the cache in case it should be wanted again.
void PurgeSpareChunks(Handler& video);

/// Ends every read of a chunk.
void ChunkReadCompleted(void* data, void* handler, Error outcome);

/// The bytes of one sample for the length of a scope, read without regard to the schedule.
class SampleData : Pinned {
 public:
  explicit SampleData(Handler& video) : video_(video) {}
  ~SampleData();

  Error Read(int32_t sample);

  ByteView Bytes() const { return bytes_; }
  int32_t DescriptionIndex() const { return location_.chunk.descriptionIndex; }
  bool IsFromCache() const { return static_cast<bool>(cached_.cached); }

 private:
  bool TakeFromCache();
  Error ReadAlone();

  Handler& video_;
  SampleLocation location_{};
  ByteView bytes_;

  // The bytes are in one of these.
  ChunkBuffer cached_;
  uint8_t* codecBlock_ = nullptr;
  OwnedHandle own_;
};

}  // namespace hvml::video_handler

// The buffers of the chunk cache, out of which the channel plays: their header, their reading and their return.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

inline constexpr int32_t kChunkHeaderBytes = 92;

struct SoundChunkHeader : LentChunkHeader {
  int32_t fileOffset;
  int32_t frameCount;
  SoundRate sampleRate;
  int32_t descriptionIndex;
  int16_t dataReferenceIndex;
  bool preloaded;   ///< And not played since.
  Error readError;  ///< Of a read that has failed; the buffer is then never played.
  SampleForm form;
  int32_t playedPacketBytes;  ///< What the channel reads for a packet, whatever the description claims.

  uint8_t* Samples() { return reinterpret_cast<uint8_t*>(this) + kChunkHeaderBytes; }
  /// Safe on any thread.
  bool IsLoaded() { return std::atomic_ref(state).load() == kChunkRead; }
};
static_assert(sizeof(SoundChunkHeader) <= kChunkHeaderBytes);

inline SoundChunkHeader& HeaderOf(Handle buffer) { return *buffer.Data<SoundChunkHeader>(); }

/// Whether an ExtendedSoundHeader can describe the samples.
constexpr bool FitsExtendedHeader(const SampleForm& form) {
  return form.format == kSoundRaw || (IsSigned(form.format) && form.sampleSize == 8);
}

/// One loan of a chunk's buffer, whose frames are, or will arrive, in the order of playing by the track time `due`.
Result<Handle> BorrowChunk(Handler& sound, int32_t chunk, int32_t due);

/// Gives the cache back the buffers whose loans have all ended.
void ReclaimBuffers(Handler& sound);

/// If the buffer's read is pending, has its data handler do the reads that it was holding.
void FinishHeldReads(const Handler& sound, Handle buffer);

void ChunkReadCompleted(void* data, void* handler, Error outcome);

Error RecordDataHandler(Handler& sound, int16_t index, ComponentInstance dataHandler);
int32_t GetChunkData(Handler& sound, int32_t chunk, Handle* buffer, int32_t size);
int32_t CopySampleBytes(Handler& sound, Handle data, int32_t sample, int32_t sampleCount, const ChunkRecord* chunk,
                        int32_t offsetInChunk, int32_t offsetInHandle, int32_t size);
// These two spare a buffer that is lent.
Error UnlockChunkHandle(Handler& sound, Handle buffer);
Error ReleaseChunkHandle(Handler& sound, Handle buffer);

Error PreloadRange(Handler& sound, int32_t time, int32_t duration, uint32_t flags);
Error ReleasePreload(Handler& sound);

}  // namespace hvml::sound_handler

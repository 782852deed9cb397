// The calls that read chunks into the cache, and decide how long they stay.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

Error CreateChunkCache(Handler& handler);
Error DisposeChunkCache(Handler& handler);
Error SetChunkCacheCount(Handler& handler, int32_t chunkCount);
Error SetCacheMode(Handler& handler, uint16_t mode);
Error SetChunkReadParameters(Handler& handler, int32_t headerSize, DataCompletionRoutine* completion, void* refCon);
Error GetCacheList(const Handler& handler, Handle* list);

int32_t GetChunkData(Handler& handler, int32_t chunk, Handle* buffer, int32_t size);
int32_t ScheduleChunkRead(Handler& handler, int32_t chunk, Handle* buffer, int32_t* size,
                          const ReadScheduleRecord* schedule);
int32_t CopySampleBytes(Handler& handler, Handle data, int32_t sample, int32_t sampleCount, const ChunkRecord* chunk,
                        int32_t offsetInChunk, int32_t offsetInHandle, int32_t size);

Error UnlockChunkHandle(Handle buffer);
Error PurgeChunkHandle(Handle buffer);
Error MakeChunkPurgeable(Handle buffer);
Error ReleaseChunkHandle(Handler& handler, Handle buffer);
Error ForgetChunkHandle(Handler& handler, Handle buffer);

// Both tests matter: the handle may be null, or it may exist with no data pointer, as a purged
// handle does.
inline bool HoldsData(Handle buffer) { return buffer && buffer.Data(); }

// These are for a buffer that holds data.
inline ChunkBufferHeader& ChunkHeaderOf(Handle buffer) { return *buffer.Data<ChunkBufferHeader>(); }
// Reads the state through the header at the front of the block, so HoldsData must have been true
// first.
inline bool IsPending(Handle buffer) { return ChunkHeaderOf(buffer).state == kChunkNotRead; }
// The bytes start right after the header: with a headerSize of 32 they begin 32 bytes into the
// block. The distance comes from the handler as it is now, not from the buffer, so it must match
// the size the buffer was laid out with.
inline uint8_t* ChunkBytesOf(const Handler& handler, Handle buffer) {
  return buffer.Data() + handler.chunkReading.headerSize;
}

}  // namespace hvml::standard_handler

// The sample table and the chunk cache of the standard media handler, for the handlers that are built on it.
//
// The standard handler sends these calls to its target whenever it needs them itself, so a derived handler may replace
// any one of them.
#pragma once

#include "hvml/data_handlers.h"
#include "hvml/media_handlers.h"

namespace hvml {

// The standard handler's own records, which others only pass along.
struct ChunkCache;
struct DataReferenceTable;
struct SampleTable;

// What the calls that fetch a chunk answer, unless it is a widened Error.
inline constexpr int32_t kChunkBufferMade = 0;  ///< A new buffer; for ScheduleChunkRead, its read has been started.
inline constexpr int32_t kChunkLoaded = 1;
inline constexpr int32_t kChunkPending = 2;

/// What CopySampleBytes answers when the caller has to read the bytes itself.
inline constexpr int32_t kSampleBytesNotCached = 1;

/// What LookupShadowSyncPair finds in a table without any pairs.
inline constexpr int16_t kNoShadowPairs = -1;

/// As the last chunk of a range.
inline constexpr int32_t kLastChunk = -1;

enum ChunkCacheMode : uint16_t {
  kChunkCacheLimited = 0x1,  ///< Reuse 255 buffers, for as long as they suffice.
};

/// What LoadChunksWithFlags does to the buffers of a range.
enum ChunkRangeFlags : uint16_t {
  kChunksPurge = 0x001,
  kChunksMakePurgeable = 0x002,  ///< With kChunksPurge: purge only those that are purgeable.
  kChunksMakeUnpurgeable = 0x004,
  kChunksLock = 0x008,
  kChunksUnlock = 0x010,
  kChunksFinishReads = 0x020,
  kChunksKeep = 0x040,     ///< Make unpurgeable and set kChunkKept.
  kChunksRelease = 0x080,  ///< Make purgeable and clear kChunkKept.
  kChunksClearCounted = 0x100,
  kChunksForce = 0x200,  ///< Purge locked buffers too.
};

/// Told of a chunk whose pending read was cancelled.
using ChunkCancelledRoutine = void(int32_t chunk, void* refCon);

namespace media_handler {

// Bookkeeping: the standard handler announces what it is going to work with.

/// Tells the handler of the sample table that it is to keep; it disposes of the one it had.
inline constexpr ComponentCall<0x201, Error(SampleTable* table)> AdoptSampleTable;
/// Tells the handler of the chunk cache that it is to keep; it disposes of the one it had.
inline constexpr ComponentCall<0x202, Error(ChunkCache* cache)> AdoptChunkCache;
/// Records the data handler of data reference `index`. kBadDataReferenceIndex for one that is not there.
inline constexpr ComponentCall<0x203, Error(int16_t index, ComponentInstance dataHandler)> RecordDataHandler;
/// Tells the handler of the data reference table that it is to keep; it disposes of the one it had.
inline constexpr ComponentCall<0x204, Error(DataReferenceTable* table)> AdoptDataReferenceTable;

// The sample table and its stored form.

/// Makes an empty table for the caller. kOutOfMemory, or kBadParameter without a place for it.
inline constexpr ComponentCall<0x301, Error(SampleTable** table)> NewSampleTable;
/// Frees a table, the handler's own among them. kNoSampleTable for null.
inline constexpr ComponentCall<0x302, Error(SampleTable* table)> DisposeSampleTable;
/// Writes the table, with its descriptions in file order, as one 'stbl' atom. kNoSampleTable for null.
inline constexpr ComponentCall<0x319, Error(AtomWriteStream* stream, SampleTable* table)> WriteSampleTableAtoms;
/// Replaces the handler's table with the 'stbl' atom that the stream stands at; the old format too.
inline constexpr ComponentCall<0x31A, Error(AtomReadStream* stream, Word unused)> ReadSampleTableAtoms;
/// Converts what follows the description's header, which is in host order during both calls.
inline constexpr ComponentCall<0x326, Error(Handle description)> DescriptionToHostOrder;
/// The other way round. The standard handler serves neither; a derived one whose descriptions hold more does.
inline constexpr ComponentCall<0x327, Error(Handle description)> DescriptionToFileOrder;

// Lookups.

/// How many samples the table lists. This and the lookups below answer kNoSampleTable while there is no table.
inline constexpr ComponentCall<0x30F, Error(int32_t* count)> SampleCountInTable;
/// How many chunks the table lists.
inline constexpr ComponentCall<0x304, Error(int32_t* count)> ChunkCountInTable;
/// How many sample descriptions the table holds.
inline constexpr ComponentCall<0x30C, Error(int32_t* count)> DescriptionCountInTable;
/// The sample that plays at a media time. kInvalidTime outside the media.
inline constexpr ComponentCall<0x305, Error(int32_t time, SampleTimeRecord* found)> LookupTime;
/// The start and duration of a sample. kBadSampleNumber for one that is not there.
inline constexpr ComponentCall<0x306, Error(int32_t sample, SampleTimeRecord* found)> LookupSampleNumber;
/// The chunk that holds a sample. kBadSampleNumber for one that is not there.
inline constexpr ComponentCall<0x307, Error(int32_t sample, ChunkRecord* found)> LookupSampleChunk;
/// A chunk's first sample, sample count and description. kBadChunkNumber for one that is not there.
inline constexpr ComponentCall<0x308, Error(int32_t chunk, ChunkRecord* found)> LookupChunk;
/// The sync samples round `sample`. One that is a sync sample is its own `previous` forwards, its own `next` backwards.
inline constexpr ComponentCall<0x309, Error(int32_t sample, int16_t forward, int32_t* previous, int32_t* next,
                                            int16_t* isSync)>
    LookupSyncSamples;
/// Like LookupSyncSamples, over the samples that have a shadow. `*found` is 1, 0 or kNoShadowPairs.
inline constexpr ComponentCall<0x31E, Error(int32_t sample, int16_t forward, int16_t* found, int32_t* shadow,
                                            int32_t* previous, int32_t* next)>
    LookupShadowSyncPair;
/// The first sample of the nearest run whose description is not `descriptionIndex` (0: that of `sample`). Without one,
/// the number after the last sample forwards and 0 backwards.
inline constexpr ComponentCall<0x30B, Error(int32_t sample, int32_t descriptionIndex, int16_t forward, int32_t* change)>
    NextDescriptionChange;
/// The table's own handle, not a copy.
inline constexpr ComponentCall<0x30E, Error(int32_t index, Handle* description)> GetDescriptionHandle;
/// The bytes of `count` samples from `first`. kBadSampleNumber, or kBadParameter for a count below 1.
inline constexpr ComponentCall<0x310, Error(int32_t first, int32_t count, int32_t* size)> SizeOfSamples;
/// Where a chunk lies in its data, and its bytes; either result may be null. kBadChunkNumber.
inline constexpr ComponentCall<0x311, Error(int32_t chunk, int32_t* size, int32_t* offset)> ChunkOffsetAndSize;
/// The longest distance from one sync sample to the next; 0 when all are sync samples.
inline constexpr ComponentCall<0x312, Error(int32_t* largestGap)> ScanSyncTable;
/// The start of the sync sample at or before `time`; 0 for time 0.
inline constexpr ComponentCall<0x316, Error(int32_t time, int32_t* syncTime)> SyncSampleTimeInTable;
/// The bytes of a data reference that the media's chunks span.
inline constexpr ComponentCall<0x31D, Error(int16_t dataReferenceIndex, int32_t* start, int32_t* end)> ScanChunks;
/// When `neighbour` is asked for, the offset and size are those of the next chunk in the direction.
inline constexpr ComponentCall<0x318, Error(int32_t sample, int16_t forward, int32_t* chunk, int32_t* offset,
                                            int32_t* size, Handle* descriptionCopy, int32_t* descriptionIndex,
                                            int32_t* indexInChunk, int32_t* samplesPerChunk, int32_t* neighbour)>
    GetSampleChunkInfo;
/// The data handler of a chunk, open for reading.
inline constexpr ComponentCall<0x323, Error(int32_t chunk, ComponentInstance* dataHandler)> DataHandlerOfSample;
/// What ReadSampleReference and ReadSampleReferences come to.
inline constexpr ComponentCall<0x313, Error(int32_t* dataOffset, int32_t* size, int32_t time, int32_t* sampleTime,
                                            int32_t* durationPerSample, Handle description, int32_t* descriptionIndex,
                                            int32_t maxSamples, int32_t* sampleCount, uint16_t* flags)>
    ReadOneReference;
/// Up to `maxRecords` references of the run at `time`, all with its description; `description`, if given,
/// receives a copy of that. A limit of 0 on samples or duration is none.
inline constexpr ComponentCall<0x322, Error(int32_t time, int32_t* sampleTime, Handle description,
                                            int32_t* descriptionIndex, int32_t maxSamples, int32_t maxDuration,
                                            int32_t maxRecords, SampleReferenceRecord* records, int32_t* recordCount)>
    GetReferences;

// Changes.

/// The table takes the handle over.
inline constexpr ComponentCall<0x31F, Error(int32_t index, Handle description)> ReplaceDescription;
/// Adds records `first` through `last`. With `time`, reuses samples that are already there unless the flags
/// forbid it. kSampleNotUsable when only reuse was allowed and none matched.
inline constexpr ComponentCall<0x321, Error(Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                                            int32_t* totalDuration, int32_t* lastChunk, int32_t first, int32_t last,
                                            SampleReferenceRecord* records, int32_t* used)>
    AddReferences;
/// Adds `count` records as new samples. kDuplicateDataReference if any of them is already in the table.
inline constexpr ComponentCall<0x324, Error(Handle description, int32_t count, SampleReferenceRecord* records,
                                            int32_t* time, int32_t* lastChunk, int32_t* totalDuration)>
    AddReferenceArray;
/// How many bytes a reference of `sampleCount` samples and the recorded `size` really takes.
inline constexpr ComponentCall<0x325, Error(Handle description, int32_t sampleCount, int32_t size, int32_t* bytes)>
    AdjustSampleCount;

// The chunk cache. A buffer is a handle: a header that starts with a ChunkBufferHeader, then the chunk's bytes.

/// Makes the cache, unless it exists, with room for every chunk of the table. kOutOfMemory.
inline constexpr ComponentCall<0x401, Error()> CreateChunkCache;
/// Cancels the pending reads and frees the cache with its buffers. Safe without a cache.
inline constexpr ComponentCall<0x402, Error()> DisposeChunkCache;
/// Gives the cache room for `chunkCount` chunks. kBadChunkCache without a cache.
inline constexpr ComponentCall<0x404, Error(int32_t chunkCount)> SetChunkCacheCount;
/// A ChunkCacheMode for caches made from now on.
inline constexpr ComponentCall<0x412, Error(uint16_t mode)> SetCacheMode;
/// `completion` ends every read of a chunk, and sets the state in the header before the data that it is given.
inline constexpr ComponentCall<0x407, Error(int32_t headerSize, DataCompletionRoutine* completion, void* refCon)>
    SetChunkReadParameters;
/// The cache's own handle with a buffer for each chunk number; null while the cache is limited.
inline constexpr ComponentCall<0x406, Error(Handle* list)> GetCacheList;
/// A chunk's buffer. An empty one is given room for `size` bytes, unless that is 0.
inline constexpr ComponentCall<0x405, int32_t(int32_t chunk, Handle* buffer, int32_t size)> GetChunkData;
/// Starts to read a chunk that is not in the cache. Without a schedule, waits for the data.
inline constexpr ComponentCall<0x40B, int32_t(int32_t chunk, Handle* buffer, int32_t* size,
                                              const ReadScheduleRecord* schedule)>
    ScheduleChunkRead;
/// Starts a read of each chunk from `first` to `last` (kLastChunk: the end) that is not in the cache.
inline constexpr ComponentCall<0x40C, Error(int32_t first, int32_t last, const ReadScheduleRecord* schedule)>
    LoadChunkRange;
/// Applies ChunkRangeFlags to the buffers of the chunks from `first` to `last` that hold data.
/// kBadChunkCache without a cache.
inline constexpr ComponentCall<0x40A, Error(int32_t first, int32_t last, uint16_t flags,
                                            ChunkCancelledRoutine* cancelled, void* refCon)>
    LoadChunksWithFlags;
/// Copies out of a loaded chunk. Answers 0 or kSampleBytesNotCached.
inline constexpr ComponentCall<0x30D,
                               int32_t(Handle data, int32_t sample, int32_t sampleCount, const ChunkRecord* chunk,
                                       int32_t offsetInChunk, int32_t offsetInHandle, int32_t size)>
    CopySampleBytes;
/// Unlocks a buffer; null is ignored.
inline constexpr ComponentCall<0x410, Error(Handle buffer)> UnlockChunkHandle;
// These four spare a buffer that is marked kChunkInUse or kChunkKept.
inline constexpr ComponentCall<0x40D, Error(Handle buffer)> PurgeChunkHandle;
/// Marks a buffer purgeable.
inline constexpr ComponentCall<0x40E, Error(Handle buffer)> MakeChunkPurgeable;
/// Unlocks and empties a buffer, for another chunk to use.
inline constexpr ComponentCall<0x411, Error(Handle buffer)> ReleaseChunkHandle;
/// Unlocks a buffer and leaves its data until the room is needed.
inline constexpr ComponentCall<0x413, Error(Handle buffer)> ForgetChunkHandle;

// Calls that do nothing and give a fixed answer.

/// kBadParameter.
inline constexpr ComponentCall<0x314, Error()> ReservedReturnsParamError;
/// kBadParameter.
inline constexpr ComponentCall<0x317, Error()> EditSampleTable;
/// -12345678: not available.
inline constexpr ComponentCall<0x409, int32_t()> CacheStatistic;
/// -12345678: not available.
inline constexpr ComponentCall<0x40F, int32_t()> ReadChunkInto;
/// kNone.
inline constexpr ComponentCall<0x31B, Error()> NoOp_Sel31B;
/// kNone.
inline constexpr ComponentCall<0x31C, Error()> NoOp_Sel31C;
/// kNone.
inline constexpr ComponentCall<0x403, Error()> NoOp_Sel403;
/// kNone.
inline constexpr ComponentCall<0x408, Error()> NoOp_Sel408;

}  // namespace media_handler
}  // namespace hvml

// The calls that answer questions from the sample table.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

// Each answer comes back through a pointer, because the return value carries nothing but the
// error. The handler is taken as const in all of these calls.
Error SampleCountInTable(const Handler& handler, int32_t* count);
Error ChunkCountInTable(const Handler& handler, int32_t* count);
Error SyncSampleCountInTable(const Handler& handler, int32_t* count);

// Times and sample numbers are both plain int32_t, so the compiler accepts one for the other. This
// call wants a time and the next one a sample number, though both answer with the same kind of
// record.
Error LookupTime(const Handler& handler, int32_t time, SampleTimeRecord* found);
Error LookupSampleNumber(const Handler& handler, int32_t sample, SampleTimeRecord* found);
Error LookupSampleChunk(const Handler& handler, int32_t sample, ChunkRecord* found);
Error LookupChunk(const Handler& handler, int32_t chunk, ChunkRecord* found);
Error LookupSyncSamples(const Handler& handler, int32_t sample, int16_t forward, int32_t* previous, int32_t* next,
                        int16_t* isSync);
Error LookupShadowSyncPair(const Handler& handler, int32_t sample, int16_t forward, int16_t* found, int32_t* shadow,
                           int32_t* previous, int32_t* next);
Error NextDescriptionChange(const Handler& handler, int32_t sample, int32_t descriptionIndex, int16_t forward,
                            int32_t* change);
// The range is given in samples here, whereas DataSizeOfRange takes a time and a duration.
Error SizeOfSamples(const Handler& handler, int32_t first, int32_t count, int32_t* size);
// The size comes before the offset, while GetSampleChunkInfo has the offset first. All are int32_t
// pointers, so swapped arguments compile without a warning.
Error ChunkOffsetAndSize(const Handler& handler, int32_t chunk, int32_t* size, int32_t* offset);
Error ScanSyncTable(const Handler& handler, int32_t* largestGap);
Error SyncSampleTimeInTable(const Handler& handler, int32_t time, int32_t* syncTime);
Error ScanChunks(const Handler& handler, int16_t dataReferenceIndex, int32_t* start, int32_t* end);
Error GetSampleChunkInfo(const Handler& handler, int32_t sample, int16_t forward, int32_t* chunk, int32_t* offset,
                         int32_t* size, Handle* descriptionCopy, int32_t* descriptionIndex, int32_t* indexInChunk,
                         int32_t* samplesPerChunk, int32_t* neighbour);
Error GetSampleGranule(const Handler& handler, int32_t time, int32_t* granule);
Error AdjustSampleCount(const Handler& handler, Handle description, int32_t sampleCount, int32_t size, int32_t* bytes);

Error TimeOfSample(const Handler& handler, int32_t sample, int32_t* time, int32_t* duration);
Error SampleAtTime(const Handler& handler, int32_t time, int32_t* sample, int32_t* sampleTime, int32_t* duration);
Error DataSizeOfRange(const Handler& handler, int32_t time, int32_t duration, int32_t* size);

// This has the same parameter types as GetShadowSync, so the compiler cannot catch a mix-up of the
// two.
Error GetShadowSyncPair(const Handler& handler, int32_t sample, int32_t* shadow);
Error GetShadowSync(const Handler& handler, int32_t sample, int32_t* shadow);
// The reverse of GetShadowSync: the shadow goes in and the sample comes out.
Error FindShadowSync(const Handler& handler, int32_t shadow, int32_t* sample);

}  // namespace hvml::standard_handler

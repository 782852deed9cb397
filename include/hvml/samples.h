// How a media describes its samples. Samples, chunks, descriptions and data references are all numbered from 1.
#pragma once

#include "hvml/types.h"

namespace hvml {

#pragma pack(push, 2)

/// The start of every sample description, in host order. What follows it belongs to the media type.
struct SampleDescriptionHeader {
  int32_t size;
  FourCc format;
  uint32_t ownerStamp;         ///< Start at 0. Marks the sample table that last registered the description.
  uint16_t indexStamp;         ///< Start at 0. The description's index in that table.
  int16_t dataReferenceIndex;  ///< Where the samples lie; 0 counts as 1.
};
static_assert(sizeof(SampleDescriptionHeader) == 16 && offsetof(SampleDescriptionHeader, dataReferenceIndex) == 14);

/// A run of samples that lie one after another and share their size, duration, flags and description.
struct SampleReferenceRecord {
  int32_t dataOffset;
  int32_t dataSize;  ///< Of the whole run.
  int32_t durationPerSample;
  int32_t sampleCount;
  uint16_t flags;  ///< kSampleNotSync or 0.

  friend constexpr bool operator==(const SampleReferenceRecord&, const SampleReferenceRecord&) = default;
};
static_assert(sizeof(SampleReferenceRecord) == 18);

/// Where a sample lies in media time.
struct SampleTimeRecord {
  int32_t sample;
  int32_t time;
  int32_t duration;
};

struct ChunkRecord {
  int32_t chunk;
  int32_t firstSample;
  int32_t samplesPerChunk;
  int32_t descriptionIndex;
};

/// The start of every buffer of the chunk cache. A derived handler may ask for more room before the chunk's bytes.
struct ChunkBufferHeader {
  uint8_t state;  ///< A ChunkState, kept by the handler's completion routine.
  uint8_t marks;  ///< ChunkMarks.
  uint8_t spare[2];
  int32_t chunk;
};
static_assert(sizeof(ChunkBufferHeader) == 8);

#pragma pack(pop)

/// The flags of a sample, and those that steer a media handler's appends.
enum SampleFlags : uint16_t {
  kSampleNotSync = 0x0001,         ///< The sample needs earlier ones to be decoded.
  kAppendChunkPerRecord = 0x2000,  ///< Every reference becomes a chunk of its own.
  kAppendWithoutReuse = 0x4000,    ///< Add the samples even if the media already has the same bytes.
  kAppendOnlyByReuse = 0x8000,     ///< Find the samples in the media, or fail with kSampleNotUsable.
};

enum ChunkState : uint8_t {
  kChunkNotRead = 0,  ///< The read is pending, or failed.
  kChunkRead = 1,
};

enum ChunkMarks : uint8_t {
  /// The derived handler needs the buffer: the cache never empties or releases it, and LoadChunksWithFlags makes it
  /// purgeable with kChunksMakePurgeable alone, not with kChunksRelease.
  kChunkInUse = 0x01,
  kChunkKept = 0x04,         ///< A preload keeps the buffer.
  kChunkCounted = 0x08,      ///< Already counted in the movie's progress.
  kChunkRangeLoaded = 0x10,  ///< Its read was started by LoadChunkRange.
};

enum DataReferenceAttributes : uint32_t {
  kDataReferenceIsSelf = 0x1,  ///< The data lies in the file that holds the movie.
  kDataReferenceUnresolved = 0x2,
  kDataReferenceTransient = 0x8,  ///< Never stored.
};

}  // namespace hvml

// The sample-table lookups and chunk fetches as the whole chain answers them, with their results as values.
#pragma once

#include "components/sample_tables/lookups.h"
#include "hvml/component_storage.h"
#include "hvml/media_handler_samples.h"

namespace hvml::ask {

/// Sends a call whose last argument receives the answer.
template <typename Answer>
Result<Answer> Target(const TargetedStorage& handler, const auto& call, auto... arguments) {
  Answer answer{};
  TRY(call(handler.target, arguments..., &answer));
  return answer;
}

inline Result<SampleTimeRecord> SampleAt(const TargetedStorage& handler, int32_t time) {
  return Target<SampleTimeRecord>(handler, media_handler::LookupTime, time);
}

inline Result<SampleTimeRecord> TimeOf(const TargetedStorage& handler, int32_t sample) {
  return Target<SampleTimeRecord>(handler, media_handler::LookupSampleNumber, sample);
}

inline Result<int32_t> StartOf(const TargetedStorage& handler, int32_t sample) {
  return TRY(TimeOf(handler, sample)).time;
}

inline Result<ChunkRecord> ChunkOf(const TargetedStorage& handler, int32_t sample) {
  return Target<ChunkRecord>(handler, media_handler::LookupSampleChunk, sample);
}

inline Result<ChunkRecord> ChunkAt(const TargetedStorage& handler, int32_t time) {
  return ChunkOf(handler, TRY(SampleAt(handler, time)).sample);
}

inline Result<ChunkRecord> Chunk(const TargetedStorage& handler, int32_t chunk) {
  return Target<ChunkRecord>(handler, media_handler::LookupChunk, chunk);
}

inline Result<int32_t> SizeOf(const TargetedStorage& handler, int32_t first, int32_t count) {
  if (count == 0) return 0;
  return Target<int32_t>(handler, media_handler::SizeOfSamples, first, count);
}

inline Result<int32_t> OffsetInChunk(const TargetedStorage& handler, const ChunkRecord& chunk, int32_t sample) {
  return SizeOf(handler, chunk.firstSample, sample - chunk.firstSample);
}

inline Result<int32_t> DescriptionChange(const TargetedStorage& handler, int32_t sample, int32_t descriptionIndex,
                                         bool forward) {
  return Target<int32_t>(handler, media_handler::NextDescriptionChange, sample, descriptionIndex, forward);
}

/// The answer of a call that fetches a chunk: kChunkBufferMade, kChunkLoaded or kChunkPending, or the error that it
/// widened into the answer.
inline Result<int32_t> ChunkStatus(int32_t answer) {
  if (answer < 0) return static_cast<Error>(answer);
  return answer;
}

inline Result<samples::Neighbours> SyncSamplesOf(const TargetedStorage& handler, int32_t sample, bool forward) {
  samples::Neighbours found{};
  found.listed =
      TRY(Target<int16_t>(handler, media_handler::LookupSyncSamples, sample, forward, &found.previous, &found.next));
  return found;
}

}  // namespace hvml::ask

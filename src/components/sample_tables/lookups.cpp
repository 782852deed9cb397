/*
 * Answers questions about samples, chunks and times from the sorted tables of a layout. Most
 * lookups go through CountUpTo, which counts the entries that begin at or before a value; the last
 * of these is the one that covers it. From there the answer is computed in steps from the start of
 * the run and checked against the layout's bounds, as the tables need not agree with each other.
 * The layout is const, yet lookups write the positions they find into its hints, which later
 * lookups start from. Samples and chunks are numbered from 1, which leaves 0 for none.
 */
#include "components/sample_tables/lookups.h"

#include <functional>

#include "support/checked.h"

namespace hvml::samples {
namespace {

/// How many entries have a key of at most `value`. Tries the answer before, and its neighbours, ahead of bisecting.
template <typename Entry, typename Key>
size_t CountUpTo(const Buffer<Entry>& list, Key key, int32_t value, size_t& hint) {
  const auto reached = [&](size_t index) { return std::invoke(key, list[index]) <= value; };
  // Keys must be in ascending order. A count is right if the entry before it is reached and the
  // one at it is not: for keys 1, 11, 21 and value 15 it is 2. With a hint of 0, `hint - 1` wraps
  // to the largest size_t and is passed over as too long, as is a hint from when the list was
  // longer.
  for (const size_t count : {hint, hint + 1, hint - 1}) {
    if (count > list.size()) continue;
    if ((count == 0 || reached(count - 1)) && (count == list.size() || !reached(count))) return hint = count;
  }

  // Entries below `low` are reached and those from `high` on are not, until the two meet at the
  // count.
  size_t low = 0;
  size_t high = list.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (reached(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return hint = low;
}

/// The last run that begins at or before `value`, so that empty runs are passed over; null if there is none.
template <typename Run>
const Run* FindRun(const Buffer<Run>& runs, int32_t Run::*key, int32_t value, size_t& hint) {
  const size_t count = CountUpTo(runs, key, value, hint);
  return count > 0 ? &runs[count - 1] : nullptr;
}

const TimeRun* TimeRunOfSample(const SampleLayout& layout, int32_t sample) {
  return FindRun(layout.timeRuns, &TimeRun::firstSample, sample, layout.hints.timeRun);
}

const ChunkRun* ChunkRunOfSample(const SampleLayout& layout, int32_t sample) {
  return FindRun(layout.chunkRuns, &ChunkRun::firstSample, sample, layout.hints.chunkRun);
}

/// The chunk at `index` in its run, if the layout has both the chunk and its first sample.
std::optional<ChunkRecord> ChunkInRun(const SampleLayout& layout, const ChunkRun& run, int64_t index) {
  // Both numbers are computed in 64 bits and cast only after the layout is known to have them, so
  // that a damaged run cannot wrap into a valid number.
  const int64_t chunk = run.firstChunk + index;
  if (!layout.HasChunk(chunk)) return std::nullopt;
  const int64_t firstSample = run.firstSample + index * run.samplesPerChunk;
  if (!layout.HasSample(firstSample)) return std::nullopt;
  return ChunkRecord{static_cast<int32_t>(chunk), static_cast<int32_t>(firstSample), run.samplesPerChunk,
                     run.descriptionIndex};
}

/// The number, from 1, of the entry that a sample belongs to; 0 before the first. Sample 1 and the samples of a list
/// with a single entry always belong to the first entry, so that a media can start anywhere.
template <typename Entry, typename Key>
size_t EntryOfSample(const Buffer<Entry>& list, Key key, int32_t sample, size_t& hint) {
  // The list must not be empty, since the shortcut answers 1 without looking at it.
  return list.size() == 1 || sample == 1 ? 1 : CountUpTo(list, key, sample, hint);
}

// For a list of 1, 11, 21, sample 15 has the neighbours 11 and 21 either way. Sample 11 has 11 and
// 21 forwards, but 1 and 11 backwards. Clamping the entry number makes 21 its own successor; entry
// 0 gives a `previous` of 0 and the first entry as `next`.
template <typename Entry, typename Key>
Neighbours NeighboursOfEntry(const Buffer<Entry>& list, Key key, size_t entry, int32_t sample, bool forward) {
  const auto sampleOf = [&](size_t number) {
    return std::invoke(key, list[std::clamp<size_t>(number, 1, list.size()) - 1]);
  };
  const int32_t found = entry > 0 ? sampleOf(entry) : 0;
  if (found == sample && !forward) return {.listed = true, .previous = sampleOf(entry - 1), .next = sample};
  return {.listed = found == sample, .previous = found, .next = sampleOf(entry + 1)};
}

int64_t EndOfSyncState(const SampleLayout& layout, int32_t sample, int64_t limit) {
  const Buffer<int32_t>& syncs = layout.syncSamples;
  if (syncs.empty()) return limit;
  size_t next = CountUpTo(syncs, std::identity{}, sample, layout.hints.syncSample);
  if (next == 0 || syncs[next - 1] != sample)
    return next < syncs.size() ? std::min<int64_t>(syncs[next], limit) : limit;

  // A listed sample keeps its state for as long as the list goes on without a gap. With 4, 5, 6, 9
  // listed, the state of sample 4 ends at 7, and that of sample 7, which is not listed, ends at 9.
  int64_t end = int64_t{sample} + 1;
  while (end < limit && next < syncs.size() && syncs[next] == end) ++end, ++next;
  return end;
}

int64_t EndOfTimeRun(const SampleLayout& layout, int32_t sample, int64_t limit) {
  const size_t next = CountUpTo(layout.timeRuns, &TimeRun::firstSample, sample, layout.hints.timeRun);
  return next < layout.timeRuns.size() ? std::min<int64_t>(layout.timeRuns[next].firstSample, limit) : limit;
}

int64_t EndOfEqualSizes(const SampleLayout& layout, int32_t sample, int64_t limit) {
  if (layout.constantSize != 0) return limit;
  int64_t end = int64_t{sample} + 1;
  while (end < limit && layout.SizeOfSample(end) == layout.SizeOfSample(sample)) ++end;
  return end;
}

}  // namespace

Result<SampleTimeRecord> FindSampleAtTime(const SampleLayout& layout, int32_t time) {
  if (time < 0 || time >= layout.duration) return Error::kInvalidTime;
  const TimeRun* run = FindRun(layout.timeRuns, &TimeRun::firstTime, time, layout.hints.timeRun);
  if (!run) return Error::kInvalidTime;

  // In a run that starts at time 100 with sample 11 and a duration of 20, time 150 gives index 2,
  // so sample 13, which starts at 140.
  const int64_t index = (int64_t{time} - run->firstTime) / run->sampleDuration;
  const int64_t sample = run->firstSample + index;
  const int64_t start = run->firstTime + index * run->sampleDuration;
  // The run's own sample count is not consulted, so the index can lead past the layout's last
  // sample.
  if (!layout.HasSample(sample)) return Error::kInvalidTime;
  return SampleTimeRecord{static_cast<int32_t>(sample), static_cast<int32_t>(start), run->sampleDuration};
}

Result<SampleTimeRecord> FindSampleTime(const SampleLayout& layout, int32_t sample) {
  const TimeRun* run = layout.HasSample(sample) ? TimeRunOfSample(layout, sample) : nullptr;
  if (!run) return Error::kBadSampleNumber;
  const int32_t elapsed = WrappingMultiply(WrappingSubtract(sample, run->firstSample), run->sampleDuration);
  return SampleTimeRecord{sample, WrappingAdd(run->firstTime, elapsed), run->sampleDuration};
}

Result<ChunkRecord> FindChunkOfSample(const SampleLayout& layout, int32_t sample) {
  const ChunkRun* run = layout.HasSample(sample) ? ChunkRunOfSample(layout, sample) : nullptr;
  if (!run || run->samplesPerChunk < 1) return Error::kBadSampleNumber;
  // In a run from chunk 3 and sample 21 with 10 samples per chunk, sample 45 has index 2: chunk 5,
  // which begins at sample 41. The check above keeps the divisor from being zero.
  const auto chunk = ChunkInRun(layout, *run, (int64_t{sample} - run->firstSample) / run->samplesPerChunk);
  if (!chunk) return Error::kBadSampleNumber;
  return *chunk;
}

Result<ChunkRecord> FindChunk(const SampleLayout& layout, int32_t chunk) {
  if (!layout.HasChunk(chunk)) return Error::kBadChunkNumber;
  const ChunkRun* run = FindRun(layout.chunkRuns, &ChunkRun::firstChunk, chunk, layout.hints.chunkRun);
  if (!run || run->samplesPerChunk < 1) return Error::kBadChunkNumber;
  const auto found = ChunkInRun(layout, *run, int64_t{chunk} - run->firstChunk);
  if (!found) return Error::kBadChunkNumber;
  return *found;
}

// The last chunk may hold fewer samples than its run states. With 100 samples, a chunk of 20 that
// begins at sample 91 ends at 101, not at 111.
int64_t EndOfChunk(const SampleLayout& layout, const ChunkRecord& chunk) {
  return std::min(int64_t{chunk.firstSample} + chunk.samplesPerChunk, int64_t{layout.sampleCount} + 1);
}

Result<int32_t> SizeOfSamples(const SampleLayout& layout, int32_t first, int32_t count) {
  if (!layout.HasSample(first)) return Error::kBadSampleNumber;
  if (count < 1) return Error::kBadParameter;
  const int64_t size = layout.BytesBetween(first, std::min(int64_t{first} + count, int64_t{layout.sampleCount} + 1));
  if (size < 0 || size > INT32_MAX) return Error::kBadParameter;
  return static_cast<int32_t>(size);
}

Result<Neighbours> FindSyncSamples(const SampleLayout& layout, int32_t sample, bool forward) {
  if (!layout.HasSample(sample)) return Error::kBadSampleNumber;
  if (layout.syncSamples.empty()) {
    if (!forward) return Neighbours{.listed = true, .previous = sample - 1, .next = sample};
    return Neighbours{.listed = true, .previous = sample, .next = sample < layout.sampleCount ? sample + 1 : sample};
  }
  const size_t entry = EntryOfSample(layout.syncSamples, std::identity{}, sample, layout.hints.syncSample);
  return NeighboursOfEntry(layout.syncSamples, std::identity{}, entry, sample, forward);
}

bool IsSyncSample(const SampleLayout& layout, int32_t sample) {
  const Result<Neighbours> found = FindSyncSamples(layout, sample, true);
  return found && found->listed;
}

// Measures from sample 1 to the first entry, between entries, and from the last entry to the end.
// For 100 samples with 1, 31 and 91 listed, the distances are 0, 30, 60 and 10, so the answer is
// 60.
int32_t LargestSyncGap(const SampleLayout& layout) {
  if (layout.syncSamples.empty()) return 0;
  int64_t largest = 0;
  int64_t previous = 1;
  for (const int32_t sample : layout.syncSamples) largest = std::max(largest, sample - std::exchange(previous, sample));
  return Saturate<int32_t>(std::max(largest, int64_t{layout.sampleCount} + 1 - previous));
}

Result<ShadowNeighbours> FindShadowPair(const SampleLayout& layout, int32_t sample, bool forward) {
  if (!layout.HasSample(sample)) return Error::kBadSampleNumber;
  const Buffer<ShadowPair>& pairs = layout.shadowPairs;
  if (pairs.empty()) return ShadowNeighbours{};
  const size_t entry = EntryOfSample(pairs, &ShadowPair::sample, sample, layout.hints.shadowPair);
  // Sample 1 and a list with a single pair are always given entry 1, so `shadow` can then come
  // from a pair that lies after the sample.
  return ShadowNeighbours{NeighboursOfEntry(pairs, &ShadowPair::sample, entry, sample, forward),
                          entry > 0 ? pairs[entry - 1].shadow : 0};
}

int32_t NumberAfterLastSample(const SampleLayout& layout) { return Saturate<int32_t>(int64_t{layout.sampleCount} + 1); }

Result<int32_t> FindDescriptionChange(const SampleLayout& layout, int32_t sample, int32_t descriptionIndex,
                                      bool forward) {
  const ChunkRun* own = layout.HasSample(sample) ? ChunkRunOfSample(layout, sample) : nullptr;
  if (!own) return Error::kBadSampleNumber;
  const auto differs = [&](const ChunkRun& run) { return run.descriptionIndex != descriptionIndex; };

  if (!forward) {
    const auto rend = std::make_reverse_iterator(layout.chunkRuns.begin());
    // A reverse iterator refers to the element before its base, so starting from `own + 1` tests
    // the sample's own run first.
    const auto run = std::find_if(std::make_reverse_iterator(own + 1), rend, differs);
    return run != rend ? run->firstSample : 0;
  }
  const ChunkRun* run = std::find_if(own, layout.chunkRuns.end(), differs);
  // If the sample's own run already differs, the answer is the sample itself and not the start of
  // that run, which may lie before it.
  if (run == own) return sample;
  const bool found = run != layout.chunkRuns.end() && run->firstSample > sample && layout.HasSample(run->firstSample);
  return found ? run->firstSample : NumberAfterLastSample(layout);
}

int64_t EndOfLikeSamples(const SampleLayout& layout, int32_t sample, int64_t limit) {
  const int64_t next = int64_t{sample} + 1;
  limit = std::min(limit, int64_t{layout.sampleCount} + 1);
  if (limit <= next) return next;

  // The two tests that walk do so in growing steps, so that neither walks far past the point where the other stops.
  limit = EndOfTimeRun(layout, sample, limit);
  // With a limit 100 samples ahead and a new size after 20, the first bound of 8 is reached
  // without a change, and the second of 64 stops at 20. An end short of its bound is a real
  // change; one at the bound is final only if the bound is the limit. The sync state's end serves
  // as the limit for the sizes, so the nearer of the two wins.
  for (int64_t reach = 8;; reach *= 8) {
    const int64_t bound = std::min(limit, sample + reach);
    const int64_t end = EndOfEqualSizes(layout, sample, EndOfSyncState(layout, sample, bound));
    if (end < bound || bound == limit) return std::max(end, next);
  }
}

}  // namespace hvml::samples

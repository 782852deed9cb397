/*
 * Turns the body of a sample table into a SampleLayout and views of its descriptions.
 * ReadSampleTable walks the child atoms, looks up their types in kChildren and hands the body to
 * the reader found there, which fills its part of one shared Reading. Types without an entry are
 * passed over, and the first error ends the reading. The atoms may come in any order, so a reader
 * checks what its own list can show, and RunsAreSound judges the runs after the walk.
 */
#include <bitset>

#include "components/sample_tables/table_atoms.h"
#include "support/atoms.h"
#include "support/checked.h"

namespace hvml::samples {
namespace {

struct Reading : StoredTable {
  TableFormat format;
  bool hasChunkOffsets = false;
};

constexpr bool IsVersionZero(uint32_t versionAndFlags) { return versionAndFlags >> 24 == 0; }

/// Reads `count` entries of at least `entryBytes` each.
template <typename Entry, typename ReadEntry>
Error ReadEntries(ByteReader& body, uint32_t count, size_t entryBytes, Buffer<Entry>& list, ReadEntry readEntry) {
  // Tested before the list is sized, so a count that the body cannot hold asks for no memory.
  if (!body.Holds(count, entryBytes)) return Error::kInvalidMovieData;
  if (!list.ResizeForOverwrite(count)) return Error::kOutOfMemory;
  for (Entry& entry : list) entry = readEntry();
  // An entry may take more than entryBytes, as a description does, so the body can still run out
  // after the first test.
  return body.Ok() ? Error::kNone : Error::kInvalidMovieData;
}

/// Reads the usual body: version and flags, a count, and the entries.
template <typename Entry, typename ReadEntry>
Error ReadList(ByteReader& body, uint32_t& flags, size_t entryBytes, Buffer<Entry>& list, ReadEntry readEntry) {
  flags = body.U32();
  if (!IsVersionZero(flags)) return Error::kInvalidMovieData;
  const uint32_t count = body.U32();
  return ReadEntries(body, count, entryBytes, list, readEntry);
}

Error ReadDescriptions(ByteReader body, Reading& table) {
  constexpr size_t kHeaderBytes = sizeof(SampleDescriptionHeader);
  return ReadList(body, table.layout.storedFlags.descriptions, kHeaderBytes, table.descriptions, [&] {
    // Reads the size through a copy of the reader, so that the description taken below still
    // begins with its own size field.
    const uint32_t size = ByteReader(body).U32();
    if (size < kHeaderBytes) body.Fail();
    return body.Bytes(size);
  });
}

/// Whether a running sum has left 32 bits, which a stored count can make it do.
constexpr bool LeavesInt32(int64_t sum) { return static_cast<uint64_t>(sum - INT32_MIN) > UINT32_MAX; }

Error ReadTimeRuns(ByteReader body, Reading& table) {
  SampleLayout& layout = table.layout;
  int32_t nextSample = 1;
  int32_t duration = 0;
  bool wrapped = false;
  TRY(ReadList(body, layout.storedFlags.timeRuns, 2 * sizeof(int32_t), layout.timeRuns, [&] {
    // Braces evaluate from left to right, so the count is read before the duration. Runs of 3
    // samples of 100 and 2 of 50 begin at samples 1 and 4 and at times 0 and 300, and the whole
    // duration ends as 400. A stored duration of 0 or less becomes 1.
    const TimeRun run = {duration, nextSample, body.I32(), std::max(body.I32(), 1)};
    const int64_t next = int64_t{nextSample} + run.sampleCount;
    const int64_t end = duration + int64_t{run.sampleCount} * run.sampleDuration;
    wrapped |= LeavesInt32(next);
    wrapped |= LeavesInt32(end);
    nextSample = static_cast<int32_t>(next);
    duration = static_cast<int32_t>(end);
    return run;
  }));
  layout.duration = duration;
  // Counted round, later runs would give their times to earlier samples.
  return wrapped ? Error::kInvalidMovieData : Error::kNone;
}

Error ReadSyncSamples(ByteReader body, Reading& table) {
  SampleLayout& layout = table.layout;
  TRY(ReadList(body, layout.storedFlags.syncSamples, sizeof(int32_t), layout.syncSamples, [&] { return body.I32(); }));
  // A stored list without entries counts as no list, and the writer leaves an empty one out too.
  layout.listsSyncSamples = !layout.syncSamples.empty();
  return Error::kNone;
}

Error ReadChunkRuns(ByteReader body, Reading& table) {
  SampleLayout& layout = table.layout;
  if (table.format == TableFormat::kOld) {
    // The runs give their first samples, but are stored again without them, counted from the chunks: runs that count
    // round that way are refused here too, or the movie would not open again once saved.
    int32_t counted = 1;
    ChunkRun previous = {.firstSample = 1, .firstChunk = 1, .samplesPerChunk = 0, .descriptionIndex = 0};
    bool wrapped = false;
    TRY(ReadList(body, layout.storedFlags.chunkRuns, 4 * sizeof(int32_t), layout.chunkRuns, [&] {
      const ChunkRun run = {body.I32(), body.I32(), body.I32(), body.I32()};
      // The run keeps the first sample that was stored; the counted one serves just the test.
      const int64_t firstSample = counted + (int64_t{run.firstChunk} - previous.firstChunk) * previous.samplesPerChunk;
      wrapped |= LeavesInt32(firstSample);
      counted = static_cast<int32_t>(firstSample);
      previous = run;
      return run;
    }));
    return wrapped ? Error::kInvalidMovieData : Error::kNone;
  }

  ChunkRun run = {.firstSample = 1, .firstChunk = 1, .samplesPerChunk = 0, .descriptionIndex = 0};
  bool wrapped = false;
  TRY(ReadList(body, layout.storedFlags.chunkRuns, 3 * sizeof(int32_t), layout.chunkRuns, [&] {
    const int32_t firstChunk = body.I32();
    // Uses the previous run before it is replaced: if that began at chunk 1 and sample 1 with 10
    // samples per chunk, a run from chunk 4 has first sample 1 + 3 * 10 = 31. The first run comes
    // out at 1, since the initial run has 0 samples per chunk.
    const int64_t firstSample = run.firstSample + (int64_t{firstChunk} - run.firstChunk) * run.samplesPerChunk;
    wrapped |= LeavesInt32(firstSample);
    run = {static_cast<int32_t>(firstSample), firstChunk, body.I32(), body.I32()};
    return run;
  }));
  // Counted round, a later run would claim the samples of an earlier one.
  return wrapped ? Error::kInvalidMovieData : Error::kNone;
}

Error ReadSizes(ByteReader body, Reading& table) {
  SampleLayout& layout = table.layout;
  layout.storedFlags.sizes = body.U32();
  layout.constantSize = body.I32();
  layout.sampleCount = body.I32();
  if (!body.Ok() || !IsVersionZero(layout.storedFlags.sizes)) return Error::kInvalidMovieData;
  if (layout.constantSize < 0 || layout.sampleCount < 0) return Error::kInvalidMovieData;
  if (layout.constantSize != 0) return Error::kNone;

  if (!body.Holds(layout.sampleCount, sizeof(int32_t))) return Error::kInvalidMovieData;
  Buffer<int64_t>& sums = layout.sizeSums;
  // One entry more than there are samples, added in 64 bits because the count may be INT32_MAX.
  if (!sums.ResizeForOverwrite(int64_t{layout.sampleCount} + 1)) return Error::kOutOfMemory;
  sums[0] = 0;
  // Collects the sign bits of the sizes for one test at the end. Sizes 100, 50 and 70 give the
  // sums 0, 100, 150 and 220, so sample 2 has 150 - 100 = 50 bytes.
  int32_t signs = 0;
  for (size_t sample = 1; sample < sums.size(); ++sample) {
    const int32_t size = body.I32();
    signs |= size;
    sums[sample] = sums[sample - 1] + size;
  }
  // A size of 2 GB or more would count backwards, and place the samples after it over earlier ones.
  return signs < 0 ? Error::kInvalidMovieData : Error::kNone;
}

/// Of the two forms the first one met counts. A wide offset keeps its low 32 bits.
template <typename Offset>
Error ReadChunkOffsets(ByteReader body, Reading& table) {
  // The seen bits refuse a second atom of the same type; this covers one of each type, where the
  // later is skipped unread.
  if (std::exchange(table.hasChunkOffsets, true)) return Error::kNone;
  return ReadList(body, table.layout.storedFlags.chunkOffsets, sizeof(Offset), table.layout.chunkOffsets,
                  [&] { return static_cast<int32_t>(body.Big<Offset>()); });
}

Error ReadShadowPairs(ByteReader body, Reading& table) {
  return ReadList(body, table.layout.storedFlags.shadowPairs, 2 * sizeof(int32_t), table.layout.shadowPairs, [&] {
    return ShadowPair{body.I32(), body.I32()};
  });
}

Error ReadShadowList(ByteReader body, Reading& table) {
  // Even the version word is little-endian here, which rules out ReadList. The flags in it are not
  // kept.
  if (!IsVersionZero(body.Little<uint32_t>())) return Error::kInvalidMovieData;
  const auto count = body.Little<uint32_t>();
  return ReadEntries(body, count, sizeof(int32_t), table.layout.shadowList, [&] { return body.Little<int32_t>(); });
}

struct Child {
  FourCc type;
  Error (*read)(ByteReader body, Reading& table);
};

constexpr Child kChildren[] = {
    {kDescriptionsAtom, ReadDescriptions},
    {kTimeRunsAtom, ReadTimeRuns},
    {kOtherTimeRunsAtom, ReadTimeRuns},
    {kSyncSamplesAtom, ReadSyncSamples},
    {kChunkRunsAtom, ReadChunkRuns},
    {kSizesAtom, ReadSizes},
    {kChunkOffsetsAtom, ReadChunkOffsets<uint32_t>},
    {kWideChunkOffsetsAtom, ReadChunkOffsets<uint64_t>},
    {kShadowPairsAtom, ReadShadowPairs},
    {kShadowListAtom, ReadShadowList},
};

// Whether the runs can be searched: chunk runs start at chunk 1 and ascend, and no count is
// negative. Equal first chunks pass, and leave the earlier run without chunks.
bool RunsAreSound(const SampleLayout& layout) {
  const Buffer<ChunkRun>& runs = layout.chunkRuns;
  if (!runs.empty() && (runs[0].firstChunk != 1 || runs[0].firstSample != 1)) return false;
  return std::ranges::is_sorted(runs, {}, &ChunkRun::firstChunk) &&
         std::ranges::none_of(runs, [](const ChunkRun& run) { return run.samplesPerChunk < 0; }) &&
         std::ranges::none_of(layout.timeRuns, [](const TimeRun& run) { return run.sampleCount < 0; });
}

}  // namespace

Result<StoredTable> ReadSampleTable(ByteView body, TableFormat format) {
  Reading table{{}, format};
  std::bitset<std::size(kChildren)> seen;
  ByteReader children(body);
  while (const std::optional<Atom> atom = NextAtom(children)) {
    const Child* child = std::ranges::find(kChildren, atom->type, &Child::type);
    if (child == std::end(kChildren)) continue;
    if (seen[child - kChildren]) return Error::kInvalidMovieData;
    seen[child - kChildren] = true;
    TRY(child->read(atom->body, table));
  }
  // The loop can also end at an atom that does not parse, so the reader is asked whether it is
  // still good. The runs are judged here because the sample count comes from another atom; those
  // of a table without samples are not looked at.
  if (!children.Ok() || (table.layout.sampleCount > 0 && !RunsAreSound(table.layout))) return Error::kInvalidMovieData;
  return StoredTable(std::move(table));
}

void SwapDescriptionHeader(SampleDescriptionHeader& header) {
  // The new header is complete before it is assigned, so the old fields can be read while it is
  // built. Two calls give back the swapped fields, while the stamps stay 0.
  header = {.size = ByteSwapped(header.size),
            .format = ByteSwapped(header.format),
            .ownerStamp = 0,
            .indexStamp = 0,
            .dataReferenceIndex = ByteSwapped(header.dataReferenceIndex)};
}

}  // namespace hvml::samples

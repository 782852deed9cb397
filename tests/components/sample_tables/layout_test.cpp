/*
 * Grows sample layouts with AppendSamples and checks what the lookups, the matching of references
 * and the lists of sync samples and shadows make of them. Table keeps a layout together with the
 * extent of its data, because appending updates both and matching needs both. The random test
 * holds the layout against a plain list with one entry per sample, before and after a trip through
 * the stored form; the others pin down single rules with small numbers.
 */
#include <random>

#include "components/sample_tables/appending.h"
#include "components/sample_tables/lookups.h"
#include "components/sample_tables/shadows.h"
#include "components/sample_tables/table_atoms.h"
#include "harness/test.h"

namespace hvml::samples {
namespace {

using Records = std::vector<SampleReferenceRecord>;

struct Table {
  SampleLayout layout;
  DataExtent extent;

  // The records are handed back because appending may rewrite them: after a split, the last record
  // describes only the part that went into the last chunk.
  Records Append(Records records, ChunkLimits limits = {0, 600}, uint16_t flags = 0, int32_t description = 1) {
    REQUIRE(AppendSamples(layout, {records, description, flags}, limits, extent) == Error::kNone);
    return records;
  }

  std::optional<Match> Find(Records records, int32_t description = 1) const {
    return MatchSamples(layout, {records, description}, extent);
  }

  std::vector<int32_t> SamplesPerChunk() const {
    std::vector<int32_t> counts;
    for (int32_t chunk = 1; chunk <= layout.ChunkCount(); ++chunk)
      counts.push_back(FindChunk(layout, chunk)->samplesPerChunk);
    return counts;
  }
};

struct PlainSample {
  int32_t offset, size, time, duration, description;
  bool sync;
};

// Compares the lookups with the model at 400 places. Two steps in three move by at most one
// sample, which crosses the edges of runs and chunks in both directions; the rest jump anywhere.
void CheckAgainst(const std::vector<PlainSample>& model, const SampleLayout& layout, std::mt19937& random) {
  REQUIRE(std::cmp_equal(layout.sampleCount, model.size()));
  int32_t sample = 1;
  for (int step = 0; step < 400; ++step) {
    sample = random() % 3 ? std::clamp<int>(sample + random() % 3 - 1, 1, model.size()) : random() % model.size() + 1;
    const PlainSample& expected = model[sample - 1];
    const ChunkRecord chunk = *FindChunkOfSample(layout, sample);
    // Any time inside the sample must find it, not just its start, which is why durations in the
    // model have to be at least 1.
    CHECK(FindSampleAtTime(layout, expected.time + random() % expected.duration)->sample == sample);
    CHECK(FindSampleTime(layout, sample)->time == expected.time);
    CHECK(FindChunk(layout, chunk.chunk)->firstSample == chunk.firstSample);
    CHECK(chunk.descriptionIndex == expected.description);
    CHECK(layout.OffsetOfChunk(chunk.chunk) + layout.BytesBetween(chunk.firstSample, sample) == expected.offset);
    CHECK(*SizeOfSamples(layout, sample, 1) == expected.size);
    CHECK(IsSyncSample(layout, sample) == expected.sync);

    // Samples are counted from 1, so begin() + sample is already the one after the current sample.
    // If all that follow are alike, the result is one past the last: 6 for a table of 5.
    const auto firstUnlike = [&](auto alike) {
      return std::find_if_not(model.begin() + sample, model.end(), alike) - model.begin() + 1;
    };
    CHECK(EndOfLikeSamples(layout, sample, INT32_MAX) == firstUnlike([&](const PlainSample& other) {
            return other.size == expected.size && other.duration == expected.duration && other.sync == expected.sync;
          }));
    CHECK(*FindDescriptionChange(layout, sample, expected.description, true) ==
          firstUnlike([&](const PlainSample& other) { return other.description == expected.description; }));
  }
}

TEST_CASE("random appends agree with a plain list of samples, also after being stored, and are found again") {
  for (unsigned seed = 0; seed < 40; ++seed) {
    CAPTURE(seed);
    std::mt19937 random(seed);
    const auto upTo = [&](int most) { return static_cast<int32_t>(random() % (most + 1)); };
    Table table;
    std::vector<PlainSample> model;
    int32_t offset = 0;
    int32_t time = 0;
    for (int batch = 0; batch < 12; ++batch) {
      const int32_t description = 1 + upTo(1);
      const int32_t batchTime = time;
      Records records(1 + upTo(5));
      for (SampleReferenceRecord& record : records) {
        // Every fourth seed keeps to one size, so the layout can do without a size list; the
        // others mix 10, 20 and 30.
        const int32_t count = 1 + upTo(20), size = seed % 4 ? 10 + 10 * upTo(2) : 16, duration = 1 + upTo(1);
        // Every third seed has sync samples only, which needs no list. The first sample is a sync
        // sample in each table.
        const bool sync = model.empty() || seed % 3 == 0 || upTo(1);
        // One record in four leaves a gap of 5 bytes before it, so that it does not join onto the
        // data before.
        offset += upTo(3) ? 0 : 5;
        // The flag relies on kSampleNotSync being 1.
        record = {offset, count * size, duration, count, static_cast<uint16_t>(!sync)};
        for (int i = 0; i < count; ++i, offset += size, time += duration)
          model.push_back({offset, size, time, duration, description, sync});
      }
      // The offsets are new, so nothing may match before the append; afterwards the whole batch
      // must, at the time where it was added.
      CHECK(!table.Find(records, description));
      table.Append(records, {upTo(1) * 300, 90}, upTo(3) ? 0 : kAppendChunkPerRecord, description);

      const std::optional<Match> match = table.Find(records, description);
      REQUIRE(match);
      CHECK(std::cmp_equal(match->recordCount, records.size()));
      CHECK(match->time == batchTime);
      CHECK(match->duration == time - batchTime);
    }
    CHECK(table.extent.end == offset);
    CheckAgainst(model, table.layout, random);

    ByteWriter stored;
    WriteSampleTable(stored, table.layout, 0, {});
    // The reader takes the contents of the table, so the 8 bytes of size and type in front are
    // passed over.
    CheckAgainst(model, ReadSampleTable(stored.Written().subspan(8))->layout, random);
  }
}

TEST_CASE("chunks are bounded by size and duration") {
  // A maximum size of 0 still leaves a bound: two samples of 409600 bytes share a chunk and a
  // third does not fit.
  const Records large = {{0, 409600, 1, 1, 0}, {409600, 409600, 1, 1, 0}, {819200, 409600, 1, 1, 0}};
  // Durations of 100 and 99 share a chunk, and the sample that would bring it to 200 starts
  // another. With a maximum size of 30 given, the duration no longer divides them.
  const Records slow = {{0, 10, 100, 1, 0}, {10, 10, 99, 1, 0}, {20, 10, 1, 1, 0}};
  const struct {
    Records records;
    int32_t maxSize;
    uint16_t flags;
    std::vector<int32_t> chunks;
  } kCases[] = {
      {large, 0, 0, {2, 1}}, {large, 0, kAppendChunkPerRecord, {1, 1, 1}},   {slow, 0, 0, {2, 1}},
      {slow, 30, 0, {3}},    {{{0, 2000000, 1, 1000, 0}}, 0, 0, {524, 476}}, {{{0, 300, 1, 3, 0}}, 50, 0, {1, 1, 1}},
  };
  for (const auto& test : kCases) {
    Table table;
    table.Append(test.records, {test.maxSize, 600}, test.flags);
    CHECK(table.SamplesPerChunk() == test.chunks);
  }
  // The record now tells of the last chunk: it starts after 524 * 2000 bytes and holds the other
  // 476 samples.
  CHECK(Table().Append({{0, 2000000, 1, 1000, 0}}) == Records{{1048000, 952000, 1, 476, 0}});
}

TEST_CASE("references that record frames instead of bytes are joined and found by their real size, and never split") {
  Table table;
  // The sizes count frames of 4 bytes, so 100 frames end at 400, where the second record begins.
  // The first two make 800 bytes and share a chunk; the third has 2000, over the limit of 1000,
  // and stays whole.
  Records records = {{0, 100, 1, 100, 0}, {400, 100, 1, 100, 0}, {800, 500, 1, 500, 0}};
  Addition addition = {records, 1, 0, [](int32_t frames, int32_t) { return 4 * frames; }};
  REQUIRE(AppendSamples(table.layout, addition, {1000, 8000}, table.extent) == Error::kNone);
  CHECK(table.SamplesPerChunk() == std::vector{200, 500});

  // Byte 600 is frame 150, and 200 frames reach byte 1400, so the match runs across the edge
  // between the chunks at 800.
  SampleReferenceRecord across = {600, 200, 1, 200, 0};
  addition.records = {&across, 1};
  CHECK(MatchSamples(table.layout, addition, table.extent).value_or(Match{}).time == 150);
}

TEST_CASE("size and sync lists are made only when they are needed") {
  Table table;
  table.Append({{0, 40, 1, 4, 0}, {40, 40, 0, 4, 0}});
  CHECK(table.layout.constantSize == 10);
  // The four samples given a duration of 0 add 4, as if each lasted 1.
  CHECK(table.layout.duration == 8);
  CHECK((table.layout.sizeSums.empty() && table.layout.syncSamples.empty()));
  table.Append({{80, 3, 1, 1, kSampleNotSync}});
  CHECK(*SizeOfSamples(table.layout, 8, 2) == 13);
  // While all samples were sync samples this went without saying; the first that is not one forces
  // the eight before it to be listed.
  CHECK(table.layout.syncSamples.size() == 8);

  Table odd;
  // Sizes of 0 and a start without sync samples must not be taken for a layout that has no lists
  // yet.
  odd.Append({{0, 0, 1, 2, kSampleNotSync}});
  odd.Append({{0, 5, 1, 1, 0}});
  CHECK(*SizeOfSamples(odd.layout, 1, 2) == 0);
  CHECK(!IsSyncSample(odd.layout, 2));
  CHECK(odd.Find({{0, 0, 1, 2, kSampleNotSync}, {0, 5, 1, 1, 0}}).value_or(Match{}).recordCount == 2);
}

TEST_CASE("an append that fails leaves the layout as it was") {
  Table table;
  table.Append({{0, 40, 1, 4, 0}});
  // Two samples of INT32_MAX overflow the duration.
  Records tooLong = {{40, 2, INT32_MAX, 2, 0}};
  CHECK(AppendSamples(table.layout, {tooLong}, {0, 600}, table.extent) == Error::kBadParameter);
  // The first record is good and calls for both lists, as its size differs and it is no sync
  // sample. The failure comes with the 2^30 samples of the second, and by then nothing may have
  // reached the layout.
  Records tooMany = {{40, 3, 1, 1, kSampleNotSync}, {43, 0, 1, 1 << 30, 0}};
  CHECK(AppendSamples(table.layout, {tooMany}, {0, 600}, table.extent) == Error::kOutOfMemory);

  CHECK(table.layout.sampleCount == 4);
  CHECK(table.layout.constantSize == 10);
  CHECK(table.layout.timeRuns.back().sampleCount == 4);
  CHECK((table.layout.sizeSums.empty() && table.layout.syncSamples.empty()));
}

TEST_CASE("a partial match ends where the rest can begin with a sync sample") {
  const SampleReferenceRecord key1 = {0, 10, 5, 1, 0}, delta1 = {10, 4, 5, 1, kSampleNotSync};
  const SampleReferenceRecord key2 = {14, 10, 5, 1, 0}, delta2 = {24, 4, 5, 1, kSampleNotSync};
  const SampleReferenceRecord newKey = {90, 10, 5, 1, 0}, newDelta = {90, 4, 5, 1, kSampleNotSync};
  Table table;
  table.Append({key1, delta1, key2, delta2});
  const auto matched = [&](const Records& records) { return table.Find(records).value_or(Match{}).recordCount; };

  CHECK(matched({key2, delta2, newKey}) == 2);
  // All four old records match, but the rest would begin with a delta that needs key2 before it.
  // The match therefore goes back to the last sync sample, and key2 is appended again with its
  // deltas.
  CHECK(matched({key1, delta1, key2, delta2, newDelta}) == 2);
  // Going back from newDelta leads to key1, the very first record, so nothing is left of the
  // match.
  CHECK(matched({key1, delta1, newDelta}) == 0);
  // Key2 does not follow key1 in the table, so the match ends after one record; the rest can begin
  // there, as key2 is a sync sample.
  CHECK(matched({key1, key2}) == 1);
  CHECK(matched({{0, 10, 6, 1, 0}}) == 0);
  CHECK(matched({{1, 10, 5, 1, 0}}) == 0);
  CHECK(matched({{10, 4, 5, 1, 0}}) == 0);
  CHECK(!table.Find({key1}, 2));
}

TEST_CASE("the neighbours among sync samples and shadow pairs") {
  Table table;
  table.Append({{0, 10, 1, 10, 0}});
  const auto round = [&](int32_t sample, bool forward) {
    const Neighbours found = *FindSyncSamples(table.layout, sample, forward);
    return std::vector<int32_t>{found.listed, found.previous, found.next};
  };
  // Without a list every sample counts as a sync sample. Past the last one the answer stays at 10,
  // while before the first it is 0.
  CHECK(round(10, true) == std::vector{1, 10, 10});
  CHECK(round(1, false) == std::vector{1, 0, 1});

  REQUIRE(table.layout.syncSamples.Assign(std::vector{3, 6, 8}));
  // Sample 1 is a case of its own: the first listed sample, 3, counts as its previous one, while
  // sample 2 has none.
  CHECK(round(1, true) == std::vector{0, 3, 6});
  CHECK(round(2, true) == std::vector{0, 0, 3});
  CHECK(round(3, false) == std::vector{1, 3, 3});
  // For a listed sample the direction decides: forward, 6 is its own previous and 8 comes next;
  // backward, 3 is previous and 6 is next.
  CHECK(round(6, true) == std::vector{1, 6, 8});
  CHECK(round(6, false) == std::vector{1, 3, 6});
  CHECK(round(9, false) == std::vector{0, 8, 8});

  // The pairs come out of order, and the second one for sample 7 replaces the first.
  for (const ShadowPair pair : {ShadowPair{7, 1}, {2, 9}, {7, 10}})
    CHECK(SetShadowPair(table.layout, pair) == Error::kNone);
  // Sample 4 has no pair of its own, so it gets the shadow of the pair before it, 9 from sample 2.
  const ShadowNeighbours between = *FindShadowPair(table.layout, 4, true);
  CHECK(std::vector<int32_t>{between.listed, between.shadow, between.previous, between.next} ==
        std::vector{0, 9, 2, 7});
  CHECK(FindShadowPair(table.layout, 7, false)->shadow == 10);
}

TEST_CASE("a shadow is listed for one sample only") {
  Table table;
  table.Append({{0, 10, 1, 10, 0}});
  CHECK(SetListedShadow(table.layout, 4, 9) == Error::kNone);
  // Sample 9 already stands in for sample 4. Setting 0 further down takes the entry away, after
  // which 9 is found for no sample.
  CHECK(SetListedShadow(table.layout, 2, 9) == Error::kBadParameter);
  CHECK(SetListedShadow(table.layout, 11, 1) == Error::kBadSampleNumber);
  CHECK(*FindListedShadow(table.layout, 9) == 4);
  CHECK(*GetListedShadow(table.layout, 10) == 0);
  CHECK(SetListedShadow(table.layout, 4, 0) == Error::kNone);
  CHECK(*FindListedShadow(table.layout, 9) == 0);
}

}  // namespace
}  // namespace hvml::samples

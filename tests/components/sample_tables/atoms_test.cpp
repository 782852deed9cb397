/*
 * Feeds hand-built atoms to the readers of sample tables and data references, and compares what
 * the writers give with the same bytes. The readers take the contents of the outer atom, while the
 * writers add its header, so the expected output wraps the body in "stbl" or "dinf". Malformed
 * input must be refused with an error, while lists that are sound but disagree are read and fail
 * only when a lookup needs what is not there.
 */
#include "harness/atoms.h"
#include "harness/test.h"

#include "components/sample_tables/data_reference_atoms.h"
#include "components/sample_tables/lookups.h"
#include "components/sample_tables/table_atoms.h"

namespace hvml::samples {
namespace {

// The first word is the list's version and flags; what follows depends on the type.
Bytes List(std::string_view type, std::initializer_list<int64_t> words) { return AtomOf(type, {Words(words)}); }
Bytes Copy(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

// Five words make the 20 bytes that the first of them states, so the size counts itself.
const Bytes kDescription = Words({20, "raw "_cc, 0, 1, 0xCAFE});
const Bytes kThreeSamples = List("stsz", {0, 10, 3});

TEST_CASE("a table with every list is understood and written back byte for byte") {
  // The lists stand in the order in which they are written, since the comparison is of whole
  // bodies. Most begin with a number of their own, from 1 to 7, to show that each list's flags are
  // kept with it and not mixed up.
  const Bytes body = Joined({
      AtomOf("stsd", {Words({1, 1}), kDescription}),
      List("stts", {2, 2, 3, 10, 2, 25}),
      List("stss", {3, 2, 1, 4}),
      List("stsc", {4, 2, 1, 2, 1, 3, 1, 1}),
      List("stsz", {5, 0, 5, 7, 8, 0, 9, 11}),
      List("stco", {6, 3, 100, 500, 300}),
      List("stsh", {7, 1, 2, 5}),
      AtomOf("stid", {{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0}}),
  });
  const Result<StoredTable> table = ReadSampleTable(body);
  REQUIRE(table);
  const SampleLayout& layout = table->layout;
  // Three samples of 10 and two of 25 last 80. Sample 4 covers 30 to 55, so time 55 already
  // belongs to sample 5.
  CHECK(layout.duration == 80);
  CHECK(FindSampleAtTime(layout, 55)->sample == 5);
  // Chunks 1 and 2 hold two samples each and chunk 3 holds one, which is sample 5.
  CHECK(FindChunkOfSample(layout, 5)->chunk == 3);
  // The count of 100 is cut at the last sample: 8 + 0 + 9 + 11 = 28.
  CHECK(*SizeOfSamples(layout, 2, 100) == 28);
  CHECK(LargestSyncGap(layout) == 3);
  // This list is stored low byte first, so 4, 1, 0, 0 is 0x104. That is why its atom is spelled
  // out in bytes above.
  CHECK(layout.shadowList[1] == 0x104);
  REQUIRE(table->descriptions.size() == 1);

  ByteWriter out;
  WriteSampleTable(out, layout, 1, table->descriptions[0]);
  CHECK(Copy(out.Written()) == AtomOf("stbl", {body}));
}

TEST_CASE("lists without content are not written") {
  ByteWriter empty;
  WriteSampleTable(empty, {}, 0, {});
  CHECK(Copy(empty.Written()) == AtomOf("stbl", {}));

  ByteWriter constant;
  WriteSampleTable(constant, ReadSampleTable(kThreeSamples)->layout, 0, {});
  CHECK(Copy(constant.Written()) == AtomOf("stbl", {kThreeSamples}));
}

TEST_CASE("the other stored forms") {
  const Bytes wide = List("co64", {0, 1, 7, 64});
  const Bytes narrow = List("stco", {0, 1, 32});
  // When both forms are present the first one counts, and an unknown atom between them is passed
  // over. The wide entry is the words 7 and 64, and the offset comes from the low one.
  CHECK(ReadSampleTable(Joined({wide, narrow}))->layout.OffsetOfChunk(1) == 64);
  CHECK(ReadSampleTable(Joined({narrow, List("junk", {9}), wide}))->layout.OffsetOfChunk(1) == 32);
  CHECK(ReadSampleTable(List("stgs", {0, 1, 3, 0, 0xEEEE}))->layout.duration == 3);

  // An old entry has four words: first sample, first chunk, samples per chunk, description. The
  // second run starts at sample 3 in chunk 2 with description 9.
  const Bytes old = Joined({kThreeSamples, List("stsc", {0, 2, 1, 1, 2, 1, 3, 2, 1, 9}), List("stco", {0, 2, 0, 20})});
  CHECK(FindChunkOfSample(ReadSampleTable(old, TableFormat::kOld)->layout, 3)->descriptionIndex == 9);
}

TEST_CASE("malformed tables are refused") {
  // Several cases add up past 32 bits and would look harmless if only the wrapped total were
  // tested. Two times of INT32_MAX and one of 4 make 2^32 + 2, which wraps to 2; four chunks of
  // 2^30 samples wrap to 0. The chunk cases carry kThreeSamples because without samples the runs
  // are not held to these rules.
  const std::pair<const char*, Bytes> kCases[] = {
      {"version", List("stts", {0x01000000, 0})},
      {"version of the shadow list", List("stid", {1, 0})},
      {"no count", List("stss", {0})},
      {"negative count", List("stco", {0, -1})},
      {"count beyond the atom", List("stsc", {0, 2, 1, 1, 1})},
      {"sizes beyond the atom", List("stsz", {0, 0, INT32_MAX, 1})},
      {"negative size", List("stsz", {0, -1, 1})},
      {"a sample of 2 GB or more", List("stsz", {0, 0, 3, 10, 0xFFFFF400, 10})},
      {"samples counted round", Joined({List("stts", {0, 3, INT32_MAX, 1, 2, 1, 5, 1}), kThreeSamples})},
      {"time counted round", Joined({List("stts", {0, 3, 1, INT32_MAX, 1, INT32_MAX, 1, 4}), kThreeSamples})},
      {"chunks counted round", Joined({List("stsc", {0, 2, 1, 1 << 30, 1, 5, 1, 1}), kThreeSamples})},
      {"twice", Joined({kThreeSamples, kThreeSamples})},
      {"child shorter than its header", Words({4, "stts"_cc})},
      {"short description", List("stsd", {0, 1, 12, 0, 0, 0})},
      {"description beyond the atom", List("stsd", {0, 1, 20, 0, 0, 0})},
      {"first run not at chunk 1", Joined({List("stsc", {0, 1, 2, 1, 1}), kThreeSamples})},
      {"descending chunks", Joined({List("stsc", {0, 3, 1, 1, 1, 3, 1, 1, 2, 1, 1}), kThreeSamples})},
      {"negative samples per chunk", Joined({List("stsc", {0, 1, 1, -1, 1}), kThreeSamples})},
      {"negative run of samples", Joined({List("stts", {0, 1, -1, 1}), kThreeSamples})},
  };
  for (const auto& [what, body] : kCases) {
    INFO(std::string(what));
    CHECK(ReadSampleTable(body).error() == Error::kInvalidMovieData);
  }
  // No samples, so a run that starts at chunk 5 with -1 samples per chunk is let through.
  CHECK(ReadSampleTable(List("stsc", {0, 1, 5, -1, 1})).error() == Error::kNone);
  // The old form gives each run's first sample, but is stored again in the new one, which counts them from the chunks.
  const Bytes countedRound = List("stsc", {0, 2, 1, 1, 1 << 30, 1, 3, 5, 1, 1});
  CHECK(ReadSampleTable(Joined({countedRound, kThreeSamples}), TableFormat::kOld).error() == Error::kInvalidMovieData);
}

TEST_CASE("lists that disagree give range errors, and empty runs are passed over") {
  // Sizes alone: the samples exist, but have neither times nor chunks.
  const Result<StoredTable> bare = ReadSampleTable(kThreeSamples);
  CHECK(FindSampleAtTime(bare->layout, 0).error() == Error::kInvalidTime);
  CHECK(FindSampleTime(bare->layout, 1).error() == Error::kBadSampleNumber);
  CHECK(FindChunkOfSample(bare->layout, 1).error() == Error::kBadSampleNumber);

  // The runs of 0 samples lasting 9 and 7 take no time, so the three samples of 5 cover 0 to 15.
  // Chunk 1 is empty and chunk 2 holds samples 1 and 2, which leaves sample 3 without a chunk.
  const Result<StoredTable> gaps =
      ReadSampleTable(Joined({kThreeSamples, List("stts", {0, 3, 0, 9, 3, 5, 0, 7}),
                              List("stsc", {0, 2, 1, 0, 1, 2, 2, 1}), List("stco", {0, 2, 0, 40})}));
  CHECK(FindSampleAtTime(gaps->layout, 0)->duration == 5);
  CHECK(FindSampleAtTime(gaps->layout, 14)->sample == 3);
  CHECK(FindChunk(gaps->layout, 1).error() == Error::kBadChunkNumber);
  CHECK(FindChunkOfSample(gaps->layout, 2)->chunk == 2);
  CHECK(FindChunkOfSample(gaps->layout, 3).error() == Error::kBadSampleNumber);

  // Four samples of 2^30 bytes make 2^32, more than the answer can hold.
  CHECK(SizeOfSamples(ReadSampleTable(List("stsz", {0, 1 << 30, 4}))->layout, 1, 4).error() == Error::kBadParameter);
}

TEST_CASE("data references are written and read") {
  const Bytes url = {'f', 'i', 'l', 'e', ':'};
  // A reference to the file itself is stored without its data, and the transient flag is dropped
  // from the second one, leaving 0x10.
  const StoredReference references[] = {{"alis"_cc, kDataReferenceIsSelf, url},
                                        {"url "_cc, kDataReferenceTransient | 0x10, url}};
  const Bytes list = AtomOf("dref", {Words({0, 2}), List("alis", {1}), AtomOf("url ", {Words({0x10}), url})});
  ByteWriter out;
  WriteDataInformation(out, references);
  CHECK(Copy(out.Written()) == AtomOf("dinf", {list}));

  const Bytes body = Joined({List("junk", {}), list});
  const auto read = ReadDataInformation(body);
  REQUIRE(read && read->size() == 2);
  CHECK((*read)[0].attributes == kDataReferenceIsSelf);
  CHECK((*read)[0].data.empty());
  CHECK((*read)[1].type == "url "_cc);
  CHECK(Copy((*read)[1].data) == url);
}

TEST_CASE("the old form of data references holds one alias") {
  // The alias tells its own length in the upper half of its second word: 8 bytes, which ends it
  // before 0x22222222.
  const Bytes body = List("dref", {0, 3, 0, 0, 0, 0x11111111, 0x0008ABCD, 0x22222222});
  const auto read = ReadDataInformation(body);
  REQUIRE(read && read->size() == 1);
  CHECK((*read)[0].type == "alis"_cc);
  CHECK((*read)[0].attributes == kDataReferenceIsSelf);
  CHECK(Copy((*read)[0].data) == Words({0x11111111, 0x0008ABCD}));
}

TEST_CASE("malformed data references are refused") {
  // In turn: no list, a negative count, fewer entries than counted, an entry too short for its
  // header, one that runs past the atom, and old forms whose alias is absent or claims 9 bytes
  // where 8 remain.
  for (const Bytes& body : {List("junk", {0, 0}), List("dref", {0, -1}), List("dref", {0, 2, 12, "alis"_cc, 0}),
                            List("dref", {0, 1, 8, "alis"_cc, 0}), List("dref", {0, 1, 16, "alis"_cc, 0}),
                            List("dref", {0, 1, 0, 0, 0}), List("dref", {0, 1, 0, 0, 0, 0, 0x00090000})}) {
    CHECK(ReadDataInformation(body).error() == Error::kInvalidMovieData);
  }
}

}  // namespace
}  // namespace hvml::samples

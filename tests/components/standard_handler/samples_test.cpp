/*
 * Exercises the sample table of a standard media handler: looking samples up, reading their data
 * directly or from loaded chunks, and adding samples, data and descriptions. Sample records give
 * offset, total size, duration of one sample, number of samples and flags, in that order. Most
 * tests use the bare media, one goes through a real movie, and one puts a derived handler on top
 * to see that its answers replace those of the table. The tests compare exact offsets and times,
 * so a change to the fixture's records changes many expected numbers.
 */
#include "fixture.h"
#include "hvml/atom_containers.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/media.h"
#include "hvml/movies.h"
#include "hvml/tracks.h"

namespace hvml {
namespace {

using namespace media_handler;
using Records = std::vector<SampleReferenceRecord>;

/// Samples 1-4 and 5-6 in one chunk, 7-8 in another, and 9-10 with a second description; sync are 1-4, 7 and 9-10.
struct TenSamples : BareMedia {
  // Samples 1-4 take 10 bytes each and run from time 0 to 40, samples 5-6 take 6 bytes each up to
  // 60, sample 7 runs to 70 and sample 8 to 90. Samples 9-10 follow with 5 units each, so the
  // media ends at 100. The jump back from offset 152 to 20 is what starts the second chunk.
  const Records first = {
      {100, 40, 10, 4, 0}, {140, 12, 10, 2, kSampleNotSync}, {20, 10, 10, 1, 0}, {30, 10, 20, 1, kSampleNotSync}};
  const Handle other = NewDescription("two "_cc);

  TenSamples() {
    Append(first);
    Append({{300, 20, 5, 2, 0}}, other);
  }

  Records References(int32_t time, int32_t maxSamples, int32_t maxDuration, int32_t maxRecords) const {
    Records records(maxRecords);
    // The call fills the list while it has room for the maximum, and only then is the list cut to
    // the number delivered.
    records.resize(Ask(ReadSampleReferences, media, time, nullptr, nullptr, nullptr, maxSamples, maxDuration,
                       maxRecords, records.data()));
    return records;
  }
};

struct Sampled {
  Error error;
  Bytes bytes;
  int32_t count = 0;
  FourCc format;
};

Sampled Read(ComponentInstance media, int32_t time, int32_t maxSize, int32_t maxSamples) {
  const Handle data = AllocateHandle(0);
  // Starts without a format, so that the one found later must come from the media.
  const Handle description = NewDescription(0);
  Sampled read{};
  int32_t size = -1;
  read.error = ReadSample(media, data, maxSize, &size, time, nullptr, nullptr, description, nullptr, maxSamples,
                          &read.count, nullptr);
  read.bytes = Contents(data);
  read.format = description.Data<SampleDescriptionHeader>()->format;
  // Holds for failed reads too: the size must have been set to 0 and not left at -1.
  CHECK(std::cmp_equal(size, read.bytes.size()));
  return read;
}

TEST_CASE_FIXTURE(TenSamples, "references cover like samples, up to the bounds given and the next description") {
  // There is room for ten records, but the new description at time 90 ends the run.
  CHECK(References(0, 0, 0, 10) == first);
  // Time 15 lies in sample 2, so the record starts at its first byte, 110, and covers the three
  // samples left.
  CHECK(References(15, 0, 0, 1) == Records{{110, 30, 10, 3, 0}});
  // Three samples from time 20 are 3, 4 and 5. The last belongs to a different record, so it is
  // returned apart.
  CHECK(References(20, 3, 0, 10) == Records{{120, 20, 10, 2, 0}, {140, 6, 10, 1, kSampleNotSync}});
  CHECK(References(0, 0, 60, 10).size() == 2);
  CHECK(References(99, 0, 0, 10) == Records{{310, 10, 5, 1, 0}});
  CHECK(ReadSampleReference(media, nullptr, nullptr, 100, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr) ==
        Error::kInvalidTime);
}

TEST_CASE_FIXTURE(TenSamples, "questions about the table") {
  CHECK(Ask(CountSamples, media) == 10);
  CHECK(Ask(SyncSampleCountInTable, media) == 7);
  // Samples 5 and 6 are not sync samples, so the search from 55 goes back to sample 4.
  CHECK(Ask(GetSyncSampleTime, media, 55) == 30);
  // A start before 0 counts as 0 and the duration is kept: 0 to 41 reaches into sample 5, so 4 *
  // 10 + 6 = 46.
  CHECK(Ask(DataSizeOfRange, media, -5, 41) == 46);
  // An empty range still counts the sample that lies at its start.
  CHECK(Ask(DataSizeOfRange, media, 45, 0) == 6);
  CHECK(Ask(DataSizeOfRange, media, 101, 5) == 0);
  CHECK(Ask(NextDescriptionChange, media, 10, 0, false) == 7);

  int32_t start = 0;
  // The lowest byte belongs to the second chunk and the highest to the third, so the order of
  // chunks in time says nothing about their place in the data.
  CHECK(Ask(ScanChunks, media, 1, &start) == 320);
  CHECK(start == 20);
  CHECK(ScanChunks(media, 2, nullptr, nullptr) == Error::kBadParameter);

  int32_t chunk = 0, offset = 0, size = 0, index = 0;
  CHECK(Ask(GetSampleChunkInfo, media, 6, true, &chunk, &offset, &size, nullptr, nullptr, &index, nullptr) == 2);
  CHECK(std::vector{chunk, offset, size, index} == std::vector{1, 20, 20, 5});

  CHECK(SetShadowSyncPair(media, 5, 9) == Error::kNone);
  CHECK(Ask(GetShadowSyncPair, media, 5) == 9);
  CHECK(Ask(GetShadowSyncPair, media, 6) == 0);
}

TEST_CASE_FIXTURE(TenSamples, "interesting times") {
  constexpr int kEdge = kBoundaryAtEdgeCounts;
  // A found time of -1 means that there is none, which is not an error. Without the edge flag the
  // given time itself does not count: backwards from 25 the answer is 10, with the flag it is 20,
  // the start of the sample that holds 25. For descriptions the reference time tells which one is
  // already known. With 15 known, the next change is at 90; with -1 nothing is known, and the
  // sample at 10 is the answer.
  constexpr struct {
    int flags, time, rate, referenceTime, found;
  } kCases[] = {
      {kBoundaryOfSample, 10, 1, -1, 20},          {kBoundaryOfStep | kEdge, 10, 0, -1, 10},
      {kBoundaryOfSample, 95, 1, -1, -1},          {kBoundaryOfSample, 25, -1, -1, 10},
      {kBoundaryOfSample | kEdge, 25, -1, -1, 20}, {kBoundaryOfSample, 5, -1, -1, -1},
      {kBoundaryOfSyncSample, 45, 1, -1, 60},      {kBoundaryOfSyncSample | kEdge, 60, 1, -1, 60},
      {kBoundaryOfSyncSample, 95, 1, -1, -1},      {kBoundaryOfSyncSample | kEdge, 75, -1, -1, 60},
      {kBoundaryOfSyncSample, 75, -1, -1, 30},     {kBoundaryOfSyncSample, 0, -1, -1, -1},
      {kBoundaryOfDescription, 15, 1, -1, 10},     {kBoundaryOfDescription, 15, 1, 15, 90},
      {kBoundaryOfDescription, 90, 1, 90, -1},     {kBoundaryOfDescription | kEdge, 90, 1, 90, 90},
  };
  for (const auto& test : kCases) {
    // The loop variable must stay a reference, since its address gives the number of the case.
    CAPTURE(&test - kCases);
    int32_t found = 0;
    CHECK(NextInterestingTime(media, test.flags, test.time, test.rate, &found, 0, test.referenceTime) == Error::kNone);
    CHECK(found == test.found);
  }
  CHECK(NextInterestingTime(media, kEdge, 0, 1, nullptr, 0, -1) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(TenSamples, "the time table tells how much data each step needs") {
  const Handle table = AllocateHandle(0);
  // Steps of 15 over 100 units make seven cells, the last one shorter.
  CHECK(Ask(MakeTimeTable, media, table, 0, 100, 15, kAllDataReferences, 0) == 7);
  const int32_t* cells = table.Data<int32_t>();
  // The cells are positions in the data and not a running sum, so they drop from 152 to 30 where
  // the second chunk takes over.
  CHECK(std::vector(cells, cells + HandleLogicalSize(table) / 4) == std::vector{140, 152, 152, 30, 40, 320, 320});
  CHECK(MakeTimeTable(media, table, 0, 101, 15, 1, 1, nullptr) == Error::kBadParameter);

  // At a step of one unit this duration would need two billion cells, which has to end in an error
  // and not in an overflow.
  Append({{400, 1, 2'000'000'000, 1, 0}});
  CHECK(MakeTimeTable(media, table, 0, 2'000'000'000, 1, 1, 2, nullptr) == Error::kOutOfMemory);
}

TEST_CASE_FIXTURE(BareMedia, "reading gathers like samples within the budgets") {
  // The two records adjoin and would fit one chunk; the flag keeps them in chunks of their own.
  Append({{0, 40, 10, 4, 0}, {40, 40, 10, 4, 0}}, nullptr, kAppendChunkPerRecord);
  Append({{80, 10, 10, 1, 0}}, NewDescription("two "_cc));

  // Without a size limit the read stops at the end of the chunk, after samples 2 to 4.
  CHECK(Read(media, 10, 0, 100).bytes == Pattern(10, 30));
  // A size limit lets the read run on into the next chunk, up to the second description at time
  // 80.
  const Sampled all = Read(media, 10, 1000, 100);
  CHECK(all.bytes == Pattern(10, 70));
  CHECK(all.format == "one "_cc);
  CHECK(Read(media, 10, 1000, 5).count == 5);
  // The limit is weighed against whole chunks: 50 bytes hold the first chunk of 40 but not the
  // second as well. A limit of 39 does not hold even one, and the read fails.
  CHECK(Read(media, 0, 50, 100).count == 4);
  CHECK(Read(media, 0, 39, 100).error == Error::kSampleTooLarge);
  CHECK(Read(media, 80, 1000, 100).error == Error::kNone);

  CHECK(SetChunkSizes(media, 100, 50) == Error::kBadParameter);
  // With 10 bytes a sample, 65 allows six and 25 allows two. A budget of 3 still yields one, as a
  // read without a size limit delivers at least one sample.
  for (const auto& [budget, count] : {std::pair{65, 6}, {25, 2}, {3, 1}}) {
    REQUIRE(SetChunkSizes(media, 0, budget) == Error::kNone);
    CHECK(Read(media, 0, 0, 100).bytes == Pattern(0, 10 * count));
  }
}

TEST_CASE_FIXTURE(BareMedia, "reading takes a loaded chunk from the cache, but not a pending one") {
  Append({{0, 40, 10, 4, 0}});
  // The fixture's data handler holds this read, so the chunk stays pending until FinishRead.
  REQUIRE(PreloadRange(media, 0, 40, 0) == Error::kNone);
  CHECK(Read(media, 10, 0, 2).bytes == Pattern(10, 20));
  source->FinishRead(nullptr, false);
  // With the source wiped, the right bytes can come only from the loaded chunk.
  std::ranges::fill(BytesOf(data), 0);
  CHECK(Read(media, 10, 0, 2).bytes == Pattern(10, 20));

  const ChunkRecord chunk = {1, 1, 4, 1};
  // Ten bytes from 35 would end at 45, past the 40 bytes of the chunk.
  CHECK(CopySampleBytes(media, data, 4, 1, &chunk, 35, 0, 10) == kSampleBytesNotCached);
}

TEST_CASE_FIXTURE(TenSamples, "samples that the media has are found instead of added") {
  const auto append = [&](int32_t offset, uint16_t flags, int32_t* time) {
    return AppendSampleReference(media, offset, 20, 10, description, 2, flags, time);
  };
  // Two samples of 10 bytes at offset 110 are samples 2 and 3, so the answer is their time, 10.
  CHECK(Ask(append, 110, 0) == 10);
  CHECK(append(900, kAppendOnlyByReuse, nullptr) == Error::kSampleNotUsable);
  Records array = {{900, 10, 10, 1, 0}, {120, 10, 10, 1, 0}};
  // The second record is already there as sample 3. The whole array is refused, including the new
  // first record, as the count below shows.
  CHECK(AppendSampleReferenceArray(media, description, 2, array.data(), nullptr) == Error::kDuplicateDataReference);
  CHECK(AppendSampleReference(media, 900, 10, 10, description, 0, 0, nullptr) == Error::kBadParameter);
  CHECK(Ask(CountSamples, media) == 10);

  // Adds a second entry for the same bytes at the end, 100. Its two samples last 20, so the next
  // addition starts at 120.
  CHECK(Ask(append, 110, kAppendWithoutReuse) == 100);
  CHECK(Ask(AppendSampleReferenceArray, media, description, 1, array.data()) == 120);
}

TEST_CASE_FIXTURE(BareMedia, "sample data is written only while editing") {
  const Handle sample = HandleOf(Pattern(7, 30));
  CHECK(AppendSampleData(media, sample, 2, 20, 5, description, 1, 0, nullptr) == Error::kDataNotOpenForWriting);
  REQUIRE(BeginEditing(media, 1) == Error::kNone);
  // The description names data reference 2, which does not exist.
  CHECK(AppendSampleData(media, sample, 2, 20, 5, NewDescription(0, 2), 1, 0, nullptr) == Error::kNoDataHandler);
  CHECK(Ask(AppendSampleData, media, sample, 2, 20, 5, description, 1, 0) == 0);
  CHECK(EndEditing(media, 0) == Error::kNone);
  // The refused attempts opened nothing: there is one opening and one closing for writing.
  CHECK(source->log == "Ww");
  // The sample was taken from position 2 of a pattern that starts at 7, so its first byte is 9.
  CHECK(Read(media, 0, 0, 1).bytes == Pattern(9, 20));
}

TEST_CASE_FIXTURE(MoviesStarted, "a movie's media grows with the samples that are added to it") {
  const Movie movie = NewEmptyMovie(0);
  // The reference names no handle, so the data handler has to make one when the first sample is
  // written.
  const Media media = NewTrackMedia(NewMovieTrack(movie), kStandardMediaType, ReferenceTo(nullptr),
                                    kHandleDataReference, nullptr, nullptr);
  REQUIRE(media);
  const ComponentInstance handler = GetMediaHandler(media);
  const ComponentInstance source = OpenFirstWorkingComponentOrZero(kDataHandlerType, kHandleDataReference);
  REQUIRE(SetDataHandler(handler, 1, source) == Error::kNone);
  REQUIRE(BeginMediaEditing(media) == Error::kNone);

  const Handle bytes = HandleOf(Pattern(0, 30));
  const Handle description = NewDescription("one "_cc);
  CHECK(Ask(AddMediaSample, media, bytes, 0, 10, 25, description, 2, 0) == 0);
  // The two samples before it last 25 each, so this one starts at 50 and the media ends at 55.
  CHECK(Ask(AddMediaSample, media, bytes, 10, 20, 5, description, 1, 0) == 50);
  CHECK(GetMediaDuration(media) == 55);
  CHECK(Read(handler, 52, 0, 1).bytes == Pattern(10, 20));

  DisposeMovie(movie);
  // The media took over the data handler that was opened here, and disposing of the movie closes
  // it.
  CHECK(data_handler::FlushCache(source) == Error::kBadInstance);
}

TEST_CASE_FIXTURE(BareMedia, "descriptions are registered once, and a stamp holds only for its own table and data") {
  const auto indexOf = [](ComponentInstance handler, Handle described) {
    int32_t index = 0;
    CHECK(FindOrAddDescription(handler, described, &index, nullptr) == Error::kNone);
    return index;
  };
  const Handle second = NewDescription("two "_cc);
  CHECK(indexOf(media, description) == 1);
  CHECK(indexOf(media, second) == 2);
  // Data reference 1 matches the entry made with 0, since 0 is taken as the first reference.
  CHECK(indexOf(media, NewDescription("one "_cc, 1)) == 1);
  // This handle was registered as 1 before. Changed, it must be treated as a new description and
  // not answered from what was remembered.
  description.Data<SampleDescriptionHeader>()->dataReferenceIndex = 2;
  CHECK(indexOf(media, description) == 3);
  CHECK(FindOrAddDescription(media, AllocateClearedHandle(15), nullptr, nullptr) == Error::kInvalidDescription);

  CHECK(SetSampleDescription(media, 4, second) == Error::kBadDescriptionIndex);
  CHECK(SetSampleDescription(media, 1, second) == Error::kNone);
  CHECK(GetSampleDescription(media, 1, description) == Error::kNone);
  CHECK(description.Data<SampleDescriptionHeader>()->format == "two "_cc);

  // Binding again empties the table, so the numbering starts over.
  REQUIRE(BindToMedia(media, nullptr, nullptr, 0) == Error::kNone);
  CHECK(indexOf(media, NewDescription("new "_cc)) == 1);
  CHECK(indexOf(media, NewDescription("more"_cc)) == 2);
  // This handle was number 2 in the former table, where the new one has a different description.
  CHECK(indexOf(media, second) == 3);
  CHECK(AppendSampleReference(media, 0, 1, 1, second, 1, 0, nullptr) == Error::kNoDefaultDataReference);
}

/// Stands on top of a chain and, like sound, counts frames where the table would count bytes.
struct FrameHandler : DerivedStorage {
  static inline FrameHandler* latest;
  int propertyChanges = 0;

  static Error Open(ComponentInstance self) {
    latest = NewStorage<FrameHandler>(self);
    return Error::kNone;
  }
  // Four bytes a sample, whatever the table says. The first argument is not needed for that.
  static Error SizeOfSamples(int32_t, int32_t count, int32_t* size) {
    *size = 4 * count;
    return Error::kNone;
  }
  Error PropertyAtomChanged() {
    ++propertyChanges;
    return Error::kNone;
  }
};

constexpr ComponentRow<FrameHandler> kFrameHandlerRows[] = {
    Serves<ComponentOpen, &FrameHandler::Open>,
    Answers<ComponentClose>,
    Serves<SizeOfSamples, &FrameHandler::SizeOfSamples>,
    Serves<PropertyAtomChanged, &FrameHandler::PropertyAtomChanged>,
};

TEST_CASE_FIXTURE(BareMedia, "a derived handler's replacements are the ones used") {
  const ComponentInstance top = OpenTestComponent<kFrameHandlerRows>();
  // This handler opens no delegate itself, so the media is put under it by hand.
  FrameHandler::latest->delegate = media;
  // Makes the media send its own questions to the top handler; without it the table's sizes would
  // be used.
  REQUIRE(ComponentSetTarget(media, top) == Error::kNone);
  Append({{100, 50, 1, 50, 0}});
  // Time 10 is ten samples in, so the data starts at 100 + 10 * 4 and five samples take 20 bytes.
  // The table alone would give one byte a sample.
  CHECK(Read(top, 10, 0, 5).bytes == Pattern(140, 20));
  CHECK(DerivedRender(top, 0, 0, nullptr, nullptr) == Error::kBadSelector);

  const auto properties = Ask<AtomContainer>(AtomContainerCreate);
  CHECK(SetPropertyAtom(top, properties) == Error::kNone);
  CHECK(FrameHandler::latest->propertyChanges == 1);
  CHECK(Contents(Ask<Handle>(GetPropertyAtom, top)) == Contents(properties));
}

TEST_CASE_FIXTURE(BareMedia, "the selectors served") {
  // Both ends of each range are served. Every selector below 0x620 is tried, so the gaps, such as
  // 0x3C and 0x303, are checked as not served.
  const std::pair<int, int> kServed[] = {{0x01, 0x3B},   {0x3D, 0x4E},   {0x54, 0x57},  {0x201, 0x205},
                                         {0x301, 0x302}, {0x304, 0x325}, {0x401, 0x413}};
  for (int selector = 0; selector < 0x620; ++selector) {
    CAPTURE(selector);
    const auto covers = [&](std::pair<int, int> range) { return selector >= range.first && selector <= range.second; };
    CHECK(ComponentCanDo(media, selector) == std::ranges::any_of(kServed, covers));
  }
}

}  // namespace
}  // namespace hvml

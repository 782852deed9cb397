/*
 * Checks that movies survive being flattened, stored, converted and opened through references.
 * Most tests build a StoredMovie, open it, save it by one road, and then compare the files' bytes
 * or the reopened movie with what was stored. Samples that are single letters let the expected
 * order of the media data be written as a string. Other tests make a save fail or stop, and check
 * what is left on disk.
 */
#include "harness/worlds.h"
#include "hvml/data_handlers.h"
#include "hvml/events.h"
#include "hvml/host_services.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_exchange.h"
#include "hvml/movie_layout.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

/// Two tracks of two seconds, whose quarter-second samples are the letters a to h and A to H.
StoredMovie Letters() {
  // Eight samples of 150 units make the 1200 of two seconds, and eight of 250 do the same at 1000
  // units a second. The tracks thus keep time together in different scales.
  StoredMovie movie = {.tracks = {{}, {.layer = 4, .timeScale = 1000}}};
  for (uint8_t i = 0; i < 8; ++i) {
    movie.tracks[0].samples.push_back({{static_cast<uint8_t>('a' + i)}, 150});
    movie.tracks[1].samples.push_back({{static_cast<uint8_t>('A' + i)}, 250});
  }
  movie.tracks[1].afterEdits = AtomOf("tref", {AtomOf("sync", {Words({1})})});
  movie.afterTracks = UserDataAtom("movie");
  return movie;
}

// An empty part would count as missing, since its match is an empty range.
bool Holds(const Bytes& fork, const Bytes& part) { return !std::ranges::search(fork, part).empty(); }

/// How many resources the file's resource fork holds; -1 when it has none.
int ResourcesIn(const TempFile& file) {
  const FileRefNum opened = OpenResourceFileBySpec(&file.spec, kPermissionRead);
  if (opened == kNoResourceFile) return -1;
  int count = 0;
  // Resource types are numbered from 1, so the count itself is a valid index.
  for (int16_t type = 1; type <= CountResourceTypesInCurrentFile(); ++type) {
    FourCc found;
    ResourceTypeAtIndexInCurrentFile(&found, type);
    count += CountResourcesOfTypeInCurrentFile(found);
  }
  CloseResourceFileByRefNum(opened);
  return count;
}

TEST_CASE_FIXTURE(PlainMovies, "a flattened copy opens alone after its source is deleted") {
  ReversingCodec::Register();
  const StoredMovie stored = Letters();
  const struct {
    uint32_t flags;
    const char* existing;
    const char* types;
    const char* data;
  } cases[] = {
      {0, nullptr, "moov free mdat ", "abABcdCDefEFghGH"},
      {kFlattenCompressingMovie | 2 << kFlattenStepFactorShift, nullptr, "moov free mdat ", "abcdABCDefghEFGH"},
      {kFlattenWithoutInterleaving, "keep", "keep mdat moov ", "abcdefghABCDEFGH"},
      {kFlattenMovieFirst, "keep", "keep moov free mdat ", "abABcdCDefEFghGH"},
  };
  for (const auto& test : cases) {
    CAPTURE(&test - cases);
    const TempFile source = File("source.mov", stored.File()), flat = File("flat.mov");
    // The atom already in the file must stay in front of what flattening adds.
    if (test.existing) flat.Write(AtomOf(test.existing, {Bytes(5000)}));
    const Movie movie = Open(source);
    // Set on the open movie and not in the stored one, to show that the copy takes over the
    // selection as well.
    SetMovieSelection(movie, 10, 20);
    const Movie made = FlattenMovieData(movie, test.flags | kFlattenIntoDataFork, &flat.spec, 0, 0, 0);
    CHECK(GetAndClearMediaError() == kOk);
    REQUIRE(made);
    DisposeMovie(made);
    DisposeMovie(movie);
    // With both movies disposed and the source gone, the samples checked below can come only from
    // the flattened file.
    REQUIRE(DeleteMovieFile(&source.spec) == kOk);

    CHECK(TopLevelTypes(flat.Read()) == test.types);
    // Made as every movie file is, the copy has a resource fork too, which holds nothing.
    CHECK(ResourcesIn(flat) == 0);
    CHECK(Holds(flat.Read(), AtomOf("mdat", {ToBytes(test.data)})));
    // The marker must be there exactly when compression was asked for.
    CHECK(Holds(flat.Read(), ToBytes("cmvd")) == bool(test.flags & kFlattenCompressingMovie));
    const Movie copy = Open(flat);
    CheckSamples(copy, stored);
    const Track first = GetMovieTrackByID(copy, 1), second = GetMovieTrackByID(copy, 2);
    CHECK((GetTrackEditCount(first) == 1 && GetTrackDuration(second) == 1200 && GetTrackLayer(second) == 4));
    CHECK(GetTrackReference(second, "sync"_cc, 1) == first);
    CHECK(CountUserDataType(GetMovieUserData(copy), "note"_cc) == 1);
    TimeValue start = 0, duration = 0;
    GetMovieSelection(copy, &start, &duration);
    CHECK((start == 10 && duration == 20));
    DisposeMovie(copy);
    // The next case uses the same name and may need to begin without a file.
    REQUIRE(DeleteMovieFile(&flat.spec) == kOk);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "flattening into a resource takes only the enabled tracks and what they play") {
  StoredMovie stored = Letters();
  stored.tracks[0].flags &= ~kTrackEnabled;
  // An empty stretch of 100 units comes first, then 300 units, or half a second, from media time
  // 1000. That is 500 units of media, the samples E and F, and gives the track an offset of 100
  // and a duration of 400.
  stored.tracks[1].edits = {{100, -1}, {300, 1000}};
  const TempFile flat = File("flat.mov");
  int16_t id = 0;
  FlattenMovie(Open(stored), kFlattenEnabledTracksOnly, &flat.spec, 0, 0, 0, &id, nullptr);
  CHECK(GetAndClearMediaError() == kOk);
  CHECK(id == 128);
  // The data fork holds nothing but media data, because the movie itself went into the resource
  // fork.
  CHECK(flat.Read() == AtomOf("mdat", {ToBytes("EF")}));

  const Movie copy = Open(flat);
  const Track track = GetMovieTrackByID(copy, 2);
  CHECK((GetMovieTrackCount(copy) == 1 && GetTrackOffset(track) == 100 && GetTrackDuration(track) == 400));
  // The track it referred to was disabled and left out, so the reference must go too.
  CHECK(!GetTrackReference(track, "sync"_cc, 1));

  // The movie goes into the resource fork as well when it is flattened into the data fork.
  const TempFile both = File("both.mov");
  id = 0;
  FlattenMovie(Open(stored), kFlattenEnabledTracksOnly | kFlattenIntoDataFork, &both.spec, 0, 0, 0, &id, nullptr);
  CHECK(GetAndClearMediaError() == kOk);
  CHECK((id == 128 && TopLevelTypes(both.Read()) == "moov free mdat " && ResourcesIn(both) == 1));
}

TEST_CASE_FIXTURE(PlainMovies, "flattening that fails leaves the destination as it was") {
  const Bytes earlier = RichMovie().File();
  const TempFile flat = File("flat.mov", earlier);
  // This test registers no codec, so compressing the movie has to fail. The registration made by
  // the first test must not still be in force here.
  CHECK(!FlattenMovieData(Open(Letters()), kFlattenIntoDataFork | kFlattenCompressingMovie, &flat.spec, 0, 0, 0));
  CHECK(GetAndClearMediaError() == Error::kNoSuchHandler);
  CHECK(flat.Read() == earlier);
}

TEST_CASE_FIXTURE(PlainMovies, "a movie that stands for another has its content") {
  const StoredMovie stored = Letters();
  const Bytes alias = AliasBytes(File("letters.mov", stored.File()));
  const auto alternative = [](int rate, const Bytes& data) {
    return AtomOf("rmda", {AtomOf("rdrf", {Words({0, kAliasDataReference, std::ssize(data)}), data}),
                           AtomOf("rmdr", {Words({0, rate})})});
  };
  // The second alternative has the higher rate but a single byte in place of an alias. The letters
  // can therefore come only from the first.
  for (const Bytes& form : {AtomOf("mdra", {AtomOf("dref", {ToBytes("alis"), alias})}),
                            AtomOf("rmra", {alternative(1000, alias), alternative(5000, {1})})}) {
    const Movie movie = Open(File("reference.mov", AtomOf("moov", {form})));
    CheckSamples(movie, stored);
    CHECK(CountUserDataType(GetMovieUserData(movie), "note"_cc) == 1);
    // Tracks 1 and 2 came with the content, so the next free ID is 3.
    CHECK(GetTrackID(NewMovieTrack(movie)) == 3);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "a matte and clips are stored without loss, and kept by flattening") {
  TestWorld world(PixelFormat::kIndexed8, 9, 4);
  const PixelMapHandle pixels = world.port->pixelMap;
  const auto rowOf = [](PixelMapHandle map, int y) { return GetWorldPixelsAddress(map) + y * (*map)->RowBytes(); };
  // Rows are copied one at a time because a row may take more bytes than its 9 pixels. They start
  // at 0, 40, 80 and 120, so swapped rows would be noticed.
  for (int y = 0; y < 4; ++y) std::ranges::copy(Pattern(40 * y, 9), rowOf(pixels, y));
  const Movie movie = Open(RichMovie());
  SetTrackMatte(GetMovieIndexedTrack(movie, 1), pixels);

  const TempFile flat = File("flat.mov");
  const Movie flattened = FlattenMovieData(movie, kFlattenIntoDataFork, &flat.spec, 0, 0, 0);
  REQUIRE(flattened);
  DisposeMovie(flattened);
  Movie stored = nullptr;
  REQUIRE(NewMovieFromHandle(&stored, HandleOf(AtomBytes(movie)), 0, nullptr) == kOk);
  const auto regionBytes = [](RegionHandle region) {
    REQUIRE(region);
    return Bytes(BytesOf(region).begin(), BytesOf(region).end());
  };
  // The first copy went through a handle in memory and the second through a flattened file.
  for (const Movie copy : {stored, Open(flat)}) {
    CHECK(regionBytes(GetTrackClipRegion(GetMovieIndexedTrack(copy, 1))) ==
          regionBytes(GetTrackClipRegion(GetMovieIndexedTrack(movie, 1))));
    CHECK(regionBytes(GetMovieClipRegion(copy)) == regionBytes(GetMovieClipRegion(movie)));
    const PixelMapHandle matte = GetTrackMatte(GetMovieIndexedTrack(copy, 1));
    REQUIRE(matte);
    CHECK((*matte)->bounds == Rect{0, 0, 4, 9});
    for (int y = 0; y < 4; ++y) CHECK(Bytes(rowOf(matte, y), rowOf(matte, y) + 9) == Pattern(40 * y, 9));
  }
}

TEST_CASE_FIXTURE(PlainMovies,
                  "a save that its progress routine stops removes the file it made, and keeps one it found") {
  // The routine returns kCancelled, yet the saves below must report kStoppedByProgress.
  const auto stop = [](Movie, ProgressMessage, int16_t, Fixed, Word) { return Error::kCancelled; };
  const struct {
    const char* road;
    const char* existing;
    // Hides how a road reports failure: some return the error, while others leave it to be fetched
    // with GetAndClearMediaError.
    Error (*save)(Movie movie, const FileSpec& file);
  } roads[] = {
      {"flattened into a new file", nullptr,
       [](Movie movie, const FileSpec& file) {
         CHECK(!FlattenMovieData(movie, kFlattenIntoDataFork, &file, 0, 0, 0));
         return GetAndClearMediaError();
       }},
      {"flattened into its resource fork", nullptr,
       [](Movie movie, const FileSpec& file) {
         int16_t id = 0;
         FlattenMovie(movie, 0, &file, 0, 0, 0, &id, nullptr);
         return GetAndClearMediaError();
       }},
      {"converted", nullptr,
       [](Movie movie, const FileSpec& file) {
         return ConvertMovieToFile(movie, nullptr, &file, kMovieFileType, 0, 0, nullptr, kCreateDeletingExisting,
                                   kExportAsSelfContainedMovie);
       }},
      {"converted without deleting first", nullptr,
       [](Movie movie, const FileSpec& file) {
         return ConvertMovieToFile(movie, nullptr, &file, kMovieFileType, 0, 0, nullptr, 0,
                                   kExportAsSelfContainedMovie);
       }},
      {"flattened over a file", "earlier",
       [](Movie movie, const FileSpec& file) {
         CHECK(!FlattenMovieData(movie, kFlattenIntoDataFork, &file, 0, 0, 0));
         return GetAndClearMediaError();
       }},
  };
  // Progress is reported only once an operation has run for a while; each movie's has.
  std::vector<Movie> movies;
  for (size_t i = 0; i < std::size(roads); ++i) {
    movies.push_back(Open(Letters()));
    SetMovieProgressRoutine(movies.back(), stop, 0);
    // Begun for all the movies before the wait, so that one wait of 90 ticks ages them all.
    REQUIRE(BeginMovieEdit(movies.back(), kOperationCopy, 100) == kOk);
  }
  // The unsigned difference stays right even if the tick counter wraps round.
  for (const uint32_t begun = CurrentTicks(); CurrentTicks() - begun < 90;) WaitTicks(1, nullptr);

  for (size_t i = 0; i < std::size(roads); ++i) {
    const std::string road = roads[i].road;
    CAPTURE(road);
    // A save can leave two files, so when there was none before, neither may remain.
    const TempFile file = File("saved" + std::to_string(i) + ".mov"), fork = File("saved" + std::to_string(i) + ".hvr");
    if (roads[i].existing) file.Write(ToBytes(roads[i].existing));
    CHECK(roads[i].save(movies[i], file.spec) == Error::kStoppedByProgress);
    // Comes after the save, which has to run inside the long operation for its progress to be
    // reported.
    EndMovieEdit(movies[i]);
    if (roads[i].existing) {
      CHECK(file.ReadText() == roads[i].existing);
    } else {
      CHECK((!file.Exists() && !fork.Exists()));
    }
  }
}

}  // namespace
}  // namespace hvml

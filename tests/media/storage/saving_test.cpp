/*
 * Writes movies into data forks, resources and handles, then judges the result by opening it again
 * or by looking at its bytes. Many comparisons are of whole atoms: an unchanged movie has to be
 * written as the bytes it was opened from, apart from what the writer brings to the current
 * format. AtomOfSize and MovieOfSize give movies without tracks of an exact length, which the
 * tests of resources, of free space in the data fork and of a full file need.
 */
#include "harness/worlds.h"
#include "hvml/movie_loading.h"
#include "hvml/resources.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

FileRefNum OpenForWriting(const TempFile& file) {
  FileRefNum opened = 0;
  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionReadWrite) == kOk);
  return opened;
}

/// A movie without tracks whose atom has `size` bytes, 136 or more.
Bytes AtomOfSize(int size) { return AtomOf("moov", {MovieHeaderAtom(), UserDataAtom(std::string(size - 136, 'x'))}); }

// A movie atom with just its header takes 116 bytes and user data adds 20 round its text, so a
// size of 140 leaves four characters of text.
Movie MovieOfSize(int size) {
  Movie movie = nullptr;
  REQUIRE(NewMovieFromHandle(&movie, HandleOf(AtomOfSize(size)), 0, nullptr) == kOk);
  return movie;
}

TEST_CASE_FIXTURE(PlainMovies, "a movie is written as it was built by hand") {
  StoredMovie stored = RichMovie();
  const TempFile file = File("same.mov", stored.File());
  const Movie movie = Open(file);

  const FileRefNum fork = OpenForWriting(file);
  const int32_t end = stored.File().size(), size = stored.Atom().size();
  // One byte less room than the atom needs must fail without touching the file; the exact size
  // then succeeds.
  CHECK(WriteMovieToDataFork(movie, fork, end, size - 1) == Error::kDiskFull);
  CHECK(file.Read() == stored.File());
  CHECK(WriteMovieToDataFork(movie, fork, end, size) == kOk);
  CHECK(file.Read() == Joined({stored.File(), stored.Atom()}));
}

TEST_CASE_FIXTURE(PlainMovies, "what is written is of the current format, and names only tracks that exist") {
  // Builds both the input and the expected output. Version 255 comes back as 0, and the stray byte
  // before the user data's closing zero goes. The reference to track 5, which does not exist,
  // becomes 0 but keeps its place, so the list's length and the reference to track 1 stay as they
  // were.
  const auto atom = [](int version, const Bytes& padding, int reference) {
    const Bytes track = AtomOf("trak", {StoredTrack().HeaderAtom(1, 0), AtomOf("edts", {}),
                                        AtomOf("tref", {AtomOf("sync", {Words({1, reference})})})});
    return AtomOf("moov", {MovieHeaderAtom(600, 0, 2, version), track,
                           AtomOf("udta", {AtomOf("note", {{1}}), padding, Words({0})})});
  };
  Movie movie = nullptr;
  REQUIRE(NewMovieFromHandle(&movie, HandleOf(atom(255, {0xEE}, 5)), kNewMovieDontResolveDataRefs, nullptr) == kOk);
  CHECK(AtomBytes(movie) == atom(0, {}, 0));
  // 8 bytes of movie atom and 108 of movie header: a movie without user data gets no atom for it.
  CHECK(AtomBytes(NewEmptyMovie(0)).size() == 116);
}

/// `count` words of the body of the first atom of `type` in the movie atom of a data fork.
std::vector<int64_t> StoredWords(const Bytes& fork, std::string_view type, int count) {
  // Walks the top-level atoms by their size words, so that the search below starts at the movie
  // and cannot match bytes in an atom before it.
  size_t movie = 0;
  while (movie + 8 <= fork.size() && LoadBig<uint32_t>(&fork[movie + 4]) != "moov"_cc) {
    movie += LoadBig<uint32_t>(&fork[movie]);
  }
  REQUIRE(movie + 8 <= fork.size());
  const auto atom = ByteView(fork).subspan(movie, LoadBig<uint32_t>(&fork[movie]));
  // The end of the match is the first byte of the atom's body. If the type is missing, it is the
  // end of the movie atom, and the REQUIRE below fails.
  const auto found = std::ranges::search(atom, type);
  REQUIRE(found.end() + 4 * count <= atom.end());
  std::vector<int64_t> words;
  // The words are read as signed, so that a stored media time of -1 compares as -1.
  for (auto at = found.end(); std::ssize(words) < count; at += 4) words.push_back(LoadBig<int32_t>(&*at));
  return words;
}

TEST_CASE_FIXTURE(PlainMovies, "an old track's own time scale and offset become the movie's, and are stored so") {
  const struct {
    int32_t movieScale;
    bool modernTrackFirst;
  } cases[] = {{600, false}, {2000, false}, {2000, true}};
  for (const auto& test : cases) {
    CAPTURE(test.movieScale);
    CAPTURE(test.modernTrackFirst);
    // A second of media in the track's own scale, half a second into the movie.
    const StoredTrack modern = {.samples = {{{1}, 600}}}, old = {.ownTimeScale = 1000,
                                                                 .pendingOffset = test.movieScale / 2,
                                                                 .samples = {{{2}, 600}},
                                                                 .edits = {{1000, 0}}};
    StoredMovie stored = {.timeScale = test.movieScale, .tracks = {old}};
    if (test.modernTrackFirst) stored.tracks.insert(stored.tracks.begin(), modern);
    const int32_t oldTrack = std::ssize(stored.tracks);
    // Half a second and one second become 300 and 600 at 600 units a second. Edit 1 is the empty
    // stretch made from the offset, so the media starts with edit 2, and track time 899 is media
    // time 899 - 300 = 599.
    const auto check = [&](Movie movie) {
      const Track track = GetMovieIndexedTrack(movie, oldTrack);
      CHECK(GetMovieTimeScale(movie) == 600);
      TimeValue start = 0, duration = 0, mediaTime = 0;
      CHECK(GetTrackEditInfo(track, 2, &start, &duration, &mediaTime, nullptr, nullptr) == kOk);
      CHECK((start == 300 && duration == 600 && mediaTime == 0));
      CHECK((GetTrackOffset(track) == 300 && GetTrackDuration(track) == 900 && GetMovieDuration(movie) == 900));
      CHECK(TrackTimeToMediaTime(899, track) == 599);
      if (test.modernTrackFirst) CHECK(GetTrackDuration(GetMovieIndexedTrack(movie, 1)) == 600);
    };
    const TempFile file = File("old.mov", stored.File());
    const Movie movie = Open(file);
    check(movie);

    const FileRefNum opened = OpenForWriting(file);
    CHECK(UpdateMovieResource(movie, opened, kMovieInDataFork, nullptr) == kOk);
    CloseMovieFile(opened);
    const Bytes fork = file.Read();
    const std::vector<int64_t> movieHeader = StoredWords(fork, "mvhd", 5);
    CHECK((movieHeader[3] == 600 && movieHeader[4] == 900));
    // StoredWords finds the first atom of a type, so these words belong to the old track only when
    // it comes first.
    if (!test.modernTrackFirst) {
      const std::vector<int64_t> trackHeader = StoredWords(fork, "tkhd", 7);
      CHECK((trackHeader[4] == 0 && trackHeader[5] == 900 && trackHeader[6] == 0));
      // A version word and the count of two edits, then duration, media time and rate for each;
      // media time -1 marks the empty one.
      CHECK(StoredWords(fork, "elst", 8) == std::vector<int64_t>{0, 2, 300, -1, kFixedOne, 600, 0, kFixedOne});
    }
    // The saved file must pass the same checks, which would fail if the offset were applied a
    // second time.
    check(Open(file));
  }
}

TEST_CASE_FIXTURE(PlainMovies, "a movie comes back the same from a handle, a resource and a data fork") {
  const StoredMovie stored = RichMovie();
  const Movie movie = Open(stored);
  SetMovieTimeValue(movie, 250);
  TestWorld world(PixelFormat::kIndexed8, 5, 3);
  const PixelMapHandle pixels = world.port->pixelMap;
  // Steps by RowBytes, as a row may take more memory than its five pixels.
  const auto rowOf = [](PixelMapHandle map, int y) { return GetWorldPixelsAddress(map) + y * (*map)->RowBytes(); };
  for (int y = 0; y < 3; ++y) std::ranges::copy(Pattern(60 * y, 5), rowOf(pixels, y));
  SetTrackMatte(GetMovieIndexedTrack(movie, 2), pixels);
  // A changed movie is stamped with the second at which it is stored, and the copy is stored a moment before the
  // movie's own atoms are taken to compare.
  ClearMovieChanged(movie);
  const TempFile file = File("other\\copy.mov");
  FileRefNum opened = 0;
  REQUIRE(CreateMovieFile(&file.spec, 0, 0, 0, &opened, nullptr) == kOk);

  Movie copy = nullptr;
  SUBCASE("handle") { REQUIRE(NewMovieFromHandle(&copy, HandleOf(AtomBytes(movie)), 0, nullptr) == kOk); }
  // ID 0 asks for a new resource, which leaves no atoms in the data fork.
  for (int16_t id : {int16_t{0}, kMovieInDataFork}) {
    SUBCASE(id == 0 ? "resource" : "data fork") {
      CHECK(AddMovieResource(movie, opened, &id, nullptr) == kOk);
      CHECK(CloseMovieFile(opened) == kOk);
      CHECK(TopLevelTypes(file.Read()) == (id == kMovieInDataFork ? "moov " : ""));
      copy = Open(file);
    }
  }
  CheckSamples(copy, stored);
  CHECK(GetMovieTime(copy, nullptr) == 250);
  CHECK(AtomBytes(copy) == AtomBytes(movie));
  const PixelMapHandle matte = GetTrackMatte(GetMovieIndexedTrack(copy, 2));
  REQUIRE(matte);
  CHECK((*matte)->bounds == Rect{0, 0, 3, 5});
  for (int y = 0; y < 3; ++y) CHECK(Bytes(rowOf(matte, y), rowOf(matte, y) + 5) == Pattern(60 * y, 5));
}

TEST_CASE_FIXTURE(PlainMovies, "a media's properties and input map are stored with it") {
  const Movie movie = Open(RichMovie());
  AtomContainer atoms = nullptr, properties = nullptr, inputs = nullptr;
  REQUIRE(AtomContainerCreate(&atoms) == kOk);
  REQUIRE(InsertChildAtom(atoms, kRootAtom, "leaf"_cc, 5, 0, 3, "abc", nullptr) == kOk);
  // One container serves as the first media's properties and the second's input map, so both
  // copies can be compared with it byte for byte.
  CHECK(SetMediaPropertyAtoms(MediaOf(movie, 1), atoms) == kOk);
  CHECK(SetMediaInputMap(MediaOf(movie, 2), atoms) == kOk);

  Movie copy = nullptr;
  REQUIRE(NewMovieFromHandle(&copy, HandleOf(AtomBytes(movie)), 0, nullptr) == kOk);
  CHECK(GetMediaPropertyAtoms(MediaOf(copy, 1), &properties) == kOk);
  CHECK(GetMediaInputMap(MediaOf(copy, 2), &inputs) == kOk);
  CHECK((Contents(properties) == Contents(atoms) && Contents(inputs) == Contents(atoms)));
  FourCc served = 0;
  CHECK((DescribeMediaDataHandler(MediaOf(copy, 1), 1, &served, nullptr, nullptr) == kOk && served == "alis"_cc));
}

TEST_CASE_FIXTURE(PlainMovies, "a new movie writes its samples into its file, and is found again after a move") {
  const TempFile file = File("here\\new.mov");
  FileRefNum opened = 0;
  Movie movie = nullptr;
  REQUIRE(CreateMovieFile(&file.spec, 0, 0, 0, &opened, &movie) == kOk);
  const Track track = NewMovieTrack(movie);
  // A time scale of 0 gives no media. Fetching the error also clears it, so it cannot be taken for
  // one from a later call.
  CHECK(!NewTrackMediaChecked(track, kPlainMediaType, 0, nullptr, 0));
  CHECK(GetAndClearMediaError() == Error::kInvalidTime);
  const Media media = NewTrackMediaChecked(track, kPlainMediaType, 600, nullptr, 0);

  const StoredTrack stored = {.samples = {{Pattern(1, 50)}, {Pattern(2, 60), 30, false}}};
  auto** description = AllocateRecordHandle<SampleDescriptionHeader>();
  **description = {sizeof **description, "data"_cc};
  REQUIRE(BeginMediaEditing(media) == kOk);
  for (const StoredSample& sample : stored.samples) {
    CHECK(AddMediaSample(media, HandleOf(sample.data), 0, sample.data.size(), sample.duration, description, 1,
                         sample.sync ? 0 : kSampleNotSync, nullptr) == kOk);
  }
  // The samples must be readable while editing is still open, before the movie is stored.
  CheckSamples(media, stored);
  CHECK(EndMediaEditing(media) == kOk);
  CHECK(AddMovieResource(movie, opened, nullptr, nullptr) == kOk);
  CHECK(!HasMovieChanged(movie));
  DisposeMovie(movie);
  CloseMovieFile(opened);

  const TempFile moved = File("there\\moved.mov");
  // The file moves with both its forks, after it is closed, and the movie has to find its samples
  // under the new path.
  REQUIRE(RenameFileWithForks(&file.spec.name, 0, &moved.spec.name) == kOk);
  CheckSamples(MediaOf(Open(moved), 1), stored);
}

TEST_CASE_FIXTURE(PlainMovies, "movie resources are added, updated and removed") {
  const TempFile file = File("several.mov");
  FileRefNum opened = 0;
  REQUIRE(CreateMovieFile(&file.spec, 0, 0, 0, &opened, nullptr) == kOk);
  for (const int expected : {128, 129, 130}) {
    int16_t id = 0;
    CHECK((AddMovieResource(MovieOfSize(140), opened, &id, nullptr) == kOk && id == expected));
  }
  int16_t id = 129;
  // Adding under an ID in use is refused; replacing a movie takes UpdateMovieResource.
  CHECK(AddMovieResource(MovieOfSize(150), opened, &id, nullptr) == Error::kCannotAddResource);
  const PString title = PString::From("Longer");
  CHECK(UpdateMovieResource(MovieOfSize(900), opened, 129, &title) == kOk);
  CHECK(RemoveMovieResource(opened, 128) == kOk);
  CHECK(RemoveMovieResource(opened, 128) == Error::kResourceNotFound);
  CloseMovieFile(opened);

  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
  CHECK(UpdateMovieResource(MovieOfSize(140), opened, 129, nullptr) == Error::kPermissionDenied);
  CHECK(CountResourcesOfTypeInCurrentFile(kMovieResourceType) == 2);
  Movie movie = nullptr;
  PString name;
  REQUIRE(NewMovieFromFile(&movie, opened, &id, &name, 0, nullptr) == kOk);
  CHECK(name.View() == "Longer");
  CHECK(AtomBytes(movie) == AtomOfSize(900));
}

TEST_CASE_FIXTURE(PlainMovies, "a movie in the data fork is updated in place when it fits, and else appended") {
  const Bytes data = AtomOf("mdat", {{1, 2, 3}}), old = AtomOfSize(200), spare = AtomOf("free", {Bytes(400)});
  // A movie is replaced where it lies if the space left over is nothing or holds at least an
  // 8-byte atom header. Of 200 bytes, 192 leaves 8 for an empty free atom, while 193 leaves 7, so
  // the movie goes to the end and the old one becomes a skip atom. The spare atom has 408 bytes:
  // 300 fits and leaves 108 free, 500 does not fit.
  const struct {
    Bytes fork;
    int size;
    const char* types;
  } cases[] = {
      {Joined({data, old}), 200, "mdat moov "},
      {Joined({old, data}), 192, "moov free mdat "},
      {Joined({data, old}), 193, "mdat skip moov "},
      {Joined({old, data}), 300, "skip moov "},
      {Joined({old, data, spare}), 300, "free mdat moov free "},
      {Joined({old, data, spare}), 500, "free mdat skip moov "},
      {data, 200, "mdat moov "},
  };
  for (const auto& test : cases) {
    CAPTURE(&test - cases);
    const TempFile file = File("update.mov", test.fork);
    const FileRefNum opened = OpenForWriting(file);
    CHECK(UpdateMovieResource(MovieOfSize(test.size), opened, kMovieInDataFork, nullptr) == kOk);
    CloseMovieFile(opened);
    CHECK(TopLevelTypes(file.Read()) == test.types);
    CHECK(AtomBytes(Open(file)) == AtomOfSize(test.size));
  }
}

TEST_CASE_FIXTURE(PlainMovies, "a save that fails part-way leaves the earlier movie") {
  // The file may not grow past 2 GiB.
  const TempFile file = File("full.mov", Joined({AtomOfSize(200), Words({INT32_MAX - 300, "mdat"_cc})}));
  const HANDLE host = file.Open(GENERIC_WRITE, OPEN_EXISTING);
  // 200 + (INT32_MAX - 300) puts the end of the mdat atom at INT32_MAX - 100, and the file is
  // stretched to that length without its data being written. A 300-byte movie does not fit over
  // the 200-byte one, and appended it would end 200 bytes past INT32_MAX.
  SetFilePointer(host, INT32_MAX - 100, nullptr, FILE_BEGIN);
  REQUIRE(SetEndOfFile(host));

  const FileRefNum opened = OpenForWriting(file);
  CHECK(UpdateMovieResource(MovieOfSize(300), opened, kMovieInDataFork, nullptr) == Error::kDiskFull);
  CloseMovieFile(opened);
  // A failed save must not leave part of an atom at the end of the file.
  CHECK(GetFileSize(host, nullptr) == INT32_MAX - 100);
  CloseHandle(host);
  CHECK(AtomBytes(Open(file)) == AtomOfSize(200));
}

}  // namespace
}  // namespace hvml

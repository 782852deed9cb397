/*
 * Opens movies from hand-built atoms and checks what the loader accepts, what it refuses and what
 * state it leaves behind. The fixture supplies whole movies with their expected samples, while
 * Moov, WithTrack and Compressed assemble small atoms for single rules. FromBytes opens such an
 * atom from memory with its data references unresolved, so it needs no sample data; tests about
 * files write a TempFile and go through the file entry points. ReversingCodec has to be registered
 * before a compressed atom is opened.
 */
#include "harness/resource_files.h"
#include "hvml/data_handlers.h"
#include "hvml/movie_importers.h"
#include "hvml/movie_layout.h"
#include "hvml/regions.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

constexpr Error kInvalid = Error::kInvalidMovieData;

// Checks that a movie comes back exactly when no error does. With `result` given, the caller owns
// the movie and must dispose of it, and gets null on failure; without it the movie is disposed of
// here.
Error FromBytes(const Bytes& atom, Movie* result = nullptr) {
  Movie movie = nullptr;
  const OwnedHandle handle(HandleOf(atom));
  const Error error = NewMovieFromHandle(&movie, handle.Get(), kNewMovieDontResolveDataRefs, nullptr);
  CHECK(Failed(error) == !movie);
  if (result) {
    *result = movie;
  } else if (movie) {
    DisposeMovie(movie);
  }
  return error;
}

Bytes Moov(std::initializer_list<Bytes> children) { return AtomOf("moov", children); }
Bytes WithTrack(std::initializer_list<Bytes> children) { return Moov({MovieHeaderAtom(), AtomOf("trak", children)}); }

// Stores the codec type, then a word with the atom's inflated size, then its bytes in reverse.
// Reversal keeps the length, so a 100-byte atom becomes the word 100 and 100 bytes. The result is
// again a movie atom, so calls can be nested.
Bytes Compressed(const Bytes& atom) {
  return Moov({AtomOf("cmov", {AtomOf("dcom", {ToBytes("adec")}),
                               AtomOf("cmvd", {Words({std::ssize(atom)}), Bytes(atom.rbegin(), atom.rend())})})});
}

TEST_CASE_FIXTURE(PlainMovies, "a hand-built movie file opens with all that it holds") {
  const StoredMovie stored = RichMovie();
  const Movie movie = Open(stored, kNewMovieActive);
  CheckSamples(movie, stored);
  CHECK((GetMovieActive(movie) && !HasMovieChanged(movie)));
  CHECK(GetMovieDuration(movie) == 600);
  CHECK((*GetMovieClipRegion(movie))->bounds == Rect{1, 2, 30, 40});

  const Track first = GetMovieTrackByID(movie, 1), second = GetMovieTrackByID(movie, 2);
  CHECK((GetTrackLayer(first) == -3 && GetTrackVolume(second) == 200 && GetTrackOffset(first) == 60));
  CHECK(TrackTimeToMediaTime(270, first) == 220);
  CHECK(GetTrackReference(first, "sync"_cc, 1) == second);
  CHECK((*GetTrackClipRegion(first))->size == 36);
  uint32_t hints = 0;
  CHECK((GetMediaFlags(GetTrackMedia(first), &hints) == kOk && (hints & 0x20)));

  const Handle note = AllocateHandle(0);
  CHECK(GetUserDataItem(GetMediaUserData(GetTrackMedia(first)), note, "note"_cc, 1) == kOk);
  CHECK(Contents(note) == ToBytes("media"));
  RemoveUserDataItem(GetMovieUserData(movie), "note"_cc, 1);
  CHECK(HasMovieChanged(movie));
}

// Each subcase runs in its own pass through the whole test, so one road fills `movie` per pass and
// the checks at the end judge them all alike.
TEST_CASE_FIXTURE(PlainMovies, "every road leads to the same movie") {
  const StoredMovie stored = RichMovie();
  const TempFile file = File("roads.mov", stored.File());
  const Handle alias = HandleOf(AliasBytes(file));
  Movie movie = nullptr;
  Flag changed = false;

  SUBCASE("a data fork") {
    CHECK(NewMovieFromDataFork(&movie, &file.spec, 0, &changed) == kOk);
    CHECK(changed);
  }
  SUBCASE("an offset") {
    FileRefNum fork = 0;
    REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionRead, &fork) == kOk);
    // The file starts with the data atom, so there is no movie at offset 0; the movie atom begins
    // where the data atom ends.
    CHECK(NewMovieFromDataForkOffset(&movie, fork, 0, 0, nullptr) == Error::kNotAMovieFile);
    CHECK(NewMovieFromDataForkOffset(&movie, fork, stored.DataAtom().size(), 0, nullptr) == kOk);
  }
  SUBCASE("a read routine, compressed") {
    ReversingCodec::Register();
    Bytes atom = Compressed(Compressed(stored.Atom()));
    // Captures nothing, as the atom arrives through the last argument. The REQUIRE fails the test
    // if the loader asks for bytes past the atom's end.
    const auto read = [](int32_t offset, int32_t count, void* destination, void* bytes) {
      REQUIRE(offset + count <= std::ssize(*static_cast<Bytes*>(bytes)));
      std::memcpy(destination, static_cast<Bytes*>(bytes)->data() + offset, count);
      return kOk;
    };
    CHECK(NewMovieFromReadRoutine(&movie, 0, nullptr, read, &atom, alias, 0) == kOk);
  }
  SUBCASE("an alias") { CHECK(NewMovieFromDataRef(&movie, 0, nullptr, alias, kAliasDataReference) == kOk); }
  SUBCASE("a handle's data") {
    const Handle data = HandleOf(stored.File());
    // This kind of reference holds the handle's own value, not the data: its bytes are those of
    // the variable `data`, which must stay allocated while samples are read.
    const Handle reference = HandleOf({reinterpret_cast<const uint8_t*>(&data), sizeof data});
    CHECK(NewMovieFromDataRef(&movie, 0, nullptr, reference, kHandleDataReference) == kOk);
  }
  SUBCASE("a resource") {
    file.Write(BuildTrailerFile(stored.DataAtom(), BuildResourceFile({{"moov"_cc, 200, stored.Atom(), "Title"}})));
    FileRefNum opened = 0;
    REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
    // ID 7 names no resource and must fail. ID 0 asks for a movie without naming one, and the ID
    // found, 200, is written back.
    int16_t id = 7;
    PString name;
    CHECK(NewMovieFromFile(&movie, opened, &id, &name, 0, nullptr) == Error::kResourceNotFound);
    id = 0;
    CHECK(NewMovieFromFile(&movie, opened, &id, &name, 0, nullptr) == kOk);
    CHECK((id == 200 && name.View() == "Title"));
  }
  REQUIRE(movie);
  CheckSamples(movie, stored);
}

TEST_CASE_FIXTURE(PlainMovies,
                  "opening a movie registers none of the components that its file's resource fork describes") {
  // The same key describes the component in the file's resource and counts the registered
  // components that match, so a count above 0 would mean that the file had registered it.
  const ComponentKey own = {"zown"_cc, "test"_cc, "hvml"_cc};
  const Bytes alias = AliasRegistration(own, kDataHandlerType);
  const StoredMovie stored = RichMovie();
  const TempFile file =
      File("own.mov", BuildTrailerFile(stored.DataAtom(),
                                       BuildResourceFile({{"moov"_cc, 128, stored.Atom()}, {"thga"_cc, 128, alias}})));
  FileRefNum opened = 0;
  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
  CHECK(CountMatchingComponents(&own) == 0);
  for (int read = 0; read < 2; ++read) {
    Movie movie = nullptr;
    int16_t id = 0;
    REQUIRE(NewMovieFromFile(&movie, opened, &id, nullptr, 0, nullptr) == kOk);
    CHECK(CountMatchingComponents(&own) == 0);
    DisposeMovie(movie);
  }
  CloseMovieFile(opened);
}

/// Runs out of memory the first time that it reads a media.
struct HungryHandler : PlainMediaHandler {
  // One entry per read, telling whether the stream was incremental. It is static because the
  // second read may use another instance, and nothing here clears it, so another test with this
  // handler would have to empty it first.
  static inline std::vector<bool> windows;

  static Error Open(ComponentInstance self) {
    return NewStorage<HungryHandler>(self)->OpenDelegate(kMediaHandlerType, kStandardMediaType);
  }
  // The entry is added before the size is tested, so the first call sees size 1 and fails. Later
  // calls go to the standard media handler that Open set as the delegate.
  Error Read(AtomReadStream* stream, Media media) {
    windows.push_back(stream->incremental);
    return windows.size() == 1 ? Error::kOutOfMemory : media_handler::ReadMediaInformation(delegate, stream, media);
  }
};

constexpr ComponentRow<HungryHandler> kHungryRows[] = {
    Serves<ComponentOpen, HungryHandler::Open>,
    Serves<ComponentClose, CloseStorage<HungryHandler>>,
    Serves<media_handler::ReadMediaInformation, &HungryHandler::Read>,
};

TEST_CASE_FIXTURE(PlainMovies, "a movie that does not fit beside its atom is read again through a window") {
  RegisterTestComponent<kHungryRows>(kMediaHandlerType, "more"_cc);
  StoredMovie stored = RichMovie();
  stored.tracks[1].mediaType = "more"_cc;
  stored.tracks[1].afterEdits = AtomOf("xtra", {Bytes(5000)});
  const Movie movie = Open(stored);
  // The first attempt reads the atom held whole and fails, the second reads through the window.
  // The failure must not linger as the sticky media error.
  CHECK(HungryHandler::windows == std::vector{false, true});
  CHECK(GetStickyMediaError() == kOk);
  CheckSamples(movie, stored);
}

TEST_CASE_FIXTURE(PlainMovies, "atoms are accepted, skipped or refused by the format's rules") {
  ReversingCodec::Register();
  const Bytes mvhd = MovieHeaderAtom(), tkhd = StoredTrack().HeaderAtom(1, 0);
  const Bytes mdhd = AtomOf("mdhd", {Words({0, 0, 0, 600, 0, 0})});
  // The same unknown handler is accepted in the "unknown handler" case, where no minf follows it,
  // and refused with the empty minf that this adds.
  const auto media = [&](const Bytes& handler) { return AtomOf("mdia", {mdhd, handler, AtomOf("minf", {})}); };
  Bytes deep = Moov({mvhd});
  // Sixteen layers are the most that open: `deep` is accepted below, and one more layer round it
  // is refused.
  for (int level = 0; level < 16; ++level) deep = Compressed(deep);

  // Sizes in the rows are exact. An edts of size 16 covers its own 8-byte header and the header of
  // the next atom, which thereby becomes a child too long for it. The edit count 0x15555556 times
  // 12 bytes per entry is 2^32 + 8, which in 32 bits would be 8 and seem to fit the 12 bytes
  // present. The short header has 99 bytes of body where 100 are needed, with a free atom behind
  // it so that more bytes do follow.
  const struct {
    const char* what;
    Bytes atom;
    Error outcome;
  } cases[] = {
      {"empty track", WithTrack({}), kOk},
      {"unknown child", WithTrack({AtomOf("xtra", {{1}}), tkhd}), kOk},
      {"child past the movie", WithTrack({tkhd, Words({-1, "edts"_cc})}), kOk},
      {"child past its parent that the track reads", WithTrack({tkhd, Words({16, "edts"_cc}), UserDataAtom("x")}), kOk},
      {"child past its parent that none reads", WithTrack({tkhd, Words({16, "edts"_cc}), AtomOf("xtra", {{1}})}), kOk},
      {"region past its clip", WithTrack({tkhd, AtomOf("clip", {Words({100, "crgn"_cc})})}), kOk},
      // The track goes on at the header of a child that ran past its clip or matte, and steps over the track header
      // that the child covers, which the track then lacks.
      {"region past its clip over the track header",
       WithTrack({AtomOf("clip", {Words({static_cast<int>(8 + tkhd.size()), "crgn"_cc})}), tkhd}), kInvalid},
      {"matte past its container over the track header",
       WithTrack({AtomOf("matt", {Words({static_cast<int>(8 + tkhd.size()), "kmat"_cc})}), tkhd}), kInvalid},
      // The movie goes on at the header of an alternative that ran past the list, and steps over the movie header
      // that it covers, which would be a second form.
      {"alternative past its list over a movie header",
       Moov({AtomOf("rmra", {Words({static_cast<int>(8 + mvhd.size()), "rmda"_cc})}), mvhd}), kOk},
      {"old format", Moov({MovieHeaderAtom(600, 0, 1, 255)}), kOk},
      {"unknown handler", WithTrack({tkhd, AtomOf("mdia", {mdhd, HandlerAtom("mhlr"_cc, "none"_cc)})}), kOk},
      {"deep compression", deep, kOk},
      {"deeper compression", Compressed(deep), kInvalid},
      {"no movie", AtomOf("trak", {mvhd}), kInvalid},
      {"no header", Moov({}), kInvalid},
      {"two headers", Moov({mvhd, mvhd}), kInvalid},
      {"version 1", Moov({MovieHeaderAtom(600, 0, 1, 1)}), kInvalid},
      {"short header", Moov({AtomOf("mvhd", {Bytes(99)}), AtomOf("free", {})}), kInvalid},
      {"size 0", Moov({mvhd, Words({0, "free"_cc})}), kInvalid},
      {"size 0 in a clip", Moov({mvhd, AtomOf("clip", {Words({0, "crgn"_cc})})}), kInvalid},
      {"two forms", Moov({mvhd, AtomOf("rmra", {})}), kInvalid},
      {"no track header", WithTrack({AtomOf("edts", {})}), kInvalid},
      {"too many edits", WithTrack({tkhd, AtomOf("edts", {AtomOf("elst", {Words({0, 0x15555556, 1, 2, 3})})})}),
       kInvalid},
      {"information without handler", WithTrack({tkhd, media(HandlerAtom("mhlr"_cc, "none"_cc))}), kInvalid},
      {"handler of another kind", WithTrack({tkhd, media(HandlerAtom("ddec"_cc, "adec"_cc))}), kInvalid},
      {"data before codec",
       Moov({AtomOf("cmov", {AtomOf("cmvd", {Words({8, 0})}), AtomOf("dcom", {ToBytes("adec")})})}), kInvalid},
      {"huge inflation",
       Moov({AtomOf("cmov", {AtomOf("dcom", {ToBytes("adec")}), AtomOf("cmvd", {Words({INT32_MAX, 0})})})}), kInvalid},
  };
  for (const auto& test : cases) {
    CAPTURE(std::string(test.what));
    CHECK(FromBytes(test.atom) == test.outcome);
  }
}

TEST_CASE_FIXTURE(PlainMovies,
                  "an atom that runs past its container ends its children, and the movie is what was read") {
  const Bytes tkhd = StoredTrack().HeaderAtom(1, 0), whole = AtomOf("trak", {tkhd});
  Bytes overlong = whole;
  // The size claims 5000 bytes more than the atom has, so this second track is dropped, while the
  // first, already read, stays.
  StoreBig<uint32_t>(&overlong[0], whole.size() + 5000);
  Movie movie = nullptr;
  REQUIRE(FromBytes(Moov({MovieHeaderAtom(), whole, overlong}), &movie) == kOk);
  CHECK(GetMovieTrackCount(movie) == 1);
  DisposeMovie(movie);

  const StoredMovie stored = RichMovie();
  const Bytes fork = stored.File();
  const struct {
    std::string_view type;
    int nth;  ///< Of the atoms of that type in the movie.
    uint32_t size;
    int tracks;  ///< -1 when the movie's tracks are left with no data reference, so that its data cannot be found.
  } cases[] = {
      // Each of these runs past the movie atom as well, which ends every container round it.
      {"trak", 1, 0x10000, 0},
      {"mdia", 1, 0xFFFFFFFF, -1},
      {"minf", 1, 0x10000, -1},
      {"dinf", 1, 0xFFFFFFFF, -1},
      {"stbl", 1, 0x10000, 1},
      {"stsd", 1, 0x10000, 1},
      {"mdia", 2, 0xFFFFFFFF, 2},
      {"stsd", 2, 0x10000, 2},
      // Nothing runs past its container here: the media holds only its header, and the track's other atoms are not
      // a track's, so it is left without a handler, as a media of a kind that cannot be had.
      {"mdia", 2, 40, 2},
  };
  const TempFile file = File("resized.mov", "");
  for (const auto& test : cases) {
    CAPTURE(std::string(test.type));
    CAPTURE(test.nth);
    Bytes bytes = fork;
    // Starts at the movie atom, so that sample data cannot match. Searching from `at + 1` steps
    // off the previous find, so a second round reaches the second atom of the type.
    auto at = bytes.begin() + std::ssize(stored.DataAtom());
    for (int n = 0; n < test.nth; ++n) at = std::search(at + 1, bytes.end(), test.type.begin(), test.type.end());
    REQUIRE(at != bytes.end());
    StoreBig<uint32_t>(&at[-4], test.size);
    file.Write(bytes);

    // A failed open has to set `movie` to null: the variable may still hold the movie disposed of
    // a round earlier, which the tests of it below would take for a live one.
    CHECK(NewMovieFromDataFork(&movie, &file.spec, 0, nullptr) ==
          (test.tracks >= 0 ? kOk : Error::kUnresolvedDataReference));
    if (movie) {
      CHECK(GetMovieTrackCount(movie) == test.tracks);
      DisposeMovie(movie);
    }
    FileRefNum opened = 0;
    REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
    CHECK(NewMovieFromFile(&movie, opened, nullptr, nullptr, 0, nullptr) ==
          (test.tracks >= 0 ? kOk : Error::kNotAMovieFile));
    if (movie) DisposeMovie(movie);
    CloseMovieFile(opened);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "a cut movie is refused, and a damaged one does no harm") {
  const Bytes atom = RichMovie().Atom();
  // Lengths 0, 7, 14 and so on are tried, and the loop stops short of the whole atom, which would
  // open.
  for (size_t size = 0; size < atom.size(); size += 7) CHECK(FromBytes(Bytes(&atom[0], &atom[size])) == kInvalid);
  for (size_t offset = 0; offset < atom.size(); ++offset) {
    Bytes damaged = atom;
    // Offsets divisible by 3 get just their top bit flipped, the others all eight bits: a byte
    // 0x05 becomes 0x85 or 0xFA. No outcome is expected, since some damage may leave a valid
    // movie.
    damaged[offset] ^= offset % 3 ? 0xFF : 0x80;
    FromBytes(damaged);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "a file that holds no whole movie, or one that leads back to it, is refused") {
  const TempFile file = File("bad.mov", "");
  const Bytes self = AliasBytes(file);
  // The two free atoms end at 8 + INT32_MAX, more than a signed 32-bit offset can hold. The movie
  // atom of 200,000,000 bytes is cut short, which is reported as the end of the file and not as a
  // missing movie. The last movie only refers to a file, which is this one.
  const struct {
    Bytes fork;
    Error outcome;
  } cases[] = {
      {AtomOf("mdat", {{1}}), Error::kNotAMovieFile},
      {Joined({Words({1, "mdat"_cc}), Moov({MovieHeaderAtom()})}), Error::kNotAMovieFile},
      {Joined({AtomOf("free", {}), Words({INT32_MAX, "free"_cc})}), Error::kNotAMovieFile},
      {Joined({Words({200'000'000, "moov"_cc}), MovieHeaderAtom()}), Error::kEndOfFile},
      {Moov({AtomOf("mdra", {AtomOf("dref", {ToBytes("alis"), self})})}), Error::kNotAMovieFile},
  };
  for (const auto& test : cases) {
    CAPTURE(&test - cases);
    file.Write(test.fork);
    Movie movie = nullptr;
    CHECK(NewMovieFromDataFork(&movie, &file.spec, 0, nullptr) == test.outcome);
    CHECK(FindOpenMovieFileBySpec(&file.spec, nullptr) == Error::kMovieFileNotOpen);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "tracks without an ID get one") {
  // Adds one more track after opening, to show which ID is handed out next.
  const auto idsOf = [](std::vector<int> stored, int32_t nextId) {
    Bytes tracks;
    for (const int id : stored) Extend(tracks, AtomOf("trak", {StoredTrack().HeaderAtom(id, 0)}));
    Movie movie = nullptr;
    REQUIRE(FromBytes(Moov({MovieHeaderAtom(600, 0, nextId), tracks}), &movie) == kOk);
    NewMovieTrack(movie);
    std::vector<int> ids;
    for (int32_t i = 1; i <= GetMovieTrackCount(movie); ++i) ids.push_back(GetTrackID(GetMovieIndexedTrack(movie, i)));
    return ids;
  };
  // With 50 as the next ID, the tracks are numbered afresh: the stored 9 becomes 2 and the added
  // track gets 4. With 70,000 the 9 is kept, the missing ID becomes 70,000 and the added track
  // gets 70,001.
  CHECK(idsOf({0, 9, 0}, 50) == std::vector{1, 2, 3, 4});
  CHECK(idsOf({9, 0}, 70'000) == std::vector{9, 70'000, 70'001});
}

TEST_CASE_FIXTURE(PlainMovies, "a track stored without edits plays its whole media in its stored duration") {
  const StoredTrack media = {.samples = {{{1}, 600}}}, longer = {.samples = {{{1}, 900}}};
  // The first track's header says 300 while its media lasts 600, and its edit atom is empty. The
  // one edit made for it therefore runs at rate 600 / 300 = 2.
  const Bytes atom = AtomOf("moov", {MovieHeaderAtom(600, 900, 3),
                                     AtomOf("trak", {media.HeaderAtom(1, 300), AtomOf("edts", {}), media.MediaAtom(0)}),
                                     longer.Atom(2, 600, 0)});
  const Movie movie = Open(File("unedited.mov", atom));
  const Track track = GetMovieIndexedTrack(movie, 1);
  CHECK((GetTrackEditCount(track) == 1 && GetTrackDuration(track) == 300));
  CHECK(GetTrackEditRate(track, 0) == 2 * kFixedOne);
  CHECK(GetMovieDuration(movie) == 900);
}

struct Importer {
  // Ignores the file and adds one track, reported through `used`, so a track count of 1 shows that
  // this importer ran.
  static Error ImportFile(const FileSpec*, Movie movie, Track, Track* used, TimeValue, TimeValue*, uint32_t,
                          uint32_t*) {
    *used = NewMovieTrack(movie);
    return kOk;
  }
};

constexpr ComponentRow<Importer> kImporterRows[] = {
    Serves<ComponentOpen, OpenStorage<Importer>>,
    Serves<ComponentClose, CloseStorage<Importer>>,
    Serves<movie_importer::ImportFile, Importer::ImportFile>,
};

TEST_CASE_FIXTURE(PlainMovies, "a file of another kind is imported if an importer can leave it in place") {
  const TempFile file = File("words.txt", "These are not atoms.");
  FileTypeInfo info;
  FileRefNum opened = 0;
  REQUIRE(FileInfoBySpec(&file.spec, &info) == kOk && OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
  Movie movie = nullptr;
  int16_t id = kMovieInDataFork;
  // Registers an importer for the file's own type with the given flags, then tries to open. The
  // first importer is not removed before the second call, so the in-place flag of the second makes
  // the difference.
  const auto openWithImporter = [&](uint32_t flags) {
    const ComponentKey key = {kMovieImporterType, info.type, "test"_cc, flags};
    RegisterComponentEntry(&key, ComponentTable<kImporterRows>::Dispatch, 0, nullptr, nullptr, nullptr);
    return NewMovieFromFile(&movie, opened, &id, nullptr, 0, nullptr);
  };
  CHECK(openWithImporter(kImportsFiles) == Error::kNotAMovieFile);
  REQUIRE(openWithImporter(kImportsFiles | kImportsInPlace) == kOk);
  // `id` went in as kMovieInDataFork and comes back as 0, and the track that the importer added
  // does not count as a change.
  CHECK((id == 0 && GetMovieTrackCount(movie) == 1 && !HasMovieChanged(movie)));
}

}  // namespace
}  // namespace hvml

/*
 * Opens movies whose media data is missing, moved, still arriving or local, and checks what is
 * found, loaded and reported. StoredMovie describes a movie, Open turns it into a live one, and
 * CheckSamples compares its media with the description. Two kinds of test component stand in for
 * real ones: LoggingHandler notes the media ranges it is asked to preload, and Download plays a
 * file of which a chosen number of bytes has come. Both keep their state in static members, which
 * outlive a test case, so the tests reset what they depend on.
 */
#include "hvml/data_handlers.h"
#include "hvml/movie_loading.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

// The word of zero is the entry's version and flags, which come before the reference data.
Bytes ReferenceEntry(std::string_view type, const Bytes& data) { return AtomOf(type, {Words({0}), data}); }

uint32_t AttributesOf(Media media) {
  uint32_t attributes = 0;
  CHECK(GetMediaDataRef(media, 1, nullptr, nullptr, &attributes) == kOk);
  return attributes;
}

TEST_CASE_FIXTURE(PlainMovies, "a movie opens as long as some of its data is found") {
  const Bytes lost = ReferenceEntry("alis", AliasBytes(File("lost.mov")));
  // Both tracks point at the lost file, and the second has no samples, so nothing of this movie
  // can be found.
  StoredMovie stored = {.tracks = {{.samples = {{{1}}}, .dataReference = lost}, {.dataReference = lost}}};
  const TempFile hopeless = File("hopeless.mov", stored.File());
  Movie movie = nullptr;
  CHECK(NewMovieFromDataFork(&movie, &hopeless.spec, kNewMovieUserInteractionFlag, nullptr) ==
        Error::kUnresolvedDataReference);
  // The same file opens when resolving is put off, and its reference is then not marked as
  // unresolved, since nobody has looked for it.
  CHECK(AttributesOf(MediaOf(Open(hopeless, kNewMovieDontResolveDataRefs), 1)) == 0);

  // Without a reference of its own, this track's data lies in the movie's file, and that one find
  // is enough for the movie to open.
  stored.tracks.push_back({.samples = {{Pattern(0, 9)}}});
  // Cleared first, so that the error checked below can come only from this opening, which succeeds
  // and yet leaves it behind.
  ClearStickyMediaError();
  movie = Open(stored, kNewMovieUserInteractionFlag);
  CHECK(GetStickyMediaError() == Error::kUnresolvedDataReference);
  CHECK(AttributesOf(MediaOf(movie, 1)) == kDataReferenceUnresolved);
  CHECK(AttributesOf(MediaOf(movie, 2)) == kDataReferenceUnresolved);
  CHECK(AttributesOf(MediaOf(movie, 3)) == kDataReferenceIsSelf);
  CheckSamples(MediaOf(movie, 3), stored.tracks[2]);
}

TEST_CASE_FIXTURE(PlainMovies, "media files are found again when they move together with their movie") {
  const StoredMovie stored = RichMovie();
  const TempFile file = File("before\\movie.mov", "");
  // The data lies one folder below the file that will hold the movie, so the two keep their
  // relative places when `before` is renamed.
  const Movie movie = Open(File("before\\media\\data.mov", stored.File()));
  FileRefNum opened = 0;
  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionReadWrite) == kOk);
  CHECK(UpdateMovieResource(movie, opened, kMovieInDataFork, nullptr) == kOk);
  CloseMovieFile(opened);
  // Windows will not rename a folder while files in it are open, so the movie and its file must
  // both be let go first.
  DisposeMovie(movie);

  REQUIRE(MoveFileA(File("before").path.c_str(), File("after").path.c_str()));
  const TempFile movedFile = File("after\\movie.mov");
  Movie moved = nullptr;
  Flag changed = false;
  REQUIRE(NewMovieFromDataFork(&moved, &movedFile.spec, 0, &changed) == kOk);
  // The full path stored in the movie is now stale; the caller learns through this flag that the
  // movie differs from what the file holds.
  CHECK(changed);
  CheckSamples(moved, stored);
}

/// Keeps a log of the ranges that it is asked to load: '+' marks the first of a series, and '.' its end.
struct LoggingHandler : DerivedStorage {
  // Shared by all instances, so the requests of both tracks land in one string in the order in
  // which they come.
  static inline std::string log;
  static inline int32_t refusedTime = -1;  ///< A media time whose data cannot be had.

  // The plain media handler is opened as the delegate, so that this one need serve little beyond
  // the calls it logs.
  static Error Open(ComponentInstance self) {
    return NewStorage<LoggingHandler>(self)->OpenDelegate(kMediaHandlerType, kPlainMediaType);
  }
  static Error PreloadRange(int32_t time, int32_t duration, uint32_t flags) {
    log += (flags & kPreloadCountAgain ? "+" : " ") + std::to_string(time) + "/" + std::to_string(duration);
    return time == refusedTime ? Error::kOutOfMemory : kOk;
  }
  static Error ReleasePreload() {
    log += '.';
    return kOk;
  }
};

constexpr ComponentRow<LoggingHandler> kLoggingRows[] = {
    Serves<ComponentOpen, LoggingHandler::Open>,
    Serves<ComponentClose, CloseStorage<LoggingHandler>>,
    Serves<media_handler::PreloadRange, LoggingHandler::PreloadRange>,
    Serves<media_handler::ReleasePreload, LoggingHandler::ReleasePreload>,
};

TEST_CASE_FIXTURE(PlainMovies, "ranges of movie time are loaded as the media that they play") {
  RegisterTestComponent<kLoggingRows>(kMediaHandlerType, "logs"_cc);
  // The sample lasts 9000. The edits play media 0 to 1000, then a gap of 100, then 1000 of movie
  // time from media 5000 at double speed, which ends at media 7000 and movie time 2100.
  const StoredTrack track = {
      .mediaType = "logs"_cc, .samples = {{{1}, 9000}}, .edits = {{1000, 0}, {100, -1}, {1000, 5000, 2 * kFixedOne}}};
  StoredMovie stored = {.tracks = {track, track}};
  // Asks for 20 units from time 10 to be preloaded on opening if the track is enabled. The second
  // track carries the same atom but is disabled, so one request is logged.
  stored.tracks[0].beforeEdits = AtomOf("load", {Words({10, 20, kPreloadIfEnabled, 0})});
  stored.tracks[1].beforeEdits = stored.tracks[0].beforeEdits;
  stored.tracks[1].flags &= ~kTrackEnabled;
  // Empties the log as it reads it, so each check sees just the requests made since the last one.
  const auto logged = [] { return std::exchange(LoggingHandler::log, ""); };

  const Movie movie = Open(stored);
  CHECK(logged() == " 10/20.");
  // Time 900 to 1200 covers the last 100 of the first edit, the gap, which asks for nothing, and
  // 100 of the third, which is 200 of media.
  CHECK(LoadTrackIntoMemoryWithUndo(GetMovieIndexedTrack(movie, 1), 900, 300, 0) == kOk);
  CHECK(logged() == "+900/100 5000/200.");
  // A movie's load reaches twice the duration asked for: 600 covers 0 to 1200, and so 100 units of
  // the third edit.
  CHECK(LoadMovieIntoMemory(movie, 0, 600, 0) == kOk);
  CHECK(logged() == "+0/1000 5000/200.");
  // With release, the range and the one after it are asked for separately, 0 to 400 and 400 to
  // 800.
  CHECK(LoadMovieIntoMemory(movie, 0, 400, kPreloadRelease) == kOk);
  CHECK(logged() == "+0/400 400/400.");
  CHECK(LoadMovieIntoMemory(movie, 50, 0, kPreloadRelease) == kOk);
  CHECK(logged() == "+50/0.");
  // The end is clamped to the track's, without overflow: from 2000 there are 100 units left, and
  // they start 900 into the third edit, at media 5000 + 2 * 900 = 6800.
  CHECK(LoadMovieIntoMemory(movie, 2000, INT32_MAX, 0) == kOk);
  CHECK(logged() == "+6800/200.");
  CHECK(LoadMediaRangeWithProgress(MediaOf(movie, 1), 8000, INT32_MAX, 0) == kOk);
  CHECK(logged() == "+8000/1000.");

  // Each edit of a track is loaded; the last one's result is the answer.
  const Track first = GetMovieIndexedTrack(movie, 1);
  // Refusing media time 0 fails the first edit and refusing 5000 the last, and both requests are
  // logged either way. This call does not mark a series, so there is neither '+' nor '.'.
  for (const auto& [refused, expected] : {std::pair{0, kOk}, {5000, Error::kOutOfMemory}}) {
    LoggingHandler::refusedTime = refused;
    CHECK(LoadTrackIntoMemory(first, 0, 2100, 0) == expected);
    CHECK(logged() == " 0/1000 5000/2000");
  }
  LoggingHandler::refusedTime = -1;
}

// Opens like the logging handler but refuses to read the media information, so it cannot take a
// media over.
constexpr ComponentRow<LoggingHandler> kIlliterateRows[] = {
    Serves<ComponentOpen, LoggingHandler::Open>,
    Serves<ComponentClose, CloseStorage<LoggingHandler>>,
    Refuses<media_handler::ReadMediaInformation>,
};

TEST_CASE_FIXTURE(PlainMovies, "a media keeps its samples whether or not another handler can take it over") {
  const StoredMovie stored = RichMovie();
  const Media media = MediaOf(Open(stored), 1);
  const ComponentInstance first = GetMediaHandler(media);
  // A clock is not a media handler. After this failure and the next, the old instance must still
  // be in place and working.
  CHECK(SetMediaHandler(media, ManualClock::Register()) == Error::kWrongComponentType);
  CHECK(Failed(SetMediaHandler(media, RegisterTestComponent<kIlliterateRows>(kMediaHandlerType, "dumb"_cc))));
  CHECK(GetMediaHandler(media) == first);
  CheckSamples(media, stored.tracks[0]);

  CHECK(SetMediaHandler(media, plainHandler) == kOk);
  CHECK(GetMediaHandler(media) != first);
  CheckSamples(media, stored.tracks[0]);
  CHECK(GetMediaDataSize(media, 100, 350) == 307);
}

/// Serves a file of 1008 bytes that is still arriving, and counts the reads.
template <uint32_t kCapabilities>
struct Download {
  static inline int32_t arrived = 0;
  static inline int reads = 0;

  static Error Rate(Handle, uint32_t* capabilities) { return Tell(capabilities, kCapabilities); }
  // Any two references count as the same file, so the tracks that use this handler share one entry
  // when the references are collected.
  static Error Compare(Handle, Flag* equal) { return Tell(equal, true); }
  static Error Size(int32_t* size) { return Tell(size, 1008); }
  static Error Available(int32_t* size) { return Tell(size, arrived); }
  // Counts the call and supplies no bytes; the scheduled form does not call its completion routine
  // either.
  static Error Read(Handle, int32_t, int32_t, int32_t) { return Tell(&reads, reads + 1); }
  static Error Schedule(void*, int32_t, int32_t, void*, const ReadScheduleRecord*, DataCompletionRoutine*) {
    return Tell(&reads, reads + 1);
  }

  // The type is taken from `place` alone, so that a constant of another type, such as `true` for a
  // Flag, converts instead of clashing in deduction.
  template <typename T>
  static Error Tell(T* place, std::type_identity_t<T> value) {
    *place = value;
    return kOk;
  }
};

template <typename Handler>
constexpr ComponentRow<Handler> kDownloadRows[] = {
    Serves<ComponentOpen, OpenStorage<Handler>>,
    Serves<ComponentClose, CloseStorage<Handler>>,
    Answers<data_handler::SetReference, 0>,
    Answers<data_handler::OpenForReading, 0>,
    Serves<data_handler::RateReference, Handler::Rate>,
    Serves<data_handler::CompareReference, Handler::Compare>,
    Serves<data_handler::GetDataSize, Handler::Size>,
    Serves<data_handler::GetAvailableSize, Handler::Available>,
    Serves<data_handler::ReadAt, Handler::Read>,
    Serves<data_handler::ScheduleRead, Handler::Schedule>,
};

template <typename Handler>
Component RegisterDownload() {
  return RegisterTestComponent<kDownloadRows<Handler>>(kDataHandlerType, "down"_cc);
}

TEST_CASE_FIXTURE(PlainMovies, "the data handler that does best what is wanted is chosen") {
  const Component reader = RegisterDownload<Download<kDataCanRead | kDataReadsWell>>();
  const Component writer = RegisterDownload<Download<kDataCanRead | kDataCanWrite>>();
  const Handle reference = HandleOf(Bytes{1});
  // Both can read, and the one that also claims to read well wins. When writing is wanted too, the
  // other is the only one that can do it.
  CHECK(FindBestDataHandler(reference, "down"_cc, kDataCanRead) == reader);
  CHECK(FindBestDataHandler(reference, "down"_cc, kDataCanRead | kDataCanWrite) == writer);
  // Finding nobody is an answer and not a failure, so no media error may be left behind.
  CHECK(FindBestDataHandler(reference, "down"_cc, kDataCanStreamWrites) == ComponentId::kNone);
  CHECK(GetAndClearMediaError() == kOk);
}

TEST_CASE_FIXTURE(PlainMovies, "opening reads no media data, and the loaded time follows what has arrived") {
  using Handler = Download<kDataCanRead>;
  RegisterDownload<Handler>();
  // Ten samples of 100 bytes and one second each, behind 8 bytes of header: sample n, counted from
  // 1, has arrived at byte 8 + 100 * n, and the last one at 1008.
  StoredTrack track = {.timeScale = 1000, .samples = std::vector<StoredSample>(10, {Bytes(100), 1000})};
  track.dataReference = ReferenceEntry("down", {1});
  StoredTrack empty = {.dataReference = track.dataReference};
  std::vector<std::pair<int32_t, TimeValue>> progress;

  // At 307 bytes two samples are whole, two seconds or 1200 units of 600; one more byte completes
  // the third and gives 1800.
  SUBCASE("one edit") { progress = {{0, 0}, {307, 1200}, {308, 1800}, {1007, 5400}, {1008, 6000}}; }
  SUBCASE("a gap, a standstill, and a fast edit from the middle") {
    // The last edit plays media 4000 to 7000, samples five to seven, in 900 units. Byte 508
    // completes the fifth, so the time jumps from 600 over the gap and the standstill to 1500 +
    // 300 = 1800. The standstill at 9000 does not raise the needed size, which stays at 708.
    track.edits = {{600, 0}, {600, -1}, {300, 9000, 0}, {900, 4000, 2 * kFixedOne}};
    progress = {{108, 600}, {507, 600}, {508, 1800}, {707, 1800}, {708, 2400}};
  }
  Handler::arrived = 0;
  const Movie movie = Open({.tracks = {track, empty}}, kNewMovieActive);
  CHECK(Handler::reads == 0);

  Flag loading = false;
  int32_t needed = 0;
  CHECK((IsMovieStillLoading(movie, &loading) == kOk && loading));
  CHECK(GetDataRefNeededSize(movie, "down"_cc, HandleOf(Bytes{1}), &needed) == kOk);
  CHECK(needed == progress.back().first);
  for (const auto& [arrived, expected] : progress) {
    Handler::arrived = arrived;
    TimeValue time = -1;
    CHECK(GetMovieLoadedTime(movie, &time) == kOk);
    CHECK(time == expected);
    CHECK((IsMovieStillLoading(movie, &loading) == kOk && loading == (arrived < needed)));
  }
  // The loop ended with all the needed bytes there, and the question that was answered before is
  // now refused.
  CHECK(GetDataRefNeededSize(movie, "down"_cc, HandleOf(Bytes{1}), &needed) == Error::kBadParameter);

  Handle indexes = nullptr, entries = nullptr;
  REQUIRE(CollectMovieDataRefs(movie, kAllTracks, &indexes, &entries) == kOk);
  CHECK(HandleLogicalSize(entries) == sizeof(MovieDataRefEntry));
  CHECK(BuildDataRefByteTables(movie, 0, 600, 0, kAllTracks, indexes, entries) == Error::kInvalidDuration);
  // Steps of one unit over the longest span make tables too large to allocate, which must come
  // back as an error.
  CHECK(BuildDataRefByteTables(movie, 0, INT32_MAX, 1, kAllTracks, indexes, entries) == Error::kOutOfMemory);
}

TEST_CASE_FIXTURE(PlainMovies, "a movie in a local file is loaded whole") {
  const Movie movie = Open(RichMovie(), kNewMovieActive);
  // Both start with the opposite of what is expected, so the checks also show that the calls wrote
  // their answers.
  Flag loading = true;
  TimeValue time = 0;
  CHECK((IsMovieStillLoading(movie, &loading) == kOk && !loading));
  CHECK((GetMovieLoadedTime(movie, &time) == kOk && time == 600));
}

}  // namespace
}  // namespace hvml

// An edit by reference adds references to samples where they lie, so it reads and writes no media data. The library's
// file traffic is counted where it calls the system.
#include <functional>

#include "harness/imports.h"
#include "hvml/data_handlers.h"
#include "media/editing/fixture.h"

namespace hvml {
namespace {

/// Two movies opened from one file, so that the media of both lie in it.
struct SharedFile : PlainMovies {
  const bench::FileTraffic traffic;
  const TempFile file =
      File("shared.mov", StoredMovie{.tracks = {Spelling("abcdefgh"), Spelling("ABCDEFGH", 100)}}.File());
  const Movie movie = Open(file);
  const Movie other = Open(file);

  ~SharedFile() {
    DisposeMovie(other);
    DisposeMovie(movie);
  }

  /// The bytes read and written while the edit runs.
  std::pair<long, long> TrafficOf(const std::function<void()>& edit) const {
    const long read = traffic.bytesRead, written = traffic.bytesWritten;
    edit();
    return {traffic.bytesRead - read, traffic.bytesWritten - written};
  }
};

TEST_CASE_FIXTURE(SharedFile, "an edit by reference reads and writes no media data") {
  REQUIRE(traffic.Counting());
  const auto paste = [&](Movie from, Movie into, int at) {
    Select(into, at, 0);
    REQUIRE(PasteMovieSelection(into, from) == kOk);
    DisposeMovie(from);
  };
  const struct {
    std::string name;
    std::function<void()> edit;
    std::string text;
  } cases[] = {
      {"a track segment of the other movie",
       [&] { REQUIRE(InsertSegmentOfTrack(TrackAt(other, 1), TrackAt(movie, 1), kBeat, 2 * kBeat, 0) == kOk); },
       "bcabcdefgh|ABCDEFGH"},
      {"a track segment, unchecked",
       [&] { REQUIRE(InsertTrackSegment(TrackAt(other, 2), TrackAt(movie, 1), 0, 2 * kBeat, 8 * kBeat) == kOk); },
       "abcdefghAB|ABCDEFGH"},
      {"between tracks of one movie",
       [&] {
         REQUIRE(InsertSegmentOfTrack(TrackAt(movie, 2), TrackAt(movie, 1), 5 * kBeat, 3 * kBeat, 3 * kBeat) == kOk);
       },
       "abcFGHdefgh|ABCDEFGH"},
      {"a movie segment", [&] { REQUIRE(InsertMovieSegment(other, movie, 6 * kBeat, 2 * kBeat, 0, false) == kOk); },
       "ghabcdefgh|GHABCDEFGH"},
      {"copied from the other movie and pasted",
       [&] {
         Select(other, 2, 2);
         paste(CopyMovieSelection(other), movie, 8);
       },
       "abcdefghcd|ABCDEFGHCD"},
      {"cut and pasted within the movie",
       [&] {
         Select(movie, 0, 3);
         paste(CutMovieSelection(movie), movie, 5);
       },
       "defghabc|DEFGHABC"},
      {"the other movie added in parallel", [&] { REQUIRE(AddMovieInParallel(movie, other) == kOk); },
       "abcdefgh|ABCDEFGH|abcdefgh|ABCDEFGH"},
  };
  for (const auto& [name, edit, text] : cases) {
    CAPTURE(name);
    const MovieEditState before = SaveMovieEditState(movie);
    const auto [read, written] = TrafficOf(edit);
    CHECK(read == 0);
    CHECK(written == 0);
    CHECK(TextOf(movie) == text);
    REQUIRE(RestoreMovieEditState(movie, before) == kOk);
    DisposeMovieEditState(before);
  }
}

TEST_CASE_FIXTURE(SharedFile, "a copy into a media of another file reads and writes the data") {
  REQUIRE(traffic.Counting());
  const TempFile elsewhere = File("copy.dat", Bytes{});
  Track copy = nullptr;
  REQUIRE(AddTrackLike(TrackAt(movie, 1), other, HandleOf(AliasBytes(elsewhere)), kAliasDataReference, &copy) == kOk);
  const auto [read, written] = TrafficOf([&] {
    REQUIRE(BeginMediaEditing(GetTrackMedia(copy)) == kOk);
    REQUIRE(InsertSegmentOfTrack(TrackAt(movie, 1), copy, 0, 8 * kBeat, 0) == kOk);
    REQUIRE(EndMediaEditing(GetTrackMedia(copy)) == kOk);
  });
  CHECK(read >= 8);
  CHECK(written >= 8);
  // The data atom is left open: a size of 0 runs it to the end of the file.
  CHECK(elsewhere.Read() == Joined({Words({0}), ToBytes("mdatabcdefgh")}));
  CHECK(TextOf(copy) == "abcdefgh");
}

}  // namespace
}  // namespace hvml

// A movie whose file ends before its data does, played in a window in real time.
#include "harness/host_window.h"
#include "playing/cut_movie.h"

namespace hvml {
namespace {

struct CutInWindow : TempFolder, MoviesStarted {
  CutInWindow() { movie.DrawInto(window.Port()); }

  /// Only what two looks in a row agree on, since the codec may be in the middle of a frame.
  int Shown() const {
    const int number = FrameNumberIn(Snapshot(window.native));
    return FrameNumberIn(Snapshot(window.native)) == number ? number : kNoFrame;
  }

  const TempFile file = File("cut.mov");
  const bool written = (WriteCutMovie(file), true);
  HostWindow window{128, 48};
  const NumberedMovie movie{file.spec};
  const int readable = WholeIn(movie.MediaAt(), file.Read().size()).end / kFrameDuration;
};

TEST_CASE_FIXTURE(CutInWindow, "a window shows every frame up to the end of the file, and the movie ends in error") {
  REQUIRE(readable > 30);
  REQUIRE(readable < kCutMovieFrames / 2);
  StartMovie(movie);
  Frames seen = {kNoFrame};
  CHECK(PumpUntil([&] {
    movie.Serve();
    if (const int frame = Shown(); frame != kNoFrame && frame != seen.back()) seen.push_back(frame);
    return IsMovieDone(movie);
  }));
  CHECK_MESSAGE(std::ranges::is_sorted(seen), Text(seen));
  CHECK(seen.back() == readable - 1);
  CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));

  StopMovie(movie);
  SetMovieTimeValue(movie, 10 * kFrameDuration);
  CHECK(PumpUntil([&] { return movie.Serve(), Shown() == 10; }));
  CHECK(GetMovieStatus(movie, nullptr) == 0);
}

}  // namespace
}  // namespace hvml

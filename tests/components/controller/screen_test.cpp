// What stays on a screen that the library draws straight into.
#include "hvml/screen.h"
#include "harness/host_window.h"
#include "harness/movies.h"
#include "harness/numbered_movie.h"
#include "hvml/movie_playback.h"
#include "hvml/time_bases.h"

namespace hvml {
namespace {

struct DirectScreen : MoviesStarted {
  DirectScreen() { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
};

/// Whether the window comes to show this frame, and still shows it a while later.
bool StaysShown(HWND native, int frame) {
  constexpr DWORD kSettleMilliseconds = 600;
  const auto shows = [&] { return FrameNumberIn(Snapshot::FromScreen(native)) == frame; };
  if (!PumpUntil(shows)) return false;
  const DWORD start = GetTickCount();
  PumpUntil([&] { return GetTickCount() - start > kSettleMilliseconds; });
  return shows();
}

/// Serves the movie: whether it drew.
bool Redraws(Movie movie) {
  uint32_t answers = 0;
  MovieRedraw(movie, 0, &answers);
  return answers & kServiceDrew;
}

TEST_CASE_FIXTURE(DirectScreen, "a frame that a stopped movie shows stays when its window's frame is drawn again") {
  const Rect bounds = {100, 120, 148, 248};
  const ToolboxWindow window = NewToolboxWindowCString(nullptr, &bounds, "Frames", true, 4, nullptr, true, 0);
  const HWND native = NativeHandleFromWindow(window);
  BringToFront(native);
  constexpr int kCount = 200;
  const NumberedMovie movie({.count = kCount});
  movie.DrawInto(&window->port);
  movie.ShowFrame(0);
  REQUIRE(StaysShown(native, 0));

  for (const int frame : {7, 8, 15}) {
    CAPTURE(frame);
    movie.ShowFrame(frame);
    CHECK(StaysShown(native, frame));
    SetWindowTextA(native, frame % 2 ? "Odd" : "Even");
    CHECK(StaysShown(native, frame));
  }

  // Stops the movie with `stand` right after a turn that drew while `go` had it play, until the turn after the stop
  // draws nothing: the frame that shows was then drawn while it played. Gives that frame.
  const auto standRightAfterDrawing = [&](const auto& go, const auto& stand) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      go();
      const TimeValue from = GetMovieTime(movie, nullptr);
      REQUIRE(PumpUntil([&] { return Redraws(movie) && GetMovieTime(movie, nullptr) > from + 5 * kFrameDuration; }));
      stand();
      if (!Redraws(movie)) return static_cast<int>(GetMovieTime(movie, nullptr) / kFrameDuration);
    }
    return kNoFrame;
  };

  // A movie that played and was stopped.
  const int stopped = standRightAfterDrawing([&] { StartMovie(movie); }, [&] { StopMovie(movie); });
  REQUIRE(stopped != kNoFrame);
  REQUIRE(StaysShown(native, stopped));
  SetWindowTextA(native, "Stopped");
  CHECK(StaysShown(native, stopped));

  // A movie that played to its end, and still has its rate.
  const int last = kCount - 1;
  movie.ShowFrame(last - 10);
  REQUIRE(StaysShown(native, last - 10));
  StartMovie(movie);
  REQUIRE(PumpUntil([&] {
    movie.Serve();
    return IsMovieDone(movie);
  }));
  movie.Serve();
  REQUIRE(StaysShown(native, last));
  SetWindowTextA(native, "Ended");
  CHECK(StaysShown(native, last));

  // A movie that follows a base of the host's, which stops while the movie keeps its rate.
  StopMovie(movie);
  movie.ShowFrame(100);
  REQUIRE(StaysShown(native, 100));
  const TimeBase base = MakeTimeBase();
  SetMovieMasterTimeBase(movie, base, nullptr);
  SetMovieRate(movie, kFixedOne);
  const int held = standRightAfterDrawing([&] { SetTimeBaseRate(base, kFixedOne); }, [&] { SetTimeBaseRate(base, 0); });
  REQUIRE(held != kNoFrame);
  REQUIRE(StaysShown(native, held));
  SetWindowTextA(native, "Held");
  CHECK(StaysShown(native, held));
  DisposeToolboxWindow(window);
  DestroyTimeBase(base);
}

}  // namespace
}  // namespace hvml

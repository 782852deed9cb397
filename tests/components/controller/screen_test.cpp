// What stays on a screen that the library draws straight into.
#include "hvml/screen.h"
#include "harness/host_window.h"
#include "harness/movies.h"
#include "harness/numbered_movie.h"
#include "hvml/movie_playback.h"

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

  // A movie that was stopped right after a turn that drew while it played, so that the turn after the stop draws
  // nothing: the frame it shows was drawn while it played.
  bool stoppedAfterDrawing = false;
  for (int attempt = 0; attempt < 20 && !stoppedAfterDrawing; ++attempt) {
    StartMovie(movie);
    const TimeValue from = GetMovieTime(movie, nullptr);
    REQUIRE(PumpUntil([&] {
      uint32_t answers = 0;
      MovieRedraw(movie, 0, &answers);
      return (answers & kServiceDrew) && GetMovieTime(movie, nullptr) > from + 5 * kFrameDuration;
    }));
    StopMovie(movie);
    uint32_t answers = 0;
    MovieRedraw(movie, 0, &answers);
    stoppedAfterDrawing = !(answers & kServiceDrew);
  }
  REQUIRE(stoppedAfterDrawing);
  const int stopped = GetMovieTime(movie, nullptr) / kFrameDuration;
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
  DisposeToolboxWindow(window);
}

}  // namespace
}  // namespace hvml

// What stays on a screen that the library draws straight into.
#include "hvml/screen.h"
#include "harness/host_window.h"
#include "harness/movies.h"
#include "harness/numbered_movie.h"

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
  const NumberedMovie movie({.count = 200});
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

  // A movie that played and was stopped.
  StartMovie(movie);
  REQUIRE(PumpUntil([&] {
    movie.Serve();
    return GetMovieTime(movie, nullptr) > 25 * kFrameDuration;
  }));
  StopMovie(movie);
  movie.Serve();
  const int stopped = GetMovieTime(movie, nullptr) / kFrameDuration;
  REQUIRE(StaysShown(native, stopped));
  SetWindowTextA(native, "Stopped");
  CHECK(StaysShown(native, stopped));
  DisposeToolboxWindow(window);
}

}  // namespace
}  // namespace hvml

// Plays two movies side by side in one window, started together, once through. Prints by how much their times
// differed at most while both played, in units of the first movie's time scale: 0 when they keep in step.
//
//   play_together FILE FILE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>

#include "hvml/library.h"
#include "hvml/media_layer.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/time_bases.h"
#include "hvml/window_manager.h"

using namespace hvml;

namespace {

Error OpenMovie(const char* path, Movie* movie) {
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
  const FileSpec spec = FileSpec::FromPath(fullPath);
  FileRefNum file = 0;
  if (const Error error = OpenMovieFile(&spec, &file, kPermissionRead); Failed(error)) return error;
  const Error error = NewMovieFromFile(movie, file, nullptr, nullptr, kNewMovieActive, nullptr);
  CloseMovieFile(file);
  return error;
}

/// Sets the movies going together: each follows one time base, and that base starts them all at once.
TimeBase StartTogether(std::span<const Movie> movies) {
  const TimeBase base = MakeTimeBase();  // Stopped, at time 0.
  for (const Movie movie : movies) {
    SetMovieMasterTimeBase(movie, base, nullptr);  // Each movie keeps its own time.
    PrerollMovie(movie, GetMovieTime(movie, nullptr), kFixedOne);
    SetMovieRate(movie, kFixedOne);  // It moves only when the base does.
  }
  SetTimeBaseRate(base, kFixedOne);
  return base;
}

/// Puts the second movie's box right of the first's, and answers a window whose inside holds both.
HWND MakeWindow(Movie first, Movie second) {
  Rect left;
  Rect right;
  GetMovieBox(first, &left);
  GetMovieBox(second, &right);
  right = {left.top, left.right, static_cast<int16_t>(left.top + right.Height()),
           static_cast<int16_t>(left.right + right.Width())};
  SetMovieBox(second, &right);
  RECT frame = {0, 0, right.right, std::max(left.bottom, right.bottom)};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, false);
  return CreateWindowA("STATIC", "Together", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
}

/// Answers the failure of a track, if there was one. Disposes of the movies, which go before their time base.
Error PlayTogether(Movie (&movies)[2]) {
  const HWND window = MakeWindow(movies[0], movies[1]);
  const ToolboxWindow bound = AdoptNativeWindow(window, nullptr);
  if (!bound) return Error::kOutOfMemory;
  for (const Movie movie : movies) SetMovieDestination(movie, &bound->port, nullptr);

  // Both are measured in the first movie's scale, from the times at which they start.
  const TimeScale scale = GetMovieTimeScale(movies[0]);
  TimeRecord starts[2];
  for (int i = 0; i < 2; ++i) GetMovieTime(movies[i], &starts[i]);
  const TimeBase base = StartTogether(movies);
  std::printf("Playing together\n");
  std::fflush(stdout);

  // The first movie's time is read before and after the second's: the second must lie between the two.
  const auto played = [&](int i) {
    TimeRecord time;
    GetMovieTime(movies[i], &time);
    SubtractTimeValues(&time, &starts[i]);
    RescaleTimeValue(&time, scale);
    return time.value;
  };
  int64_t mostApart = 0;
  while (!IsMovieDone(movies[0]) || !IsMovieDone(movies[1])) {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
    MovieServiceTask(nullptr, 0);
    if (!IsMovieDone(movies[0]) && !IsMovieDone(movies[1])) {
      const int64_t before = played(0);
      const int64_t second = played(1);
      const int64_t after = played(0);
      mostApart = std::max({mostApart, before - second, second - after});
    }
    Sleep(5);
  }
  std::printf("At most %lld apart\n", static_cast<long long>(mostApart));

  Error error = Error::kNone;
  for (Movie& movie : movies) {
    if (!Failed(error)) error = static_cast<Error>(GetMovieStatus(movie, nullptr));
    DisposeMovie(std::exchange(movie, nullptr));
  }
  DestroyTimeBase(base);
  ReleaseNativeWindowRecord(bound);
  DestroyWindow(window);
  return error;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 3) return std::fputs("usage: play_together FILE FILE\n", stderr), 2;
  Error error = InitializeMediaLayer(0);
  if (!Failed(error)) error = RegisterClientProcess();
  if (!Failed(error)) {
    Movie movies[2] = {};
    for (int i = 0; i < 2 && !Failed(error); ++i) error = OpenMovie(arguments[1 + i], &movies[i]);
    if (!Failed(error)) error = PlayTogether(movies);
    for (const Movie movie : movies) {
      if (movie) DisposeMovie(movie);
    }
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  if (Failed(error)) {
    std::fprintf(stderr, "play_together: cannot play them (error %d)\n", static_cast<int>(error));
    return 1;
  }
  return 0;
}

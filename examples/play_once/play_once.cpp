// The least that a host does to play a movie: once through, in a window of its own, without a control bar.
//
//   play_once FILE
#include <windows.h>

#include <cstdio>

#include "hvml/library.h"
#include "hvml/media_layer.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/window_manager.h"

using namespace hvml;

namespace {

// The file stays open only while the movie is read from it, and is closed whether or not that
// succeeds.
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

/// A window whose inside is as large as the movie.
HWND MakeWindow(Movie movie, const char* title) {
  Rect box;
  GetMovieBox(movie, &box);
  RECT frame = {0, 0, box.Width(), box.Height()};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, false);
  // AdjustWindowRect moves the left and top edges below zero, so the outer size is the difference
  // between edges; frame.right alone would cut the movie short.
  return CreateWindowA("STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
}

// Answers the failure to open, kOutOfMemory if the window could not be bound, or else the movie's
// status once it is done.
Error Play(const char* path) {
  Movie movie = nullptr;
  if (const Error error = OpenMovie(path, &movie); Failed(error)) return error;
  const HWND window = MakeWindow(movie, path);
  const ToolboxWindow bound = AdoptNativeWindow(window, nullptr);
  if (bound) {
    SetMovieDestination(movie, &bound->port, nullptr);
    StartMovie(movie);
    std::printf("Playing %s\n", path);
    // Output to a pipe is buffered, so without this the line could appear only at exit.
    std::fflush(stdout);
    // A movie moves on only while its host gives it turns.
    while (!IsMovieDone(movie)) {
      // Empties the queue without waiting: PeekMessageA returns at once when nothing is there, so
      // the movie still gets its turn.
      for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
      MovieServiceTask(movie, 0);
      Sleep(5);
    }
  }
  // Read before the movie is disposed of, as the status is asked of the movie itself.
  const Error error = bound ? static_cast<Error>(GetMovieStatus(movie, nullptr)) : Error::kOutOfMemory;
  // The movie goes first, since its destination is the port inside the window's record.
  DisposeMovie(movie);
  ReleaseNativeWindowRecord(bound);
  DestroyWindow(window);
  return error;
}

}  // namespace

int main(int count, char** arguments) {
  // 2 marks wrong usage, 1 a failure to play.
  if (count != 2) return std::fputs("usage: play_once FILE\n", stderr), 2;
  Error error = InitializeMediaLayer(0);
  if (!Failed(error)) error = RegisterClientProcess();
  if (!Failed(error)) {
    error = Play(arguments[1]);
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  if (Failed(error))
    std::fprintf(stderr, "play_once: cannot play %s (error %d)\n", arguments[1], static_cast<int>(error));
  return Failed(error) ? 1 : 0;
}

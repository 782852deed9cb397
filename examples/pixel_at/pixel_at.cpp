// Tells what a movie shows at a point of its box at a time, without a window: the way to check a movie in a test.
//
//   pixel_at FILE SECONDS X Y
//
// prints the colour as #RRGGBB.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hvml/library.h"
#include "hvml/media_layer.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/offscreen.h"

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

/// The colour, as 0xRRGGBB, that a movie shows at a point of its box at a time, in seconds.
Error ColorAt(const char* path, double seconds, int x, int y, uint32_t* rgb) {
  Movie movie = nullptr;
  if (const Error error = OpenMovie(path, &movie); Failed(error)) return error;
  Rect box;
  GetMovieBox(movie, &box);
  // The world draws into pixels of the host's own: 'BGRA' pixels read on this processor as 0xAARRGGBB.
  std::vector<uint32_t> pixels(box.Width() * box.Height());
  OffscreenWorld world = nullptr;
  const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
  Error error = inside ? Error::kNone : Error::kBadParameter;
  if (!Failed(error))
    error = MakeOffscreenWorldOnBuffer(&world, PixelFormat::kBgra, &box, nullptr, nullptr, 0, pixels.data());
  if (!Failed(error)) {
    SetMovieDestination(movie, world, nullptr);
    SetMovieTimeValue(movie, static_cast<TimeValue>(seconds * GetMovieTimeScale(movie)));
    // A turn may end before the frame is whole, once it has had its share of time.
    Flag pending = true;
    while (pending && !Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) MovieServiceTask(movie, 0);
    error = static_cast<Error>(GetMovieStatus(movie, nullptr));
    *rgb = pixels[(y - box.top) * box.Width() + (x - box.left)] & 0xFFFFFF;
  }
  // The movie goes first, since it draws into the world.
  DisposeMovie(movie);
  if (world) DestroyOffscreenWorld(world);
  return error;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 5) return std::fputs("usage: pixel_at FILE SECONDS X Y\n", stderr), 2;
  Error error = InitializeMediaLayer(0);
  if (!Failed(error)) error = RegisterClientProcess();
  uint32_t rgb = 0;
  if (!Failed(error)) {
    error = ColorAt(arguments[1], std::atof(arguments[2]), std::atoi(arguments[3]), std::atoi(arguments[4]), &rgb);
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  if (Failed(error)) {
    std::fprintf(stderr, "pixel_at: cannot look at %s (error %d)\n", arguments[1], static_cast<int>(error));
    return 1;
  }
  std::printf("#%06X\n", static_cast<unsigned>(rgb));
  return 0;
}

// Steps through a movie's frames, forwards and back, and saves every tenth frame as a picture file, which it draws
// back and holds against what the movie shows then.
//
//   frames FILE
//
// prints how many frames it stepped through each way, and in how many pixels the pictures drawn back differed from
// the movie's. The picture files are FILE.TIME.pict, TIME in the movie's units.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hvml/files.h"
#include "hvml/library.h"
#include "hvml/media_handlers.h"
#include "hvml/media_layer.h"
#include "hvml/memory.h"
#include "hvml/movie_files.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_pictures.h"
#include "hvml/movie_playback.h"
#include "hvml/offscreen.h"
#include "hvml/picture_compression.h"
#include "hvml/pictures.h"

using namespace hvml;

namespace {

constexpr int kFramesBetweenPictures = 10;

FileSpec SpecOf(const char* path) {
  char fullPath[MAX_PATH] = "";
  GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
  return FileSpec::FromPath(fullPath);
}

Error OpenMovie(const char* path, Movie* movie) {
  const FileSpec spec = SpecOf(path);
  FileRefNum file = 0;
  if (const Error error = OpenMovieFile(&spec, &file, kPermissionRead); Failed(error)) return error;
  const Error error = NewMovieFromFile(movie, file, nullptr, nullptr, kNewMovieActive, nullptr);
  CloseMovieFile(file);
  return error;
}

TimeValue NextFrame(Movie movie, TimeValue time, Fixed direction) {
  // The start of the next video sample after `time`, in the direction's sign; -1 past the first or the last.
  const FourCc video = kVideoMediaType;
  TimeValue found = -1;
  GetMovieNextInterestingTime(movie, kNextSample, 1, &video, time, direction, &found, nullptr);
  return found;
}

Error SavePicture(PictureHandle picture, const FileSpec& spec) {
  // A picture file is 512 bytes of header, which may be zeros, then the picture's bytes as they stand.
  DeleteFileBySpec(&spec);
  if (const Error error = CreateFileBySpec(&spec, 0, "PICT"_cc, 0); Failed(error)) return error;
  FileRefNum file = 0;
  if (const Error error = OpenDataForkBySpec(&spec, kPermissionWrite, &file); Failed(error)) return error;
  const std::vector<uint8_t> header(512);
  int32_t count = static_cast<int32_t>(header.size());
  Error error = WriteForkByRefNum(file, &count, header.data());
  count = HandleLogicalSize(picture);
  if (!Failed(error)) error = WriteForkByRefNum(file, &count, *picture);
  CloseForkByRefNum(file);
  return error;
}

Error DrawPictureFile(const FileSpec& spec, OffscreenWorld world, const Rect& frame) {
  // The picture-file calls draw into the current port, from an open data fork.
  FileRefNum file = 0;
  if (const Error error = OpenDataForkBySpec(&spec, kPermissionRead, &file); Failed(error)) return error;
  ColorDrawingPort* savedPort = nullptr;
  DeviceHandle savedDevice = nullptr;
  GetCurrentWorld(&savedPort, &savedDevice);
  SetCurrentWorld(world, nullptr);
  const Error error = DrawPictureFromFile(file, &frame, nullptr);
  SetCurrentWorld(savedPort, savedDevice);
  CloseForkByRefNum(file);
  return error;
}

/// A world of the host's own pixels, as big as the movie's box.
struct World {
  explicit World(const Rect& box) : pixels(box.Width() * box.Height()) {
    error = MakeOffscreenWorldOnBuffer(&world, PixelFormat::kBgra, &box, nullptr, nullptr, 0, pixels.data());
  }
  ~World() {
    if (world) DestroyOffscreenWorld(world);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  std::vector<uint32_t> pixels;
  OffscreenWorld world = nullptr;
  Error error = Error::kNone;
};

Error DrawMovie(Movie movie, TimeValue time) {
  SetMovieTimeValue(movie, time);
  Flag pending = true;
  while (pending && !Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) MovieServiceTask(movie, 0);
  return static_cast<Error>(GetMovieStatus(movie, nullptr));
}

/// Counts the pixels in which the picture of the frame at `time`, saved and drawn back, differs from what the movie
/// draws into its world.
Error CheckPicture(Movie movie, const World& shown, World& drawnBack, TimeValue time, const std::string& path,
                   int* differing) {
  Error error = DrawMovie(movie, time);
  const PictureHandle picture = GetMoviePicture(movie, time);
  if (!picture) return GetAndClearMediaError();
  const FileSpec spec = SpecOf(path.c_str());
  if (!Failed(error)) error = SavePicture(picture, spec);
  DisposePictureHandle(picture);
  Rect box;
  GetMovieBox(movie, &box);
  std::ranges::fill(drawnBack.pixels, 0);
  if (!Failed(error)) error = DrawPictureFile(spec, drawnBack.world, box);
  for (size_t i = 0; i < shown.pixels.size(); ++i) {
    *differing += ((shown.pixels[i] ^ drawnBack.pixels[i]) & 0xFFFFFF) != 0;
  }
  return error;
}

Error StepThrough(Movie movie, const char* path, const World& shown, World& drawnBack, int* differing) {
  int forwards = 0;
  int saved = 0;
  Error error = Error::kNone;
  TimeValue last = 0;
  for (TimeValue time = 0; time >= 0 && !Failed(error); time = NextFrame(movie, time, kFixedOne), ++forwards) {
    if (forwards % kFramesBetweenPictures == 0) {
      const std::string picturePath = std::string(path) + "." + std::to_string(time) + ".pict";
      error = CheckPicture(movie, shown, drawnBack, time, picturePath, differing);
      ++saved;
    }
    last = time;
  }
  int back = 0;
  for (TimeValue time = last; time >= 0; time = NextFrame(movie, time, -kFixedOne)) ++back;
  if (!Failed(error)) {
    std::printf("%d frames forwards, %d back; %d saved as pictures, drawn back with %d pixels unlike the movie's\n",
                forwards, back, saved, *differing);
  }
  return error;
}

Error Step(const char* path, int* differing) {
  Movie movie = nullptr;
  if (const Error error = OpenMovie(path, &movie); Failed(error)) return error;
  Rect box;
  GetMovieBox(movie, &box);
  const World shown(box);
  World drawnBack(box);
  Error error = Failed(shown.error) ? shown.error : drawnBack.error;
  if (!Failed(error)) {
    SetMovieDestination(movie, shown.world, nullptr);
    error = StepThrough(movie, path, shown, drawnBack, differing);
  }
  // The movie goes first, since it draws into its world.
  DisposeMovie(movie);
  return error;
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 2) return std::fputs("usage: frames FILE\n", stderr), 2;
  Error error = InitializeMediaLayer(0);
  if (!Failed(error)) error = RegisterClientProcess();
  int differing = 0;
  if (!Failed(error)) {
    error = Step(arguments[1], &differing);
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  if (Failed(error)) {
    std::fprintf(stderr, "frames: cannot step through %s (error %d)\n", arguments[1], static_cast<int>(error));
    return 1;
  }
  return differing == 0 ? 0 : 1;
}

// Whole movies: what playing costs beyond reading and blitting, whether frames are dropped, and whether memory grows.
#include <set>
#include <string>

#include "harness/imports.h"
#include "harness/numbered_movie.h"
#include "harness/stopwatch.h"
#include "hvml/clocks.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "hvml/library.h"
#include "hvml/screen.h"
#include "hvml/window_manager.h"

namespace hvml {
namespace {

// Plays numbered movies, whose frames can be told apart by reading pixels back. Cost and memory
// are measured in an offscreen world on SteppedClock, which moves only when told to; dropped
// frames are counted in a real window with the movie's usual clock. Each check of the pixels goes
// through FrameNumberIn, which reads a world or a window through the same Rgb call.
constexpr Rect kLargeBox = RectOfSize(640, 480);
constexpr int kFrameCount = 150;

/// Lets a movie play as fast as it can, a frame to a turn.
struct SteppedClock : DerivedStorage {
  // Shared by all instances and never reset, so a second movie starts at the time where the first
  // one stopped.
  static inline int64_t now = 0;

  static Error Open(ComponentInstance self) {
    return NewStorage<SteppedClock>(self)->OpenDelegate(kClockComponentType, kMicrosecondClock);
  }

  // The time is given in the default movie time scale, so the steps added to now must be in those
  // units as well.
  static Error ReadTime(TimeRecord* time) {
    time->value = now;
    time->scale = kDefaultMovieTimeScale;
    return Error::kNone;
  }

  static void Step(const NumberedMovie& movie) {
    // The time moves before the movie is served, so the first step already shows frame 1, not
    // frame 0.
    now += kFrameDuration;
    movie.Serve();
  }
};

constexpr ComponentRow<SteppedClock> kClockRows[] = {
    Serves<ComponentOpen, SteppedClock::Open>,
    Serves<ComponentClose, CloseStorage<SteppedClock>>,
    Serves<ClockReadTime, SteppedClock::ReadTime>,
};

void StartStepping(const NumberedMovie& movie, OffscreenWorld world) {
  static const ComponentKey key = {kClockComponentType, "step"_cc};
  // A static, so the clock is registered on the first call only, and later movies share it.
  static const Component clock =
      RegisterComponentEntry(&key, ComponentTable<kClockRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  Must(SetMovieMasterClock(movie, clock, nullptr));
  movie.DrawInto(world);
  // Timing takes many more steps than the movie has frames, so it has to start again at its end.
  movie.Loop();
  StartMovie(movie);
}

double SecondsToReadAndBlit(const NumberedMovie& movie, OffscreenWorld world) {
  const OwnedHandle data(AllocateHandle(0));
  const OwnedHandleTo<ImageDescription> description(AllocateRecordHandle<ImageDescription>());
  Must(GetMediaSampleDescription(movie.MediaAt(), 1, description.Get()));
  SequenceId sequence = nullptr;
  Must(OpenDecompressionSequence(&sequence, description.Get(), world, nullptr, nullptr, nullptr, kModeCopy, nullptr, 0,
                                 kQualityNormal, kFirstCodec));
  int frame = 0;
  int32_t size = 0;
  const double seconds = SecondsPerRun(kFrameCount, [&] {
    // The remainder is taken before the multiplication: run 150 goes back to time 0. Each of the 7
    // timed batches thus reads every frame once.
    Must(ReadMediaSample(movie.MediaAt(), data.Get(), 0, &size, frame++ % kFrameCount * kFrameDuration, nullptr,
                         nullptr, nullptr, nullptr, 1, nullptr, nullptr));
    // The data's address is taken after each read, since the handle starts empty and the read may
    // resize it.
    Must(DecompressNextFrameSized(sequence, data.Get().Data(), size, 0, nullptr, nullptr));
  });

  // Once the sequence has drawn a frame, the next one of the same description is neither prepared nor allocated.
  const bench::Allocations allocations;
  const long before = allocations.Made();
  for (int run = 0; run < kFrameCount; ++run) {
    // Draws the last frame read over and over: data and size still hold it, so no reading enters
    // the count.
    Must(DecompressNextFrameSized(sequence, data.Get().Data(), size, 0, nullptr, nullptr));
  }
  ReportCount("Allocations per frame of an unchanged sequence",
              static_cast<double>(allocations.Made() - before) / kFrameCount, "", "a 640 x 480 raw frame");
  CloseSequence(sequence);
  return seconds;
}

/// The pixels of a 32-bit world, for reading the number of the frame that it shows.
struct WorldPixels {
  uint32_t Rgb(int x, int y) const {
    const PixelMapRecord& map = **world->pixelMap;
    // The row is found in bytes, the pixel in 32-bit units, so this holds for 32-bit worlds only.
    // The mask drops the top byte, which is not part of the colour.
    return reinterpret_cast<const uint32_t*>(map.baseAddress + y * map.RowBytes())[x] & 0xFFFFFF;
  }
  OffscreenWorld world;
};

/// A movie that skipped frames would be cheap to play: first make sure that each step from the start shows the next.
void CheckEveryFrameShows(const NumberedMovie& movie, OffscreenWorld world) {
  for (int step = 0; step < kFrameCount; ++step) {
    SteppedClock::Step(movie);
    // The last step, 149, expects frame 0: it also checks that the movie loops.
    const int expected = (step + 1) % kFrameCount;
    const int shown = FrameNumberIn(WorldPixels{world}, kLargeBox);
    if (shown == expected) continue;
    std::fprintf(stderr, "step %d showed frame %d, not %d\n", step, shown, expected);
    std::_Exit(1);
  }
}

void MeasureCost(const FileSpec& file, OffscreenWorld world) {
  // This movie is a temporary, closed at the end of the statement, so it is gone before the one to
  // be played is opened.
  const double yardstick = SecondsToReadAndBlit(NumberedMovie(file), world);
  const NumberedMovie movie(file);
  StartStepping(movie, world);
  CheckEveryFrameShows(movie, world);
  // A batch of 150 steps goes exactly once round the loop, so all batches do the same work.
  const double seconds = SecondsPerRun(kFrameCount, [&] { SteppedClock::Step(movie); });
  ReportRatio("A 640 x 480 raw frame played into a world", seconds, "read and blit", yardstick, 0.55);
}

void MeasureMemory(OffscreenWorld world) {
  constexpr int kFrames = 10'000;
  // 500 steps to settle and 10,000 counted make 10,500, fewer than the 10,600 frames, so the movie
  // does not loop while memory is measured.
  const NumberedMovie movie({.count = kFrames + 600, .codec = "rle "_cc, .keyEvery = 15});
  StartStepping(movie, world);
  for (int frame = 0; frame < 500; ++frame) SteppedClock::Step(movie);
  const int32_t before = GetFreeBytes();
  for (int frame = 0; frame < kFrames; ++frame) SteppedClock::Step(movie);
  // Free bytes that shrink count as a gain; a negative figure means that memory was given back.
  ReportCount("Memory gained over 10,000 frames played", before - GetFreeBytes(), " bytes", "after the first 500");
}

/// The row of a window's pixels that holds a frame's number.
struct NumberRow {
  explicit NumberRow(HWND window) : window(window) {
    const BITMAPINFO format = {{sizeof(BITMAPINFOHEADER), kLargeBox.right, 1, 1, 32}};
    // Selecting the bitmap makes blits to copy land in pixels, where Rgb reads them without a
    // further call. It holds a single row, 640 pixels wide.
    SelectObject(copy, CreateDIBSection(copy, &format, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0));
  }

  int Read(bool direct) const {
    POINT corner = {};
    // With direct access the row is read from the screen's own context, where the window's corner
    // must be added; the window's context starts at its corner already, so it stays 0, 0.
    if (direct) ClientToScreen(window, &corner);
    const HDC shown = GetDC(direct ? nullptr : window);
    // Fetches only row 120, a quarter of the way down, which keeps each look cheap enough to
    // repeat between turns.
    BitBlt(copy, 0, 0, kLargeBox.right, 1, shown, corner.x, corner.y + kLargeBox.bottom / 4, SRCCOPY);
    ReleaseDC(direct ? nullptr : window, shown);
    return FrameNumberIn(*this, kLargeBox);
  }

  // The row asked for is ignored, since the bitmap holds just the one that Read fetched.
  uint32_t Rgb(int x, int) const { return pixels[x]; }

  const HWND window;
  const HDC copy = CreateCompatibleDC(nullptr);
  uint32_t* pixels = nullptr;
};

void CountDroppedFrames(const FileSpec& file, bool direct, DWORD millisecondsBetweenTurns, const char* what) {
  const HWND window = CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kLargeBox.right, kLargeBox.bottom,
                                    nullptr, nullptr, nullptr, nullptr);
  UpdateWindow(window);
  const ToolboxWindow bound = AdoptNativeWindow(window, nullptr);
  const NumberRow row(window);
  // A set, because the same frame is seen in many looks and must count once.
  std::set<int> seen;
  {
    const NumberedMovie movie(file);
    movie.DrawInto(&bound->port);
    movie.Serve();
    // Frame 0 is looked for before the movie starts, so that it cannot be missed in the first
    // turn.
    seen.insert(row.Read(direct));
    StartMovie(movie);
    for (bool isOver = false; !isOver;) {
      // Asked before serving, so the turn that finds the movie done still serves it and looks once
      // more for the last frame.
      isOver = IsMovieDone(movie);
      movie.Serve();
      // The unsigned difference stays right when the tick count wraps. At 5 ms there are several
      // turns to a 33 ms frame; at 200 ms, about six frames fall between two turns.
      for (const DWORD start = GetTickCount(); GetTickCount() - start < millisecondsBetweenTurns; Sleep(2)) {
        seen.insert(row.Read(direct));
      }
    }
  }
  // A look that found no number is not a frame; left in, it would hide one that was dropped. With
  // 147 numbers seen, 3 are reported.
  seen.erase(kNoFrame);
  ReportCount(what, static_cast<double>(kFrameCount - std::ssize(seen)), " frames", "150 frames at 30 a second");
  ReleaseNativeWindowRecord(bound);
  DestroyWindow(window);
}

FileSpec TemporaryFile(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  // The name can follow directly, as the path from GetTempPathA ends in a backslash.
  return FileSpec::FromPath(std::string(folder) + name);
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  Must(InitializeMediaLayer(kStartWithGdiOnly));
  Must(RegisterClientProcess());
  const FileSpec raw = TemporaryFile("raw.mov");
  const FileSpec runLength = TemporaryFile("rle.mov");
  WriteNumberedMovie(raw, {{.count = kFrameCount, .box = kLargeBox}});
  WriteNumberedMovie(runLength, {{.count = kFrameCount, .codec = "rle "_cc, .keyEvery = 15, .box = kLargeBox}});

  OffscreenWorld world = nullptr;
  Must(MakeOffscreenWorld(&world, PixelFormat::kBgra, &kLargeBox, nullptr, nullptr, 0));
  MeasureCost(raw, world);
  MeasureMemory(world);

  // GDI has to come first: the library was started with it alone, and the switch made for the
  // second pass is not undone.
  for (const bool direct : {false, true}) {
    if (direct) Must(ReselectScreenAccess(nullptr, nullptr, 0));
    const std::string through = direct ? ", DirectDraw" : ", GDI";
    CountDroppedFrames(raw, direct, 5, ("Frames dropped: raw" + through).c_str());
    CountDroppedFrames(runLength, direct, 5, ("Frames dropped: run-length" + through).c_str());
    // Only with direct access can a codec draw between the turns of the movie.
    if (!direct) continue;
    CountDroppedFrames(raw, direct, 200, "Frames dropped: raw, served 5 times a second");
    CountDroppedFrames(runLength, direct, 200, "Frames dropped: run-length, served 5 times a second");
  }

  DeleteMovieFile(&raw);
  DeleteMovieFile(&runLength);
  TerminateMediaLayer();
}

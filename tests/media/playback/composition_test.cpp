/*
 * Checks which pixels a movie's tracks leave behind, and in which world each track draws. Most
 * cases lay tracks over columns, give the movie a turn through After and compare a strip with one
 * character for each column. Stage composes into a world in memory, while OnScreenStage aims the
 * same movie at a real window and reads the picture back from there. The later cases look at
 * ports, patterns, host routines and invalid regions.
 */
#include "harness/host_window.h"
#include "media/playback/stage.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Stage, "in a world, tracks are composed in place without harm to those beside them") {
  const Track a = AddTrack('a', 0, 4);
  AddSeeThroughTrack(2, 10, {Gap(200), {500, 0, k1}});
  const Track b = AddTrack('b', 5, 7);
  PainterOf(a).still = PainterOf(b).still = true;
  SetMovieRate(movie, k1);
  CHECK(After() == "aaaa.bb.....");
  // The see-through track spans columns 2 to 9: a shows through it as capitals, while b, added
  // later, lies above it and keeps its small letters.
  for (const TimeValue ticks : {200, 0, 100, 100}) CHECK(After(ticks) == "aaAA#bb###..");
  CHECK(PainterOf(b).draws == 2);
  // The turns now add up to 700, where the see-through track ends after its gap of 200 and its 500
  // of media.
  CHECK(After(300) == "aaaa.bb.....");
  CHECK(GetMovieStatus(movie, nullptr) == 0);
}

struct OnScreenStage : Stage {
  OnScreenStage() { SetMovieDestination(movie, window.Port(), nullptr); }
  // Runs before the window member is destroyed, so the movie is gone before the port it draws to.
  ~OnScreenStage() { DisposeMovie(movie); }

  std::string After(TimeValue ticks = 0) const {
    Stage::After(ticks);
    return Strip(Snapshot(window.native));
  }

  HostWindow window{40, 20};
};

TEST_CASE_FIXTURE(OnScreenStage, "on the screen, only what shows through another track is composed offscreen") {
  const Track a = AddTrack('a', 1, 4);
  const Track b = AddTrack('b', 9, 12);
  const Track glass = AddSeeThroughTrack(3, 7, {{500, 0, k1}});
  PainterOf(a).still = true;
  SetMovieRate(movie, k1);
  CHECK(After() == ".aaA###..bbb");

  const OffscreenWorld offscreen = PainterOf(a).world;
  REQUIRE(offscreen != window.Port());
  // The world covers a and the glass together, columns 1 to 6. Track b touches neither and draws
  // straight to the window.
  CHECK(offscreen->portRect == Columns(1, 7));
  CHECK(PainterOf(glass).world == offscreen);
  CHECK(PainterOf(b).world == window.Port());
  uint32_t hints = 0;
  GetMediaFlags(GetTrackMedia(a), &hints);
  CHECK(hints == kPlayHintOffscreen);

  CHECK(After(50) == ".aaA###..bbb");
  CHECK(PainterOf(a).draws == 1);
  CHECK(After(50) == ".aaA###..bbb");
  CHECK(PainterOf(a).draws == 2);

  // Neither an update nor a new layout of the same area needs another world.
  offscreen->textSize = 77;
  PaintRectShape(&window.Bounds());
  InvalidateTrackMovie(a);
  RefreshMovieForDisplay(movie);
  CHECK(After() == "#aaA#####bbb");
  // The odd text size is a mark on the old world; a newly made one would not carry it.
  CHECK(PainterOf(a).world->textSize == 77);

  // At 500 the glass ends, and with nothing left to show through, a draws to the window again.
  CHECK(After(400) == "#aaa...##bbb");
  CHECK(PainterOf(a).world == window.Port());
}

TEST_CASE_FIXTURE(OnScreenStage, "a movie gives up its offscreen world when told to") {
  const Track a = AddTrack('a', 0, 4);
  AddSeeThroughTrack(2, 6);
  After();
  REQUIRE(PainterOf(a).world != window.Port());

  SUBCASE("by a negative composition mode") {
    SetMovieCompositionMode(movie, -1);
    CHECK(After() == "aaAA##......");
  }
  SUBCASE("by a drawing world of the host's") { SetMovieDrawingWorld(movie, world.port, nullptr); }
  SUBCASE("by being deactivated") { SetMovieActive(movie, false); }
  // Checked after each of the three ways: the track is back at the window, and the movie holds no
  // world any more.
  CHECK(PainterOf(a).world == window.Port());
  CHECK(!(*movie)->offscreenWorld);
}

TEST_CASE_FIXTURE(Stage, "a track with a world of its own draws there unclipped, and the host transfers it") {
  const Track a = AddTrack('a', 2, 4);
  After();
  const TestWorld own(PixelFormat::kArgb, 12, 1);
  // Static because the transfer routine is passed as a plain function and so cannot capture.
  static DrawingPort* portOfTransfer;
  const auto transfer = [](Track, Word) {
    GetCurrentPort(&portOfTransfer);
    return Error::kNone;
  };
  world.Fill(0);
  SetTrackDestination(a, own.port, nullptr, transfer, 0);
  CHECK(After() == "############");
  CHECK(Strip(own) == "aaaaaaaaaaaa");
  CHECK(portOfTransfer == AsPort(world.port));
  DeviceHandle device = nullptr;
  CHECK(FindMovieDeepestDevice(movie, a, &device) == 32);
  CHECK(device == own.Device());

  SetTrackDestination(a, nullptr, nullptr, nullptr, 0);
  CHECK(After() == "##aa########");
}

TEST_CASE_FIXTURE(Stage, "the movie erases with the background that its port had, and leaves the port as it finds it") {
  const Track a = AddTrack('a', 0, 8);
  const RgbColor k = {0, 0, 'k' * 0x101};
  SetForeRgb(&k);
  SetBackPattern(&kGrayPattern);
  // Takes over the port's colour and pattern as they are now; the changes that follow must not
  // reach the movie's background.
  SetMovieDestination(movie, nullptr, nullptr);
  SetBackPattern(&kBlackPattern);
  const RgbColor z = {0, 0, 'z' * 0x101};
  SetForeRgb(&z);
  const Rect clip = Columns(0, 11);
  ClipPortToRect(&clip);

  After();
  SetTrackDimensions(a, 2 * k1, 2 * k1);
  // The track shrinks to two columns, and the six it leaves are erased in the gray pattern with k.
  CHECK(After() == "aak.k.k.....");
  EraseRectShape(&world.Bounds());
  // The host's own z, black pattern and clip of 11 columns are still in force.
  CHECK(Strip(world) == "zzzzzzzzzzz.");
}

Rect gUncovered, gCovered;

template <Rect& kBounds>
Error NoteBounds(Movie, RegionHandle region, Word answer) {
  kBounds = (*region)->bounds;
  return FromWords<Error>(answer);
}

TEST_CASE_FIXTURE(Stage, "the host may draw the background itself, and hears of what the movie covers") {
  const Track a = AddTrack('a', 0, 4);
  SetMovieCoverProcs(movie, NoteBounds<gUncovered>, NoteBounds<gCovered>, ToWords(Error::kCancelled));
  After();
  const TransformMatrix3x3 moved = math::RectMapping(Columns(0, 4), Columns(3, 7));
  SetTrackMatrix(a, &moved);
  // Columns 0 to 2 keep the old picture, because the host's routine has taken over the erasing and
  // draws nothing.
  CHECK(After() == "aaaaaaa.....");
  CHECK(GetAndClearMediaError() == Error::kCancelled);
  CHECK(gUncovered == Columns(0, 3));
  // Column 3 was covered before the move as well, so only 4 to 6 are reported as new.
  CHECK(gCovered == Columns(4, 7));
}

TEST_CASE_FIXTURE(Stage, "only the tracks that an invalid region meets draw again") {
  NewMovieTrack(movie);
  AddTrack('a', 0, 4);
  AddTrack('b', 4, 8);
  CHECK(InvalidateMovieRegion(movie, nullptr) == Error::kNone);
  After();
  world.Fill(0);

  Flag pending = true;
  // Columns end before their second number, so a region from 8 on misses b, and one from 7 on
  // meets its last column.
  InvalidateMovieRegion(movie, TestRegion({Columns(8, 12)}));
  IsMovieDrawPending(movie, nullptr, 0, &pending);
  CHECK(!pending);
  InvalidateMovieRegion(movie, TestRegion({Columns(7, 12)}));
  IsMovieDrawPending(movie, nullptr, 0, &pending);
  CHECK(pending);
  // Track b draws whole although the region met one column of it, while a stays as it was filled.
  CHECK(After() == "####bbbb####");
  RefreshMovieForDisplay(movie);
  CHECK(After() == "aaaabbbb####");
}

}  // namespace
}  // namespace hvml

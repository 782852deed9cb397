// Playing into a world, on a clock that the test moves.
#include "hvml/movie_pictures.h"
#include "hvml/pictures.h"
#include "playing/fixture.h"

namespace hvml {
namespace {

TEST_CASE("frames come in order forwards, backwards and at double rate, and the last one stays") {
  for (const NumberedFrames& frames : kEachKindOfFrames) {
    for (const int step : {1, -1, 2, -2}) {
      CAPTURE(frames.keyEvery);
      CAPTURE(step);
      Stage stage;
      const NumberedMovie movie(stage.Written({frames}));
      movie.DrawInto(stage.world.port);
      stage.Drive(movie);
      const int first = step > 0 ? 0 : 59;
      // Starting half a frame in keeps each later step of the clock in the middle of a frame, in
      // either direction, so rounding at a frame's edge cannot change which one is due.
      SetMovieTimeValue(movie, first * kFrameDuration + kFrameDuration / 2);
      SetMovieRate(movie, step * kFixedOne);

      Frames seen;
      Frames expected;
      // The loop runs past both ends to see the last picture stay. At step 2 the turns for 60 and
      // 62 expect frame 59; at step -2 the turn after frame 1 is -1 and expects frame 0.
      for (int frame = first; frame >= -2 && frame <= 62; frame += step) {
        stage.Settle(movie);
        seen.push_back(FrameNumberIn(stage.world));
        expected.push_back(std::clamp(frame, 0, 59));
        ManualClock::now += kFrameDuration;
      }
      CHECK(Text(seen) == Text(expected));
      CHECK(IsMovieDone(movie));
      CHECK(GetMovieStatus(movie, nullptr) == 0);
    }
  }
}

TEST_CASE("a loop, also of a part of the movie, comes round in either direction") {
  for (const NumberedFrames& frames : kEachKindOfFrames) {
    for (const int step : {1, -1}) {
      Stage stage;
      const NumberedMovie movie(frames);
      movie.DrawInto(stage.world.port);
      stage.Drive(movie);
      movie.Loop();
      SetMovieActiveSegment(movie, 15 * kFrameDuration, 10 * kFrameDuration);
      SetMovieTimeValue(movie, 15 * kFrameDuration + kFrameDuration / 2);
      SetMovieRate(movie, step * kFixedOne);
      for (int turn = 1; turn <= 25; ++turn) {
        stage.Pass(movie, 1);
        // The segment holds frames 15 to 24. Adding 30 keeps the remainder from going negative
        // over 25 turns backwards: the first gives 29 % 10 = 9, so frame 24 follows frame 15.
        CHECK(FrameNumberIn(stage.world) == 15 + (30 + step * turn) % 10);
      }
    }
  }
}

TEST_CASE("a jump into a run of inter frames gives the frame that playing gives, scaled or not") {
  for (const Rect box : {kNumberedBox, RectOfSize(112, 40)}) {
    for (const PixelFormat format : {PixelFormat::kBgra, PixelFormat::kL565}) {
      Stage stage;
      const TestWorld world(format, 128, 48);
      // Only frames 0 and 130 are keys, so frame 125 depends on a run that begins at 0, while 149
      // needs only the frames from 130 on.
      const NumberedMovie movie({.count = 150, .codec = kRunLength, .keyEvery = 130});
      movie.DrawInto(world.port);
      stage.Drive(movie);
      SetMovieBox(movie, &box);
      for (const Fixed rate : {0, kFixedOne}) {
        SetMovieRate(movie, rate);
        // The order mixes a step to the next frame (77, 78), a step back by one (64, 63), long
        // jumps both ways and a landing on a key (0).
        for (const int frame : {77, 78, 31, 125, 0, 149, 64, 63, 127}) {
          SetMovieTimeValue(movie, frame * kFrameDuration);
          CHECK_MESSAGE(Eventually([&] { return movie.Serve(), FrameNumberIn(world, box) == frame; }), frame);
        }
      }
    }
  }
}

TEST_CASE_FIXTURE(Stage, "edits play in the track's order and at their rates, with nothing shown in a gap") {
  const NumberedMovie movie(kWithInterFrames);
  const Track track = movie.TrackAt();
  // Six frames of media at double rate fill three frames of the track, which shows 47, 49 and 51.
  // What stood at frame 3 moves back by three, and the gap inserted after the edit moves it by two
  // more, so frame 3 comes at turn 8.
  InsertMediaIntoTrack(track, 3 * kFrameDuration, 47 * kFrameDuration, 6 * kFrameDuration, 2 * kFixedOne);
  InsertEmptyTrackSegment(track, 6 * kFrameDuration, 2 * kFrameDuration);
  movie.DrawInto(world.port);
  Drive(movie);
  StartMovie(movie);

  Frames seen;
  for (int turn = 0; turn < 11; ++turn, ManualClock::now += kFrameDuration) {
    Settle(movie);
    seen.push_back(FrameNumberIn(world));
  }
  CHECK(Text(seen) == Text({0, 1, 2, 47, 49, 51, kNoFrame, kNoFrame, 3, 4, 5}));
}

TEST_CASE_FIXTURE(Stage, "a new box, clip or target in mid-play shows on the next frame") {
  const TestWorld other(PixelFormat::kL555, 128, 48);
  const NumberedMovie movie(kWithInterFrames);
  movie.DrawInto(world.port);
  Drive(movie);
  StartMovie(movie);
  Pass(movie, 3);

  const Rect box = {16, 0, 48, 128};
  SetMovieBox(movie, &box);
  Pass(movie, 1);
  CHECK(FrameNumberIn(world, box) == 4);

  SetMovieDisplayClipRegion(movie, TestRegion({{0, 0, 40, 128}}));
  // Row 44 lies inside the box but below the clip, which ends at row 40. The white pixel must
  // survive the clipped frame and turn red once the clip is gone.
  world.SetPixel(5, 44, kWhite);
  Pass(movie, 1);
  CHECK((FrameNumberIn(world, box) == 5 && world.Rgb(5, 44) == kWhite));
  SetMovieDisplayClipRegion(movie, nullptr);
  Pass(movie, 1);
  CHECK((FrameNumberIn(world, box) == 6 && world.Rgb(5, 44) == kRed));

  movie.DrawInto(other.port);
  SetMovieDisplayClipRegion(movie, TestRegion({{0, 0, 40, 128}}));
  Pass(movie, 1);
  // The old world must keep frame 6, which shows that drawing has moved to the new target and no
  // longer reaches the first.
  CHECK((FrameNumberIn(other, box) == 7 && FrameNumberIn(world, box) == 6));
  CHECK((other.Rgb(5, 39) == kRed && other.Rgb(5, 40) != kRed));
}

TEST_CASE("whatever a host does, and in whatever order, the movie comes to show the frame of its time") {
  for (const NumberedFrames& frames : {NumberedFrames{.count = 60}, kWithInterFrames,
                                       NumberedFrames{.count = 60, .codec = "smc "_cc, .keyEvery = 25, .depth = 8},
                                       NumberedFrames{.count = 60, .codec = "cvid"_cc, .keyEvery = 12, .depth = 24}}) {
    Stage stage;
    const NumberedMovie movie(stage.Written({frames}));
    // At one and a half times the rate, 300 units of media take 200 of the track. Track time 315
    // is then 100 units into the edit and maps to media time 745 + 150 = 895.
    InsertMediaIntoTrack(movie.TrackAt(), 215, 745, 300, kFixedOne * 3 / 2);
    movie.DrawInto(stage.world.port);
    stage.Drive(movie);
    movie.Loop();

    RandomHost host(movie);
    for (int step = 0; step < 400; ++step) {
      host.DoSomething();
      // Either factor may be zero, so the clock often stands still between two actions; at most it
      // moves by 2 * 39 = 78 units.
      ManualClock::now += host.Below(3) * host.Below(40);
      const auto isRight = [&] { return movie.Serve(), FrameNumberIn(stage.world, host.box) == host.FrameDue(); };
      // About one step in three goes unchecked, so the next action meets a movie that has not yet
      // been served since the last one.
      if (host.Below(3) == 0) continue;
      CAPTURE(step);
      REQUIRE(Eventually(isRight));
    }
  }
}

TEST_CASE_FIXTURE(Stage, "memory stays flat while a movie loops, and disposing of it in mid-play leaks nothing") {
  Written({kWithInterFrames, {.count = 60}});
  const auto play = [&](int rounds) {
    const NumberedMovie movie(file.spec);
    SetMovieBox(movie, &world.Bounds());
    movie.DrawInto(world.port);
    Drive(movie);
    movie.Loop();
    StartMovie(movie);
    // Five turns beyond whole rounds leave the movie running in the middle of a loop when it is
    // disposed of.
    for (int turn = 0; turn < 60 * rounds + 5; ++turn, ManualClock::now += kFrameDuration) movie.Serve();
    Settle(movie);
    // The free bytes are taken while the movie still exists, as it is destroyed only after the
    // result is computed. Purging first keeps data that could be dropped anyway out of the
    // comparison.
    return PurgeAllAndGetFreeBytes(nullptr);
  };
  // The first round also serves as a warm-up: the level without a movie is taken after it, so what
  // the library keeps from first use does not count as a leak.
  const int32_t freeAfterOneRound = play(1);
  const int32_t freeWithoutMovie = PurgeAllAndGetFreeBytes(nullptr);
  CHECK(play(6) >= freeAfterOneRound - 4096);
  CHECK(PurgeAllAndGetFreeBytes(nullptr) == freeWithoutMovie);
}

TEST_CASE("movie, poster and track pictures show their frame, and leave the movie as it was") {
  for (const NumberedFrames& frames : kEachKindOfFrames) {
    Stage stage;
    const NumberedMovie movie(frames);
    movie.DrawInto(stage.world.port);
    SetMoviePosterTime(movie, 40 * kFrameDuration);
    movie.ShowFrame(13);

    // Takes over the picture and disposes of it. PlayPicture draws into the current port, so the
    // paper must be made current first.
    const auto numberOf = [](PictureHandle picture) {
      REQUIRE(picture);
      TestWorld paper(PixelFormat::kArgb, kNumberedBox);
      paper.MakeCurrent();
      PlayPicture(picture, &kNumberedBox);
      DisposePictureHandle(picture);
      return FrameNumberIn(paper);
    };
    CHECK(numberOf(GetMoviePicture(movie, 27 * kFrameDuration)) == 27);
    CHECK(numberOf(GetMoviePosterPicture(movie)) == 40);
    // The movie's duration is one past its last frame, and the picture asked for there must still
    // be frame 59.
    CHECK(numberOf(GetTrackPicture(movie.TrackAt(), GetMovieDuration(movie))) == 59);

    CHECK(GetMovieTime(movie, nullptr) == 13 * kFrameDuration);
    CHECK(FrameNumberIn(stage.world) == 13);
    // Where frame 14 builds on frame 13, it comes out right only if making the pictures has not
    // upset the decoding of the movie itself.
    movie.ShowFrame(14);
    CHECK(FrameNumberIn(stage.world) == 14);
  }
}

}  // namespace
}  // namespace hvml

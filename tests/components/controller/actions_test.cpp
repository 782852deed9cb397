/*
 * Drives a movie controller through actions, key presses and direct calls, then checks the movie's
 * time, rate, volume and selection. The fixture Controlled supplies the movie, the controller and
 * the window, along with helpers that send actions, let time pass and read the state back in
 * frames. Steps within a case build on one another, so the expected frames depend on the order of
 * the calls before them.
 */
#include "fixture.h"
#include "hvml/palettes.h"

namespace hvml {
namespace {

constexpr uint8_t kLeftKey = 0x1C, kRightKey = 0x1D, kUpKey = 0x1E, kDownKey = 0x1F;

TEST_CASE_FIXTURE(Controlled, "a movie plays to its end, stops, and starts over") {
  SetMoviePreferredRate(movie, 2 * kFixedOne);
  Do(Action::kPrerollAndPlay, kAtPreferredRate);
  // Time passes in frames at normal speed, so five of them at twice the rate reach frame 10.
  Pass(5);
  CHECK(Frame() == 10);
  CHECK(Info() == kControllerIsPlaying);

  Pass(20);
  CHECK(Info() == 0);
  CHECK(GetMovieRate(movie) == 0);
  // Time can stand at kFrames, the very end, but the last frame to be seen is the one before it.
  CHECK(FrameShown() == kFrames - 1);

  // Playing forward from the end first goes back to the start; playing backward from the start
  // first goes to the end.
  Do(Action::kPlay, kFixedOne);
  CHECK(Frame() == 0);
  Do(Action::kPlay, -kFixedOne);
  CHECK(Frame() == kFrames);
}

TEST_CASE_FIXTURE(Controlled, "play keeps to the selection, and loops or bounces in it") {
  // A negative duration reaches back from the start: 20 and -10 become start 10, duration 10.
  Select(20, -10);
  REQUIRE(Selected() == std::pair(10, 10));
  Do(Action::kSetPlaySelection, true);
  GoTo(18);
  // From 18, five frames would lead to 23, past the selection's end at 20. After that, Pass(0)
  // gives the controller turns without more time, so the movie can be caught exactly where it
  // stopped or turned.
  const auto runOut = [&](auto turned) {
    Do(Action::kPlay, kFixedOne);
    Pass(5);
    return PumpUntil([&] { return Pass(0), turned(); });
  };

  SUBCASE("once") {
    CHECK(runOut([&] { return Frame() == 20 && GetMovieRate(movie) == 0; }));
  }
  SUBCASE("looping") {
    Do(Action::kSetLooping, true);
    CHECK(runOut([&] { return Frame() == 10; }));
    CHECK(Info() == (kControllerIsPlaying | kControllerIsLooping));
  }
  SUBCASE("as a palindrome") {
    Do(Action::kSetLooping, true);
    Do(Action::kSetPalindromeLooping, true);
    CHECK(runOut([&] { return GetMovieRate(movie) == -kFixedOne; }));
  }
}

TEST_CASE_FIXTURE(Controlled, "playing every frame leaves none out") {
  GoTo(25);
  Do(Action::kSetPlayEveryFrame, true);
  Do(Action::kPlay, kFixedOne);
  // The movie's own rate stays 0 in this mode; the controller moves it on, so only kGetPlayRate
  // tells when playing is over.
  CHECK(GetMovieRate(movie) == 0);
  std::vector<int> frames;
  REQUIRE(Eventually([&] {
    // Ten frames' worth of time passes in each round, yet the movie may advance by just one.
    Pass(10);
    if (frames.empty() || frames.back() != Frame()) frames.push_back(Frame());
    return Ask<Fixed>(Action::kGetPlayRate) == 0;
  }));
  CHECK(frames == std::vector{26, 27, 28, 29, 30});
}

TEST_CASE_FIXTURE(Controlled, "keys step, select, play and set the volume, once they are enabled") {
  CHECK(!mc::Key(controller, kRightKey, 0));
  Do(Action::kSetKeysEnabled, true);
  CHECK(!mc::Key(controller, 'x', 0));
  for (const uint8_t key : {kRightKey, kRightKey, kRightKey, kLeftKey}) CHECK(mc::Key(controller, key, 0));
  CHECK(FrameShown() == 2);

  mc::EnableEditing(controller, true);
  for (int i = 0; i < 3; ++i) mc::Key(controller, kRightKey, kShiftModifier);
  CHECK(Selected() == std::pair(2, 3));
  mc::Key(controller, kLeftKey, kOptionModifier);
  CHECK(Frame() == 2);

  // A plain press changes the volume by 64 and keeps it within 0 to 256: 250 + 64 stops at 256 and
  // 10 - 64 at 0. With shift and option it can go above 256.
  const struct {
    int from, key, modifiers, to;
  } kVolumes[] = {{100, kUpKey, 0, 164},
                  {250, kUpKey, 0, 256},
                  {10, kDownKey, 0, 0},
                  {700, kUpKey, kShiftModifier | kOptionModifier, 768}};
  for (const auto& [from, key, modifiers, to] : kVolumes) {
    Do(Action::kSetVolume, from);
    mc::Key(controller, key, modifiers);
    CHECK(GetMovieVolume(movie) == to);
  }

  mc::Key(controller, ' ', 0);
  CHECK(GetMovieRate(movie) == kFixedOne);
  mc::Activate(controller, window.Port(), false);
  CHECK(!mc::Key(controller, ' ', 0));
}

TEST_CASE_FIXTURE(Controlled, "option and an arrow go to the edges of the selection, of an insertion point too") {
  Do(Action::kSetKeysEnabled, true);
  const auto visits = [&](int from, uint8_t key) {
    // Going to a time leaves the selection as it was, so one Select serves the visits in both
    // directions.
    GoTo(from);
    std::vector<int> frames;
    for (int i = 0; i < 3; ++i) {
      mc::Key(controller, key, kOptionModifier);
      frames.push_back(Frame());
    }
    return frames;
  };
  // Until editing is enabled the selection is passed over, and the first press goes straight to an
  // end of the movie.
  CHECK(visits(12, kRightKey) == std::vector{30, 30, 30});
  Select(10, 5);
  CHECK(visits(12, kLeftKey) == std::vector{0, 0, 0});

  mc::EnableEditing(controller, true);
  Select(10, 5);
  CHECK(visits(3, kRightKey) == std::vector{10, 15, 30});
  CHECK(visits(20, kLeftKey) == std::vector{15, 10, 0});
  // Both edges of an empty selection lie at 12, so it takes one stop rather than two.
  Select(12, 0);
  CHECK(visits(5, kRightKey) == std::vector{12, 30, 30});
  CHECK(visits(25, kLeftKey) == std::vector{12, 0, 0});
}

TEST_CASE_FIXTURE(Controlled, "a filter sees nested actions, and may refuse or replace them") {
  seen.clear();
  Do(Action::kStep, 2);
  CHECK(seen == std::vector{Action::kStep, Action::kPlay, Action::kGoToTime, Action::kGoToTime});

  // Returning true takes the action away from the controller: Do still answers true, but the play
  // rate stays 0.
  takes = [](Action action, Word) { return action == Action::kPlay; };
  CHECK(Do(Action::kPlay, kFixedOne));
  CHECK(Ask<Fixed>(Action::kGetPlayRate) == 0);

  mc::SetActionFilter(controller, [](ComponentInstance, Action* action, Word) -> Flag {
    // The replacement keeps the parameter, so a volume of 3 becomes a step of 3, from frame 2 to
    // frame 5. Returning false lets the controller carry it out.
    if (*action == Action::kSetVolume) *action = Action::kStep;
    return false;
  });
  Do(Action::kSetVolume, 3);
  CHECK(Frame() == 5);
}

TEST_CASE_FIXTURE(Controlled, "without a movie the controller keeps a time of its own") {
  mc::DetachMovie(controller, nullptr);
  CHECK(mc::CountMovies(controller) == 0);
  CHECK(mc::PositionController(controller, nullptr, nullptr, 0) == Error::kBadParameter);
  CHECK(mc::SetDuration(controller, -1) == Error::kBadParameter);
  mc::SetDuration(controller, 10);
  GoTo(4);
  Do(Action::kStep, 1);
  CHECK(mc::GetControllerTime(controller, nullptr) == 5);
  GoTo(99);
  CHECK(mc::GetControllerTime(controller, nullptr) == 10);
  for (const int16_t selector : {0, 1, 0x26, 0x27, -5}) CHECK(!ComponentCanDo(controller, selector));
}

TEST_CASE_FIXTURE(Controlled, "the window's palette follows the movie's colours while the flag is set") {
  const ColorTableHandle colors = GetColorTableById(4);
  (*colors)->Entries()[3].rgb = {0x1111, 0x2222, 0x3333};
  SetMovieColorTable(movie, colors);
  // The table is freed before the palette is asked for, so the colours checked below must come
  // from what the movie kept.
  FreeColorTableHandle(colors);

  Do(Action::kSetFlags, kControllerNoFrame | kControllerWindowPalette);
  const PaletteHandle palette = GetWindowPalette(window.window);
  REQUIRE(palette);
  CHECK((*palette)->count == 256);
  CHECK((*palette)->Entries()[3].rgb == RgbColor{0x1111, 0x2222, 0x3333});
  // The flags are set as a whole, so leaving one out clears it.
  Do(Action::kSetFlags, kControllerNoFrame);
  CHECK(!GetWindowPalette(window.window));
}

TEST_CASE_FIXTURE(Controlled, "a time beyond what a movie's time holds is the nearest one, not its low word") {
  constexpr int64_t kWrap = int64_t{1} << 32;  // In thirtieths: far beyond 2^31 in the movie's scale.
  const auto at = [](int64_t frames) { return TimeRecord{frames, 30, nullptr}; };

  // Frame 4 a whole wrap on lies past what has arrived, which is as far as the movie goes.
  const PlayRange arrived = {0, 10 * kFrameDuration};
  Do(Action::kSetPlayRangeEnd, &arrived);
  TimeRecord beyond = at(kWrap + 4);
  // The low word alone would lead to frame 4.
  Do(Action::kGoToTime, &beyond);
  CHECK(Frame() == 10);

  Select(10, 5);
  TimeRecord longer = at(kWrap + 5);
  Do(Action::kSetSelectionDuration, &longer);
  CHECK(Selected() == std::pair(10, kFrames - 10));

  // Reaching back beyond the start of any movie is refused, as one beyond this movie's start is.
  for (const int64_t back : {-kWrap - 5, int64_t{INT32_MIN}, -int64_t{INT32_MAX}}) {
    CAPTURE(back);
    // Selects afresh so that no round rests on the last one. The values test different edges:
    // -kWrap - 5 has the harmless-looking low word -5, INT32_MIN has no 32-bit negation, and
    // -INT32_MAX is the lowest value that has one.
    Select(10, 5);
    TimeRecord earlier = {back, kDefaultMovieTimeScale, nullptr};
    Do(Action::kSetSelectionDuration, &earlier);
    CHECK(Selected() == std::pair(10, 5));
  }
}

TEST_CASE_FIXTURE(Controlled, "the odd answers that hosts rely on") {
  for (const int16_t index : {0, 1, 7}) CHECK(mc::GetMovieAtIndex(controller, index) == movie);

  // A rate of one unit stands for the preferred rate, and a negative time compares as a huge one.
  SetMoviePreferredRate(movie, 2 * kFixedOne);
  mc::MovieChanged(controller, movie);
  Do(Action::kPlay, 1);
  CHECK(GetMovieRate(movie) == 2 * kFixedOne);
  Do(Action::kPlay, 0);
  GoTo(4);
  GoTo(-1);
  CHECK(Frame() == kFrames);

  // There is no drag service to turn on.
  CHECK(Do(Action::kSetDragEnabled, true));
  CHECK(!Ask<Flag>(Action::kGetDragEnabled));

  RegionHandle clip = nullptr;
  RegionHandle movieClip = nullptr;
  CHECK(mc::GetClip(controller, &clip, &movieClip) == Error::kNone);
  // Both regions are released here, by the caller of GetClip.
  for (const RegionHandle region : {clip, movieClip}) {
    REQUIRE(region);
    CHECK((*region)->bounds == Rect{-32000, -32000, 32000, 32000});
    ReleaseRegion(region);
  }

  mc::DetachMovie(controller, nullptr);
  CHECK(mc::GetMovieAtIndex(controller, 1) == nullptr);
}

}  // namespace
}  // namespace hvml

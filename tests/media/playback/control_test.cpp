/*
 * Moves movies through time by starts, jumps, loops, previews and service turns, and checks what
 * their tracks are told. Time comes from a clock that the tests move by hand, mostly through
 * After, which also gives the movie its turn. A painter logs the calls it receives as short marks,
 * such as "R 65536;" for the rate k1 or "J;" for a jump, and TakeLog empties that log, so each
 * check sees what came since the last one. Other cases look at the strip, the frame shown, the
 * status or the time base.
 */
#include "hvml/host_services.h"
#include "media/playback/stage.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Stage, "a movie plays to either end, and is served there with the end flag") {
  const Painter& a = PainterOf(AddTrack('a', 0, 4));
  SetMoviePreferredRate(movie, 2 * k1);
  StartMovie(movie);
  After(225);
  // At twice the speed 225 ticks reach time 450, which lies in frame 4, as frames last 100.
  CHECK(FrameAt(world, 0) == 4);
  CHECK(a.servedFlags == 0);
  CHECK(!IsMovieDone(movie));

  After(5000);
  // The clock ran far past the end, but the track is served at the end itself.
  CHECK(a.servedAt == kWhole);
  CHECK(a.servedFlags == kServiceAtEnd);
  CHECK(IsMovieDone(movie));

  SetMovieRate(movie, -k1);
  // Still at the end, but with the rate reversed the movie has its way to the start ahead of it.
  CHECK(!IsMovieDone(movie));
  After(kWhole + 1);
  CHECK(FrameAt(world, 0) == 0);
  CHECK(IsMovieDone(movie));
}

TEST_CASE_FIXTURE(Stage, "a movie is prerolled once for each start from rest") {
  NewMovieTrack(movie);
  Painter& a = PainterOf(AddTrack('a', 0, 4));
  SetMovieActive(movie, false);
  StartMovie(movie);
  CHECK(a.TakeLog() == "A 0;A 1;P 0 65536;F;R 65536;");
  // The movie is already running, so this change of rate brings no new preroll.
  SetMovieRate(movie, 3);
  StopMovie(movie);
  CHECK(a.TakeLog() == "R 3;R 0;");

  PrerollMovie(movie, 0, 1);
  SetMovieRate(movie, 7);
  // The call at rate 1 reached the track as 65536, and the start at 7 prerolls again for its own
  // rate.
  CHECK(a.TakeLog() == "P 0 65536;F;P 0 7;F;R 7;");
  StopMovie(movie);

  PrerollMovie(movie, 300, k1);
  // Leaves the place that was prerolled, so the start has to prepare 200 instead of 300.
  SetMovieTimeValue(movie, 200);
  a.log.clear();
  SetMovieRate(movie, k1);
  CHECK(a.TakeLog() == "P 200 65536;F;R 65536;");
  CHECK(GetAndClearMediaError() == Error::kNone);
}

TEST_CASE_FIXTURE(Stage, "handlers hear once of each jump and change of rate, whoever makes it") {
  Painter& a = PainterOf(AddTrack('a', 0, 4));
  const TimeBase base = AttachMovieTimeCallbacks(movie);
  SetMovieTimeValue(movie, 300);
  After();
  CHECK(a.TakeLog() == "J;");

  // Rates this small hardly move the time, so the jumps in the log come from the values set, 105
  // and then 94.
  for (const Fixed rate : {5, -6}) {
    SetTimeBaseRate(base, rate);
    SetTimeBaseValue(base, 100 + rate, 600);
    After();
    // The time base was changed without the movie's own calls, so the handlers hear of it at the
    // movie's turn.
    CHECK(a.TakeLog() == "R " + std::to_string(rate) + ";J;");
    CHECK(GetMovieRate(movie) == rate);
  }

  const TimeBase master = MakeTimeBase();
  SetMovieMasterTimeBase(movie, master, nullptr);
  SetTimeBaseRate(master, 2 * k1);
  After();
  // The master's rate multiplies the movie's own: 2 times -6.
  CHECK(GetMovieEffectiveRate(movie) == -12);
}

TEST_CASE_FIXTURE(Stage, "a start is no jump, and a jump that waits for the movie's turn is spent by it") {
  Painter& a = PainterOf(AddTrack('a', 0, 4));
  const TimeBase base = AttachMovieTimeCallbacks(movie);
  // A new clock is announced as a jump, which the handlers would hear of at the movie's next turn.
  REQUIRE(SetMovieMasterClock(movie, clock, nullptr) == Error::kNone);

  // Counts the jumps of the time base itself, beside what the painter is told.
  int jumps = 0;
  const TimeCallback probe = MakeTimeCallback(base, kCallbackAtTimeJump);
  const auto count = [](TimeCallback, Word counter) { ++*FromWords<int*>(counter); };
  REQUIRE(ScheduleTimeCallback(probe, count, ToWords(&jumps), 0, 0, 0) == Error::kNone);
  a.log.clear();
  StartMovie(movie);
  After(30);
  // No "J;" follows: the start has used up the jump that the new clock left waiting.
  CHECK(a.TakeLog() == "P 0 65536;F;R 65536;");
  CHECK(jumps == 0);

  SetMovieTimeValue(movie, 300);
  After();
  // The handlers hear of the move once, although the time base announces the same jump too.
  CHECK(a.TakeLog() == "J;");
  CHECK(jumps == 1);
  DisposeTimeCallback(probe);
}

TEST_CASE_FIXTURE(Stage,
                  "a change of rate that waits for the movie's turn is heard before a preroll, if the rate changed") {
  Painter& a = PainterOf(AddTrack('a', 0, 4));
  const TimeBase base = AttachMovieTimeCallbacks(movie);
  // A new clock is also announced as a change of rate, although the rate stays 0. Heard after the preroll, it would
  // stop what the handlers had prepared.
  REQUIRE(SetMovieMasterClock(movie, clock, nullptr) == Error::kNone);
  a.log.clear();
  REQUIRE(PrerollMovie(movie, 0, k1) == Error::kNone);
  After();
  CHECK(a.TakeLog() == "P 0 65536;F;");

  // Set on the time base, so the movie has not yet passed it on; the preroll must do so first, or
  // the change would be heard after it.
  SetTimeBaseRate(base, 5);
  REQUIRE(PrerollMovie(movie, 0, k1) == Error::kNone);
  After();
  CHECK(a.TakeLog() == "R 5;P 0 65536;F;");
  CHECK(GetMovieRate(movie) == 5);
}

TEST_CASE_FIXTURE(Stage, "a looping movie is laid out again as it comes round") {
  AddTrack('a', 0, 4);
  AddTrack('b', 4, 8, {{500, 0, k1}});
  SetTimeBaseFlags(AttachMovieTimeCallbacks(movie), kTimeBaseLoops);
  StartMovie(movie);
  // Track b has media up to 500 and is out of the picture at 900.
  CHECK(After(900) == "aaaa........");
  // Goes past the end at 1000 to time 100 of the next round, where b has media again.
  After(200);
  CHECK(After() == "aaaabbbb....");
}

TEST_CASE_FIXTURE(Stage, "a task whose budget is spent leaves the other movies to the next, without wrapping round") {
  static std::string served;
  served.clear();
  const auto slowly = [](Movie, Word letter) {
    served += static_cast<char>(letter);
    // Each turn takes at least a millisecond, which uses up a budget of 1 after one movie.
    for (const uint64_t start = MicrosecondsNow(nullptr); MicrosecondsNow(nullptr) < start + 1000;) Sleep(1);
    return Error::kNone;
  };
  for (const char letter : {'a', 'b', 'x', 'c'}) {
    SetMovieDrawingCompleteProc(movie, slowly, letter);
    SetMovieActive(movie, letter != 'x');
    if (letter != 'c') movie = NewMovie();
  }
  for (const int32_t budget : {1, 1, 1, 1, 0, 0}) {
    MovieServiceTask(nullptr, budget);
    served += ' ';
  }
  // A budget of 0 sets no limit. The fifth call goes on from b to the last movie and stops there,
  // and the sixth starts again at a; x is not active and is passed over.
  CHECK(served == "a b c a bc abc ");
}

TEST_CASE_FIXTURE(Stage, "the host may dispose of a movie from the routines that its turn runs") {
  AddTrack('a', 0, 4);
  static Movie doomed;
  doomed = movie;
  // The routine is a plain function, so it finds the movie through a static variable.
  MediaProcessTask task = {nullptr, [](MediaProcessTask*) { DisposeMovie(doomed); }};
  SUBCASE("a task before the turn") {
    QueueMediaProcessTask(&task);
    // The movie is gone before its turn, so nothing is drawn.
    CHECK(After() == "............");
  }
  SUBCASE("the routine after it, in a preview") {
    const auto dispose = [](Movie own, Word) {
      DisposeMovie(own);
      return Error::kNone;
    };
    SetMovieDrawingCompleteProc(movie, dispose, 0);
    PlayMoviePreview(movie, nullptr, 0);
  }
  // No painter may stay open once its movie is disposed of, whichever routine did it.
  CHECK(OpenInstanceCount(painter) == 0);
}

TEST_CASE_FIXTURE(Stage, "a track that fails holds up no other, and gives the movie its status") {
  const Track a = AddTrack('a', 0, 4);
  AddTrack('b', 4, 8);
  PainterOf(a).failure = Error::kNoCodec;
  uint32_t answers = 0;
  MovieRedraw(movie, 0, &answers);
  CHECK(answers == kServiceDrew);
  CHECK(Strip(world) == "....bbbb....");
  MovieRedraw(movie, 0, &answers);
  // The failed track is not reported as drawn, and b has nothing new to show.
  CHECK(answers == 0);

  Track troubled = nullptr;
  CHECK(GetMovieStatus(movie, &troubled) == Widen(Error::kNoCodec));
  CHECK(troubled == a);
  SetTrackEnabled(a, false);
  CHECK(GetMovieStatus(movie, &troubled) == 0);
  // With no failing track enabled, the variable is cleared, not left at a.
  CHECK(!troubled);
}

TEST_CASE_FIXTURE(Stage, "the active segment bounds the time and what each media must be ready to play") {
  Painter& a = PainterOf(AddTrack('a', 0, 4));
  const Track b = AddTrack('b', 4, 8, {Gap(200), {100, 0, k1}, Gap(200), {200, 0, k1}});
  using Range = std::pair<TimeValue, TimeValue>;
  // Each range is a start and a duration. From 600 the longest duration is cut to the 400 that are
  // left, and a negative start gives back the whole movie. Track b has media from 200 to 300 and
  // from 500 to 700, so the segment from 100 to 400 needs 200 to 300 of it, while one without
  // media gives -1 and 0.
  const struct {
    Range asked, stored, bounds, played;
  } cases[] = {{{0, 100}, {0, 100}, {0, 100}, {-1, 0}},
               {{250, 300}, {250, 300}, {250, 550}, {250, 300}},
               {{600, INT32_MAX}, {600, 400}, {600, 1000}, {600, 100}},
               {{100, 300}, {100, 300}, {100, 400}, {200, 100}},
               {{-5, 7}, {-1, -1}, {0, 1000}, {200, 500}}};
  for (const auto& c : cases) {
    CAPTURE(c.asked.first);
    a.log.clear();
    SetMovieActiveSegment(movie, c.asked.first, c.asked.second);
    // Sets again what the first call stored; the log must still show one "S", as nothing changes.
    SetMovieActiveSegment(movie, c.stored.first, c.stored.second);
    CHECK(a.log == "S " + std::to_string(c.bounds.first) + " " + std::to_string(c.bounds.second) + ";");
    Range range;
    GetMovieActiveSegment(movie, &range.first, &range.second);
    CHECK(range == c.stored);
    GetMediaPlaybackRange(GetTrackMedia(b), &range.first, &range.second);
    CHECK(range == c.played);
    GoToMovieEnd(movie);
    CHECK(GetMovieTime(movie, nullptr) == c.bounds.second);
    GoToMovieStart(movie);
    CHECK(GetMovieTime(movie, nullptr) == c.bounds.first);
  }
}

TEST_CASE_FIXTURE(Stage, "a preview plays its own tracks and times, even in a movie that loops") {
  SetTrackUsage(AddTrack('a', 0, 4), kTrackInMovie);
  AddTrack('b', 4, 8);
  SetMoviePreviewTime(movie, 200, 300);
  SetMovieActiveSegment(movie, 100, 800);
  SetMovieTimeValue(movie, 700);
  const TimeBase base = AttachMovieTimeCallbacks(movie);
  SetTimeBaseFlags(base, kTimeBaseLoops);
  const auto tick = [](Movie, Word) {
    // The preview does not return before it is over, so the clock must be moved from within it, a
    // frame at each turn.
    ManualClock::now += kFrame;
    return Error::kNone;
  };
  SetMovieDrawingCompleteProc(movie, tick, 0);

  SUBCASE("a stopped movie stays at the preview's end") {
    PlayMoviePreview(movie, nullptr, 0);
    CHECK(FrameAt(world, 4) == 4);
    // The preview starts at 200 and lasts 300.
    CHECK(GetMovieTime(movie, nullptr) == 500);
    CHECK(GetMovieRate(movie) == 0);
  }
  SUBCASE("a playing one goes on where it was") {
    SetMovieRate(movie, -k1);
    PlayMoviePreview(
        movie, [](Word) -> Flag { return true; }, 0);
    // The host's routine asks to stop at once, so the preview gets no further than its first
    // frame, at 200.
    CHECK(FrameAt(world, 4) == 2);
    CHECK(GetMovieTime(movie, nullptr) == 700);
    CHECK(GetMovieRate(movie) == -k1);
  }
  CHECK(Strip(world) == "....bbbb....");
  CHECK(!GetMoviePreviewMode(movie));
  CHECK(GetTimeBaseFlags(base) == kTimeBaseLoops);
  // The preview's own bounds are gone again: the segment starts at 100 and lasts 800.
  CHECK(GetTimeBaseStopTime(base, 600, nullptr) == 900);
}

TEST_CASE_FIXTURE(Stage, "a preview plays to its end though a track cannot be prerolled, and the call tells of that") {
  Painter& a = PainterOf(AddTrack('a', 0, 4));
  // As a sound track answers in a library started without sound; the movie plays on without it.
  a.prerollFailure = Error::kSoundHardwareUnavailable;
  SetMoviePreviewTime(movie, 200, 300);
  const auto tick = [](Movie, Word) {
    ManualClock::now += kFrame;
    return Error::kNone;
  };
  SetMovieDrawingCompleteProc(movie, tick, 0);

  PlayMoviePreview(movie, nullptr, 0);
  // The failure is kept until the call returns, and the movie has still played through to 500.
  CHECK(GetAndClearMediaError() == Error::kSoundHardwareUnavailable);
  CHECK(GetMovieTime(movie, nullptr) == 500);
  CHECK(FrameAt(world, 0) == 4);
  CHECK(!GetMoviePreviewMode(movie));
}

TEST_CASE_FIXTURE(Stage, "the poster is shown in its box, and the movie left as it was") {
  SetTrackUsage(AddTrack('a', 0, 4), kTrackInMovie);
  SetTrackUsage(AddTrack('p', 4, 6), kTrackInPoster);
  SetMoviePosterTime(movie, 800);
  SetMovieActiveSegment(movie, 100, 200);
  Rect box = {};
  GetPosterBox(movie, &box);
  // Until a box is set, it is the area of the poster's own tracks.
  CHECK(box == Columns(4, 6));
  box = Columns(7, 11);
  SetPosterBox(movie, &box);
  ClearMovieChanged(movie);

  ShowMoviePoster(movie);
  CHECK(Strip(world) == ".......pppp.");
  CHECK(FrameAt(world, 7) == 8);
  // The movie draws at its own time, 100, and leaves the poster's columns alone.
  CHECK(After() == "aaaa...pppp.");
  CHECK(FrameAt(world, 0) == 1);
  CHECK(!HasMovieChanged(movie));
}

TEST_CASE_FIXTURE(Stage, "the first track that offers a clock drives the movie for as long as it lives") {
  AddTrack('a', 0, 4);
  const Track sound = AddTrack('s', 0, 0);
  const ComponentInstance own = OpenFirstWorkingComponentOrZero(kClockComponentType, "hand"_cc);
  PainterOf(sound).clock = own;
  ChooseMovieMasterClock(movie, 0);
  const TimeBase base = AttachMovieTimeCallbacks(movie);
  CHECK(GetTimeBaseMasterClock(base) == own);
  DeleteMovieTrack(sound);
  // The clock came from the deleted track, so the time base must have turned to another one.
  CHECK(GetTimeBaseMasterClock(base) != own);
}

}  // namespace
}  // namespace hvml

// Frames that are handed to the codec ahead of their time, which happens only on the screen.
#include "components/video/fixture.h"
#include "harness/host_window.h"
#include "hvml/media_handler_types.h"

namespace hvml {
namespace {

// Leaves the movie stopped on frame 0, already drawn, and the log empty, so a test sees just the
// frames that follow.
struct OnScreenMovie : Clocked {
  explicit OnScreenMovie(const NumberedFrames& frames = {.count = 90}, FourCc type = "log "_cc)
      : codec(type), movie(frames) {
    codec.TakeOver(movie.MediaAt());
    movie.DrawInto(window.Port());
    Drive(movie);
    Settle(movie);
    codec.TakeLog();
  }

  void Start(Fixed rate = kFixedOne) const {
    SetMovieRate(movie, rate);
    Settle(movie);
  }

  /// Lets time pass with a codec that keeps up.
  void Play(int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      ManualClock::now += kFrameDuration;
      // The codec draws what has come due before the movie is served, so the service finds no
      // frame still waiting past its time.
      codec.DrawUpTo(GetMovieTime(movie, nullptr));
      movie.Serve();
    }
    Settle(movie);
  }

  int CountDrawnAtOnce() const {
    return std::ranges::count_if(codec.log, [](const LoggingCodec::Band& band) { return !band.time; });
  }

  // The movie is declared last and so destroyed first, while the codec and the window that it uses
  // still exist.
  HostWindow window{64, 16};
  LoggingCodec codec;
  NumberedMovie movie;
};

TEST_CASE("every frame is handed over once, with its time, a second ahead") {
  for (const NumberedFrames& frames : {NumberedFrames{.count = 60}, kWithInterFrames}) {
    OnScreenMovie test(frames);
    test.Start();
    REQUIRE(test.codec.queue.size() >= 29);
    const FrameTimeRecord time = *test.codec.queue[4].time;
    // Frame 0 was drawn in the constructor, so the queue begins with frame 1 and entry 4 holds
    // frame 5.
    CHECK(test.codec.queue[4].frame == 5);
    CHECK(time.value == 5 * kFrameDuration);
    CHECK(time.duration == kFrameDuration);
    CHECK(time.rate == kFixedOne);
    CHECK(time.timeBase == AttachMovieTimeCallbacks(test.movie));

    test.Play(61);
    CHECK(test.CountDrawnAtOnce() == 0);
    CHECK(test.codec.TakeLog() == Text(Run(1, 59)));
  }
}

TEST_CASE_FIXTURE(OnScreenMovie, "without the video flag, frames come an eighth of a second early at any rate") {
  video_media::SetVideoFlags(movie.HandlerAt(), 0, 1);
  Start(2 * kFixedOne);
  const LoggingCodec::Band& last = codec.queue.back();
  CHECK(last.frame > 30);
  // At rate 2, an eighth of a second of real time covers a quarter of a second of movie time,
  // which is taken off the frame's start.
  CHECK(last.time->value == last.frame * kFrameDuration - 2 * kDefaultMovieTimeScale / 8);
}

TEST_CASE_FIXTURE(OnScreenMovie, "backwards, a frame is due at its end; stopping takes the frames back") {
  movie.ShowFrame(50);
  Start(-kFixedOne);
  REQUIRE(codec.queue.size() > 10);
  const LoggingCodec::Band& last = codec.queue.back();
  CHECK(last.frame < 40);
  // Frame 39, for one, spans 39 to 40 frame durations, so time that runs backwards enters it at
  // 40.
  CHECK(last.time->value == (last.frame + 1) * kFrameDuration);

  StopMovie(movie);
  CHECK(codec.queue.empty());
}

TEST_CASE_FIXTURE(OnScreenMovie, "frames that are late are dropped, and the current one is drawn at once") {
  // Refusing during Start keeps frames 1 to 19 from being queued, so they are late once 20 frames
  // pass at one go.
  codec.answerToScheduled = Error::kCodecQueueFull;
  Start();
  codec.answerToScheduled = Error::kNone;
  codec.TakeLog();
  Pass(movie, 20);
  REQUIRE(codec.log.size() > 2);
  CHECK(codec.log[0].frame == 20);
  CHECK(!codec.log[0].time);
  CHECK(codec.queue.front().frame == 21);
}

TEST_CASE_FIXTURE(OnScreenMovie, "the frames of a loop's next round wait until the movie has come round") {
  movie.Loop();
  movie.ShowFrame(80);
  codec.TakeLog();
  Start();
  // The 90 frames end at 89. A second ahead reaches further, but frame 0 of the next round is not
  // handed over yet.
  CHECK(codec.TakeLog() == Text(Run(81, 89)));

  Play(12);
  // 80 + 12 = 92, which is frame 2 of the next round, so 3 is the first still to come.
  CHECK(codec.queue.front().frame == 3);
}

TEST_CASE("an edit that starts between key frames is led up to unseen") {
  OnScreenMovie test(kWithInterFrames);
  // Track frames 5 to 8 now show media frames 33 to 36. The key frame before 33 is 30, so 30 to 32
  // are decoded into the buffer only.
  InsertMediaIntoTrack(test.movie.TrackAt(), 5 * kFrameDuration, 33 * kFrameDuration, 4 * kFrameDuration, kFixedOne);
  test.Settle(test.movie);
  test.codec.TakeLog();
  test.Start();
  test.Play(6);

  for (const LoggingCodec::Band& band : test.codec.log) {
    CAPTURE(band.frame);
    CHECK(static_cast<bool>(band.flags & kCallerDrawsBufferOnly) == (band.frame >= 30 && band.frame < 33));
  }
  // After six frames the movie stands inside the edit, which ends at 9, and nothing from beyond it
  // has been handed over.
  CHECK(test.codec.TakeLog() == Text(Run(1, 4)) + Text(Run(30, 36)));
}

TEST_CASE("frames are drawn by the service when the codec refuses them early, or a hint forbids that") {
  for (const Error answer : {Error::kCodecCannotSchedule, Error::kCodecQueueFull, Error::kNone}) {
    CAPTURE(static_cast<int>(answer));
    OnScreenMovie test;
    test.codec.answerToScheduled = answer;
    // kNone is no refusal, so in that round it is the hint that has to keep frames from being
    // scheduled.
    if (!Failed(answer)) SetMovieMediaFlags(test.movie, kPlayHintImageBuffer, kPlayHintImageBuffer);
    test.Start();
    for (int frame = 0; frame < 5; ++frame) test.Pass(test.movie, 1);
    CHECK(test.codec.queue.empty());
    CHECK(test.codec.TakeLog() == Text(Run(1, 5)));
  }
}

TEST_CASE_FIXTURE(OnScreenMovie, "a codec that has stopped after losing a frame is told to resume in the same turn") {
  Start();
  codec.Flush();
  codec.hasStopped = true;
  codec.TakeLog();
  ManualClock::now += 3 * kFrameDuration;
  // A single turn: frames 1 and 2 have passed, so the codec gets 3, the current one, and then 4
  // without waiting for another service.
  movie.Serve();
  CHECK(GetTrackStatus(movie.TrackAt()) == 0);
  CHECK(codec.TakeLog().starts_with("3 4 "));
}

TEST_CASE("one frame in four of the slow codec is handed over, and lasts for four") {
  OnScreenMovie test({.count = 14}, "dvc "_cc);
  test.Start();
  REQUIRE(!test.codec.queue.empty());
  CHECK(test.codec.queue[0].time->duration == 4 * kFrameDuration);
  CHECK(test.codec.TakeLog() == "1 5 9 13 ");
}

TEST_CASE_FIXTURE(OnScreenMovie, "frames are read into memory that the codec lends, which it may take back") {
  codec.lendsMemory = true;
  Start();
  REQUIRE(!codec.lent.empty());
  const uint8_t* data = codec.queue.back().data;
  const auto* block = static_cast<const uint8_t*>(codec.lent.back());
  CHECK((data > block && data < block + 40000));

  // Taking back one block empties the whole queue. Two frames later it is filled again, from frame
  // 3 on.
  codec.notice.routine(codec.lent.back(), codec.notice.refCon);
  CHECK(codec.queue.empty());
  Pass(movie, 2);
  CHECK(codec.queue.front().frame == 3);

  SetMovieActive(movie, false);
  CHECK(codec.lent.size() <= 1);
}

}  // namespace
}  // namespace hvml

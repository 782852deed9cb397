// A movie whose file ends before its data does, played in a window in real time.
#include "harness/host_window.h"
#include "playing/cut_movie.h"

namespace hvml {
namespace {

struct CutInWindow : TempFolder, MoviesStarted {
  CutInWindow() { movie.DrawInto(window.Port()); }

  /// Only what two looks in a row agree on, since the codec may be in the middle of a frame.
  int Shown() const {
    const int number = FrameNumberIn(Snapshot(window.native));
    return FrameNumberIn(Snapshot(window.native)) == number ? number : kNoFrame;
  }

  const TempFile file = File("cut.mov");
  const bool written = (WriteCutMovie(file), true);
  HostWindow window{128, 48};
  const NumberedMovie movie{file.spec};
  const int readable = WholeIn(movie.MediaAt(), file.Read().size()).end / kFrameDuration;
};

TEST_CASE_FIXTURE(CutInWindow, "a window shows every frame up to the end of the file, and the movie ends in error") {
  REQUIRE(readable > 30);
  REQUIRE(readable < kCutMovieFrames / 2);
  StartMovie(movie);
  Frames seen = {kNoFrame};
  CHECK(PumpUntil([&] {
    movie.Serve();
    if (const int frame = Shown(); frame != kNoFrame && frame != seen.back()) seen.push_back(frame);
    return IsMovieDone(movie);
  }));
  CHECK_MESSAGE(std::ranges::is_sorted(seen), Text(seen));
  CHECK(seen.back() == readable - 1);
  CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));

  StopMovie(movie);
  SetMovieTimeValue(movie, 10 * kFrameDuration);
  CHECK(PumpUntil([&] { return movie.Serve(), Shown() == 10; }));
  CHECK(GetMovieStatus(movie, nullptr) == 0);
}

struct CutFrameInWindow : TempFolder, MoviesStarted {
  /// Only what two looks in a row agree on, since the codec may be in the middle of a frame.
  int Shown() const {
    const int number = FrameNumberIn(Snapshot(window.native));
    return FrameNumberIn(Snapshot(window.native)) == number ? number : kNoFrame;
  }

  HostWindow window{64, 48};
};

TEST_CASE_FIXTURE(CutFrameInWindow, "a window keeps its frame when the frame wanted next cannot be read") {
  struct Case {
    FourCc codec;
    int16_t depth;
    bool composed;  ///< Drawn transparent, so that the movie composes offscreen and erases before its track draws.
  };
  for (const Case c : {Case{kRunLength, 32, false}, Case{"cvid"_cc, 24, false}, Case{"smc "_cc, 8, false},
                       Case{kRunLength, 32, true}, Case{kRawCodecType, 32, true}}) {
    CAPTURE(c.codec >> 24);
    CAPTURE(c.composed);
    const CutInsideFrame files(*this, c.codec, c.depth, 14, false);
    const NumberedMovie movie(files.cut.spec);
    if (c.composed) {
      const RgbColor none = {0x1234, 0x5678, 0x9ABC};
      REQUIRE(media_handler::SetTransferMode(movie.HandlerAt(), kModeTransparent, &none) == Error::kNone);
    }
    movie.DrawInto(window.Port());
    const auto serve = [&] {
      Flag pending = true;
      while (pending && !Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) MovieServiceTask(movie, 0);
    };
    SetMovieTimeValue(movie, 3 * kFrameDuration);
    serve();
    REQUIRE(PumpUntil([&] { return Shown() == 3; }));

    SetMovieTimeValue(movie, 14 * kFrameDuration + kFrameDuration / 2);
    serve();
    CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));
    // Every frame from there on is cut: playing on shows none of them, nor those before.
    StartMovie(movie);
    Frames seen;
    CHECK(PumpUntil([&] {
      movie.Serve();
      if (const int frame = Shown(); frame != kNoFrame && (seen.empty() || frame != seen.back())) seen.push_back(frame);
      return IsMovieDone(movie);
    }));
    CHECK_MESSAGE(seen == Frames{3}, Text(seen));
    CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));
    StopMovie(movie);
  }
}

}  // namespace
}  // namespace hvml

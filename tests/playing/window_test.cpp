// Playing into a window in real time. A busy machine may drop frames, but never show one out of turn.
#include "harness/host_window.h"
#include "hvml/movie_controller.h"
#include "hvml/screen.h"
#include "playing/fixture.h"

namespace hvml {
namespace {

// Movies run from frame 0 to this one, so .count is one more, 20. The loop test also takes half of
// it, 9, as the step back that counts as a wrap.
constexpr int kLastFrame = 19;
constexpr NumberedFrames kShortMovies[] = {{.count = kLastFrame + 1},
                                           {.count = kLastFrame + 1, .codec = kRunLength, .keyEvery = 8},
                                           {.count = kLastFrame + 1, .codec = "cvid"_cc, .keyEvery = 8, .depth = 24}};

// The base is constructed before the body runs, so the access to the screen is changed with the
// library started, and before any window that a derived struct owns.
struct Screen : MoviesStarted {
  explicit Screen(bool direct) : direct(direct) {
    if (direct) REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone);
  }

  const bool direct;
};

// Bases come before members here: the folder exists before file is named in it, and the screen
// access is settled before the window is made. Destruction runs the other way, so the window goes
// first and the folder last.
struct Cinema : TempFolder, Screen {
  explicit Cinema(bool direct) : Screen(direct) {
    // Look reads the real screen in this mode, so pixels taken before the window is up would
    // belong to something else.
    if (direct) window.WaitUntilOnScreen();
  }

  Snapshot Look() const { return direct ? Snapshot::FromScreen(window.native) : Snapshot(window.native); }

  /// Only what two looks in a row agree on, since the codec may be in the middle of a frame.
  int Shown(const Rect& box = kNumberedBox) const {
    // If the first look finds 5 and the second 6, the answer is kNoFrame, and callers simply look
    // again at their next turn.
    const int number = FrameNumberIn(Look(), box);
    return FrameNumberIn(Look(), box) == number ? number : kNoFrame;
  }

  // The comma serves the movie before each look. Without that no new frame would be drawn while
  // the pump waits.
  bool ComesToShow(const NumberedMovie& movie, int frame, const Rect& box = kNumberedBox) const {
    return PumpUntil([&] { return movie.Serve(), Shown(box) == frame; });
  }

  const TempFile file = File("numbered.mov");
  HostWindow window{128, 48};
};

template <typename Test>
void ForEachScreenAndMovie(Test test) {
  // Six runs for each test: three movies in each of two access modes. One Cinema serves three
  // movies, so its window may still show the movie before, while the file is written anew each
  // time, after the previous movie object has gone.
  for (const bool direct : {false, true}) {
    Cinema cinema(direct);
    for (const NumberedFrames& frames : kShortMovies) {
      CAPTURE(direct);
      CAPTURE(frames.codec);
      WriteNumberedMovie(cinema.file.spec, {frames});
      const NumberedMovie movie(cinema.file.spec);
      movie.DrawInto(cinema.window.Port());
      test(cinema, movie);
      CHECK(GetMovieStatus(movie, nullptr) == 0);
    }
  }
}

TEST_CASE("frames reach a window in order at any rate, and the right one stays at the end") {
  ForEachScreenAndMovie([](const Cinema& cinema, const NumberedMovie& movie) {
    REQUIRE(cinema.ComesToShow(movie, 0));
    // The signs alternate so that each run starts where the last one ended, with no seek between
    // them: 0 to 19, 19 to 0, 0 to 19, 19 to 0.
    for (const int step : {1, -2, 2, -1}) {
      CAPTURE(step);
      const int last = step > 0 ? kLastFrame : 0;
      // The run's starting frame, at the opposite end from last: 0 going forwards, 19 going
      // backwards. It keeps seen.back() valid from the first turn.
      Frames seen = {kLastFrame - last};
      SetMovieRate(movie, step * kFixedOne);
      CHECK(PumpUntil([&] {
        movie.Serve();
        // Repeats and unsteady looks are left out, so dropped frames pass: 0, 3, 4, 19 is in
        // order, while 0, 4, 3 is not.
        if (const int frame = cinema.Shown(); frame != kNoFrame && frame != seen.back()) seen.push_back(frame);
        // Both conditions are needed, since the movie's clock may reach the end before the last
        // frame is on show.
        return IsMovieDone(movie) && seen.back() == last;
      }));
      if (step < 0) std::ranges::reverse(seen);
      CHECK_MESSAGE(std::ranges::is_sorted(seen), Text(seen));

      StopMovie(movie);
      movie.Serve();
      CHECK(cinema.Shown() == last);
    }
  });
}

TEST_CASE("a loop comes round in a window, also in a new box, and may be disposed of in mid-play") {
  ForEachScreenAndMovie([](const Cinema& cinema, const NumberedMovie& movie) {
    movie.Loop();
    StartMovie(movie);
    // The loop keeps playing while the box changes, and nothing stops it afterwards, so the movie
    // object is destroyed in mid-play. The second box reaches the window's far corner, 128 across
    // and 48 down.
    for (const Rect box : {kNumberedBox, Rect{8, 16, 48, 128}}) {
      SetMovieBox(movie, &box);
      int previous = kNoFrame;
      CHECK(PumpUntil([&] {
        movie.Serve();
        const int frame = cinema.Shown(box);
        // A wrap is a fall of more than 9 frames: after 18, frame 3 counts because 3 < 18 - 9, but
        // 17 does not. The exchange stores the new frame in the same step, and an unsteady look
        // leaves previous alone.
        return frame != kNoFrame && frame < std::exchange(previous, frame) - kLastFrame / 2;
      }));
    }
  });
}

TEST_CASE("whatever a host does while the codec draws on its own, the movie stops on the frame of its time") {
  ForEachScreenAndMovie([](const Cinema& cinema, const NumberedMovie& movie) {
    movie.Loop();
    RandomHost host(movie);
    for (int round = 0; round < 3; ++round) {
      SetMovieRate(movie, kFixedOne);
      for (int step = 0; step < 20; ++step) {
        host.DoSomething();
        movie.Serve();
        Sleep(host.Below(12));
      }
      StopMovie(movie);
      // The movie is stopped first, so the frame due stands still while the codec catches up. The
      // host may have moved the picture, hence its own box and not the default one.
      REQUIRE(cinema.ComesToShow(movie, host.FrameDue(), host.box));
    }
  });
}

TEST_CASE("a track that is not opaque is composed offscreen and copied to the window") {
  ForEachScreenAndMovie([](const Cinema& cinema, const NumberedMovie& movie) {
    SetMovieDefaultDataRef(movie, OwnedHandle(AllocateClearedHandle(sizeof(Handle))).Get(), kHandleDataReference);
    // Lower layers lie in front, so -1 puts this track over the first. Its numbers start at 300,
    // so a reading of 319 at the end cannot come from the track below, which stops at 19.
    SetTrackLayer(AddNumberedTrack(movie, {.count = kLastFrame + 1, .first = 300, .color = kBlue}), -1);
    const RgbColor key = {0, 0, 0xFFFF};
    // Blue pixels of the upper track are not drawn, and the red of the lower one has to show
    // through them. Tracks count from 1, so 2 is the track just added.
    media_handler::SetTransferMode(movie.HandlerAt(2), kModeTransparent, &key);
    StartMovie(movie);
    CHECK(cinema.ComesToShow(movie, 300 + kLastFrame));
    // Comparing the top four bits of each colour leaves room for what a codec or a shallow depth
    // loses: 0xFA and 0xF3 count as equal.
    CHECK((cinema.Look().Rgb(10, 12) & 0xF0F0F0) == (kRed & 0xF0F0F0));
  });
}

// What a host does when its window needs painting: with a controller, hand it the update event; without one, refresh
// the movie, which draws at its next turn, or show its poster.
ComponentInstance gPainter = ComponentId::kNone;
// Not owned. A window procedure has no argument for its movie, so PaintingHost leaves it here;
// tests declare the movie before the host, so the window is destroyed first.
Movie gPainted = nullptr;
bool gShowsPoster = false;

/// What another thread sends to the window, and whether one came while the library was serving a movie.
constexpr UINT kSentMessage = WM_APP + 1;
bool gServing = false;
bool gSentWhileServing = false;

LRESULT CALLBACK PaintingProcedure(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSentMessage) {
    gSentWhileServing |= gServing;
    return 0;
  }
  // A window procedure gets four parts of a message, and the library takes a whole MSG, so time
  // and position are filled with zeros.
  MSG whole = {native, message, wParam, lParam, 0, {}};
  InputEvent event;
  const bool consumed = NativeMessageToEvent(&whole, &event);
  if (gPainter != ComponentId::kNone && event.kind != kNullEvent) movie_controller::HandleEvent(gPainter, &event);
  if (gPainter == ComponentId::kNone && message == WM_PAINT) {
    if (gShowsPoster) {
      ShowMoviePoster(gPainted);
    } else {
      RefreshMovieForDisplay(gPainted);
    }
  }
  // An unconsumed WM_PAINT has to reach the default procedure, which validates the window's update
  // region. Otherwise Windows would go on asking for the same paint.
  return consumed ? 0 : DefWindowProcA(native, message, wParam, lParam);
}

/// Shows, and goes on showing once the window's news has come and gone.
template <typename Shows>
bool StaysShown(Shows shows) {
  constexpr DWORD kSettleMilliseconds = 600;
  if (!PumpUntil(shows)) return false;
  const DWORD start = GetTickCount();
  // The result of shows is dropped here: it is called to keep the movie served, and the elapsed
  // time ends the wait. The last look decides. Unsigned subtraction survives the tick count's
  // wrap: 0x200 - 0xFFFFFF00 is 0x300, or 768 ms.
  PumpUntil([&] { return shows(), GetTickCount() - start > kSettleMilliseconds; });
  return shows();
}

/// A window of the painting host's, as large as the movie and its bar, that shows a movie with or without a controller.
/// The movie is served before the window shows, as a host may serve it: what it drew then is gone.
class PaintingHost : Pinned {
 public:
  PaintingHost(const NumberedMovie& movie, bool controlled) {
    const WNDCLASSA description = {.lpfnWndProc = PaintingProcedure,
                                   .hInstance = GetModuleHandleA(nullptr),
                                   .hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)),
                                   .lpszClassName = "PaintingHost"};
    // It fails, harmlessly, for every window after the first.
    RegisterClassA(&description);
    native_ = CreateWindowExA(0, description.lpszClassName, "Host", WS_POPUP, 120, 100, 128, 48, nullptr, nullptr,
                              description.hInstance, nullptr);
    REQUIRE(native_);
    window_ = AdoptNativeWindow(native_, nullptr);
    movie.DrawInto(&window_->port);
    gPainted = movie;
    const Rect area = RectOfSize(128, 48);
    // The painter is set before the window is shown, so the very first paint already finds the
    // controller, or the lack of one.
    if (controlled) gPainter = NewMovieController(movie, &area, kNewControllerTopLeft);
    movie.Serve();
    ShowWindow(native_, SW_SHOWNORMAL);
  }

  ~PaintingHost() {
    // The exchange clears gPainter before the disposal begins, so a message that arrives during it
    // is not handed to a controller being taken down.
    if (gPainter != ComponentId::kNone) DisposeMovieController(std::exchange(gPainter, ComponentId::kNone));
    ReleaseNativeWindowRecord(window_);
    DestroyWindow(native_);
  }

  /// A paint that erases the window first, as a host's own invalidation does.
  void Repaint() const {
    // True asks for the background to be erased, so an old picture cannot pass for a new one.
    // UpdateWindow then sends WM_PAINT straight to the procedure, without waiting for the message
    // loop.
    InvalidateRect(native_, nullptr, true);
    UpdateWindow(native_);
  }

  int Shown() const { return FrameNumberIn(Snapshot::FromScreen(native_)); }
  HWND Native() const { return native_; }

 private:
  HWND native_ = nullptr;
  ToolboxWindow window_ = nullptr;
};

TEST_CASE(
    "a stopped movie's frame shows at its window's first paint and after every repaint, with or without a "
    "controller, drawn through the window or straight on the screen") {
  TempFolder folder;
  const TempFile file = folder.File("numbered.mov");
  for (const bool direct : {false, true}) {
    const Screen screen(direct);
    WriteNumberedMovie(file.spec, {{.count = 20}});
    for (const bool controlled : {false, true}) {
      CAPTURE(direct);
      CAPTURE(controlled);
      const NumberedMovie movie(file.spec);
      SetMovieTimeValue(movie, 7 * kFrameDuration);
      const PaintingHost host(movie, controlled);
      // Time reaches the movie through the controller's Idle when there is one, and through Serve
      // otherwise.
      const auto shows = [&] {
        if (controlled) {
          movie_controller::Idle(gPainter);
        } else {
          movie.Serve();
        }
        return host.Shown() == 7;
      };
      CHECK(StaysShown(shows));
      for (int paint = 0; paint < 2; ++paint) {
        CAPTURE(paint);
        host.Repaint();
        CHECK(StaysShown(shows));
      }
    }
  }
}

TEST_CASE("a poster that a host shows at each paint of its window stays there, from the first paint on") {
  TempFolder folder;
  const TempFile file = folder.File("numbered.mov");
  const ScopedValue poster(gShowsPoster, true);
  for (const bool direct : {false, true}) {
    CAPTURE(direct);
    const Screen screen(direct);
    WriteNumberedMovie(file.spec, {{.count = 20}});
    const NumberedMovie movie(file.spec);
    // The movie's own time stays at 0, so frame 12 can come from the poster alone. The check below
    // does not serve the movie either: the picture must come from painting.
    SetMoviePosterTime(movie, 12 * kFrameDuration);
    const PaintingHost host(movie, false);
    const auto shows = [&] { return host.Shown() == 12; };
    CHECK(StaysShown(shows));
    host.Repaint();
    CHECK(StaysShown(shows));
  }
}

TEST_CASE("a movie drawn again straight on the screen leaves a message that another thread sends to the host's loop") {
  TempFolder folder;
  const TempFile file = folder.File("numbered.mov");
  const Screen screen(true);
  WriteNumberedMovie(file.spec, {{.count = 20}});
  const NumberedMovie movie(file.spec);
  SetMovieTimeValue(movie, 7 * kFrameDuration);
  const PaintingHost host(movie, false);
  REQUIRE(StaysShown([&] { return movie.Serve(), host.Shown() == 7; }));

  const TestThread sender([&] { SendMessageA(host.Native(), kSentMessage, 0, 0); });
  // The high word tells what is in the queue now. Waiting for it proves that the message is
  // pending before the movie is served, without receiving it.
  REQUIRE(Eventually([] { return HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE; }));
  RefreshMovieForDisplay(movie);
  {
    // The flag covers this one call, so a message handled inside it sets gSentWhileServing. The
    // refresh before it gives the call something to draw.
    const ScopedValue serving(gServing, true);
    movie.Serve();
  }
  CHECK_FALSE(gSentWhileServing);
  // SendMessage holds the sender until the window's thread takes the message, so the sender's end
  // shows that the pump has delivered it.
  CHECK(PumpUntil([&] { return sender.Ends(0); }));
  CHECK(StaysShown([&] { return movie.Serve(), host.Shown() == 7; }));
}

}  // namespace
}  // namespace hvml

#include <atomic>
#include <optional>
#include <string>

#include "fixture.h"
#include "hvml/user_data.h"

namespace hvml {
namespace {

constexpr Point kFarAway = PointAt(150, 190);

/// Stands in for the handler of a track that can be heard and carries links.
struct TalkingHandler : DerivedStorage {
  static constexpr FourCc kType = "talk"_cc;

  static Error Open(ComponentInstance self) {
    TalkingHandler* handler = NewStorage<TalkingHandler>(self);
    return handler ? handler->OpenDelegate(kMediaHandlerType, kVideoMediaType) : Error::kOutOfMemory;
  }

  static Error Has(FourCc characteristic, Flag* has) {
    *has = characteristic == kAudibleCharacteristic || characteristic == "urll"_cc;
    return Error::kNone;
  }
};

constexpr ComponentRow<TalkingHandler> kTalkingRows[] = {
    Serves<ComponentOpen, TalkingHandler::Open>,
    Serves<ComponentClose, CloseStorage<TalkingHandler>>,
    Serves<media_handler::HasCharacteristic, TalkingHandler::Has>,
};

Track AddEmptyTrack(Movie movie, FourCc type) {
  const OwnedHandle reference(AllocateClearedHandle(sizeof(Handle)));
  const Track track = NewMovieTrackSized(movie, 0, 0, kFullVolume);
  REQUIRE(NewTrackMediaChecked(track, type, kDefaultMovieTimeScale, reference.Get(), kHandleDataReference));
  return track;
}

struct Talking : Controlled {
  Talking() {
    RegisterTestComponent<kTalkingRows>(kMediaHandlerType, TalkingHandler::kType);
    AddEmptyTrack(movie, TalkingHandler::kType);
    mc::MovieChanged(controller, movie);
    mc::Draw(controller, window.Port());
  }
};

struct ChapterSample {
  std::string_view text;
  TimeValue duration;
};

void AddChapterTrack(const NumberedMovie& movie, TimeScale scale, std::initializer_list<ChapterSample> chapters) {
  const Track track = AddEmptyTrack(movie, kVideoMediaType);
  SetTrackEnabled(track, false);
  const Media media = GetTrackMedia(track);
  SetMediaTimeScale(media, scale);
  const OwnedHandle description(AllocateHandle(0));
  Must(GetMediaSampleDescription(movie.MediaAt(), 1, description.Get()));
  Must(BeginMediaEditing(media));
  TimeValue total = 0;
  for (const auto& [text, duration] : chapters) {
    OwnedHandle sample;
    Must(HandleFromBytes(text.data(), sample.Out(), text.size()));
    Must(AddMediaSample(media, sample.Get(), 0, text.size(), duration, description.Get(), 1, 0, nullptr));
    total += duration;
  }
  Must(EndMediaEditing(media));
  Must(InsertMediaIntoTrack(track, 0, 0, total, kFixedOne));
  Must(AddTrackReference(movie.TrackAt(), track, "chap"_cc, nullptr));
}

/// Three chapters of ten frames. The last claims a longer name than its sample holds.
void AddChapters(const NumberedMovie& movie) {
  using namespace std::literals;
  AddChapterTrack(
      movie, kDefaultMovieTimeScale,
      {{"\0\7Opening"sv, kDuration / 3}, {"\0\6Middle"sv, kDuration / 3}, {"\1\54Finale"sv, kDuration / 3}});
}

TEST_CASE_FIXTURE(Controlled, "the buttons play, pause and step, and leaving one takes its action back") {
  Drag({kPlayButton});
  CHECK(GetMovieRate(movie) == kFixedOne);
  Pass(4);
  Drag({kPlayButton, kFarAway});
  CHECK(GetMovieRate(movie) == kFixedOne);
  Tap(kPlayButton);
  CHECK(GetMovieRate(movie) == 0);

  for (const Point button : {kStepButton, kStepButton, kStepBackButton}) Tap(button);
  CHECK(FrameShown() == 5);
  Tap(kStepButton, kOptionModifier);
  CHECK(Frame() == kFrames);
}

TEST_CASE_FIXTURE(Controlled, "the host's events reach the parts") {
  const auto click = InputEvent{kMouseDownEvent, 0, 1, OnScreen(window.native, kStepButton.h, kStepButton.v), 0};
  CHECK(mc::HandleEvent(controller, &click));
  CHECK(Frame() == 1);

  const Rect top = {100, 10, 101, 330};
  EraseRectShape(&kBar);
  InvalidateWindowRect(&kBar);
  const InputEvent update = {kUpdateEvent, ToWords(window.Port())};
  mc::HandleEvent(controller, &update);
  CHECK(Snapshot(window.native).IsAll(top, 0x333333));
}

TEST_CASE_FIXTURE(Controlled, "scrubbing shows the frame under the thumb, and straying goes back") {
  Drag({OnSlider(8), OnSlider(20)});
  CHECK(FrameShown() == 20);

  Do(Action::kPlay, kFixedOne);
  Drag({OnSlider(3), kFarAway});
  CHECK(Frame() == 20);
  CHECK(GetMovieRate(movie) == kFixedOne);

  Do(Action::kPlay);
  GoTo(20);
  mc::EnableEditing(controller, true);
  Tap(OnSlider(10), kShiftModifier);
  CHECK(Selected().first == 10);
  CHECK(Ask<TimeRecord>(Action::kGetSelectionBegin).value + Ask<TimeRecord>(Action::kGetSelectionDuration).value ==
        20 * kFrameDuration);
}

/// The first frame and the number of frames.
std::string SelectedFrames(Controlled& controlled) {
  const auto [first, count] = controlled.Selected();
  return std::to_string(first) + " + " + std::to_string(count);
}

TEST_CASE_FIXTURE(Controlled, "a drag selects up to the thumb at every move while shift is held") {
  constexpr unsigned kLeftShiftSymbol = 0xFFE1;
  mc::EnableEditing(controller, true);
  GoTo(10);
  std::optional<KeyHeldOnDisplay> shift;
  shift.emplace(kLeftShiftSymbol, VK_SHIFT);
  Drag({OnSlider(10), OnSlider(13), OnSlider(16), OnSlider(20)}, kShiftModifier);
  CHECK(Frame() == 20);
  CHECK(SelectedFrames(*this) == "10 + 10");
  Drag({OnSlider(20), OnSlider(24)}, kShiftModifier);
  CHECK(Frame() == 24);
  CHECK(SelectedFrames(*this) == "10 + 14");

  // Shift is let go on the way, just before the mouse leaves the thumb's second place.
  takes = [&](Action action, Word) {
    if (action == Action::kIdle && path.size() == 2 && (idles + 1) % 4 == 0) shift.reset();
    return false;
  };
  Drag({OnSlider(24), OnSlider(18), OnSlider(12)}, kShiftModifier);
  CHECK_FALSE(shift);
  CHECK(Frame() == 12);
  CHECK(SelectedFrames(*this) == "10 + 8");
}

/// Mouse input as a script on another thread of the host makes it: `flags` at a point in the window.
void Inject(Point global, DWORD flags) {
  constexpr int kSpan = 0x10000;
  INPUT input = {.type = INPUT_MOUSE};
  input.mi.dx = (global.h * kSpan + kSpan / 2) / GetSystemMetrics(SM_CXSCREEN);
  input.mi.dy = (global.v * kSpan + kSpan / 2) / GetSystemMetrics(SM_CYSCREEN);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  SendInput(1, &input, sizeof input);
}

/// The same, moving the mouse there until it stays, as PlaceMouse does.
void InjectMove(Point global) {
  const auto isThere = [&] {
    POINT now;
    return GetCursorPos(&now) && PointAt(now.x, now.y) == global;
  };
  Eventually([&] {
    const bool wasThere = isThere();
    Inject(global, 0);
    AwaitDesktop();
    return wasThere && isThere();
  });
}

/// Presses at a point, and moves on to another as the tracking loop looks at the mouse for the fourth time; then, as it
/// looks for the eighth time, moves on to the last point and lets go there at once, between two of its looks.
void LetGoBetweenLooks(Controlled& self, Point press, std::optional<Point> first, Point last, uint32_t modifiers = 0) {
  int looks = 0;
  const auto onScreen = [&](Point point) { return OnScreen(self.window.native, point.h, point.v); };
  self.takes = [&](Action action, Word) {
    if (action != Action::kIdle) return false;
    if (++looks == 4 && first) InjectMove(onScreen(*first));
    if (looks == 8) {
      InjectMove(onScreen(last));
      Inject(onScreen(last), MOUSEEVENTF_LEFTUP);
      Eventually([] { return !IsButtonDownNow(); });
    }
    return false;
  };
  self.MoveTo(press);
  PressMouse();
  REQUIRE(Eventually([] { return IsButtonDownNow(); }));
  self.Tap(press, modifiers);
  CHECK(looks >= 8);
  self.takes = [](Action, Word) { return false; };
}

TEST_CASE_FIXTURE(Controlled, "a drag that another thread makes through Windows' own calls moves the thumb along") {
  GoTo(5);
  // This thread is the host. It idles the controller, which looks at the keys, just before the press comes, and then
  // hands the controller the press.
  std::atomic<bool> handling = false;
  std::atomic<int> looks = 0;
  takes = [&](Action action, Word) {
    if (action == Action::kIdle && handling) ++looks;
    return false;
  };
  const auto onScreen = [&](int frame) {
    const Point point = OnSlider(frame);
    return OnScreen(window.native, point.h, point.v);
  };
  const Point start = onScreen(5);
  std::vector<Point> stops;
  for (const int frame : {10, 15, 20}) stops.push_back(onScreen(frame));
  std::atomic<bool> idled = false;

  InjectMove(start);
  const TestThread user([&] {
    // Each step waits for the controller to have had a few looks, and not for long if it has stopped looking.
    constexpr DWORD kWaitMilliseconds = 2000;
    const auto awaitLooks = [&] {
      const int before = looks;
      for (const DWORD begun = GetTickCount(); looks < before + 4 && GetTickCount() - begun < kWaitMilliseconds;)
        Sleep(1);
    };
    while (!idled) Sleep(1);
    Inject(start, MOUSEEVENTF_LEFTDOWN);
    awaitLooks();
    for (const Point stop : stops) {
      InjectMove(stop);
      awaitLooks();
    }
    Inject(stops.back(), MOUSEEVENTF_LEFTUP);
  });
  PumpMessages();
  mc::Idle(controller);
  idled = true;
  const InputEvent press = AwaitEvent(kMouseDownMask);
  REQUIRE(press.kind == kMouseDownEvent);
  handling = true;
  mc::HandleEvent(controller, &press);
  handling = false;
  CHECK(user.Ends());
  CHECK(looks > 0);
  CHECK(Frame() == 20);
}

// A user on another thread of the host, who moves on every 40 ms whatever the controller is doing. Under Wine the
// pointer also goes back for a while to where it was before a move, until the next one comes. Runs in a child process,
// so that a drag that never ends fails the test instead of hanging the run.
TEST_CASE_FIXTURE(Controlled, "drags-in-own-time" * doctest::skip()) {
  constexpr unsigned kLeftShiftSymbol = 0xFFE1;
  constexpr DWORD kMoveMilliseconds = 40;
  const auto onScreen = [&](Point point) { return OnScreen(window.native, point.h, point.v); };
  mc::EnableEditing(controller, true);
  std::atomic<bool> following = false;
  takes = [&](Action action, Word) {
    if (action == Action::kIdle) following = true;
    return false;
  };

  // The press is on the thumb at frame 5; the user moves on once the controller has begun to follow.
  const auto drag = [&](std::vector<Point> stops, uint32_t modifiers) {
    Select(0, 0);
    GoTo(5);
    DrainEvents();
    following = false;
    const TestThread user([&] {
      const Point start = onScreen(OnSlider(5));
      InjectMove(start);
      Inject(start, MOUSEEVENTF_LEFTDOWN);
      Eventually([&] { return following.load(); });
      for (const Point stop : stops) {
        Sleep(kMoveMilliseconds);
        Inject(onScreen(stop), 0);
      }
      Sleep(kMoveMilliseconds);
      Inject(onScreen(stops.back()), MOUSEEVENTF_LEFTUP);
    });
    InputEvent press = AwaitEvent(kMouseDownMask);
    REQUIRE(press.kind == kMouseDownEvent);
    press.modifiers = modifiers;
    mc::HandleEvent(controller, &press);
    CHECK(user.Ends());
    PumpUntil([] { return !IsButtonDownNow(); });
  };

  const std::vector<Point> toFrame20 = {OnSlider(10), OnSlider(15), OnSlider(20)};
  for (int run = 0; run < 3; ++run) {
    CAPTURE(run);
    drag(toFrame20, 0);
    CHECK(Frame() == 20);
    // More than 24 pixels below the bar the movie goes back to where the drag began.
    drag({OnSlider(10), OnSlider(15), PointAt(OnSlider(15).h, kBar.bottom + 30)}, 0);
    CHECK(Frame() == 5);
    {
      const KeyHeldOnDisplay shift(kLeftShiftSymbol, VK_SHIFT);
      drag(toFrame20, kShiftModifier);
    }
    CHECK(Frame() == 20);
    CHECK(SelectedFrames(*this) == "5 + 15");
  }
}

TEST_CASE("a drag that another thread makes in its own time follows the pointer to its release") {
  CHECK(ChildProgram("dragger -m -nv -ns -tc=drags-in-own-time").ExitCode() == 0);
}

TEST_CASE_FIXTURE(Controlled, "the shuttle sets the rate") {
  GoTo(15);
  Drag({kStepButton, PointAt(330, 108)}, kControlModifier);
  CHECK(GetMovieRate(movie) == 5 * kFixedOne / 2);
  Drag({kStepButton, PointAt(298, 108)}, kControlModifier);
  CHECK(GetMovieRate(movie) == -5 * kFixedOne / 2);
}

TEST_CASE_FIXTURE(Controlled, "the shuttle goes on at the rate of the place where the button was let go") {
  GoTo(15);
  LetGoBetweenLooks(*this, kStepButton, PointAt(298, 108), PointAt(330, 108), kControlModifier);
  CHECK(GetMovieRate(movie) == 5 * kFixedOne / 2);
}

TEST_CASE_FIXTURE(Controlled, "a double click in the movie plays it, if the clicks are close") {
  Tap(PointAt(50, 50), 0, 1000);
  Tap(PointAt(55, 50), 0, 1001);
  CHECK(GetMovieRate(movie) == 0);
  Tap(PointAt(50, 50), 0, 2000);
  Tap(PointAt(54, 50), 0, 2001);
  CHECK(GetMovieRate(movie) == kFixedOne);
  Tap(PointAt(54, 50), 0, 3000);
  Tap(PointAt(54, 50), 0, 3001);
  CHECK(GetMovieRate(movie) == 0);
}

/// Presses on the grow box with the mouse at a point, and answers the movie's box once the drag is over. The loop sends
/// no actions, so it is `onOutline`, called as each outline is drawn, that moves the mouse on and lets go.
Rect GrowBy(Controlled& self, const Rect& limits, Point mouse, void (*onOutline)(const Rect& outline)) {
  static void (*outlined)(const Rect&);
  outlined = onOutline;
  self.Do(Action::kSetGrowLimits, &limits);
  self.MoveTo(mouse);
  PressMouse();
  REQUIRE(Eventually([] { return IsButtonDownNow(); }));

  DrawingPort* desktop = nullptr;
  GetDesktopPort(&desktop);
  ColorDrawingRoutineTable routines;
  FillStandardColorDrawingRoutines(&routines);
  routines.rect = [](DrawingVerb, const Rect* outline) { outlined(*outline); };
  const ScopedValue watched(desktop->routines, &routines);
  // An outline that never comes where it is awaited would leave the loop waiting for ever.
  std::atomic<bool> done = false;
  const TestThread watchdog([&] {
    constexpr DWORD kPatience = 10000;
    for (const DWORD begun = GetTickCount(); !done && GetTickCount() - begun < kPatience;) Sleep(10);
    if (!done) ReleaseMouse();
  });
  self.Tap(kStepButton);
  done = true;
  Rect box;
  GetMovieBox(self.movie, &box);
  return box;
}

TEST_CASE_FIXTURE(Controlled, "the grow box keeps the movie within its limits") {
  const Rect box = GrowBy(*this, {100, 64, 150, 300}, PointAt(202, 108), [](const Rect& outline) {
    if (outline.Width() == 200) ReleaseMouse();
  });
  CHECK(box == Rect{20, 10, 120, 210});
}

TEST_CASE_FIXTURE(Controlled, "the grow box ends where the button was let go") {
  // The press is on the grow box, 8 pixels left of and below the movie's corner. The user moves on as the outline is
  // first drawn, and moves on again and lets go as it is drawn there, between two of the loop's looks at the mouse.
  constexpr int kGrip = 8;
  constexpr int kFirstWidth = 270, kLastWidth = 240;
  static HWND native;
  static bool movedOn, letGo;
  native = window.native;
  movedOn = letGo = false;
  const Rect box = GrowBy(*this, {64, 64, 150, 400}, kStepButton, [](const Rect& outline) {
    const auto placeFor = [](int width) { return OnScreen(native, kMovieBox.left + width - kGrip, kStepButton.v); };
    if (!movedOn && outline.Width() == kMovieBox.Width()) {
      movedOn = true;
      InjectMove(placeFor(kFirstWidth));
    } else if (!letGo && outline.Width() == kFirstWidth) {
      letGo = true;
      InjectMove(placeFor(kLastWidth));
      Inject(placeFor(kLastWidth), MOUSEEVENTF_LEFTUP);
      Eventually([] { return !IsButtonDownNow(); });
    }
  });
  CHECK(letGo);
  CHECK(box.left == kMovieBox.left);
  CHECK(box.Width() == kLastWidth);
}

TEST_CASE_FIXTURE(Talking, "the volume pop-up follows the mouse, and option mutes") {
  constexpr Point kSpeaker = kPlayButton;
  Do(Action::kSetVolume, 128);
  Drag({kSpeaker, kSpeaker + PointAt(0, 16)});
  CHECK(std::abs(GetMovieVolume(movie) - 64) <= 4);
  Drag({kSpeaker, kSpeaker - PointAt(0, 58)});
  CHECK(GetMovieVolume(movie) == 256);
  Drag({kSpeaker, kSpeaker + PointAt(0, 30), kFarAway});
  CHECK(GetMovieVolume(movie) == 256);

  Tap(kSpeaker, kOptionModifier);
  CHECK(GetMovieVolume(movie) == -256);
}

TEST_CASE_FIXTURE(Talking, "the volume pop-up ends where the button was let go") {
  constexpr Point kSpeaker = kPlayButton;
  Do(Action::kSetVolume, 128);
  LetGoBetweenLooks(*this, kSpeaker, kSpeaker + PointAt(0, 16), kSpeaker - PointAt(0, 24));
  CHECK(std::abs(GetMovieVolume(movie) - 224) <= 4);
}

TEST_CASE_FIXTURE(Talking, "the information word tells of sound, play and looping") {
  Do(Action::kSetLooping, true);
  Do(Action::kPlay, kFixedOne);
  CHECK(Info() == 224);
  CHECK(Info() == (kControllerHasSound | kControllerIsPlaying | kControllerIsLooping));
  Do(Action::kSetPalindromeLooping, true);
  CHECK(Info() == (kControllerHasSound | kControllerIsPlaying | kControllerIsLooping | kControllerIsPalindrome));
}

TEST_CASE_FIXTURE(Talking, "an option click follows the link of the track under it") {
  constexpr std::string_view kLink = "A<x.html>T<main>";
  SetUserDataItemBytes(GetTrackUserData(movie.TrackAt()), kLink.data(), kLink.size(), "href"_cc, 1);
  std::string followed;
  takes = [&](Action action, Word link) {
    if (action == Action::kLinkToUrl) followed = AsText(BytesOf(FromWords<uint8_t**>(link)));
    return action == Action::kLinkToUrl;
  };
  Tap(PointAt(50, 50));
  CHECK(followed.empty());
  Tap(PointAt(50, 50), kOptionModifier);
  CHECK(followed == kLink);
}

TEST_CASE_FIXTURE(Controlled, "the chapter menu goes to a chapter, or back if it is dismissed") {
  const int sliderWidth = Ask<Rect>(Action::kGetTimeSliderRect).Width();
  AddChapters(movie);
  GoTo(3);
  mc::MovieChanged(controller, movie);
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect).Width() < sliderWidth - 30);

  constexpr Point kField = PointAt(280, 108);
  constexpr Point kSecondItem = PointAt(280, 121);
  Drag({kField, kSecondItem, kFarAway});
  CHECK(Frame() == 3);
  Drag({kField, kSecondItem}, kShiftModifier);
  CHECK(FrameShown() == 10);
  CHECK(Selected() == std::pair(10, 10));
}

TEST_CASE_FIXTURE(Controlled, "a button or a chapter is taken as it is where the button was let go") {
  // Leaving the play button takes the play back.
  LetGoBetweenLooks(*this, kPlayButton, std::nullopt, kFarAway);
  CHECK(GetMovieRate(movie) == 0);

  AddChapters(movie);
  GoTo(3);
  mc::MovieChanged(controller, movie);
  constexpr Point kField = PointAt(280, 108);
  LetGoBetweenLooks(*this, kField, PointAt(280, 121), PointAt(280, 128));
  CHECK(Frame() == 20);
}

TEST_CASE_FIXTURE(Controlled, "a press on the badge that is let go off it leaves the bar hidden") {
  // The user moves off the badge and lets go as it is first highlighted, before the loop looks at the mouse again.
  Do(Action::kSetUseBadge, true);
  mc::SetVisible(controller, false);
  mc::Idle(controller);
  mc::Draw(controller, window.Port());
  constexpr Point kOnBadge = PointAt(32, 78);
  static Point away;
  away = OnScreen(window.native, kFarAway.h, kFarAway.v);
  ColorDrawingRoutineTable routines;
  FillStandardColorDrawingRoutines(&routines);
  routines.region = [](DrawingVerb, RegionHandle) {
    InjectMove(away);
    Inject(away, MOUSEEVENTF_LEFTUP);
    Eventually([] { return !IsButtonDownNow(); });
  };
  MoveTo(kOnBadge);
  PressMouse();
  REQUIRE(Eventually([] { return IsButtonDownNow(); }));
  {
    const ScopedValue watched(window.Port()->routines, &routines);
    CHECK(Tap(kOnBadge));
  }
  CHECK(!mc::IsVisible(controller));
}

TEST_CASE_FIXTURE(Controlled, "a detached movie's chapters go with it") {
  const int sliderWidth = Ask<Rect>(Action::kGetTimeSliderRect).Width();
  {
    NumberedMovie chaptered{{.count = kFrames}};
    AddChapters(chaptered);
    mc::AttachMovie(controller, chaptered, window.Port(), PointAt(kMovieBox.left, kMovieBox.top));
    REQUIRE(Ask<Rect>(Action::kGetTimeSliderRect).Width() < sliderWidth);
    mc::DetachMovie(controller, nullptr);
  }
  // Nothing may reach the disposed movie's chapter track from here on.
  mc::SetBoundsRect(controller, &kBar);
  mc::Draw(controller, window.Port());
  mc::Idle(controller);
  mc::AttachMovie(controller, movie, window.Port(), PointAt(kMovieBox.left, kMovieBox.top));
  CHECK(Ask<Rect>(Action::kGetTimeSliderRect).Width() == sliderWidth);
}

}  // namespace
}  // namespace hvml

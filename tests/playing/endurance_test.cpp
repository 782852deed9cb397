// The library started, used and stopped over and over in one process, and several movies playing at once on threads
// of their own. Nothing that the library takes from the system may stay behind, and nothing may wait for ever.
//
// HVML_LIVES and HVML_ROUNDS lengthen the runs; `./dev soak` runs them long.
#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

#include "components/sound_handler/fixture.h"
#include "harness/host_window.h"
#include "harness/process_use.h"
#include "harness/temp_files.h"
#include "harness/thread_calls.h"
#include "hvml/movie_controller.h"
#include "hvml/sound_components.h"
#include "hvml/window_manager.h"

namespace hvml {
namespace {

namespace mc = movie_controller;

int Setting(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : otherwise;
}

/// What may stay behind after the first few lives, which fill the caches of the library and of the system. Each
/// opening of DirectSound leaves Wine's record of an audio session (68 bytes in Wine 8); a lock that is contended for
/// the first time gets a semaphore, which it keeps.
UseAllowance AllowanceFor(int lives) {
  constexpr int64_t kAudioSessionBytes = 96;
  return {.runtimeHeapBytes = 512,
          .systemHeapBytes = 1024 + lives * kAudioSessionBytes,
          .libraryBytes = 1024,
          .committedBytes = 256 * 1024,
          .kernelHandles = 2};
}

/// Frames in rle, with a key every ten, and a tone beside them for the whole of the movie.
void WriteMovieWithSound(const FileSpec& spec) {
  constexpr NumberedFrames kFrames = {.count = 90, .codec = "rle "_cc, .keyEvery = 10};
  FileRefNum file = 0;
  Movie movie = nullptr;
  Must(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &file, &movie));
  AddNumberedTrack(movie, kFrames);

  const TimeValue duration = kFrames.count * kFrameDuration;
  Samples tone(duration * kFramesPerUnit);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = ByteSwapped(static_cast<int16_t>(i % 48 < 24 ? 3000 : -3000));
  const Track sound =
      AddSoundTrack(movie, {}, ByteView(reinterpret_cast<const uint8_t*>(tone.data()), 2 * tone.size()), tone.size());
  Insert(sound, 0, duration);

  FinishMovieFile(file, movie);
}

const char* WindowClass() {
  static const char* const name = [] {
    const WNDCLASSA windowClass = {.lpfnWndProc = DefWindowProcA,
                                   .hInstance = GetModuleHandleA(nullptr),
                                   .hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                   .lpszClassName = "Endurance"};
    REQUIRE(RegisterClassA(&windowClass));
    return windowClass.lpszClassName;
  }();
  return name;
}

/// Where a player has got to, for the watchdog. Written by the player's thread, read by the test's.
struct Progress {
  void Reach(const char* where) {
    stage.store(where);
    lastTick.store(GetTickCount());
  }

  std::atomic<const char*> stage = "not started";
  std::atomic<DWORD> lastTick = GetTickCount();
};

/// Why a player could not play, or null. Only the test's own thread may CHECK, so players answer instead.
using Trouble = const char*;

/// The trouble as text for a failure's message, which shows only a check's expression and not what it held.
std::string Told(Trouble trouble) { return trouble ? trouble : "none"; }

/// Opens the movie in a window of its own, plays it with a controller until it has played for a while with its sound
/// heard, stops it, and takes everything down again, as a host does.
Trouble PlayOnce(const FileSpec& spec, Progress& progress) {
  constexpr TimeValue kPlayFor = 12 * kFrameDuration;
  constexpr Rect kArea = {0, 0, 16 + kControllerBarHeight, 64};

  progress.Reach("opening the movie");
  Movie movie = nullptr;
  if (Failed(NewMovieFromDataFork(&movie, &spec, kNewMovieActive, nullptr))) return "the movie did not open";

  progress.Reach("making the window");
  const HWND native = CreateWindowA(WindowClass(), "Endurance", WS_POPUP | WS_VISIBLE, 0, 0, kArea.right, kArea.bottom,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  const ToolboxWindow window = AdoptNativeWindow(native, nullptr);
  ComponentInstance controller = ComponentId::kNone;
  if (window) {
    SetMovieDestination(movie, &window->port, nullptr);
    controller = NewMovieController(movie, &kArea, kNewControllerTopLeft);
  }

  Trouble trouble = !window                            ? "the window was not adopted"
                    : controller == ComponentId::kNone ? "no controller"
                                                       : nullptr;
  if (!trouble) {
    progress.Reach("playing");
    mc::PerformAction(controller, ControllerAction::kPrerollAndPlay, kAtPreferredRate);
    Component device = ComponentId::kNone;
    GetDefaultOutputDevice(&device);
    bool heard = false;
    const bool played = Eventually([&] {
      PumpMessages();
      mc::Idle(controller);
      int16_t busy = 0;
      heard = heard || (!Failed(GetOutputDeviceInfo(device, kSoundInfoHardwareBusy, &busy)) && busy);
      progress.Reach("playing");
      return heard && GetMovieTime(movie, nullptr) >= kPlayFor;
    });
    if (!played) trouble = heard ? "the movie's time stood still" : "the sound was never heard";
    if (const int32_t status = GetMovieStatus(movie, nullptr); !trouble && status) trouble = "a track failed";

    progress.Reach("stopping");
    mc::PerformAction(controller, ControllerAction::kPlay, 0);
    mc::Idle(controller);
  }

  progress.Reach("disposing");
  DisposeMovieController(controller);
  DisposeMovie(movie);
  ReleaseNativeWindowRecord(window);
  DestroyWindow(native);
  PumpMessages();
  progress.Reach("done");
  return trouble;
}

/// The output devices take turns, so that both are opened and closed again and again.
constexpr FourCc kDevices[] = {kDirectSoundDevice, kWaveOutDevice};

/// Makes the device the one that movies play on. The library settles on one the first time it is asked, so this
/// comes first in each of its lives.
Trouble ChooseDevice(FourCc subtype) {
  SetSelectorValue(kSoundHardwareFeature, subtype);
  Component device = ComponentId::kNone;
  ComponentKey key = {};
  if (Failed(GetDefaultOutputDevice(&device)) || Failed(DescribeComponent(device, &key, {}, {}, {})))
    return "there is no output device";
  return key.subtype == subtype ? nullptr : "the device was not the one chosen";
}

/// A life of the library, from its start to its end, with one movie played in it.
Trouble OneLife(const FileSpec& spec, FourCc device) {
  if (Failed(InitializeMediaLayer(0))) return "the library did not start";
  Trouble trouble = Failed(RegisterClientProcess()) ? "the process could not register" : ChooseDevice(device);
  if (!trouble) {
    Progress progress;
    trouble = PlayOnce(spec, progress);
    UnregisterClientProcess();
  }
  TerminateMediaLayer();
  return trouble;
}

struct MovieOnDisk : TempFolder {
  MovieOnDisk() {
    REQUIRE(InitializeMediaLayer(kStartWithGdiOnly) == Error::kNone);
    REQUIRE(RegisterClientProcess() == Error::kNone);
    WriteMovieWithSound(file.spec);
    UnregisterClientProcess();
    TerminateMediaLayer();
  }

  const TempFile file = File("endurance.mov");
};

TEST_CASE_FIXTURE(MovieOnDisk, "A life of the library, lived over and over, leaves nothing behind") {
  constexpr int kWarmUps = 3;
  const int lives = Setting("HVML_LIVES", 10);
  for (int i = 0; i < kWarmUps; ++i) {
    const Trouble trouble = OneLife(file.spec, kDevices[i % 2]);
    INFO("in warm-up ", i + 1, ": ", Told(trouble));
    REQUIRE(!trouble);
  }

  const ProcessUse before = ProcessUse::Now();
  for (int life = 1; life <= lives; ++life) {
    const Trouble trouble = OneLife(file.spec, kDevices[life % 2]);
    INFO("in life ", life, ": ", Told(trouble));
    REQUIRE(!trouble);
  }
  const ProcessUse after = ProcessUse::Now();

  PrintUse("after warming up", before);
  PrintUse(("after " + std::to_string(lives) + " more lives").c_str(), after);
  const std::string growth = GrowthBeyond(before, after, AllowanceFor(lives));
  CHECK_MESSAGE(growth.empty(), growth);
}

// What the other threads do to the library's heap while the process is measured: it is never walked in the middle of a
// change, and what it holds is counted all the same.
DWORD WINAPI AllocateUntilStopped(void* stop) {
  Handle kept[64] = {};
  for (uint32_t seed = 1; !static_cast<std::atomic<bool>*>(stop)->load();) {
    seed = seed * 1103515245 + 12345;
    Handle& slot = kept[(seed >> 8) % std::size(kept)];
    if (slot) {
      ReleaseHandle(std::exchange(slot, nullptr));
    } else {
      slot = AllocateHandle(static_cast<int32_t>((seed >> 4) % 3000 + 1));
    }
  }
  for (const Handle handle : kept) ReleaseHandle(handle);
  return 0;
}

TEST_CASE("The process is measured truly while another thread allocates in the library's heap") {
  REQUIRE(InitializeMediaLayer(kStartWithGdiOnly) == Error::kNone);
  const HANDLE libraryHeap = ProcessUse::LibraryHeap();
  REQUIRE(libraryHeap);
  const ProcessUse quiet = ProcessUse::HeapsWhileRunning(libraryHeap);
  std::atomic<bool> stop = false;
  const HANDLE thread = CreateThread(nullptr, 0, AllocateUntilStopped, &stop, 0, nullptr);
  REQUIRE(thread);
  constexpr int kMeasures = 2000;
  for (int i = 0; i < kMeasures; ++i) {
    const ProcessUse use = ProcessUse::HeapsWhileRunning(libraryHeap);
    INFO("measure ", i + 1);
    REQUIRE_MESSAGE(use.untrue.empty(), use.untrue);
    // The other thread holds at most 64 blocks of 3000 bytes.
    CHECK(use.systemHeapBytes - quiet.systemHeapBytes < 1 << 20);
    CHECK(quiet.libraryBudgetLeft - use.libraryBudgetLeft < 64 * 3100);
  }
  stop = true;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  TerminateMediaLayer();
}

// A stalled player is described by suspending its thread, which may be holding any lock of the process just then.
DWORD WINAPI LockRuntimeHeapOften(void* stop) {
  const auto heap = reinterpret_cast<HANDLE>(_get_heap_handle());
  while (!static_cast<std::atomic<bool>*>(stop)->load()) {
    HeapLock(heap);
    // Long enough that a thread stopped at random is most often stopped with the lock held.
    const DWORD until = GetTickCount() + 2;
    while (GetTickCount() < until) {
    }
    HeapUnlock(heap);
  }
  return 0;
}

TEST_CASE("A thread's calls are told even when it is stopped while it holds the heap's lock") {
  std::atomic<bool> stop = false;
  const HANDLE thread = CreateThread(nullptr, 0, LockRuntimeHeapOften, &stop, 0, nullptr);
  REQUIRE(thread);
  for (int i = 0; i < 200; ++i) {
    const std::string calls = ThreadCalls(thread);
    REQUIRE(calls.starts_with("    at "));
  }
  stop = true;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// Several players at once, each on a thread of its own, round after round; a watchdog names the threads that stop
// moving instead of letting the test hang.

constexpr int kPlayers = 4;
constexpr DWORD kStallMilliseconds = 60'000;

struct Player {
  static DWORD WINAPI Run(void* self) {
    auto& player = *static_cast<Player*>(self);
    player.trouble = PlayOnce(*player.spec, player.progress);
    return 0;
  }

  const FileSpec* spec = nullptr;
  Progress progress;
  Trouble trouble = nullptr;
  HANDLE thread = nullptr;
  DWORD id = 0;
};

bool IsRunning(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

/// What each player was doing, and the calls that its thread is in.
std::string DescribeStall(std::array<Player, kPlayers>& players) {
  std::string report = "the players stopped moving:\n";
  for (Player& player : players) {
    char line[160];
    std::snprintf(line, sizeof line, "  thread %lu: %s, %lu ms ago%s\n", player.id, player.progress.stage.load(),
                  GetTickCount() - player.progress.lastTick.load(), IsRunning(player.thread) ? "" : ", and ended");
    report += line;
    if (IsRunning(player.thread)) report += ThreadCalls(player.thread);
  }
  return report;
}

/// Plays a movie on each thread at once; false, with a report of every thread's state, if one of them stalls.
bool PlayTogether(const FileSpec& spec, std::array<Player, kPlayers>& players) {
  for (Player& player : players) {
    player.spec = &spec;
    player.thread = CreateThread(nullptr, 0, Player::Run, &player, 0, &player.id);
    REQUIRE(player.thread);
  }
  HANDLE threads[kPlayers];
  for (int i = 0; i < kPlayers; ++i) threads[i] = players[i].thread;
  constexpr DWORD kWatchEvery = 500;
  while (WaitForMultipleObjects(kPlayers, threads, true, kWatchEvery) == WAIT_TIMEOUT) {
    for (Player& player : players) {
      if (IsRunning(player.thread) && GetTickCount() - player.progress.lastTick.load() > kStallMilliseconds) {
        FAIL_CHECK(DescribeStall(players));
        return false;
      }
    }
  }
  for (Player& player : players) CloseHandle(player.thread);
  return true;
}

TEST_CASE_FIXTURE(MovieOnDisk, "Four movies play at once on threads of their own, without a deadlock or a leak") {
  const int rounds = Setting("HVML_ROUNDS", 3);
  for (const FourCc device : kDevices) {
    const std::string deviceName = device == kWaveOutDevice ? "waveOut" : "DirectSound";
    INFO("on ", deviceName);
    REQUIRE(InitializeMediaLayer(0) == Error::kNone);
    REQUIRE(RegisterClientProcess() == Error::kNone);
    const HANDLE libraryHeap = ProcessUse::LibraryHeap();
    REQUIRE(libraryHeap);
    {
      const Trouble chosen = ChooseDevice(device);
      INFO(Told(chosen));
      REQUIRE(!chosen);
    }

    ProcessUse before;
    for (int round = 0; round <= rounds; ++round) {
      std::array<Player, kPlayers> players;
      // A deadlock leaves threads that cannot be ended safely, so the program ends here with what it found.
      if (!PlayTogether(file.spec, players)) std::_Exit(1);
      for (const Player& player : players) {
        INFO("in round ", round, " on thread ", player.id, ": ", Told(player.trouble));
        CHECK(!player.trouble);
      }
      // The first round is the warm-up.
      if (round == 0) before = ProcessUse::WhileRunning(libraryHeap);
    }
    const ProcessUse after = ProcessUse::WhileRunning(libraryHeap);

    UnregisterClientProcess();
    TerminateMediaLayer();
    PrintUse("after the first round", before);
    PrintUse(("after " + std::to_string(rounds) + " more").c_str(), after);
    const std::string growth = GrowthBeyond(before, after, AllowanceFor(rounds));
    CHECK_MESSAGE(growth.empty(), growth);
  }
}

}  // namespace
}  // namespace hvml

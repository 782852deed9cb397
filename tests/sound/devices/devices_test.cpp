// The real devices, judged by a recording of what the desktop's sound server plays.
#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <optional>
#include <ranges>
#include <span>

#include "components/sound_handler/fixture.h"
#include "harness/temp_files.h"
#include "hvml/memory.h"
#include "hvml/movie_playback.h"
#include "hvml/sound_input.h"

namespace hvml {
namespace {

constexpr int kHertz = 22050;
constexpr int kPitch = 441;

// The devices' settings, the chosen device and what stopping the library stores go no further than this program.
const KeptPreferences gKeptPreferences;

class Recording : TempFolder {
 public:
  /// Stereo comes left sample first.
  explicit Recording(int channels = 1) : channels_(channels) {
    std::string command = R"(sh -c "exec >heard 2>/dev/null; parec -d out.monitor --format=s16le --rate=22050 )"
                          R"(--channels=)" +
                          std::to_string(channels) +
                          R"( --latency-msec=20 & while [ -e heard ]; do sleep 0.2; done; kill $!")";
    STARTUPINFOA startup = {sizeof startup};
    PROCESS_INFORMATION process;
    REQUIRE(CreateProcessA("Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, FolderPath().c_str(),
                           &startup, &process));
    REQUIRE(Eventually([&] { return file_.Exists() && !file_.Read().empty(); }));
  }

  /// All that has been recorded, once another half second has been.
  Samples All() const {
    const size_t enough = file_.Read().size() + kHertz * channels_;
    REQUIRE(Eventually([&] { return file_.Read().size() >= enough; }));
    const Bytes bytes = file_.Read();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
    return Samples(samples, samples + bytes.size() / 2);
  }

  /// From the first sound to the last.
  Samples Finish() const {
    const Samples all = All();
    const auto first = std::ranges::find_if(all, IsLoud);
    return first == all.end() ? Samples() : Samples(first, std::find_if(all.rbegin(), all.rend(), IsLoud).base());
  }

  static bool IsLoud(int16_t sample) { return std::abs(sample) > 2000; }

 private:
  int channels_;
  TempFile file_ = File("heard");
};

/// A device's latency: that of DirectSound, or the length and number of waveOut's buffers.
struct Latency {
  FourCc subtype;
  uint32_t milliseconds;
  uint32_t bufferCount = 9;
  uint32_t sampleSize = 8;
};

/// With so much latency that a busy machine keeps up.
constexpr Latency kDirectSound = {kDirectSoundDevice, 500};
constexpr Latency kWaveOut = {kWaveOutDevice, 60};

/// Stores stereo settings with that latency, which a device reads once, when the library has started.
Component PrepareDevice(Latency latency) {
  const bool waveOut = latency.subtype == kWaveOutDevice;
  const Handle settings = AllocateClearedHandle(30);
  const uint32_t format[] = {2, SoundCapture::kRate, latency.sampleSize, 2, kFullOutputVolume};
  const uint32_t buffers[] = {latency.milliseconds, latency.bufferCount};
  std::memcpy(settings.Data(), format, sizeof format);
  std::memcpy(settings.Data() + sizeof format + 2, buffers, sizeof buffers);
  const PString name = PString::From(waveOut ? "WaveOut Prefs" : "DirectSound Secondary Prefs");
  REQUIRE(WriteSoundPreference(waveOut ? kWaveOutDevice : "ds2 "_cc, &name, settings) == Error::kNone);
  const ComponentKey key = {kSoundOutputDeviceType, latency.subtype};
  return NextMatchingComponent(Component::kNone, &key);
}

Samples Tone(int frames) {
  Samples tone(frames);
  for (int i = 0; i < frames; ++i) tone[i] = 16000 * std::sin(2 * std::numbers::pi * kPitch * i / kHertz);
  return tone;
}

constexpr int kPeriod = kHertz / kPitch;

/// Watches, for as long as it lasts, how much later than asked its thread's short waits end. The longest is how long
/// the process stood still. Each wait is a call to the Wine server, which answers none while it saves the registry, as
/// it does half a minute after a program in a new prefix has first used Wine's sound; and a busy machine may hold the
/// whole process up as well. Wine's own mixer then stops too, and the sound that the system's mixer misses meanwhile
/// is lost whatever a device has written ahead.
class StandstillWatch : Pinned {
 public:
  ~StandstillWatch() { done_ = true; }

  /// In milliseconds.
  DWORD Longest() const { return longest_; }

 private:
  static constexpr DWORD kWaitMilliseconds = 2;

  std::atomic<bool> done_ = false;
  std::atomic<DWORD> longest_ = 0;
  TestThread thread_{[this] {
    for (DWORD last = timeGetTime(); !done_;) {
      // Only an alertable wait goes to the server.
      SleepEx(kWaitMilliseconds, TRUE);
      const DWORD now = timeGetTime();
      longest_ = std::max<DWORD>(longest_, now - last - std::min(now - last, kWaitMilliseconds));
      last = now;
    }
  }};
};

/// What is heard of a tone, from its first loud sample to its last.
struct Heard {
  int frames;
  int periods;
  int quietestPeak;      ///< The loudest sample of the quietest two periods.
  DWORD standstill = 0;  ///< The longest time that the process stood still meanwhile, in milliseconds.

  // The system's resampler may swallow the first period.
  bool IsWhole(int played) const {
    return std::abs(frames - played) < 2 * kPeriod && std::abs(periods - played / kPeriod) <= 1 &&
           Recording::IsLoud(static_cast<int16_t>(quietestPeak));
  }
  /// A busy machine may break a sound up, but never make more of it heard.
  bool IsMore(int played) const { return periods > played / kPeriod + 1; }
  /// So long that the system's mixer may have missed some of the sound.
  bool IsDisturbed() const { return standstill >= 15; }
};

doctest::String toString(const Heard& heard) {
  return (std::to_string(heard.frames) + " frames in " + std::to_string(heard.periods) +
          " periods, the quietest two at most " + std::to_string(heard.quietestPeak) +
          ", the process standing still for " + std::to_string(heard.standstill) + " ms")
      .c_str();
}

/// A period swings from loud above to loud below, which the faint noise of a gap in a busy machine's sound never does.
int PeriodsOf(const Samples& heard) {
  int periods = 0;
  bool above = false;
  for (const int16_t sample : heard) {
    if (!Recording::IsLoud(sample)) continue;
    periods += above && sample < 0;
    above = sample > 0;
  }
  return periods;
}

/// A gap of a hundredth of a second holds at least one of the stretches of two periods that are looked at.
int QuietestPeakOf(const Samples& heard) {
  constexpr size_t kStretch = 2 * kPeriod;
  int quietest = INT16_MAX;
  for (size_t at = 0; at + kStretch <= heard.size(); at += kPeriod) {
    int peak = 0;
    for (size_t i = at; i < at + kStretch; ++i) peak = std::max(peak, std::abs(int{heard[i]}));
    quietest = std::min(quietest, peak);
  }
  return quietest;
}

Heard Play(Component device, int frames) {
  TestSound sound(Tone(frames));
  const Recording recording;
  const StandstillWatch watch;
  SoundChannel* channel = nullptr;
  REQUIRE(SoundChannelCreate(&channel, kSampledSoundOnDevice, ToWords(device), nullptr) == Error::kNone);
  QueueCommand(channel, kPlayBufferCommand, 0, &sound.header);
  SoundChannelDispose(channel, false);

  const Samples heard = recording.Finish();
  return {static_cast<int>(heard.size()), PeriodsOf(heard), QuietestPeakOf(heard), watch.Longest()};
}

/// The short ones are shorter than what the system's mixer may read at once, and the shortest than what it reads each
/// time.
constexpr Latency kLatencies[] = {kDirectSound,
                                  {kDirectSoundDevice, 200},
                                  {kDirectSoundDevice, 60},
                                  {kDirectSoundDevice, 20},
                                  {.subtype = kDirectSoundDevice, .milliseconds = 5, .sampleSize = 16},
                                  kWaveOut,
                                  {kWaveOutDevice, 20, 3}};

TEST_CASE(
    "each device plays a short sound once and whole, and a long one in tune and without a gap, at any latency, time "
    "after time") {
  constexpr int kInARow = 3;
  // Recordings during which the process stood still are made again, so many times at most.
  constexpr int kMostRecordings = 3 * kInARow;
  // Longer than a turn of the DirectSound device's ring at every latency.
  constexpr int kLong = 3 * kHertz;
  for (const Latency& latency : kLatencies) {
    const Started library;
    const Component device = PrepareDevice(latency);
    REQUIRE(device != Component::kNone);
    for (const int frames : {1100, kLong}) {
      CAPTURE(latency.subtype);
      CAPTURE(latency.milliseconds);
      CAPTURE(frames);
      int whole = 0;
      for (int recording = 0; recording < kMostRecordings && whole < kInARow; ++recording) {
        const Heard heard = Play(device, frames);
        INFO(heard);
        // Wine's mixer may play a piece twice as it takes up the sound again.
        if (heard.IsDisturbed()) {
          MESSAGE("made again: ", heard);
          continue;
        }
        CHECK_FALSE(heard.IsMore(frames));
        CHECK(heard.IsWhole(frames));
        if (!heard.IsWhole(frames) || heard.IsMore(frames)) break;
        ++whole;
      }
      CHECK(whole == kInARow);
    }
  }
}

/// A host's callback that takes its time, which holds up the feeder that runs it.
void Linger(SoundChannel*, SoundCommand*) { Sleep(300); }

TEST_CASE("a sound is not heard again while the device's feeder is held up, however short the latency") {
  constexpr Latency kLatencies[] = {{kDirectSoundDevice, 60},
                                    {.subtype = kDirectSoundDevice, .milliseconds = 5, .sampleSize = 16}};
  for (const Latency& latency : kLatencies) {
    CAPTURE(latency.milliseconds);
    const Started library;
    const Component device = PrepareDevice(latency);
    REQUIRE(device != Component::kNone);
    TestSound tone(Tone(kHertz));
    TestSound pause(Samples(kHertz / 10));
    const Recording recording;
    SoundChannel* playing = nullptr;
    SoundChannel* lingering = nullptr;
    REQUIRE(SoundChannelCreate(&playing, kSampledSoundOnDevice, ToWords(device), nullptr) == Error::kNone);
    REQUIRE(SoundChannelCreate(&lingering, kSampledSoundOnDevice, ToWords(device), Linger) == Error::kNone);
    QueueCommand(lingering, kPlayBufferCommand, 0, &pause.header);
    QueueCommand(lingering, kCallbackCommand, 0, 0);
    QueueCommand(playing, kPlayBufferCommand, 0, &tone.header);
    SoundChannelDispose(lingering, false);
    SoundChannelDispose(playing, false);

    // The device falls silent meanwhile, and a little may be lost where it takes up the sound again.
    const int periods = PeriodsOf(recording.Finish());
    CHECK(periods <= kHertz / kPeriod + 1);
    CHECK(periods >= kHertz / kPeriod * 9 / 10);
  }
}

constexpr int kStepHertz = 100;
constexpr int kSteps = 20;
constexpr int kStepAmplitude = 16000;
constexpr int kStepMilliseconds = 100;
constexpr int kToneStepFrames = kHertz * kStepMilliseconds / 1000;

/// Two seconds that rise from one step to twenty, a step each tenth of a second: what is heard of each step, and in
/// which order, tells what is heard twice.
Samples RisingTone() {
  Samples tone(kSteps * kToneStepFrames);
  double phase = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    phase += 2 * std::numbers::pi * kStepHertz * static_cast<double>(1 + i / kToneStepFrames) / kHertz;
    tone[i] = static_cast<int16_t>(kStepAmplitude * std::sin(phase));
  }
  return tone;
}

/// What a recording of the rising tone holds, by hundredths of a second.
struct StepsHeard {
  std::array<int, kSteps + 1> milliseconds = {};  ///< Of each step, from 1; 0 is what has sound but no one pitch.
  std::vector<int> order;                         ///< The steps, each time that another is heard.
  int sound = 0;                                  ///< In all, in milliseconds.
  int longestSilence = 0;

  bool HasNothingTwice() const {
    return std::ranges::is_sorted(order) &&
           std::ranges::all_of(milliseconds | std::views::drop(1),
                               [](int heard) { return heard <= kStepMilliseconds + 20; }) &&
           sound <= kSteps * kStepMilliseconds + 8;
  }
  /// A busy machine may break a step up, or lose a little of it.
  bool IsWhole(DWORD held) const {
    return std::ranges::all_of(milliseconds | std::views::drop(1), [](int heard) { return heard >= 50; }) &&
           sound >= kSteps * kStepMilliseconds - 100 && longestSilence >= static_cast<int>(held) / 3;
  }
};

doctest::String toString(const StepsHeard& heard) {
  std::string text = "sound " + std::to_string(heard.sound) + " ms, longest silence " +
                     std::to_string(heard.longestSilence) + " ms; steps in order:";
  for (const int step : heard.order) text += " " + std::to_string(step);
  text += "; ms of each:";
  for (const int milliseconds : heard.milliseconds) text += " " + std::to_string(milliseconds);
  return text.c_str();
}

/// Which samples are of a tone: those of a loud half period that is no longer than the lowest step's, no shorter than
/// half the highest step's, and no louder than a step by much. An 8-bit wave device that runs dry, and on a busy
/// machine it does so again and again, may play moments of its lowest value: heard as clicks, some as short as a high
/// step's period, with a sample or two of ringing beside them, and not as sound played again.
std::vector<bool> ToneIn(const Samples& heard) {
  constexpr size_t kLongestHalfPeriod = kHertz / kStepHertz / 2 + 10;
  constexpr size_t kShortestHalfPeriod = kHertz / (kStepHertz * kSteps) / 4;
  constexpr int kLoudest = kStepAmplitude * 3 / 2;
  std::vector<bool> tone(heard.size());
  for (size_t from = 0, to = 0; from < heard.size(); from = to) {
    for (to = from + 1; to < heard.size() && (heard[to] < 0) == (heard[from] < 0);) ++to;
    const std::span<const int16_t> half(heard.data() + from, to - from);
    const bool loud = std::ranges::any_of(half, Recording::IsLoud);
    const bool click = std::ranges::any_of(half, [](int sample) { return std::abs(sample) > kLoudest; });
    if (loud && !click && half.size() > kShortestHalfPeriod && half.size() <= kLongestHalfPeriod) {
      std::fill(tone.begin() + from, tone.begin() + to, true);
    }
  }
  return tone;
}

/// Each window of two hundredths of a second, a hundredth apart, that has sound is of the step whose pitch has nearly
/// all of it, or of none. The window holds two periods of the difference between neighbouring steps, so that they do
/// not leak into one another.
StepsHeard ListenToSteps(const Samples& heard) {
  constexpr size_t kWindow = kHertz / 50;
  constexpr size_t kHop = kHertz / 100;
  StepsHeard steps;

  const std::vector<bool> tone = ToneIn(heard);
  size_t silence = 0;
  for (const bool sound : tone) {
    steps.sound += sound;
    silence = sound ? 0 : silence + 1;
    steps.longestSilence = std::max<int>(steps.longestSilence, silence);
  }
  steps.sound = steps.sound * 1000 / kHertz;
  steps.longestSilence = steps.longestSilence * 1000 / kHertz;

  for (size_t at = 0; at + kWindow <= heard.size(); at += kHop) {
    if (!tone[at + kWindow / 2]) continue;
    const std::span<const int16_t> window(heard.data() + at, kWindow);
    double energy = 0;
    for (const int16_t sample : window) energy += static_cast<double>(sample) * sample;
    int loudest = 0;
    double most = 0;
    for (int step = 1; step <= kSteps; ++step) {
      // Goertzel's recurrence for this step's pitch.
      const double turn = 2 * std::cos(2 * std::numbers::pi * kStepHertz * step / kHertz);
      double last = 0;
      double before = 0;
      for (const int16_t sample : window) before = std::exchange(last, sample + turn * last - before);
      const double power = last * last + before * before - turn * last * before;
      if (power > most) std::tie(loudest, most) = std::pair(step, power);
    }
    // A whole tone of amplitude a has power (a n / 2)^2 and energy a^2 n / 2.
    const int step = 2 * most / (kWindow * energy) >= 0.6 ? loudest : 0;
    steps.milliseconds[step] += 10;
    if (step != 0 && (steps.order.empty() || steps.order.back() != step)) steps.order.push_back(step);
  }
  return steps;
}

/// The thread that runs the channel's callbacks: its device's feeder.
std::atomic<DWORD> gCallbackThread = 0;
void NoteThread(SoundChannel*, SoundCommand*) { gCallbackThread = GetCurrentThreadId(); }

/// Plays the rising tone after a second of silence, and suspends the device's feeder for so long, a second into it.
StepsHeard PlayHeldUp(Component device, DWORD held) {
  constexpr DWORD kHeldFrom = 1000;
  // Longer than any device reads ahead, so that the callback is run by the feeder and not already by this thread.
  TestSound lead{Samples(kHertz)};
  TestSound tone(RisingTone());
  const Recording recording;
  gCallbackThread = 0;
  SoundChannel* channel = nullptr;
  REQUIRE(SoundChannelCreate(&channel, kSampledSoundOnDevice, ToWords(device), NoteThread) == Error::kNone);
  QueueCommand(channel, kPlayBufferCommand, 0, &lead.header);
  QueueCommand(channel, kCallbackCommand, 0, 0);
  QueueCommand(channel, kPlayBufferCommand, 0, &tone.header);
  REQUIRE(Eventually([] { return gCallbackThread != 0; }));
  REQUIRE(gCallbackThread != GetCurrentThreadId());
  const HANDLE feeder = OpenThread(THREAD_SUSPEND_RESUME, false, gCallbackThread);
  REQUIRE(feeder);
  Sleep(kHeldFrom);
  REQUIRE(SuspendThread(feeder) != static_cast<DWORD>(-1));
  Sleep(held);
  ResumeThread(feeder);
  CloseHandle(feeder);
  SoundChannelDispose(channel, false);
  return ListenToSteps(recording.Finish());
}

TEST_CASE("a feeder held up for longer than a turn of the device's buffers costs a gap, and nothing is heard twice") {
  constexpr int kAttempts = 4;
  for (const Latency& latency : kLatencies) {
    CAPTURE(latency.subtype);
    CAPTURE(latency.milliseconds);
    const Started library;
    const Component device = PrepareDevice(latency);
    REQUIRE(device != Component::kNone);
    // Longer than a turn of the DirectSound device's ring, which is a little over a second longer than the latency.
    const DWORD held = 2000 + latency.milliseconds;
    bool whole = false;
    for (int attempt = 0; attempt < kAttempts && !whole; ++attempt) {
      const StepsHeard steps = PlayHeldUp(device, held);
      INFO(steps);
      CHECK(steps.HasNothingTwice());
      if (!steps.HasNothingTwice()) break;
      whole = steps.IsWhole(held);
    }
    CHECK(whole);
  }
}

/// Where each sound that follows a silence of at least a tenth of a second begins.
std::vector<size_t> Onsets(const Samples& heard) {
  std::vector<size_t> onsets;
  size_t quiet = kHertz;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (!Recording::IsLoud(heard[i])) {
      ++quiet;
      continue;
    }
    if (quiet >= kHertz / 10) onsets.push_back(i);
    quiet = 0;
  }
  return onsets;
}

/// In milliseconds, from starting a movie to hearing it, less the time from playing a buffer to hearing that, on a
/// device that the movie's clock keeps running.
double MovieSoundLag(Component device) {
  const Samples tone = Tone(kHertz / 5);
  const Movie movie = NewEmptyMovie(kNewMovieActive);
  const Track track =
      AddSoundTrack(movie, {.format = kSoundLittleEndian, .rate = kHertz},
                    ByteView(reinterpret_cast<const uint8_t*>(tone.data()), 2 * tone.size()), tone.size());
  Must(InsertMediaIntoTrack(track, 0, 0, tone.size(), kFixedOne));
  TestSound sound(tone);
  const Recording recording;
  SoundChannel* channel = nullptr;
  REQUIRE(SoundChannelCreate(&channel, kSampledSoundOnDevice, ToWords(device), nullptr) == Error::kNone);
  constexpr DWORD kPause = 700;
  Sleep(kPause);
  const DWORD buffered = timeGetTime();
  QueueCommand(channel, kPlayBufferCommand, 0, &sound.header);
  Sleep(kPause);
  const DWORD started = timeGetTime();
  StartMovie(movie);
  while (!IsMovieDone(movie)) {
    MovieServiceTask(movie, 0);
    Sleep(5);
  }
  const Samples heard = recording.All();
  SoundChannelDispose(channel, false);
  DisposeMovie(movie);

  const std::vector<size_t> onsets = Onsets(heard);
  if (onsets.size() != 2) return INFINITY;
  return (onsets[1] - onsets[0]) * 1000.0 / kHertz - (started - buffered);
}

TEST_CASE_FIXTURE(MoviesStarted,
                  "a movie's sound is heard as soon as a buffer's, on a device that its clock keeps running") {
  constexpr int kAttempts = 3;
  constexpr double kMostMilliseconds = 15;
  for (const Latency& latency : {kDirectSound, kWaveOut}) {
    CAPTURE(latency.subtype);
    const Component device = PrepareDevice(latency);
    REQUIRE(SetDefaultOutputDevice(device) == Error::kNone);
    double least = INFINITY;
    for (int attempt = 0; attempt < kAttempts && least > kMostMilliseconds; ++attempt) {
      least = std::min(least, std::abs(MovieSoundLag(device)));
    }
    CHECK(least <= kMostMilliseconds);
  }
}

/// A track of a tone on one side of stereo, the other side silent: its first frames from the start, and, when `again`
/// is given, the whole tone once more from then on.
void AddToneOnSide(Movie movie, int side, int frames, int framesFirst, std::optional<TimeValue> again = {}) {
  const Samples tone = Tone(frames);
  Samples stereo(2 * tone.size());
  for (size_t i = 0; i < tone.size(); ++i) stereo[2 * i + side] = tone[i];
  const Track track =
      AddSoundTrack(movie, {.format = kSoundLittleEndian, .channels = 2, .rate = kHertz},
                    ByteView(reinterpret_cast<const uint8_t*>(stereo.data()), 2 * stereo.size()), frames);
  Must(InsertMediaIntoTrack(track, 0, 0, framesFirst, kFixedOne));
  if (again) Must(InsertMediaIntoTrack(track, *again, 0, frames, kFixedOne));
}

/// What a host does to the time base of movies that it has stopped before it sets it going again, or, while it goes,
/// to a base that has gone on over a silence since the first sound.
struct Change {
  const char* name;
  void (*act)(TimeBase base, std::span<const Movie> movies);
  bool whileGoing = false;
  Fixed rateAgain = kFixedOne;  ///< That at which a base that was stopped goes on.
};

constexpr TimeValue kMovedTo = 60;
/// Where the tones begin again, after a silence; and where the base is moved to while it goes, well before it would get
/// there by itself.
constexpr TimeValue kToneAgainAt = 3 * kDefaultMovieTimeScale;
constexpr TimeValue kMovedOnTo = kToneAgainAt + kDefaultMovieTimeScale / 2;

const Change kChanges[] = {
    {"goes on", [](TimeBase, std::span<const Movie>) {}},
    {"is moved",
     [](TimeBase base, std::span<const Movie>) { SetTimeBaseValue(base, kMovedTo, kDefaultMovieTimeScale); }},
    {"has its movies' times set",
     [](TimeBase, std::span<const Movie> movies) {
       for (const Movie movie : movies) SetMovieTimeValue(movie, kMovedTo);
     }},
    {"is moved while it goes",
     [](TimeBase base, std::span<const Movie>) { SetTimeBaseValue(base, kMovedOnTo, kDefaultMovieTimeScale); }, true},
    {"is set going the other way", [](TimeBase, std::span<const Movie>) {}, false, -kFixedOne},
};

/// In milliseconds: the right side's onset less the left's, on the first start and once the base has been stopped and
/// set going again, or moved while it went; and how much was heard once the base had been stopped and what the device
/// held had played.
struct StartsApart {
  double first;
  double again;
  double heardLate;
};

doctest::String toString(const StartsApart& apart) {
  return ("first start " + std::to_string(apart.first) + " ms, again " + std::to_string(apart.again) +
          " ms, heard late " + std::to_string(apart.heardLate) + " ms")
      .c_str();
}

/// What plays the tone heard on each side, and on which time base.
enum class Players {
  kMoviesOnBase,   ///< Two movies, on a base of its own.
  kTracksOfMovie,  ///< The two tracks of one movie, on the movie's base, which the first track's sound clock drives.
  kFollower,       ///< Two movies, the second following the base of the first, which the first's sound clock drives.
};

const char* NameOf(Players players) {
  switch (players) {
    case Players::kMoviesOnBase: return "movies";
    case Players::kTracksOfMovie: return "tracks of a movie";
    case Players::kFollower: return "a movie and its follower";
  }
  return "";
}

/// A tone heard on the left and one on the right, started together on one time base as a host does, then stopped and
/// set going again, either way, or moved while they go, and stopped once more before they are disposed of.
StartsApart PlayTogether(const Change& change, Players players) {
  constexpr DWORD kPlayed = 400;
  // What a stopped sound goes on to be heard for at most: what the device holds, and the silence behind it.
  constexpr DWORD kHeld = 750;
  // Longer than that, so that the next sound is heard after a silence.
  constexpr DWORD kStopped = 1200;
  std::vector<Movie> movies;
  for (int side = 0; side < 2; ++side) {
    if (side == 0 || players != Players::kTracksOfMovie) movies.push_back(NewEmptyMovie(kNewMovieActive));
    // Moved while it goes, the base is then on a silence after the tones' first part.
    if (change.whileGoing) {
      AddToneOnSide(movies.back(), side, 3 * kHertz, kPlayed * kHertz / 1000, kToneAgainAt);
    } else {
      AddToneOnSide(movies.back(), side, 3 * kHertz, 3 * kHertz);
    }
  }
  const Recording recording(2);
  const auto serve = [](DWORD milliseconds) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(5)) {
      MovieServiceTask(nullptr, 0);
    }
  };
  const bool ownBase = players == Players::kMoviesOnBase;
  const TimeBase base = ownBase ? MakeTimeBase() : AttachMovieTimeCallbacks(movies[0]);
  if (players == Players::kFollower) SetMovieMasterTimeBase(movies[1], base, nullptr);
  // A follower is prepared first: the base of the movie that it follows goes as that movie's rate is set.
  for (const Movie movie : std::views::reverse(movies)) {
    if (ownBase) SetMovieMasterTimeBase(movie, base, nullptr);
    PrerollMovie(movie, GetMovieTime(movie, nullptr), kFixedOne);
    SetMovieRate(movie, kFixedOne);
  }
  SetTimeBaseRate(base, kFixedOne);
  serve(kPlayed);
  DWORD restarted = 0;
  if (change.whileGoing) {
    serve(kStopped);
    restarted = timeGetTime();
    change.act(base, std::span<const Movie>(movies));
  } else {
    SetTimeBaseRate(base, 0);
    serve(kStopped / 2);
    change.act(base, std::span<const Movie>(movies));
    serve(kStopped / 2);
    restarted = timeGetTime();
    SetTimeBaseRate(base, change.rateAgain);
  }
  serve(kPlayed);
  const DWORD played = timeGetTime() - restarted;
  SetTimeBaseRate(base, 0);
  serve(kHeld + 150);
  for (const Movie movie : std::views::reverse(movies)) DisposeMovie(movie);
  if (ownBase) DestroyTimeBase(base);
  const Samples heard = recording.All();

  const Samples sides[] = {SideOf(heard, 0), SideOf(heard, 1)};
  const std::vector<size_t> left = Onsets(sides[0]);
  const std::vector<size_t> right = Onsets(sides[1]);
  if (left.size() < 2 || right.size() < 2) return {INFINITY, INFINITY, INFINITY};
  const auto milliseconds = [](double frames) { return frames * 1000.0 / kHertz; };
  const size_t late = std::min(left[1], right[1]) + (played + kHeld) * kHertz / 1000;
  // Of tone, not of the clicks that an 8-bit wave device plays as it runs dry once the sound has stopped.
  double heardLate = 0;
  for (const Samples& side : sides) {
    const std::vector<bool> tone = ToneIn(side);
    if (late < tone.size()) heardLate += milliseconds(std::count(tone.begin() + late, tone.end(), true));
  }
  return {milliseconds(double(right[0]) - double(left[0])), milliseconds(double(right[1]) - double(left[1])),
          heardLate};
}

TEST_CASE(
    "movies on one time base, a movie's tracks on its own clock, and a movie that follows one on its own clock, are "
    "heard together on every device and latency, also when the base starts again, moved or not, or the other way, and "
    "when it is moved as it goes") {
  constexpr int kAttempts = 3;
  // What a recording can tell apart.
  constexpr double kMostMilliseconds = 15;
  constexpr Latency kTogether[] = {{kDirectSoundDevice, 20},
                                   {kDirectSoundDevice, 60},
                                   {kDirectSoundDevice, 200},
                                   {kDirectSoundDevice, 500},
                                   {kWaveOutDevice, 30, 9}};
  for (const Latency& latency : kTogether) {
    for (const Change& change : kChanges) {
      for (const Players players : {Players::kMoviesOnBase, Players::kTracksOfMovie, Players::kFollower}) {
        // A movie's own base is moved as its time is set.
        if (players == Players::kTracksOfMovie && &change == &kChanges[2]) continue;
        CAPTURE(latency.subtype);
        CAPTURE(latency.milliseconds);
        CAPTURE(change.name);
        CAPTURE(NameOf(players));
        const MoviesStarted library;
        const Component device = PrepareDevice(latency);
        REQUIRE(SetDefaultOutputDevice(device) == Error::kNone);
        // A recording that the machine's load disturbed lacks onsets, and is made again; one that has them all counts.
        StartsApart apart = {INFINITY, INFINITY, INFINITY};
        for (int attempt = 0; attempt < kAttempts && !std::isfinite(apart.first); ++attempt) {
          apart = PlayTogether(change, players);
          MESSAGE(std::string(latency.subtype == kWaveOutDevice ? "waveOut " : "DirectSound "), latency.milliseconds,
                  " ms, ", std::string(NameOf(players)), ", the base ", std::string(change.name), ": ", apart);
        }
        CHECK(std::abs(apart.first) <= kMostMilliseconds);
        CHECK(std::abs(apart.again) <= kMostMilliseconds);
        CHECK(apart.heardLate == 0);
      }
    }
  }
}

/// Plays a short sound to its end, and only then returns.
void PlayToEnd(TimeCallback, Word played) {
  const Handle resource = AllocateClearedHandle(1042);
  int16_t headerSize = 0;
  SetUpSoundHeader(resource, 1, SoundCapture::kRate, 8, kSoundNotCompressed, kMiddleC, 1000, &headerSize);
  *FromWords<Error*>(played) = PlaySoundResource(nullptr, resource, false);
  ReleaseHandle(resource);
}

TEST_CASE_FIXTURE(MoviesStarted, "a time callback that waits for its sound to end is not kept waiting by the start") {
  // The callbacks that a base's start makes due hold back the sound they start until all have run.
  const TimeBase base = MakeTimeBase();
  const TimeCallback callback = MakeTimeCallback(base, kCallbackAtTime | kCallbackInterrupt);
  Error played = Error::kBadParameter;
  Must(ScheduleTimeCallback(callback, PlayToEnd, ToWords(&played), kTriggerForwards, 0, kDefaultMovieTimeScale));
  SetTimeBaseRate(base, kFixedOne);
  CHECK(played == Error::kNone);
  DisposeTimeCallback(callback);
  DestroyTimeBase(base);
}

/// A question that a host asks of a channel again and again, and whether it has been answered as the host waits for.
struct AskingAfterSound {
  bool (*answered)(SoundChannel* channel);
  std::atomic<bool> calledBack = false;  ///< By the channel, behind the sound.
  bool sawAnswer = false;
  std::atomic<bool> done = false;
};

void NoteCalledBack(SoundChannel* channel, SoundCommand*) {
  FromWords<AskingAfterSound*>(channel->user)->calledBack = true;
}

/// Plays a short sound on a channel of its own, with a callback behind it, and asks after it until it is answered, for
/// five seconds at most.
void PlayAndAsk(TimeCallback, Word asking) {
  auto& ask = *FromWords<AskingAfterSound*>(asking);
  SoundChannel* channel = nullptr;
  REQUIRE(SoundChannelCreate(&channel, kSampledSoundSynthesizer, 0, NoteCalledBack) == Error::kNone);
  channel->user = asking;
  TestSound sound(Samples(kHertz / 20, 1000));
  REQUIRE(QueueCommand(channel, kPlayBufferCommand, 0, &sound.header) == Error::kNone);
  REQUIRE(QueueCommand(channel, kCallbackCommand, 0, 0) == Error::kNone);
  for (const DWORD start = GetTickCount(); !ask.sawAnswer && GetTickCount() - start < 5000; Sleep(5)) {
    ask.sawAnswer = ask.answered(channel);
  }
  SoundChannelDispose(channel, true);
  ask.done = true;
}

TEST_CASE_FIXTURE(MoviesStarted, "a time callback that asks after the sound it plays sees it start and end") {
  // Each question of a channel or a device whose answer tells whether the sound has started. The others need not start
  // what the callback holds. A wait that the sound manager cannot see has the sound started all the same, if later.
  const struct {
    const char* name;
    bool (*answered)(SoundChannel* channel);
  } questions[] = {
      {"until the channel has played it",
       [](SoundChannel* channel) {
         SoundChannelStatus status = {};
         REQUIRE(GetSoundChannelStatus(channel, sizeof status, &status) == Error::kNone);
         return !status.playing;
       }},
      {"until the channel's device plays",
       [](SoundChannel* channel) {
         int16_t busy = 0;
         REQUIRE(GetChannelInfo(channel, kSoundInfoHardwareBusy, &busy) == Error::kNone);
         return busy != 0;
       }},
      {"until the default device plays, asked of the device",
       [](SoundChannel*) {
         int16_t busy = 0;
         REQUIRE(GetOutputDeviceInfo(Component::kNone, kSoundInfoHardwareBusy, &busy) == Error::kNone);
         return busy != 0;
       }},
      {"until the channel calls back behind it",
       [](SoundChannel* channel) { return FromWords<AskingAfterSound*>(channel->user)->calledBack.load(); }},
  };
  // The callback runs in the base's start, on the host's thread, or later on the timer's.
  const struct {
    const char* name;
    TimeValue time;
  } firings[] = {{"as the base starts", 0}, {"later", kDefaultMovieTimeScale / 10}};
  AskingAfterSound ask;
  TimeValue firesAt = 0;
  for (const auto& question : questions) {
    for (const auto& firing : firings) {
      SUBCASE((std::string(question.name) + ", fired " + firing.name).c_str()) {
        ask.answered = question.answered;
        firesAt = firing.time;
      }
    }
  }
  // The callbacks that a base's start makes due hold back the sound they start until all have run.
  const TimeBase base = MakeTimeBase();
  const TimeCallback callback = MakeTimeCallback(base, kCallbackAtTime | kCallbackInterrupt);
  Must(ScheduleTimeCallback(callback, PlayAndAsk, ToWords(&ask), kTriggerForwards, firesAt, kDefaultMovieTimeScale));
  SetTimeBaseRate(base, kFixedOne);
  REQUIRE(Eventually([&] { return ask.done.load(); }));
  CHECK(ask.sawAnswer);
  DisposeTimeCallback(callback);
  DestroyTimeBase(base);
}

TEST_CASE_FIXTURE(Started,
                  "the default device takes a volume that was set before it was opened, and refuses a bad format") {
  uint32_t volume = 0;
  for (const uint32_t wanted : {0x00400100u, kFullOutputVolume}) {
    CHECK(SetHardwareVolume(wanted) == Error::kNone);
    CHECK(GetHardwareVolume(&volume) == Error::kNone);
    CHECK(volume == wanted);
  }
  CHECK(SetOutputDeviceInfo(Component::kNone, kSoundInfoSampleSize, 12) == Error::kBadSampleSize);
}

TEST_CASE_FIXTURE(Started, "each device says that it has an options dialog, whether or not a channel is open on it") {
  for (const FourCc subtype : {kDirectSoundDevice, kWaveOutDevice}) {
    CAPTURE(subtype);
    const ComponentKey key = {kSoundOutputDeviceType, subtype};
    const Component device = NextMatchingComponent(Component::kNone, &key);
    REQUIRE(device != Component::kNone);
    SoundChannel* channel = nullptr;
    for (const bool open : {false, true}) {
      CAPTURE(open);
      if (open) REQUIRE(SoundChannelCreate(&channel, kSampledSoundOnDevice, ToWords(device), nullptr) == Error::kNone);
      int16_t has = 0;
      CHECK(GetOutputDeviceInfo(device, kSoundInfoOptionsDialog, &has) == Error::kNone);
      CHECK(has == 1);
    }
    SoundChannelDispose(channel, true);
  }
}

TEST_CASE("the chosen device is the default again after a restart") {
  const ComponentKey key = {kSoundOutputDeviceType, kWaveOutDevice};
  for (const bool restarted : {false, true}) {
    const Started library;
    const Component waveOut = NextMatchingComponent(Component::kNone, &key);
    Component device = Component::kNone;
    if (!restarted) CHECK(SetDefaultOutputDevice(waveOut) == Error::kNone);
    CHECK(GetDefaultOutputDevice(&device) == Error::kNone);
    CHECK(device == waveOut);
  }
}

/// A movie of a tone of that many frames.
Movie ToneMovie(int frames) {
  const Samples tone = Tone(frames);
  const Movie movie = NewEmptyMovie(kNewMovieActive);
  const Track track =
      AddSoundTrack(movie, {.format = kSoundLittleEndian, .rate = kHertz},
                    ByteView(reinterpret_cast<const uint8_t*>(tone.data()), 2 * tone.size()), tone.size());
  Must(InsertMediaIntoTrack(track, 0, 0, tone.size(), kFixedOne));
  return movie;
}

/// Long enough past its time that a movie which plays too slowly still ends.
constexpr DWORD kGiveUpAfter = 3000;

/// In milliseconds: the wall time from starting a movie to its end, and from when its time first left where it began
/// (a movie with sound begins only once its device has started, however long that takes), against the movie time that
/// it played meanwhile.
struct Paced {
  DWORD sinceStart;
  DWORD sinceMoved;
  DWORD played;

  /// Never faster than its time, and from its first move in step with it.
  bool KeepsTime(DWORD duration) const {
    // The clock and the end are each seen a little late.
    constexpr int kTolerance = 20;
    return sinceStart >= duration && played + kTolerance >= duration &&
           std::abs(static_cast<int>(sinceMoved) - static_cast<int>(played)) <= kTolerance;
  }
};

doctest::String toString(const Paced& paced) {
  return ("played " + std::to_string(paced.played) + " ms of the movie in " + std::to_string(paced.sinceMoved) +
          " ms, " + std::to_string(paced.sinceStart) + " ms after it was started")
      .c_str();
}

/// Watches a movie from before it is started.
class Pace {
 public:
  explicit Pace(Movie movie) : movie_(movie), begin_(GetMovieTime(movie, nullptr)), started_(timeGetTime()) {}

  /// Called after each turn.
  void Turned() {
    const TimeValue time = last_ = GetMovieTime(movie_, nullptr);
    if (!moved_ && time != begin_) {
      moved_ = timeGetTime();
      movedFrom_ = time;
    }
  }

  /// Long enough past its time that a movie which plays too slowly still ends.
  bool Overdue() const { return timeGetTime() - started_ > 3000; }

  Paced Result() const {
    const DWORD now = timeGetTime();
    const TimeValue played = moved_ ? last_ - movedFrom_ : 0;
    return {now - started_, moved_ ? now - moved_ : 0, static_cast<DWORD>(played * 1000 / GetMovieTimeScale(movie_))};
  }

 private:
  Movie movie_;
  TimeValue begin_;
  DWORD started_;
  DWORD moved_ = 0;
  TimeValue movedFrom_ = 0;
  TimeValue last_ = 0;
};

Flag TurnedInPreview(Word pace) {
  reinterpret_cast<Pace*>(pace)->Turned();
  return reinterpret_cast<Pace*>(pace)->Overdue();
}

TEST_CASE_FIXTURE(MoviesStarted, "a movie with sound keeps real time when its host turns it without a pause") {
  // Such a host reads the sound's clock hundreds of times a millisecond.
  constexpr DWORD kMovieMilliseconds = 2000;
  constexpr TimeValue kPreviewStart = kDefaultMovieTimeScale / 2;
  constexpr DWORD kPreviewMilliseconds = 1000;
  for (const Latency& latency : {kDirectSound, kWaveOut}) {
    CAPTURE(latency.subtype);
    REQUIRE(SetDefaultOutputDevice(PrepareDevice(latency)) == Error::kNone);
    const Movie movie = ToneMovie(kMovieMilliseconds * kHertz / 1000);
    Pace pace(movie);
    StartMovie(movie);
    while (!IsMovieDone(movie) && !pace.Overdue()) {
      MovieServiceTask(movie, 0);
      pace.Turned();
    }
    const Paced served = pace.Result();
    CHECK_MESSAGE(served.KeepsTime(kMovieMilliseconds), served);

    // The preview gives the movie its turns itself.
    SetMoviePreviewTime(movie, kPreviewStart, kPreviewMilliseconds * kDefaultMovieTimeScale / 1000);
    SetMovieTimeValue(movie, kPreviewStart);
    Pace preview(movie);
    PlayMoviePreview(movie, TurnedInPreview, reinterpret_cast<Word>(&preview));
    const Paced previewed = preview.Result();
    CHECK_MESSAGE(previewed.KeepsTime(kPreviewMilliseconds), previewed);
    DisposeMovie(movie);
  }
}

TEST_CASE_FIXTURE(Started, "a resource plays to its end on a channel of its own") {
  const Handle resource = AllocateClearedHandle(1042);
  int16_t headerSize = 0;
  SetUpSoundHeader(resource, 1, SoundCapture::kRate, 8, kSoundNotCompressed, kMiddleC, 1000, &headerSize);
  CHECK(PlaySoundResource(nullptr, resource, false) == Error::kNone);
  SoundManagerStatus status;
  QueryManagerInfo(sizeof status, &status);
  CHECK(+status.channelCount == 0);
}

TEST_CASE("stopping the library closes a device that is still playing") {
  for (int run = 0; run < 2; ++run) {
    const Started library;
    SoundChannel* channel = nullptr;
    REQUIRE(SoundChannelCreate(&channel, kSquareWaveSynthesizer, 0, nullptr) == Error::kNone);
    CHECK(QueueCommand(channel, kNoteCommand, 0, kMiddleC) == Error::kNone);
    SoundManagerStatus status;
    QueryManagerInfo(sizeof status, &status);
    CHECK(+status.channelCount == 1);
  }
}

}  // namespace
}  // namespace hvml

#include <optional>

#include "components/sound_handler/fixture.h"
#include "harness/temp_files.h"
#include "harness/worlds.h"
#include "hvml/atom_containers.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/movie_controller.h"
#include "hvml/track_inputs.h"

namespace hvml {
namespace {

/// The sound feature, and the bits that the library answers for it: stereo and 16-bit output among them.
constexpr FourCc kSoundFeature = "snd "_cc;
constexpr int32_t kUsualSoundFeatures = 0x1DBF;

Samples operator+(Samples first, const Samples& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

/// Tells only of the first difference.
void CheckSound(const Samples& heard, const Samples& wanted, int tolerance = 0) {
  REQUIRE(heard.size() == wanted.size());
  const auto [is, should] =
      std::ranges::mismatch(heard, wanted, [=](int a, int b) { return std::abs(a - b) <= tolerance; });
  if (is != heard.end()) FAIL_CHECK("frame ", is - heard.begin(), " is ", *is, ", not ", *should);
}

Samples Silence(TimeValue duration) { return Samples(duration * kFramesPerUnit); }

TEST_CASE_FIXTURE(SoundStage, "a sound longer than the schedule is heard whole, once") {
  AddRamp(3000);
  Start();
  CheckSound(Hear(3024), Ramp(0, 3000) + Silence(24));
  CHECK(IsMovieDone(movie));
  CHECK(GetMovieStatus(movie, nullptr) == 0);
}

TEST_CASE_FIXTURE(SoundStage, "edits follow each other without a gap, in both directions") {
  const Track track = AddRampMedia(movie, 1200);
  Insert(track, 700, 1000);
  Insert(track, 13, 200);
  Insert(track, 150, 263);
  Start();
  CheckSound(Hear(600), Ramp(700, 1000) + Ramp(13, 200) + Ramp(150, 263));

  SetMovieRate(movie, 0);
  SetMovieRate(movie, -kFixedOne);
  CheckSound(Hear(600), Ramp(263, 150) + Ramp(200, 13) + Ramp(1000, 700));
}

TEST_CASE_FIXTURE(SoundStage, "an empty edit is silent") {
  const Track track = AddRampMedia(movie, 600);
  Insert(track, 0, 120);
  Insert(track, 300, 420, 1920);
  Start();
  CheckSound(Hear(240), Ramp(0, 120) + Silence(120));
  ManualClock::now = 1920;
  CheckSound(Hear(120), Ramp(300, 420));
}

/// A clock of the host's that stands until the host moves it, and leaves its callbacks to one that fires each only at
/// its very time.
struct SteppedClock : DerivedStorage {
  static Error Open(ComponentInstance self) {
    SteppedClock* clock = NewStorage<SteppedClock>(self);
    return clock ? clock->OpenDelegate(kClockComponentType, kCodecClock) : Error::kOutOfMemory;
  }
};

constexpr ComponentRow<SteppedClock> kSteppedClockRows[] = {
    Serves<ComponentOpen, SteppedClock::Open>,
    Serves<ComponentClose, CloseStorage<SteppedClock>>,
    Serves<ClockReadTime, ManualClock::ReadTime>,
};

TEST_CASE_FIXTURE(SoundStage, "a sound that a clock of the host's has passed is heard from where the movie is") {
  const Track track = AddRampMedia(movie, 600);
  Insert(track, 0, 120);
  Insert(track, 300, 420, 1930);
  ManualClock::now = 0;
  Component clock = ComponentId::kNone;
  SUBCASE("a clock that fires callbacks only at their very times, and so never this one's") {
    clock = RegisterTestComponent<kSteppedClockRows>(kClockComponentType, "step"_cc);
  }
  SUBCASE("a clock that fires a callback whose time it has passed, late") { clock = ManualClock::Register(); }
  Must(SetMovieMasterClock(movie, clock, nullptr));
  SetMovieRate(movie, kFixedOne);
  CheckSound(Hear(120), Ramp(0, 120));
  CheckSound(Hear(1776), Silence(1776));
  // Moved on past where the sound begins, which its callback therefore never hears of.
  ManualClock::now = 1960;
  CheckSound(Hear(60), Ramp(330, 390), kFramesPerUnit);
}

TEST_CASE_FIXTURE(SoundStage, "sound follows jumps, pauses and turns") {
  AddRamp(3000);
  Start();
  CheckSound(Hear(120), Ramp(0, 120));
  SetMovieTimeValue(movie, 2400);
  CheckSound(Hear(120), Ramp(2400, 2520), kFramesPerUnit);
  SetMovieTimeValue(movie, 301);
  CheckSound(Hear(120), Ramp(301, 421), kFramesPerUnit);

  SetMovieRate(movie, 0);
  CHECK(capture.Pull(kStepFrames) == Samples(2 * kStepFrames));
  SetMovieRate(movie, kFixedOne);
  CheckSound(Hear(120), Ramp(421, 541));
  SetMovieRate(movie, -kFixedOne);
  CheckSound(Hear(240), Ramp(541, 301));
}

TEST_CASE_FIXTURE(SoundStage, "a loop repeats the sound, also after a jump") {
  TimeValue duration = 240;
  SUBCASE("shorter than the schedule") {}
  SUBCASE("longer") { duration = 1560; }
  AddRamp(duration);
  SetTimeBaseFlags(AttachMovieTimeCallbacks(movie), kTimeBaseLoops);
  SetMovieMediaFlags(movie, kPlayHintLooping, kPlayHintLooping);
  Start();
  CheckSound(Hear(duration), Ramp(0, duration));
  // A time base wraps only once it is past its end.
  ++ManualClock::now;
  CheckSound(Hear(duration - kStep), Ramp(1, duration + 1 - kStep), kFramesPerUnit);
  Hear(kStep);
  CheckSound(Hear(24), Ramp(1, 25), kFramesPerUnit);
  SetMovieTimeValue(movie, 120);
  CheckSound(Hear(96), Ramp(120, 216), kFramesPerUnit);
}

TEST_CASE_FIXTURE(SoundStage, "at rate 2 every second frame is heard") {
  AddRamp(1500);
  TimeValue from = 0;
  SUBCASE("from the start") { Start(2 * kFixedOne); }
  SUBCASE("from the middle of a chunk") {
    Start();
    Hear(from = 60);
    SetMovieRate(movie, 2 * kFixedOne);
  }
  Samples wanted;
  for (int32_t frame = 0; frame < 600 * kFramesPerUnit; ++frame)
    wanted.push_back(RampAt(from * kFramesPerUnit + 2 * frame));
  CheckSound(Hear(600), wanted, 2);
}

TEST_CASE_FIXTURE(SoundStage, "a movie plays from its file, with the balance that was saved") {
  TempFolder folder;
  const FileSpec spec = folder.File("sound.mov").spec;
  FileRefNum file = 0;
  DisposeMovie(movie);
  Must(CreateMovieFile(&spec, 0, 0, kCreateDeletingExisting, &file, &movie));
  Must(media_handler::SetBalance(GetMediaHandler(GetTrackMedia(AddRamp(2400))), -128));
  int16_t id = 0;
  Must(AddMovieResource(movie, file, &id, nullptr));
  DisposeMovie(movie);
  Must(NewMovieFromFile(&movie, file, &id, nullptr, kNewMovieActive, nullptr));
  Must(CloseMovieFile(file));

  Start();
  // The test's clock outruns the reads' deadlines, which are in real time.
  ComponentInstance reader = ComponentId::kNone;
  Must(media_handler::GetDataHandler(GetMediaHandler(GetTrackMedia(GetMovieIndexedTrack(movie, 1))), 1, &reader));
  Samples heard;
  for (int part = 0; part < 10; ++part) {
    heard = heard + Pass(240);
    data_handler::FinishRead(reader, nullptr, false);
  }
  CheckSound(SideOf(heard, 0), Ramp(0, 2400));
  CheckSound(SideOf(heard, 1), Silence(2400));
  DisposeMovie(std::exchange(movie, NewEmptyMovie(0)));
}

TEST_CASE_FIXTURE(SoundStage, "each format is played as it is meant") {
  const struct {
    SoundFormat format;
    std::vector<uint8_t> frame;
    int16_t left;
    int16_t right;
    int32_t features = kUsualSoundFeatures;
  } cases[] = {
      {{kSoundRaw, 1, 8}, {0xC0}, 0x4000, 0x4000},
      {{kSoundBigEndian, 2, 8}, {0x40, 0xE0}, 0x4000, -0x2000},
      {{kSoundLittleEndian, 2, 16}, {0x00, 0x12, 0x00, 0x34}, 0x1200, 0x3400},
      {{kSoundMuLaw, 1, 16}, {0x80}, 32124, 32124},
      {{kSoundBigEndian, 2, 16}, {0x40, 0x00, 0x20, 0x00}, 0x3000, 0x3000, 0},
  };
  for (const auto& [format, frame, left, right, features] : cases) {
    CAPTURE(left);
    ReplaceSelectorValue(kSoundFeature, features);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 240 * kFramesPerUnit; ++i) bytes.insert(bytes.end(), frame.begin(), frame.end());
    Insert(AddSoundTrack(movie, format, bytes, 240 * kFramesPerUnit), 0, 240);
    Start();
    const Samples heard = Pass(240);
    CheckSound(SideOf(heard, 0), Samples(heard.size() / 2, left), 0xFF);
    CheckSound(SideOf(heard, 1), Samples(heard.size() / 2, right), 0xFF);
    DisposeMovie(std::exchange(movie, NewEmptyMovie(kNewMovieActive)));
  }
}

TEST_CASE_FIXTURE(SoundStage, "a track whose sound cannot be played answers why, and the other tracks play on") {
  constexpr TimeValue kDuration = 240;
  const struct {
    SoundFormat format;
    SoundRate described;
    Error answer;
  } cases[] = {
      {{kSoundBigEndian, 1, 3}, kSampleRate << 16, Error::kBadSampleSize},
      {{kSoundLittleEndian, 1, 12}, kSampleRate << 16, Error::kBadSampleSize},
      {{kSoundBigEndian, 2, 24}, kSampleRate << 16, Error::kBadSampleSize},
      {{kSoundBigEndian, 1, 16}, 0, Error::kBadParameter},
      // Laid out by the description, but with nothing to decode it.
      {{"zzzz"_cc, 1, 16}, kSampleRate << 16, Error::kBadSoundCompression},
  };
  for (const auto& [format, described, answer] : cases) {
    CAPTURE(format.bits);
    CAPTURE(described);
    const Track played = AddRamp(kDuration);
    const int32_t frames = kDuration * kFramesPerUnit;
    const Track refused = AddSoundTrack(movie, format, Bytes(frames * format.channels * 3, 0x40), frames);
    const Media media = GetTrackMedia(refused);
    const OwnedHandle description(AllocateHandle(0));
    Must(GetMediaSampleDescription(media, 1, description.Get()));
    if (format.format == "zzzz"_cc) {
      ResizeHandle(description.Get(), sizeof(SoundSampleDescription));
      auto& stated = *description.Get().Data<SoundSampleDescription>();
      stated.header.size = sizeof stated;
      stated.version = 1;
      std::tie(stated.samplesPerPacket, stated.bytesPerPacket, stated.bytesPerFrame, stated.bytesPerSample) =
          std::tuple(1, 2, 2, 2);
    }
    description.Get().Data<SoundSampleDescription>()->sampleRate = described;
    Must(SetMediaSampleDescription(media, 1, description.Get()));
    Insert(refused, 0, kDuration);
    GetAndClearMediaError();
    Start();
    const Samples heard = Hear(kDuration);
    // As the last service left it.
    CHECK(GetAndClearMediaError() == answer);
    CheckSound(heard, Ramp(0, kDuration));
    CHECK(GetTrackStatus(refused) == Widen(answer));
    CHECK(GetTrackStatus(played) == 0);
    CHECK(GetMovieStatus(movie, nullptr) == Widen(answer));
    DisposeMovie(std::exchange(movie, NewEmptyMovie(kNewMovieActive)));
  }
}

/// A ramp, sound in a format that nothing decodes, and the ramp again, in one track.
TEST_CASE_FIXTURE(SoundStage, "sound that follows sound which the channel refuses is heard at its own time") {
  constexpr TimeValue kRefusedFrom = 120;
  constexpr TimeValue kRefusedTo = 360;
  constexpr TimeValue kDuration = 600;
  const Track track = AddRampMedia(movie, kRefusedFrom);
  const Media media = GetTrackMedia(track);
  const auto add = [&](const SoundSampleDescription& sound, ByteView bytes) {
    OwnedHandle description;
    OwnedHandle data;
    Must(HandleFromBytes(&sound, description.Out(), sound.header.size));
    Must(HandleFromBytes(bytes.data(), data.Out(), bytes.size()));
    const int32_t frames = static_cast<int32_t>(bytes.size() / 2);
    Must(BeginMediaEditing(media));
    for (int32_t first = 0; first < frames; first += kChunkFrames) {
      const int32_t count = std::min(kChunkFrames, frames - first);
      Must(AddMediaSample(media, data.Get(), 2 * first, 2 * count, 1, description.Get(), count, 0, nullptr));
    }
    Must(EndMediaEditing(media));
  };
  SoundSampleDescription sound = {.header = {sizeof(SoundSampleDescription), "zzzz"_cc},
                                  .version = 1,
                                  .channelCount = 1,
                                  .sampleSize = 16,
                                  .sampleRate = static_cast<uint32_t>(kSampleRate) << 16,
                                  .samplesPerPacket = 1,
                                  .bytesPerPacket = 2,
                                  .bytesPerFrame = 2,
                                  .bytesPerSample = 2};
  add(sound, Bytes((kRefusedTo - kRefusedFrom) * kFramesPerUnit * 2, 0x40));
  Samples ramp = Ramp(kRefusedTo, kDuration);
  for (int16_t& sample : ramp) sample = ByteSwapped(sample);
  sound = {.header = {offsetof(SoundSampleDescription, samplesPerPacket), kSoundBigEndian},
           .channelCount = 1,
           .sampleSize = 16,
           .sampleRate = static_cast<uint32_t>(kSampleRate) << 16};
  add(sound, ByteView(reinterpret_cast<uint8_t*>(ramp.data()), 2 * ramp.size()));
  Insert(track, 0, kDuration);
  const Samples wanted = Ramp(0, kRefusedFrom) + Silence(kRefusedTo - kRefusedFrom) + Ramp(kRefusedTo, kDuration);
  SUBCASE("on a clock of the host's") {
    Start();
    CheckSound(Hear(kDuration), wanted);
  }
  SUBCASE("on the channel's clock") {
    ComponentInstance clock = ComponentId::kNone;
    Must(media_handler::GetSoundClock(GetMediaHandler(media), &clock));
    REQUIRE(GetTimeBaseMasterClock(AttachMovieTimeCallbacks(movie)) == clock);
    capture.Pull(kStepFrames);
    StartMovie(movie);
    // Pulled as a device would be, in real time: the sound clock goes on by what is pulled.
    Samples heard;
    int64_t pulled = 0;
    const DWORD began = GetTickCount();
    while (GetMovieTime(movie, nullptr) < kDuration) {
      REQUIRE(GetTickCount() - began < 4 * kDuration * 1000 / kDefaultMovieTimeScale);
      MovieServiceTask(movie, 0);
      for (; pulled <= int64_t{GetTickCount() - began} * kSampleRate / 1000; pulled += kStepFrames) {
        const Samples block = capture.Pull(kStepFrames);
        heard.insert(heard.end(), block.begin(), block.end());
      }
      Sleep(2);
    }
    // The first sound may start a little late, and the clock tells the next one's time only to within a block or so;
    // the refused sound before it takes none of that time.
    const Samples left = SideOf(heard, 0);
    const auto first = std::ranges::find_if(left, [](int16_t sample) { return sample != 0; });
    REQUIRE(first != left.end());
    const int32_t late = *first - 1;
    const int32_t refusedFrom = kRefusedFrom * kFramesPerUnit;
    const int32_t refusedTo = kRefusedTo * kFramesPerUnit;
    REQUIRE(late < refusedFrom);
    REQUIRE(left.end() - first > refusedTo - late);
    const Samples before = Ramp(0, kRefusedFrom);
    CheckSound(Samples(first, first + refusedFrom - late), Samples(before.begin() + late, before.end()));
    const auto second =
        std::find_if(first + refusedFrom - late, left.end(), [](int16_t sample) { return sample != 0; });
    REQUIRE(second != left.end());
    CHECK(std::abs((second - first) - (refusedTo - late)) <= 2 * kStepFrames);
    CHECK(*second == RampAt(refusedTo));
  }
  CHECK(GetTrackStatus(track) == Widen(Error::kBadSoundCompression));
}

TEST_CASE_FIXTURE(SoundStage, "volume, balance and inputs scale the sides") {
  const std::vector<uint8_t> bytes(2 * 600 * kFramesPerUnit, 0x40);
  const Track track = AddSoundTrack(movie, {}, bytes, 600 * kFramesPerUnit);
  Insert(track, 0, 600);
  const ComponentInstance handler = GetMediaHandler(GetTrackMedia(track));
  const auto sides = [&] {
    const Samples heard = Pass(kStep);
    return Samples(heard.end() - 2, heard.end());
  };
  Start();
  Must(media_handler::SetBalance(handler, -64));
  CHECK(media_handler::SetBalance(handler, 129) == Error::kBadParameter);
  CHECK(sides() == Samples{0x4040, 0x2020});
  SetTrackVolume(track, 128);
  CHECK(sides() == Samples{0x2020, 0x1010});

  AtomContainer map = nullptr;
  Must(AtomContainerCreate(&map));
  for (const InputType type : {InputType::kVolume, InputType::kBalance}) {
    const uint32_t stored = ByteSwapped(static_cast<uint32_t>(type));
    AtomRef input = 0;
    Must(InsertChildAtom(map, kRootAtom, kInputAtom, static_cast<int32_t>(type), 0, 0, nullptr, &input));
    Must(InsertChildAtom(map, input, kInputTypeAtom, 1, 0, sizeof stored, &stored, nullptr));
  }
  Must(media_handler::SetInputMap(handler, map));
  const auto feed = [&](InputType type, int16_t value, int32_t size = 2) {
    return media_handler::SetSourceSample(handler, static_cast<int32_t>(type), 1, nullptr, &value, size, nullptr, 0, 0);
  };
  Must(feed(InputType::kVolume, 128));
  Must(feed(InputType::kBalance, 128));
  CHECK(feed(InputType::kVolume, 0, 1) == Error::kBadParameter);
  CHECK(sides() == Samples{0, 0x1010});
  Must(media_handler::TrackReferencesChanged(handler));
  CHECK(sides() == Samples{0x2020, 0x1010});
}

TEST_CASE_FIXTURE(SoundStage, "the channel's clock drives the movie, and is replaced when the track goes") {
  const Track track = AddRamp(60'000);
  const TimeBase base = AttachMovieTimeCallbacks(movie);
  ComponentInstance clock = ComponentId::kNone;
  Must(media_handler::GetSoundClock(GetMediaHandler(GetTrackMedia(track)), &clock));
  REQUIRE(clock != ComponentId::kNone);
  CHECK(GetTimeBaseMasterClock(base) == clock);

  Fixed rate = kFixedOne;
  SUBCASE("at rate 1") {}
  SUBCASE("at rate 2") { rate *= 2; }
  capture.Pull(kStepFrames);
  SetMovieRate(movie, rate);
  CHECK(Eventually([&] {
    MovieServiceTask(movie, 0);
    return PullStep().back() != 0 && GetMovieTime(movie, nullptr) > 0;
  }));

  SetMovieActive(movie, false);
  CHECK(capture.IsOpen());
  DeleteMovieTrack(track);
  CHECK(GetTimeBaseMasterClock(base) != clock);
  CHECK(!capture.IsOpen());
}

TEST_CASE_FIXTURE(MoviesStarted, "on the channel's clock each frame is drawn within one frame of the sound heard") {
  SoundCapture capture{kSampleRate << 16, kStepFrames};
  capture.MakeDefault();
  TestWorld world(PixelFormat::kArgb, kNumberedBox);
  constexpr int kFrames = 75;
  constexpr TimeValue kDuration = kFrames * kFrameDuration;
  const NumberedMovie movie({.count = kFrames});
  Insert(AddRampMedia(movie, kDuration), 0, kDuration);
  movie.DrawInto(world.port);
  ComponentInstance clock = ComponentId::kNone;
  Must(media_handler::GetSoundClock(movie.HandlerAt(2), &clock));
  REQUIRE(GetTimeBaseMasterClock(AttachMovieTimeCallbacks(movie)) == clock);

  capture.Pull(kStepFrames);
  StartMovie(movie);
  // Like a device, the capture is pulled as its clock runs, and keeps at most a block ahead of it.
  int64_t pulled = 0;
  int16_t heard = 0;
  int compared = 0;
  int worst = 0;
  for (const DWORD start = GetTickCount(); GetMovieTime(movie, nullptr) < kDuration; Sleep(2)) {
    REQUIRE(GetTickCount() - start < 4 * kDuration * 1000 / kDefaultMovieTimeScale);
    for (; pulled <= int64_t{GetMovieTime(movie, nullptr)} * kFramesPerUnit; pulled += kStepFrames) {
      heard = capture.Pull(kStepFrames).back();
    }
    movie.Serve();
    const int drawn = FrameNumberIn(world);
    // The ramp tells which frame of the sound was given last, and so which picture goes with it.
    if (heard == 0 || drawn == kNoFrame) continue;
    const int sounding = (heard - 1) / (kFrameDuration * kFramesPerUnit);
    worst = std::max(worst, std::abs(drawn - sounding));
    ++compared;
  }
  CHECK(compared > kFrames);
  CHECK(worst <= 1);
}

TEST_CASE_FIXTURE(MoviesStarted, "on the channel's clock a movie whose first turn comes late is heard from its start") {
  SoundCapture capture{kSampleRate << 16, kStepFrames};
  capture.MakeDefault();
  // Held back, the movie waits on its first frame until its first sound can be heard. A controller draws that frame
  // between the preroll and the start.
  enum class Start { kAtOnce, kDrawnFirst, kByController };
  struct Way {
    const char* name;
    uint32_t unheardMilliseconds;
    Start start;
  };
  Way way = {};
  for (const Way& each : {
           Way{"set going at once on a device that holds nothing back", 0, Start::kAtOnce},
           Way{"set going at once on a device that still holds what it took last", 20, Start::kAtOnce},
           Way{"drawn at rest first on a device that holds nothing back", 0, Start::kDrawnFirst},
           Way{"drawn at rest first on a device that still holds what it took last", 20, Start::kDrawnFirst},
           Way{"started by a controller's play action", 0, Start::kByController},
       }) {
    SUBCASE(each.name) { way = each; }
  }
  capture.HoldUnheard(way.unheardMilliseconds);
  TestWorld world(PixelFormat::kArgb, kNumberedBox);
  constexpr TimeValue kDuration = 30 * kFrameDuration;
  const NumberedMovie movie({.count = 30});
  Insert(AddRampMedia(movie, kDuration), 0, kDuration);
  movie.DrawInto(world.port);
  ComponentInstance clock = ComponentId::kNone;
  Must(media_handler::GetSoundClock(movie.HandlerAt(2), &clock));
  REQUIRE(GetTimeBaseMasterClock(AttachMovieTimeCallbacks(movie)) == clock);

  struct Controller {
    ComponentInstance instance = ComponentId::kNone;
    ~Controller() {
      if (instance != ComponentId::kNone) DisposeMovieController(instance);
    }
  } controller;
  if (way.start == Start::kByController) {
    Rect box = {};
    GetMovieBox(movie, &box);
    controller.instance = NewMovieController(movie, &box, kNewControllerTopLeft);
    REQUIRE(controller.instance != ComponentId::kNone);
  }

  capture.Pull(kStepFrames);
  // Prepared at rest for the rate it will play at, and only then set going.
  if (way.start == Start::kByController) {
    movie_controller::PerformAction(controller.instance, ControllerAction::kPrerollAndPlay, kAtPreferredRate);
  } else {
    Must(PrerollMovie(movie, 0, kFixedOne));
    if (way.start == Start::kDrawnFirst) MovieRedraw(movie, 0, nullptr);
    SetMovieRate(movie, kFixedOne);
  }

  // Pulled as a device would be, in real time and at most a block ahead: the start is the timer's to make.
  Samples heard;
  int64_t pulled = 0;
  // The movie's time when the block that begins its sound was taken, and how late this stand-in for a device took it:
  // on a busy machine its thread can be kept waiting while the clock goes on.
  std::optional<TimeValue> whenFirstGiven;
  int64_t lateMilliseconds = 0;
  const DWORD began = GetTickCount();
  const auto hearFor = [&](DWORD milliseconds, bool served) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(2)) {
      if (served) movie.Serve();
      for (; pulled <= int64_t{GetTickCount() - began} * kSampleRate / 1000; pulled += kStepFrames) {
        const TimeValue time = GetMovieTime(movie, nullptr);
        const Samples block = capture.Pull(kStepFrames);
        if (!whenFirstGiven && std::ranges::any_of(block, [](int16_t sample) { return sample != 0; })) {
          whenFirstGiven = time;
          lateMilliseconds = std::max<int64_t>(0, int64_t{GetTickCount() - began} - pulled * 1000 / kSampleRate);
        }
        heard.insert(heard.end(), block.begin(), block.end());
      }
    }
  };
  hearFor(150, false);
  hearFor(300, true);
  // The picture keeps up with the sound: what a turn draws lies between the times read around it.
  const TimeValue before = GetMovieTime(movie, nullptr);
  movie.Serve();
  const int drawn = FrameNumberIn(world);
  const TimeValue reached = GetMovieTime(movie, nullptr);

  const Samples left = SideOf(heard, 0);
  const auto first = std::ranges::find_if(left, [](int16_t sample) { return sample != 0; });
  // The timer may start it a little late, but none of it is lost, and it goes on unbroken past the first turn.
  REQUIRE(first != left.end());
  constexpr int32_t kHeard = 200 * kFramesPerUnit;
  REQUIRE(left.end() - first >= kHeard);
  CheckSound(Samples(first, first + kHeard), Ramp(0, 200));
  CAPTURE(before);
  CAPTURE(reached);
  CHECK(drawn >= before / kFrameDuration - 1);
  CHECK(drawn <= reached / kFrameDuration + 1);

  // Until then the movie stays on its first frame, but for the time by which the device itself was late.
  REQUIRE(whenFirstGiven);
  CAPTURE(lateMilliseconds);
  CHECK(*whenFirstGiven < kFrameDuration + lateMilliseconds * GetMovieTimeScale(movie) / 1000);
}

/// Where sound begins after silence, by frame.
std::vector<size_t> OnsetsIn(const Samples& side) {
  std::vector<size_t> onsets;
  for (size_t i = 0; i < side.size(); ++i) {
    if (side[i] != 0 && (i == 0 || side[i - 1] == 0)) onsets.push_back(i);
  }
  return onsets;
}

std::string Told(const std::vector<size_t>& onsets) {
  std::string text;
  for (const size_t onset : onsets) text += std::to_string(onset) + " ";
  return text;
}

/// What a host does to a time base that it has stopped before it sets it going again, and where the sound is then to
/// go on from: nowhere in particular when it goes on as it was.
struct WhileStill {
  const char* name;
  void (*act)(TimeBase base, const std::vector<Movie>& movies);
  std::optional<TimeValue> goesOnAt;
  bool servedMeanwhile = true;  ///< The movies are served before the base goes on.
  /// That at which the base goes first, and that at which it goes on: the other way, it goes on from where it stopped.
  Fixed firstRate = kFixedOne;
  Fixed rateAgain = kFixedOne;
};

constexpr TimeValue kMovedBackTo = 30;
/// Beyond all that the start which was prepared at rest has queued.
constexpr TimeValue kMovedOnTo = 2400;

const WhileStill kWhileStill[] = {
    {"the base goes on", [](TimeBase, const std::vector<Movie>&) {}, std::nullopt},
    {"the base is moved",
     [](TimeBase base, const std::vector<Movie>&) { SetTimeBaseValue(base, kMovedBackTo, kDefaultMovieTimeScale); },
     kMovedBackTo},
    {"each movie's time is set",
     [](TimeBase, const std::vector<Movie>& movies) {
       for (const Movie movie : movies) SetMovieTimeValue(movie, kMovedBackTo);
     },
     kMovedBackTo},
    {"the base is moved back and goes on at once",
     [](TimeBase base, const std::vector<Movie>&) { SetTimeBaseValue(base, kMovedBackTo, kDefaultMovieTimeScale); },
     kMovedBackTo, false},
    {"the base is moved on and goes on at once",
     [](TimeBase base, const std::vector<Movie>&) { SetTimeBaseValue(base, kMovedOnTo, kDefaultMovieTimeScale); },
     kMovedOnTo, false},
    {"the base is set going the other way", [](TimeBase, const std::vector<Movie>&) {}, std::nullopt, true, kFixedOne,
     -kFixedOne},
    {"the base went backwards and is set going forwards", [](TimeBase, const std::vector<Movie>&) {}, std::nullopt,
     true, -kFixedOne, kFixedOne},
};

/// Where a base that went backwards first starts: far enough from either end of the movies.
constexpr TimeValue kBackwardsFrom = 3000;

/// Two movies, or two tracks of one, on a time base that is stopped and set going again.
struct Together {
  const char* name;
  int movieCount;
  bool ownClock;  ///< The movie's own, which its sound's channel drives; otherwise a base of the test's.
};

constexpr Together kTogether[] = {
    {"two movies", 2, false},
    {"two tracks of a movie", 1, false},
    {"two tracks of a movie, on the movie's own clock", 1, true},
};

TEST_CASE_FIXTURE(MoviesStarted,
                  "sounds that follow one time base start on one frame, also when the base goes on from elsewhere") {
  const Together* together = nullptr;
  const WhileStill* whileStill = nullptr;
  for (const Together& each : kTogether) {
    for (const WhileStill& still : kWhileStill) {
      SUBCASE((std::string(each.name) + ", when " + still.name).c_str()) {
        together = &each;
        whileStill = &still;
      }
    }
  }
  REQUIRE(together);
  SoundCapture capture{kSampleRate << 16, kStepFrames};
  capture.MakeDefault();
  constexpr TimeValue kDuration = 6000;
  // One track is heard on the left and the other on the right.
  std::vector<Movie> movies;
  std::vector<Track> tracks;
  for (int i = 0; i < 2; ++i) {
    if (i < together->movieCount) movies.push_back(NewEmptyMovie(kNewMovieActive));
    tracks.push_back(AddRampMedia(movies.back(), kDuration));
    Insert(tracks[i], 0, kDuration);
    Must(media_handler::SetBalance(GetMediaHandler(GetTrackMedia(tracks[i])), i == 0 ? -128 : 128));
  }

  // As a host that serves each movie in turn, while the device takes what the mixer has in between, as soon as sound
  // starts.
  Samples heard;
  const auto hear = [&](DWORD milliseconds) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(10)) {
      for (const Movie movie : movies) {
        const Samples block = capture.Pull(kStepFrames);
        heard.insert(heard.end(), block.begin(), block.end());
        MovieServiceTask(movie, 0);
      }
    }
  };
  const TimeBase base = together->ownClock ? AttachMovieTimeCallbacks(movies[0]) : MakeTimeBase();
  capture.Pull(kStepFrames);
  const Fixed firstRate = whileStill->firstRate;
  for (const Movie movie : movies) {
    if (firstRate < 0) SetMovieTimeValue(movie, kBackwardsFrom);
    if (!together->ownClock) SetMovieMasterTimeBase(movie, base, nullptr);
    PrerollMovie(movie, GetMovieTime(movie, nullptr), firstRate);
    // On its own clock, the movie's rate is that of the base. On another, it is the movie's own, which prepares it
    // again for going forwards: the base that then goes backwards from rest also sets it going the other way.
    SetMovieRate(movie, together->ownClock ? firstRate : kFixedOne);
  }
  SetTimeBaseRate(base, firstRate);
  hear(200);
  SetTimeBaseRate(base, 0);
  hear(100);
  whileStill->act(base, movies);
  if (whileStill->servedMeanwhile) hear(100);
  const bool turns = (whileStill->rateAgain > 0) != (firstRate > 0);
  const std::optional<TimeValue> goesOnAt =
      turns ? std::optional(GetMovieTime(movies[0], nullptr)) : whileStill->goesOnAt;
  SetTimeBaseRate(base, whileStill->rateAgain);
  hear(200);
  SetTimeBaseRate(base, 0);
  hear(100);
  // Once the movies are still nothing more starts, not even as they are disposed of.
  const int starts = capture.Starts();
  for (const Movie movie : movies) DisposeMovie(movie);
  if (!together->ownClock) DestroyTimeBase(base);
  CHECK(capture.Starts() == starts);

  const Samples sides[] = {SideOf(heard, 0), SideOf(heard, 1)};
  const std::vector<size_t> left = OnsetsIn(sides[0]);
  const std::vector<size_t> right = OnsetsIn(sides[1]);
  CAPTURE(Told(left));
  CAPTURE(Told(right));
  REQUIRE(left.size() == 2);
  REQUIRE(right.size() == 2);
  CHECK(right[0] == left[0]);
  CHECK(right[1] == left[1]);
  // The sound goes on from the new time, less what the start came late by, in the new direction.
  if (goesOnAt) {
    const bool forward = whileStill->rateAgain > 0;
    const int32_t from = RampAt(*goesOnAt * kFramesPerUnit - (forward ? 0 : 1));
    for (const size_t side : {0, 1}) {
      CAPTURE(side);
      const Samples& heardOnSide = sides[side];
      const size_t onset = (side == 0 ? left : right)[1];
      REQUIRE(onset + 1 < heardOnSide.size());
      const int32_t late = forward ? heardOnSide[onset] - from : from - heardOnSide[onset];
      CHECK(late >= 0);
      CHECK(late < 5 * kStepFrames);
      CHECK(heardOnSide[onset + 1] - heardOnSide[onset] == (forward ? 1 : -1));
    }
  }
}

TEST_CASE_FIXTURE(SoundStage, "a still movie that is moved again and again prepares its sound once it rests there") {
  AddRamp(3000);
  Must(SetMovieMasterClock(movie, manualClock, nullptr));
  PrerollMovie(movie, 0, kFixedOne);
  // As a host that scrubs: each move is drawn, and none is heard.
  const int prepared = capture.Queued();
  for (TimeValue time = 60; time <= 1200; time += 60) {
    SetMovieTimeValue(movie, time);
    MovieServiceTask(movie, 0);
  }
  CHECK(capture.Queued() == prepared);
  MovieServiceTask(movie, 0);
  CHECK(capture.Queued() == prepared + 1);

  // Its base goes on without a word to the movie, which therefore prerolls nothing of its own.
  SetTimeBaseRate(AttachMovieTimeCallbacks(movie), kFixedOne);
  CheckSound(Hear(120), Ramp(1200, 1320));
}

/// Two sounds that are due at one instant, the first heard on the left and the second on the right, as a host that
/// serves each movie in turn while the device takes what the mixer has in between. Both are the same ramp from the
/// same instant, so frame for frame the sides are the same once they start together.
struct SoundsOfOneInstant : MoviesStarted {
  static constexpr TimeValue kDuration = 6000;

  SoundsOfOneInstant() { capture.MakeDefault(); }
  ~SoundsOfOneInstant() {
    for (const Movie movie : movies) DisposeMovie(movie);
    if (channel) SoundChannelDispose(channel, true);
    if (callback) DisposeTimeCallback(callback);
    if (base) DestroyTimeBase(base);
  }

  /// A movie whose ramp begins at `soundAt` of its scale, on the side given, or unheard.
  Movie AddMovie(std::optional<int> side, TimeValue soundAt = 0, TimeScale scale = kDefaultMovieTimeScale) {
    const Movie movie = movies.emplace_back(NewEmptyMovie(kNewMovieActive));
    Must(SetMovieTimeScale(movie, scale));
    const Track track = AddRampMedia(movie, kDuration);
    Must(InsertMediaIntoTrack(track, soundAt, 0, kDuration * kFramesPerUnit, kFixedOne));
    if (side) {
      Must(media_handler::SetBalance(GetMediaHandler(GetTrackMedia(track)), *side == 0 ? -128 : 128));
    } else {
      SetTrackVolume(track, 0);
    }
    return movie;
  }

  /// One movie heard on each side.
  void AddMovies(TimeValue soundAt = 0) {
    for (const int side : {0, 1}) AddMovie(side, soundAt);
  }

  /// Movies that follow a base of the host's, prepared for the rate that it will be set going at.
  void FollowNewBase(Fixed rate = kFixedOne, Component clock = ComponentId::kNone) {
    base = MakeTimeBase();
    if (clock != ComponentId::kNone) Must(SetTimeBaseMasterClock(base, clock, nullptr));
    for (const Movie movie : movies) SetMovieMasterTimeBase(movie, base, nullptr);
    PrepareFollowers(movies, rate);
  }

  static void PrepareFollowers(std::span<const Movie> followers, Fixed rate) {
    for (const Movie movie : followers) {
      SetMovieRate(movie, kFixedOne);
      PrerollMovie(movie, GetMovieTime(movie, nullptr), rate);
    }
  }

  void Hear(DWORD milliseconds) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < milliseconds; Sleep(10)) {
      for (const Movie movie : movies) {
        MovieServiceTask(movie, 0);
        const Samples block = capture.Pull(kStepFrames);
        heard.insert(heard.end(), block.begin(), block.end());
      }
    }
  }

  /// As a host whose clock goes on by what it has heard, as it takes each block, and so much faster than the timer.
  void HearOnManualClock(int blocks) {
    for (int block = 0; block < blocks; ++block) {
      const Movie movie = movies[block % movies.size()];
      MovieServiceTask(movie, 0);
      const Samples heardNow = capture.Pull(kStepFrames);
      heard.insert(heard.end(), heardNow.begin(), heardNow.end());
      ManualClock::now += kStep;
    }
  }

  /// Sets the base going, stops it and sets it going again, hearing it for a while each time.
  void GoAndGoAgain(Fixed rate, auto setRate) {
    capture.Pull(kStepFrames);
    setRate(rate);
    Hear(200);
    setRate(0);
    Hear(200);
    setRate(rate);
    Hear(200);
  }

  /// A host's own callback at `time` of the base plays the ramp on the right, on a channel of its own.
  void PlayRampOnRightAt(TimeValue time) {
    channel = capture.NewChannel();
    constexpr uint32_t kRightOnly = 0x0100u << 16;
    Must(QueueCommand(channel, kVolumeCommand, 0, kRightOnly));
    callback = MakeTimeCallback(base, kCallbackAtTime | kCallbackInterrupt);
    const auto play = [](TimeCallback, Word stage) {
      SoundsOfOneInstant& self = *FromWords<SoundsOfOneInstant*>(stage);
      self.played = QueueCommand(self.channel, kPlayBufferCommand, 0, &self.ramp.header);
    };
    Must(ScheduleTimeCallback(callback, play, ToWords(this), kTriggerForwards, time, kDefaultMovieTimeScale));
  }

  SoundCapture capture{kSampleRate << 16, kStepFrames};
  std::vector<Movie> movies;
  TimeBase base = nullptr;
  Samples heard;

  TestSound ramp{Ramp(0, kDuration), kSampleRate << 16};
  SoundChannel* channel = nullptr;
  TimeCallback callback = nullptr;
  Error played = Error::kBadParameter;
};

/// How a host sets going sounds that are due at one instant.
struct Road {
  const char* name;
  void (*play)(SoundsOfOneInstant& stage);
  /// By how much the ramps may differ: a movie tells where its base stopped only to a unit of its own time scale.
  int tolerance = 0;
};

void FollowMasterMovie(SoundsOfOneInstant& stage, bool byStart) {
  const Movie master = stage.AddMovie(0);
  const Movie follower = stage.AddMovie(1);
  SetMovieMasterTimeBase(follower, AttachMovieTimeCallbacks(master), nullptr);
  stage.PrepareFollowers({&follower, 1}, kFixedOne);
  if (!byStart) PrerollMovie(master, 0, kFixedOne);
  stage.GoAndGoAgain(kFixedOne, [&](Fixed rate) {
    if (!byStart) return SetMovieRate(master, rate);
    if (rate == 0) return StopMovie(master);
    StartMovie(master);
  });
}

/// As the master starts, a host's callback of that instant takes longer than the master's sound waits to be heard.
void FollowMasterMovieBehindSlowCallback(SoundsOfOneInstant& stage) {
  const Movie master = stage.AddMovie(0);
  const Movie follower = stage.AddMovie(1);
  const TimeBase masterBase = AttachMovieTimeCallbacks(master);
  SetMovieMasterTimeBase(follower, masterBase, nullptr);
  stage.PrepareFollowers({&follower, 1}, kFixedOne);
  PrerollMovie(master, 0, kFixedOne);
  stage.callback = MakeTimeCallback(masterBase, kCallbackAtTime | kCallbackInterrupt);
  Must(ScheduleTimeCallback(
      stage.callback, [](TimeCallback, Word) { Sleep(40); }, 0, kTriggerForwards, 0, kDefaultMovieTimeScale));
  stage.capture.Pull(kStepFrames);
  SetMovieRate(master, kFixedOne);
  stage.Hear(300);
}

void GoOnNewBase(SoundsOfOneInstant& stage, Fixed rate) {
  stage.FollowNewBase(rate);
  stage.GoAndGoAgain(rate, [&](Fixed each) { SetTimeBaseRate(stage.base, each); });
}

/// Sets a base of the host's going, and changes it while it goes.
void ChangeWhileGoing(SoundsOfOneInstant& stage, void (*change)(TimeBase base)) {
  stage.AddMovies();
  stage.FollowNewBase();
  stage.capture.Pull(kStepFrames);
  SetTimeBaseRate(stage.base, kFixedOne);
  stage.Hear(200);
  const size_t changedAt = stage.heard.size() / 2;
  change(stage.base);
  const TimeValue changedTo = ReadTimeBaseTime(stage.base, kDefaultMovieTimeScale, nullptr);
  const bool forward = GetTimeBaseRate(stage.base) > 0;
  stage.Hear(200);

  // Nothing of the old time plays on: the first service after the change starts the sound of the new time, a little
  // later than it by what the host's turns took.
  for (const size_t side : {0, 1}) {
    CAPTURE(side);
    const Samples heard = SideOf(stage.heard, side);
    REQUIRE(heard.size() > changedAt);
    const int32_t from = RampAt(changedTo * kFramesPerUnit - (forward ? 0 : 1));
    const int32_t late = forward ? heard[changedAt] - from : from - heard[changedAt];
    CHECK(late >= 0);
    CHECK(late < 5 * kStepFrames);
  }
}

/// Soon enough that the sound begins before the base is first stopped.
constexpr TimeValue kLater = 60;
/// Less than a unit of time before the third chunk of a ramp, so that the sound due there is the last few frames of the
/// second: their run ends, by the time at which its last frame begins, where it starts.
constexpr TimeValue kChunkTail = 3 * kChunkFrames / kFramesPerUnit;
static_assert(3 * kChunkFrames % kFramesPerUnit != 0);

constexpr Road kRoads[] = {
    {"a master movie's start sets going the base of a movie that follows it",
     [](SoundsOfOneInstant& stage) { FollowMasterMovie(stage, true); }},
    {"a master movie's rate sets going the base of a movie that follows it",
     [](SoundsOfOneInstant& stage) { FollowMasterMovie(stage, false); }},
    {"a host's callback of the instant that a master movie starts takes a while",
     [](SoundsOfOneInstant& stage) { FollowMasterMovieBehindSlowCallback(stage); }},
    {"a base set going at rate 2",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies();
       GoOnNewBase(stage, 2 * kFixedOne);
     }},
    {"a base set going backwards from the movies' end",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies();
       for (const Movie movie : stage.movies) SetMovieTimeValue(movie, SoundsOfOneInstant::kDuration);
       GoOnNewBase(stage, -kFixedOne);
     }},
    {"a base set going where only a few frames of a chunk are left",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies();
       stage.base = MakeTimeBase();
       for (const Movie movie : stage.movies) {
         SetMovieMasterTimeBase(movie, stage.base, nullptr);
         SetMovieTimeValue(movie, kChunkTail);
       }
       SoundsOfOneInstant::PrepareFollowers(stage.movies, kFixedOne);
       stage.capture.Pull(kStepFrames);
       SetTimeBaseRate(stage.base, kFixedOne);
       stage.Hear(200);
     }},
    {"a base moved while it goes",
     [](SoundsOfOneInstant& stage) {
       ChangeWhileGoing(stage, [](TimeBase base) { SetTimeBaseValue(base, 3000, kDefaultMovieTimeScale); });
     }},
    {"a base turned round while it goes",
     [](SoundsOfOneInstant& stage) {
       ChangeWhileGoing(stage, [](TimeBase base) { SetTimeBaseRate(base, -kFixedOne); });
     }},
    {"a base that loops back to its start",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies();
       stage.FollowNewBase();
       const TimeRecord stop = {kLater, kDefaultMovieTimeScale, stage.base};
       SetTimeBaseStopTime(stage.base, &stop);
       SetTimeBaseFlags(stage.base, kTimeBaseLoops);
       stage.capture.Pull(kStepFrames);
       SetTimeBaseRate(stage.base, kFixedOne);
       stage.Hear(500);
     }},
    {"movies whose sound begins later, after an empty edit",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies(kLater);
       GoOnNewBase(stage, kFixedOne);
     }},
    {"movies whose sound begins later, after what was inserted before it",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies();
       for (const Movie movie : stage.movies) {
         Must(InsertEmptyTrackSegment(GetMovieIndexedTrack(movie, 1), 0, kLater));
       }
       GoOnNewBase(stage, kFixedOne);
     }},
    {"movies whose sound begins later, on a clock of the host's that the timer does not follow",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovies(kLater);
       stage.FollowNewBase(kFixedOne, ManualClock::Register());
       stage.capture.Pull(kStepFrames);
       SetTimeBaseRate(stage.base, kFixedOne);
       stage.HearOnManualClock(40);
     }},
    {"movies of different time scales",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovie(0, 0, kDefaultMovieTimeScale);
       stage.AddMovie(1, 0, 1000);
       GoOnNewBase(stage, kFixedOne);
     },
     kFramesPerUnit},
    {"a chain of three movies, each following the one before",
     [](SoundsOfOneInstant& stage) {
       const Movie first = stage.AddMovie(0);
       const Movie middle = stage.AddMovie(std::nullopt);
       const Movie last = stage.AddMovie(1);
       const ComponentKey key = {kClockComponentType, kMicrosecondClock};
       Must(SetMovieMasterClock(first, NextMatchingComponent(ComponentId::kNone, &key), nullptr));
       SetMovieMasterTimeBase(middle, AttachMovieTimeCallbacks(first), nullptr);
       SetMovieMasterTimeBase(last, AttachMovieTimeCallbacks(middle), nullptr);
       const Movie followers[] = {middle, last};
       stage.PrepareFollowers(followers, kFixedOne);
       PrerollMovie(first, 0, kFixedOne);
       stage.GoAndGoAgain(kFixedOne, [&](Fixed rate) { SetMovieRate(first, rate); });
     }},
    {"a host's callback plays a sound at the instant that a movie's begins",
     [](SoundsOfOneInstant& stage) {
       stage.AddMovie(0, kLater);
       stage.FollowNewBase();
       stage.PlayRampOnRightAt(kLater);
       stage.capture.Pull(kStepFrames);
       SetTimeBaseRate(stage.base, kFixedOne);
       stage.Hear(500);
       CHECK(stage.played == Error::kNone);
     },
     // The movie's sound leaves out what its picture has passed when the timer runs the callbacks late; the host's
     // plays whole.
     kSampleRate / 20},
};

TEST_CASE_FIXTURE(SoundsOfOneInstant, "sounds of one instant start on one frame, on every road to their start") {
  for (const Road& road : kRoads) {
    SUBCASE(road.name) {
      road.play(*this);
      const Samples left = SideOf(heard, 0);
      const Samples right = SideOf(heard, 1);
      CAPTURE(Told(OnsetsIn(left)));
      CAPTURE(Told(OnsetsIn(right)));
      REQUIRE(!OnsetsIn(left).empty());
      CHECK(OnsetsIn(right) == OnsetsIn(left));
      CheckSound(right, left, road.tolerance);
    }
  }
}

TEST_CASE_FIXTURE(SoundsOfOneInstant,
                  "a movie set going on the base of one that plays leaves the one that plays alone") {
  // The device holds so much back that a start that waited for it to be heard would keep the time still throughout.
  capture.HoldUnheard(500);
  const Movie master = AddMovie(0);
  const Movie follower = AddMovie(1);
  SetMovieMasterTimeBase(follower, AttachMovieTimeCallbacks(master), nullptr);
  PrerollMovie(master, 0, kFixedOne);
  capture.Pull(kStepFrames);
  SetMovieRate(master, kFixedOne);
  Hear(800);
  const TimeValue before = GetMovieTime(master, nullptr);
  REQUIRE(before > 0);
  PrerollMovie(follower, GetMovieTime(follower, nullptr), kFixedOne);
  SetMovieRate(follower, kFixedOne);
  Hear(100);
  // A tenth of a second at least, which is 60 units.
  CHECK(GetMovieTime(master, nullptr) - before >= 60);
}

/// Stands in for a component that places sound in space: it passes every other call on to its source, and keeps the
/// last placement that it is told.
struct Localizer {
  static constexpr ComponentKey kKey = {"snfx"_cc, "snd3"_cc};
  static constexpr FourCc kPlacement = "3dif"_cc;
  static inline ComponentInstance source = ComponentId::kNone;
  static inline std::vector<float> placement;

  static int32_t Entry(const ComponentCallBlock* block, void*) {
    const Word* words = block->Parameters();
    switch (block->selector) {
      case ComponentOpen.kSelector: source = ComponentId::kNone; return 0;
      case ComponentClose.kSelector:
        if (source != ComponentId::kNone) CloseInstance(source);
        return 0;
      case AttachSource.kSelector: source = FromWords<ComponentInstance>(words[1]); return 0;
      case ChangeInfo.kSelector:
        if (words[1] != kPlacement) break;
        placement.assign(FromWords<const float*>(words[2]), FromWords<const float*>(words[2]) + 49);
        return 0;
      default: break;
    }
    if (block->selector < 0) return 0;
    return source == ComponentId::kNone ? Widen(Error::kBadParameter) : _CallComponent(source, block);
  }
};

TEST_CASE_FIXTURE(SoundStage, "a track's placement in space goes to the component that places it") {
  RegisterComponentEntry(&Localizer::kKey, Localizer::Entry, 0, nullptr, nullptr, nullptr);
  Localizer::placement.clear();
  const Track track = AddRamp(240);
  const ComponentInstance handler = GetMediaHandler(GetTrackMedia(track));
  std::vector<float> placement(49);
  std::iota(placement.begin(), placement.end(), 0.5f);
  OwnedHandle stored;
  Must(HandleFromBytes(placement.data(), stored.Out(), placement.size() * sizeof(float)));
  Must(SetTrackSoundLocalization(track, stored.Get()));
  Start();
  MovieServiceTask(movie, 0);
  CHECK(Localizer::placement == placement);

  SUBCASE("a short one is what it holds, and zeros") {
    Must(HandleFromBytes(placement.data(), stored.Out(), 2 * sizeof(float)));
    Must(media_handler::SetSoundLocalization(handler, stored.Get()));
    std::vector<float> heldTo2(49);
    heldTo2[0] = placement[0];
    heldTo2[1] = placement[1];
    CHECK(Localizer::placement == heldTo2);
  }
  SUBCASE("none is the one that stands for no placement") {
    Must(media_handler::SetSoundLocalization(handler, nullptr));
    std::vector<float> standing(49);
    standing[3] = 100;
    standing[4] = standing[5] = -5;
    standing[7] = standing[12] = 1;
    CHECK(Localizer::placement == standing);
  }
}

TEST_CASE_FIXTURE(MoviesStarted, "without a sound device a movie plays its picture") {
  const ComponentKey devices = {kSoundOutputDeviceType};
  for (Component device; (device = NextMatchingComponent(ComponentId::kNone, &devices)) != ComponentId::kNone;) {
    Must(UnregisterComponentEntry(device));
  }
  TestWorld world(PixelFormat::kArgb, kNumberedBox);
  const NumberedMovie movie({.count = 6});
  Insert(AddRampMedia(movie, 120), 0, 120);
  movie.DrawInto(world.port);
  StartMovie(movie);
  CHECK(Eventually([&] {
    movie.Serve();
    return IsMovieDone(movie) && FrameNumberIn(world) == 5;
  }));
  CHECK(GetTrackStatus(movie.TrackAt(2)) != 0);
}

}  // namespace
}  // namespace hvml

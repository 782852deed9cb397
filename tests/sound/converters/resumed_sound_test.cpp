// A movie's sound heard through the rate converter where it stops and starts again.
#include "components/sound_handler/fixture.h"

namespace hvml {
namespace {

constexpr int16_t kLoud = 24000;
constexpr int32_t kHeardRate = 22050;

/// Half a second at a loud level, two seconds of nothing, and then half a second that rises from 1 to 6,000.
void AddSoundWithGap(Movie movie) {
  Samples media(12000);
  std::fill_n(media.begin(), 6000, kLoud);
  for (int32_t frame = 6000; frame < 12000; ++frame) media[frame] = RampAt(frame - 6000);
  for (int16_t& sample : media) sample = ByteSwapped(sample);
  const Track track =
      AddSoundTrack(movie, {}, ByteView(reinterpret_cast<uint8_t*>(media.data()), 2 * media.size()), media.size());
  Insert(track, 0, 300);
  Insert(track, 300, 600, 300 + 1200);
}

/// The stretches of sound, each from its first frame that is not silent to its last, and more than 100 frames apart.
std::vector<Samples> Stretches(const Samples& heard) {
  std::vector<std::pair<size_t, size_t>> bounds;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (heard[i] == 0) continue;
    if (bounds.empty() || i > bounds.back().second + 100) bounds.emplace_back(i, i);
    bounds.back().second = i;
  }
  std::vector<Samples> stretches;
  for (const auto& [first, last] : bounds) stretches.emplace_back(heard.begin() + first, heard.begin() + last + 1);
  return stretches;
}

/// The loud sound is whole and even across the joins of its buffers, and the sound after the gap begins afresh: no
/// frame of it has the level of the sound before.
void CheckHeard(const Samples& heard) {
  const std::vector<Samples> stretches = Stretches(heard);
  REQUIRE(stretches.size() == 2);
  const Samples& before = stretches[0];
  const Samples& after = stretches[1];
  // Half a second each, give or take the frames that a start may be late by.
  CHECK(before.size() > kHeardRate / 2 - 256);
  // Its first frame is interpolated from the silence before it.
  const auto uneven =
      std::ranges::find_if(before.begin() + 1, before.end(), [](int16_t sample) { return sample != kLoud; });
  if (uneven != before.end()) FAIL_CHECK("frame ", uneven - before.begin(), " of the loud sound is ", *uneven);
  CHECK(after.size() > kHeardRate / 2 - 256);
  const auto loud = std::ranges::find_if(after, [](int16_t sample) { return sample < 0 || sample > 6000; });
  if (loud != after.end()) FAIL_CHECK("frame ", loud - after.begin(), " after the gap is ", *loud);
}

TEST_CASE_FIXTURE(MoviesStarted,
                  "on the channel's clock, a sound after a gap starts from silence, not from the sound before it") {
  SoundCapture capture{kHeardRate << 16, 256};
  capture.MakeDefault();
  const Movie movie = NewEmptyMovie(kNewMovieActive);
  AddSoundWithGap(movie);
  capture.Pull(256);
  Must(PrerollMovie(movie, 0, kFixedOne));
  SetMovieRate(movie, kFixedOne);
  // Pulled as a device would be, in real time.
  Samples heard;
  int64_t pulled = 0;
  for (const DWORD began = GetTickCount(); !IsMovieDone(movie) && GetTickCount() - began < 20'000; Sleep(2)) {
    MovieServiceTask(movie, 0);
    for (; pulled <= int64_t{GetTickCount() - began} * kHeardRate / 1000; pulled += 256) {
      const Samples block = SideOf(capture.Pull(256), 0);
      heard.insert(heard.end(), block.begin(), block.end());
    }
  }
  REQUIRE(IsMovieDone(movie));
  // The movie ends with the last sound that it handed over, which the device has yet to take.
  const Samples rest = SideOf(capture.Pull(kHeardRate / 5), 0);
  heard.insert(heard.end(), rest.begin(), rest.end());
  DisposeMovie(movie);
  CheckHeard(heard);
}

TEST_CASE_FIXTURE(MoviesStarted,
                  "on another clock, a sound after a gap starts from silence, not from the sound before it") {
  constexpr int32_t kStepHeard = kStep * kHeardRate / ManualClock::kScale;
  SoundCapture capture{kHeardRate << 16, kStepHeard};
  capture.MakeDefault();
  const Component manualClock = ManualClock::Register();
  const Movie movie = NewEmptyMovie(kNewMovieActive);
  AddSoundWithGap(movie);
  Must(SetMovieMasterClock(movie, manualClock, nullptr));
  SetMovieRate(movie, kFixedOne);
  Samples heard;
  for (TimeValue passed = 0; passed < 1800 + 120; passed += kStep) {
    MovieServiceTask(movie, 0);
    Samples block = SideOf(capture.Pull(kStepHeard), 0);
    // The timer's thread may be about to start the sound.
    for (int tries = 0; passed == 0 && std::ranges::count(block, 0) == std::ssize(block) && tries < 5000; ++tries) {
      Sleep(1);
      MovieServiceTask(movie, 0);
      block = SideOf(capture.Pull(kStepHeard), 0);
    }
    block.resize(kStepHeard);
    heard.insert(heard.end(), block.begin(), block.end());
    ManualClock::now += kStep;
  }
  DisposeMovie(movie);
  CheckHeard(heard);
}

/// The first frames that a channel plays of a level of 12,000 at `sourceRate`, after one of 8,000, heard at
/// `heardRate`. Between the two, the channel runs dry and the device pulls on, unless the second is queued behind the
/// first.
Samples HeardAfterLevel(int32_t sourceRate, int32_t heardRate, bool queuedStraightOn) {
  SoundCapture capture{static_cast<SoundRate>(heardRate) << 16, 64};
  SoundChannel* channel = capture.NewChannel();
  TestSound before(Samples(100, 8000), sourceRate << 16), after(Samples(100, 12000), sourceRate << 16);
  CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &before.header) == Error::kNone);
  if (queuedStraightOn) CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &after.header) == Error::kNone);
  Samples heard = SideOf(capture.Pull(), 0);
  if (!queuedStraightOn) {
    CHECK(capture.Pull(64).empty());
    CHECK(QueueCommand(channel, kPlayBufferCommand, 0, &after.header) == Error::kNone);
    heard = SideOf(capture.Pull(), 0);
  }
  SoundChannelDispose(channel, true);
  // From the first frame after the first sound.
  auto first = heard.begin();
  if (queuedStraightOn) {
    first = std::find_if(std::ranges::find(heard, 8000), heard.end(), [](int16_t sample) { return sample != 8000; });
  }
  return Samples(first, std::min(first + 5, heard.end()));
}

TEST_CASE_FIXTURE(Started, "a buffer played after its channel has run dry starts from silence, at any pair of rates") {
  const struct {
    int32_t sourceRate;
    int32_t heardRate;
    Samples afterSilence;
  } cases[] = {{11025, 22050, {0, 6000, 12000, 12000, 12000}},
               {11025, 44100, {0, 3000, 6000, 9000, 12000}},
               {8000, 22050, {0, 4353, 8707, 12000, 12000}},
               {32000, 22050, {0, 12000, 12000, 12000, 12000}}};
  for (const auto& [sourceRate, heardRate, afterSilence] : cases) {
    CAPTURE(sourceRate);
    CAPTURE(heardRate);
    CHECK(HeardAfterLevel(sourceRate, heardRate, false) == afterSilence);
  }
  // One that follows straight on is interpolated across the join.
  CHECK(HeardAfterLevel(11025, 22050, true) == Samples{10000, 12000, 12000, 12000, 12000});
  CHECK(HeardAfterLevel(11025, 44100, true) == Samples{9000, 10000, 11000, 12000, 12000});
}

}  // namespace
}  // namespace hvml

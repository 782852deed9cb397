// A movie's sound heard through the rate converter where it stops and starts again.
#include "components/sound_handler/fixture.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/resources.h"

namespace hvml {
namespace {

constexpr int16_t kLoud = 24000;
constexpr int32_t kHeardRate = 22050;

struct WithFiles : TempFolder, Started {};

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

/// How a sound reaches its channel.
enum class Road { kBuffer, kDoubleBuffer, kResource };

/// A hundred frames at 11,025 Hz at one level on each side, of 8 or 16 bits, that a channel can be given on each road.
struct Level : Pinned {
  Level(std::array<int16_t, 2> sides, int16_t channels, int16_t bits) {
    constexpr int kFrames = 100;
    Bytes samples;
    for (int frame = 0; frame < kFrames; ++frame) {
      for (int side = 0; side < channels; ++side) {
        const int16_t value = sides[side];
        if (bits == 8) {
          samples.push_back(static_cast<uint8_t>(0x80 + value / 256));
        } else {
          samples.push_back(static_cast<uint8_t>(value));
          samples.push_back(static_cast<uint8_t>(value >> 8));
        }
      }
    }
    const FourCc format = bits == 8 ? kSoundRaw : kSoundLittleEndian;
    buffer = samples;
    header = {.samples = buffer.data(),
              .channelCount = channels,
              .sampleRate = 11025u << 16,
              .encoding = kCompressedSoundHeader,
              .baseNote = kMiddleC,
              .packetCount = kFrames,
              .format = format,
              .compressionId = kCompressionByFormat,
              .sampleSize = bits};

    // The host's buffer follows its head, and is the last.
    streamed.resize(sizeof(SoundDoubleBuffer) + samples.size());
    const SoundDoubleBuffer head = {kFrames, kDoubleBufferReady | kDoubleBufferIsLast};
    std::memcpy(streamed.data(), &head, sizeof head);
    std::memcpy(streamed.data() + sizeof head, samples.data(), samples.size());
    doubleBuffers = {channels, bits, kCompressionByFormat, 0, header.sampleRate, {Streamed(), &spare}};
    doubleBuffers.format = format;

    // A resource with a header of the same format, so that all three reach the same chain.
    stored = StoredSoundHead();
    stored.U32(0).U32(channels).U32(header.sampleRate).U32(0).U32(0).U8(kCompressedSoundHeader).U8(kMiddleC);
    stored.U32(kFrames).Zeros(10 + 4).U32(format).Zeros(12).U16(0xFFFF).Zeros(4).U16(bits).Raw(samples);
  }

  SoundDoubleBuffer* Streamed() { return reinterpret_cast<SoundDoubleBuffer*>(streamed.data()); }

  Error Play(SoundChannel* channel, Road road, int16_t id) {
    switch (road) {
      case Road::kBuffer: return QueueCommand(channel, kPlayBufferCommand, 0, &header);
      case Road::kDoubleBuffer: return ChannelCommand84(channel, &doubleBuffers);
      case Road::kResource: return PlaySoundResource(channel, ResourceByTypeAndIdInChain(kSoundResourceType, id), true);
    }
    return Error::kBadParameter;
  }

  Bytes buffer;
  CompressedSoundHeader header;
  Bytes streamed;
  SoundDoubleBuffer spare = {};
  SoundDoubleBufferHeader doubleBuffers;
  BigEndian stored;
};

/// The first frames that each side hears of a level, heard at 22,050 Hz, after another level that sounds as
/// `heardBefore` on the left: the channel runs dry in between and the device pulls on, unless the second is queued
/// straight behind the first.
std::array<Samples, 2> HeardAfter(Road firstRoad, Road secondRoad, bool straightOn, int16_t channels, int16_t bits,
                                  std::array<int16_t, 2> before, std::array<int16_t, 2> after, int16_t heardBefore) {
  Level first(before, channels, bits), second(after, channels, bits);
  const TestResourceFile file(
      {{kSoundResourceType, 1, first.stored.bytes}, {kSoundResourceType, 2, second.stored.bytes}});
  SoundCapture capture{kHeardRate << 16, 64};
  SoundChannel* channel = capture.NewChannel();
  CHECK(first.Play(channel, firstRoad, 1) == Error::kNone);
  if (straightOn) CHECK(second.Play(channel, secondRoad, 2) == Error::kNone);
  Samples heard = capture.Pull();
  if (!straightOn) {
    CHECK(capture.Pull(64).empty());
    CHECK(second.Play(channel, secondRoad, 2) == Error::kNone);
    heard = capture.Pull();
  }
  SoundChannelDispose(channel, true);
  std::array<Samples, 2> sides = {SideOf(heard, 0), SideOf(heard, 1)};
  auto from = sides[0].begin();
  if (straightOn) {
    from = std::find_if(std::ranges::find(sides[0], heardBefore), sides[0].end(),
                        [&](int16_t sample) { return sample != heardBefore; });
  }
  const auto begin = from - sides[0].begin();
  for (Samples& side : sides)
    side = Samples(side.begin() + begin, side.begin() + std::min(begin + 5, std::ssize(side)));
  return sides;
}

std::string Listed(const Samples& samples) {
  std::string text;
  for (const int16_t sample : samples) text += std::to_string(sample) + " ";
  return text;
}

TEST_CASE_FIXTURE(WithFiles,
                  "on every road, a sound after its channel has run dry starts from silence, and one queued "
                  "straight behind another joins it without a step") {
  const Road kRoads[] = {Road::kBuffer, Road::kDoubleBuffer, Road::kResource};
  const struct {
    int16_t channels;
    int16_t bits;
  } kFormats[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}};
  for (const auto& [channels, bits] : kFormats) {
    // Levels that 8 bits hold exactly; the right side is the left one unless the sound is stereo.
    const std::array<int16_t, 2> before = {8192, channels == 2 ? int16_t{-4096} : int16_t{8192}};
    const std::array<int16_t, 2> after = {12288, channels == 2 ? int16_t{-6144} : int16_t{12288}};
    // The mixer widens a byte by repeating it.
    const auto heardAs = [bits](int level) {
      return static_cast<int16_t>(bits == 16 ? level : level / 256 * 256 + (level / 256 & 0xFF));
    };
    for (const Road first : kRoads) {
      for (const Road second : kRoads) {
        // The second sound starts after silence, or joins on to the first.
        CAPTURE(channels);
        CAPTURE(bits);
        CAPTURE(static_cast<int>(first));
        CAPTURE(static_cast<int>(second));
        const int16_t heardBefore = heardAs(before[0]);
        const auto heardAfterSilence = HeardAfter(first, second, false, channels, bits, before, after, heardBefore);
        const auto heardStraightOn = HeardAfter(first, second, true, channels, bits, before, after, heardBefore);
        for (int side = 0; side < 2; ++side) {
          CAPTURE(side);
          const int16_t level = heardAs(after[side]);
          const int16_t fromSilence = heardAs(after[side] / 2);
          const int16_t joined = heardAs((before[side] + after[side]) / 2);
          // Half way between each pair of source frames, from silence or from the sound before.
          CHECK(Listed(heardAfterSilence[side]) == Listed({0, fromSilence, level, level, level}));
          CHECK(Listed(heardStraightOn[side]) == Listed({joined, level, level, level, level}));
        }
      }
    }
  }
}

}  // namespace
}  // namespace hvml

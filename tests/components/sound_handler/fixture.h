// Movies with a sound track, played on a clock and through a device that the test drives in step.
#pragma once

#include <numeric>

#include "harness/movies.h"
#include "harness/numbered_movie.h"
#include "harness/sound_capture.h"
#include "hvml/media_handler_samples.h"
#include "hvml/media_handler_types.h"

namespace hvml {

inline constexpr int32_t kSampleRate = 12000;
inline constexpr int32_t kFramesPerUnit = kSampleRate / kDefaultMovieTimeScale;
inline constexpr TimeValue kStep = 12;
inline constexpr int32_t kStepFrames = kStep * kFramesPerUnit;
/// Of the sound that the tests add, which is therefore read in runs of that many frames.
inline constexpr int32_t kChunkFrames = 1728;

struct SoundFormat {
  FourCc format = kSoundBigEndian;
  int16_t channels = 1;
  int16_t bits = 16;
  int32_t rate = kSampleRate;
};

/// Adds the bytes to the media, in chunks of an odd size, but nothing to the track.
inline Track AddSoundTrack(Movie movie, const SoundFormat& format, ByteView bytes, int32_t frames) {
  const TrackDataReference where = DataReferenceFor(movie);
  GetAndClearMediaError();
  const Track track = NewMovieTrackSized(movie, 0, 0, kFullVolume);
  const Media media = NewTrackMediaChecked(track, kSoundMediaType, format.rate, where.reference.Get(), where.type);
  REQUIRE(media);

  const SoundSampleDescription sound = {.header = {offsetof(SoundSampleDescription, samplesPerPacket), format.format},
                                        .channelCount = format.channels,
                                        .sampleSize = format.bits,
                                        .sampleRate = static_cast<uint32_t>(format.rate) << 16};
  OwnedHandle description;
  OwnedHandle data;
  Must(HandleFromBytes(&sound, description.Out(), sound.header.size));
  Must(HandleFromBytes(bytes.data(), data.Out(), bytes.size()));

  const auto bytesOf = [&](int64_t count) { return static_cast<int32_t>(count * bytes.size() / frames); };
  Must(media_handler::SetChunkSizes(GetMediaHandler(media), 0, bytesOf(kChunkFrames)));
  Must(BeginMediaEditing(media));
  for (int32_t first = 0; first < frames; first += kChunkFrames) {
    const int32_t count = std::min(kChunkFrames, frames - first);
    Must(AddMediaSample(media, data.Get(), bytesOf(first), bytesOf(count), 1, description.Get(), count, 0, nullptr));
  }
  Must(EndMediaEditing(media));
  return track;
}

/// No frame is silent, and each tells its number.
constexpr int16_t RampAt(int32_t frame) { return static_cast<int16_t>(frame % 32000 + 1); }

/// The ramp between two times of the movie's scale, backwards if `to` comes first.
inline Samples Ramp(TimeValue from, TimeValue to) {
  Samples ramp;
  for (int32_t i = std::min(from, to) * kFramesPerUnit; i < std::max(from, to) * kFramesPerUnit; ++i)
    ramp.push_back(RampAt(i));
  if (to < from) std::ranges::reverse(ramp);
  return ramp;
}

inline Track AddRampMedia(Movie movie, TimeValue duration) {
  Samples ramp = Ramp(0, duration);
  for (int16_t& sample : ramp) sample = ByteSwapped(sample);
  return AddSoundTrack(movie, {}, ByteView(reinterpret_cast<uint8_t*>(ramp.data()), 2 * ramp.size()), ramp.size());
}

inline void Insert(Track track, TimeValue from, TimeValue to, TimeValue at = kNoTime) {
  Must(InsertMediaIntoTrack(track, at, from * kFramesPerUnit, (to - from) * kFramesPerUnit, kFixedOne));
}

struct SoundStage : MoviesStarted {
  SoundCapture capture{kSampleRate << 16, kStepFrames};
  Component manualClock = ManualClock::Register();
  Movie movie = NewEmptyMovie(kNewMovieActive);

  SoundStage() { capture.MakeDefault(); }
  ~SoundStage() { DisposeMovie(movie); }

  Track AddRamp(TimeValue duration) const {
    const Track track = AddRampMedia(movie, duration);
    Insert(track, 0, duration);
    return track;
  }

  void Start(Fixed rate = kFixedOne) const {
    Must(SetMovieMasterClock(movie, manualClock, nullptr));
    SetMovieRate(movie, rate);
  }

  /// A mixer none of whose sources has been started yet gives no block at all.
  Samples PullStep() const {
    const Samples block = capture.Pull(kStepFrames);
    return block.empty() ? Samples(2 * kStepFrames) : block;
  }

  /// What is heard, in stereo, while so much of the clock's time passes.
  Samples Pass(TimeValue duration) const {
    Samples heard;
    for (TimeValue passed = 0; passed < duration; passed += kStep) {
      MovieServiceTask(movie, 0);
      Samples block = PullStep();
      // The timer's thread may be about to start the sound.
      for (int tries = 0; passed == 0 && block[0] == 0 && block[1] == 0 && tries < 5000; ++tries) {
        Sleep(1);
        MovieServiceTask(movie, 0);
        block = PullStep();
      }
      heard.insert(heard.end(), block.begin(), block.end());
      ManualClock::now += kStep;
    }
    return heard;
  }

  Samples Hear(TimeValue duration) const { return SideOf(Pass(duration), 0); }
};

}  // namespace hvml

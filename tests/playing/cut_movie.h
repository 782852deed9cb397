// A movie whose file ends in the middle of its data: its movie atom comes first, and the file was then cut at half.
#pragma once

#include "components/sound_handler/fixture.h"
#include "playing/fixture.h"

namespace hvml {

/// Four seconds of numbered frames, with key frames every half second, beside as long a ramp of sound.
inline constexpr int kCutMovieFrames = 120;

/// Writes the movie, flattened with its movie atom first, and keeps the first half of the file; the whole of it goes
/// to `whole` if that is given.
inline void WriteCutMovie(const TempFile& file, const TempFile* whole = nullptr) {
  {
    const NumberedMovie made({.count = kCutMovieFrames, .codec = kRunLength, .keyEvery = 15});
    const Track sound = AddRampMedia(made, kCutMovieFrames * kFrameDuration);
    Insert(sound, 0, kCutMovieFrames * kFrameDuration);
    DisposeMovie(
        FlattenMovieData(made, kFlattenIntoDataFork | kFlattenMovieFirst, &file.spec, 0, 0, kCreateDeletingExisting));
  }
  Bytes bytes = file.Read();
  if (whole) whole->Write(bytes);
  bytes.resize(bytes.size() / 2);
  file.Write(bytes);
}

/// How much of a media lies in a file of `size` bytes, in its own time.
struct WholeSamples {
  TimeValue end = 0;        ///< The samples before it lie whole in the file.
  TimeValue partStart = 0;  ///< The run of samples in one chunk that holds `end` starts there.
};

inline WholeSamples WholeIn(Media media, int64_t size) {
  WholeSamples found;
  while (found.end < GetMediaDuration(media)) {
    int32_t offset = 0, bytes = 0, samples = 0;
    TimeValue each = 0;
    REQUIRE(ReadMediaSampleReference(media, &offset, &bytes, found.end, &found.partStart, &each, nullptr, nullptr,
                                     1 << 20, &samples, nullptr) == Error::kNone);
    REQUIRE(samples > 0);
    // The samples of a reference have one size.
    const int64_t whole = std::clamp<int64_t>((size - offset) / (bytes / samples), 0, samples);
    found.end = found.partStart + whole * each;
    if (whole < samples) break;
  }
  return found;
}

}  // namespace hvml

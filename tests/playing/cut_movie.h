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

/// Of the movies that are cut inside one frame.
inline constexpr Rect kCutFrameBox = RectOfSize(64, 48);

/// Where a frame's sample lies in a file.
struct SamplePlace {
  int32_t offset = 0;
  int32_t size = 0;
};

/// Writes a 30-frame movie of a codec, with a key frame every 10 where the codec has difference frames, flattened with
/// its movie atom first, and answers where frame `frame` lies in it.
inline SamplePlace WriteMovieOfCodec(const TempFile& file, FourCc codec, int16_t depth, int frame) {
  {
    const int keyEvery = codec == kRawCodecType || codec == "yuv2"_cc ? 1 : 10;
    const NumberedMovie made({.count = 30, .codec = codec, .keyEvery = keyEvery, .depth = depth, .box = kCutFrameBox});
    DisposeMovie(
        FlattenMovieData(made, kFlattenIntoDataFork | kFlattenMovieFirst, &file.spec, 0, 0, kCreateDeletingExisting));
  }
  const NumberedMovie opened(file.spec);
  SamplePlace place;
  int32_t count = 0;
  REQUIRE(ReadMediaSampleReference(opened.MediaAt(), &place.offset, &place.size, frame * kFrameDuration, nullptr,
                                   nullptr, nullptr, nullptr, 1, &count, nullptr) == Error::kNone);
  REQUIRE(count == 1);
  REQUIRE(int64_t{place.offset} + place.size <= std::ssize(file.Read()));
  return place;
}

/// The movie of WriteMovieOfCodec; `cut` holds it up to the middle of the sample of frame `frame`, or to one byte
/// before its end.
struct CutInsideFrame {
  CutInsideFrame(const TempFolder& folder, FourCc codec, int16_t depth, int frame, bool lastByte)
      : whole(folder.File("whole.mov")), cut(folder.File("cut.mov")) {
    const auto [offset, size] = WriteMovieOfCodec(whole, codec, depth, frame);
    Bytes bytes = whole.Read();
    bytes.resize(lastByte ? offset + size - 1 : offset + size / 2);
    cut.Write(bytes);
  }

  const TempFile whole;
  const TempFile cut;
};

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

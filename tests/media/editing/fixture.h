// Movies that spell words: each sample is one letter, and plays for kBeat.
#pragma once

#include "hvml/movie_editing.h"
#include "hvml/movie_layout.h"
#include "media/storage/fixture.h"

namespace hvml {

inline constexpr TimeValue kBeat = 60;

/// Tracks match only if their volumes are equal.
inline StoredTrack Spelling(std::string_view letters, int16_t volume = 0, TimeScale scale = 600) {
  StoredTrack track = {.volume = volume, .timeScale = scale};
  for (const char letter : letters) track.samples.push_back({{static_cast<uint8_t>(letter)}, scale / 10});
  return track;
}

/// Counted from 1.
inline Track TrackAt(Movie movie, int index) { return GetMovieIndexedTrack(movie, index); }

/// What the track plays in the middle of each beat, with a dot for empty time.
inline std::string TextOf(Track track) {
  const OwnedHandle data(AllocateHandle(0));
  std::string text;
  for (TimeValue time = kBeat / 2; time < GetTrackDuration(track); time += kBeat) {
    const TimeValue mediaTime = TrackTimeToMediaTime(time, track);
    if (mediaTime != kNoTime) {
      REQUIRE(ReadMediaSample(GetTrackMedia(track), data.Get(), 0, nullptr, mediaTime, nullptr, nullptr, nullptr,
                              nullptr, 1, nullptr, nullptr) == kOk);
    }
    text += mediaTime == kNoTime ? '.' : static_cast<char>(*data.Get().Data());
  }
  return text;
}

/// Of all tracks, with bars between them.
inline std::string TextOf(Movie movie) {
  std::string text;
  for (int32_t index = 1; index <= GetMovieTrackCount(movie); ++index) {
    text += (index > 1 ? "|" : "") + TextOf(GetMovieIndexedTrack(movie, index));
  }
  return text;
}

inline void Select(Movie movie, int start, int beats) {
  REQUIRE(SetMovieSelection(movie, start * kBeat, beats * kBeat) == kOk);
}

inline std::pair<int, int> SelectionOf(Movie movie) {
  TimeValue start = 0, duration = 0;
  GetMovieSelection(movie, &start, &duration);
  return {start / kBeat, duration / kBeat};
}

}  // namespace hvml

/*
 * Gives the playing tests a movie file in a temporary folder, a world to draw it in and a
 * repeatable run of host calls. A test writes the file through Stage and opens it itself;
 * RandomHost may then disturb the movie, and the test compares what its box shows with the frame
 * due.
 */
#pragma once

#include <random>

#include "components/video/fixture.h"
#include "harness/temp_files.h"

namespace hvml {

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kRed = 0xFF0000;
inline constexpr uint32_t kBlue = 0x0000FF;

inline constexpr NumberedFrames kEachKindOfFrames[] = {{.count = 60}, kWithInterFrames};

/// Plays about with a movie of numbered frames, the same way every time.
struct RandomHost {
  explicit RandomHost(const NumberedMovie& movie) : movie(movie) {}

  int Below(int limit) { return random() % limit; }

  // The movie must have a duration above zero, since the time is drawn first, whichever case
  // follows. Draws of 11 to 15 do nothing.
  void DoSomething() {
    constexpr Fixed kRates[] = {0, kFixedOne, kFixedOne, -kFixedOne, 3 * kFixedOne, kFixedOne / 2};
    constexpr uint32_t kHints = kPlayHintLooping | kPlayHintKeepsData | kPlayHintImageBuffer | kPlayHintHighQuality;
    const TimeValue time = Below(GetMovieDuration(movie));
    switch (Below(16)) {
      case 0:
      case 1: return SetMovieTimeValue(movie, time);
      case 2:
      case 3: return SetMovieRate(movie, kRates[Below(std::size(kRates))]);
      case 4: return PurgeBytes(kPurgeEverything);
      case 5: return SetMovieMediaFlags(movie, random(), kHints);
      case 6: box = Below(2) ? kNumberedBox : Rect{4, 8, 40, 120}, SetMovieBox(movie, &box); break;
      case 7: PrerollMovie(movie, time, kRates[Below(std::size(kRates))]); break;
      case 8: LoadMovieIntoMemory(movie, time, 200, 1 << Below(3)); break;
      case 9: SetMovieActive(movie, false), SetMovieActive(movie, true); break;
      case 10: InvalidateMovieRegion(movie, nullptr); break;
    }
  }

  // A movie at its end stands one past its last frame, so the time is held one unit short of the
  // duration. Going through the track's edits keeps the answer right after media is inserted.
  int FrameDue() const {
    const TimeValue time = std::min(GetMovieTime(movie, nullptr), GetMovieDuration(movie) - 1);
    return TrackTimeToMediaTime(time, movie.TrackAt()) / kFrameDuration;
  }

  const NumberedMovie& movie;
  std::minstd_rand random;
  Rect box = kNumberedBox;
};

struct Stage : TempFolder, Clocked {
  const FileSpec& Written(std::initializer_list<NumberedFrames> tracks) const {
    WriteNumberedMovie(file.spec, tracks);
    return file.spec;
  }

  const TempFile file = File("numbered.mov");
  TestWorld world{PixelFormat::kArgb, 128, 48};
};

}  // namespace hvml

/*
 * Checks the still pictures taken of a movie, its poster or a single track by playing each into a
 * second world, `print`, and reading back letters and frame numbers. The movie's own world, port,
 * settings and playing time must come out untouched.
 */
#include "hvml/pictures.h"
#include "hvml/movie_pictures.h"
#include "media/playback/stage.h"

namespace hvml {
namespace {

struct Studio : Stage {
  /// Plays the picture, at its own place, onto a white world, and disposes of it.
  std::string Developed(PictureHandle picture) {
    REQUIRE(picture);
    print.Fill(kRgbBits);
    const WorldScope scope(print.port);
    // The picture's frame follows its 16-bit size field, so that field is skipped.
    const Rect frame = ByteReader(BytesOf(picture).subspan(sizeof(uint16_t))).Rect();
    PlayPicture(picture, &frame);
    DisposePictureHandle(picture);
    return Strip(print);
  }

  TestWorld print{PixelFormat::kArgb, 12, 4};
  Track a = AddTrack('a', 1, 6);
  Track b = AddTrack('b', 4, 9, {Gap(500), {300, 0, k1}});
};

TEST_CASE_FIXTURE(Studio, "a picture shows any time of the movie, and leaves the movie as it was") {
  SetMovieActiveSegment(movie, 100, 200);
  After();
  ClearMovieChanged(movie);
  SetMovieActive(movie, false);

  // 600 lies outside the active segment, which does not matter to a picture. The second track
  // starts at 500, so it shows its frame 1 beside the first one's frame 6.
  CHECK(Developed(GetMoviePicture(movie, 600)) == ".aaabbbbb...");
  CHECK(FrameAt(print, 1) == 6);
  CHECK(FrameAt(print, 4) == 1);
  CHECK(Developed(GetMoviePicture(movie, kWhole)) == ".aaaaa......");
  CHECK(FrameAt(print, 1) == 9);

  CHECK(GetCurrentPort(nullptr) == AsPort(world.port));
  CHECK(!GetMovieActive(movie));
  CHECK(!HasMovieChanged(movie));
  SetMovieActive(movie, true);
  // This goes to the end of the active segment, 300, where the last frame shown is 2.
  GoToMovieEnd(movie);
  CHECK(After() == ".aaaaa......");
  CHECK(FrameAt(world, 1) == 2);
}

TEST_CASE_FIXTURE(Studio, "the poster's picture has the poster's tracks") {
  SetTrackUsage(a, kTrackInMovie);
  SetMoviePosterTime(movie, 700);
  CHECK(Developed(GetMoviePosterPicture(movie)) == "....bbbbb...");
  CHECK(FrameAt(print, 4) == 2);
  CHECK(After() == ".aaaaa......");
}

TEST_CASE_FIXTURE(Studio, "a track's picture shows it whole, even if it is covered or disabled") {
  SetTrackEnabled(a, false);
  ClearMovieChanged(movie);
  CHECK(Developed(GetTrackPicture(a, 600)) == ".aaaaa......");
  CHECK(!GetTrackEnabled(a));
  CHECK(!HasMovieChanged(movie));

  CHECK(Developed(GetTrackPicture(b, 800)) == "....bbbbb...");
  // 800 is the track's end and still gives its last frame; one unit later is an error.
  CHECK(FrameAt(print, 4) == 2);
  CHECK(!GetTrackPicture(b, 801));
  CHECK(GetAndClearMediaError() == Error::kInvalidTime);
  CHECK(After() == "............");
}

TEST_CASE_FIXTURE(Studio, "a track that fails spoils the picture") {
  PainterOf(b).failure = Error::kNoCodec;
  CHECK(!GetMoviePicture(movie, 600));
  CHECK(GetAndClearMediaError() == Error::kNoCodec);
  CHECK(GetCurrentPort(nullptr) == AsPort(world.port));
}

}  // namespace
}  // namespace hvml

// A track that cannot be played stops neither the one beside it nor the host.
#include "playing/fixture.h"

namespace hvml {
namespace {

constexpr Rect kSecondBox = Offset(kNumberedBox, 0, 16);

/// Puts the second track below the first, and starts.
void StartSideBySide(Stage& stage, const NumberedMovie& movie) {
  const TransformMatrix3x3 moved = {{{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {0, 16 * kFixedOne, kFractOne}}};
  SetTrackMatrix(movie.TrackAt(2), &moved);
  movie.DrawInto(stage.world.port);
  stage.Drive(movie);
  StartMovie(movie);
}

TEST_CASE_FIXTURE(Stage, "a missing codec is the status of its track alone") {
  const NumberedMovie movie(Written({{}, {}}));
  Retype(movie.MediaAt(1), "none"_cc);
  StartSideBySide(*this, movie);
  for (int frame = 1; frame < 5; ++frame) {
    Pass(movie, 1);
    CHECK(FrameNumberIn(world, kSecondBox) == frame);
  }
  Track troubled = nullptr;
  CHECK(GetMovieStatus(movie, &troubled) == Widen(Error::kNoCodec));
  CHECK(troubled == movie.TrackAt(1));
}

TEST_CASE_FIXTURE(Stage, "after a damaged frame its track recovers at the next key frame") {
  int32_t offset = 0;
  int32_t size = 0;
  ReadMediaSampleReference(NumberedMovie(Written({kWithInterFrames, kWithInterFrames})).MediaAt(), &offset, &size,
                           13 * kFrameDuration, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr);
  Bytes bytes = file.Read();
  REQUIRE(size > 0);
  std::fill_n(bytes.begin() + offset, size, 0x7F);
  file.Write(bytes);

  const NumberedMovie movie(file.spec);
  StartSideBySide(*this, movie);
  for (int frame = 1; frame < 25; ++frame) {
    Pass(movie, 1);
    CHECK(FrameNumberIn(world, kSecondBox) == frame);
    if (frame < 13 || frame >= 20) CHECK(FrameNumberIn(world) == frame);
  }
}

TEST_CASE_FIXTURE(Stage, "a media that claims to be shorter than its samples still shows its first frame") {
  Bytes bytes = (Written({{}}), file.Read());
  const size_t header = AsText(bytes).find("mdhd");
  REQUIRE(header != std::string_view::npos);
  // The duration follows the version, the two dates and the time scale.
  std::copy_n(Bytes{0, 0, 0, 1}.begin(), 4, bytes.begin() + header + 20);
  file.Write(bytes);

  const NumberedMovie movie(file.spec);
  movie.DrawInto(world.port);
  Drive(movie);
  CHECK(PrerollMovie(movie, 0, kFixedOne) == Error::kNone);
  movie.Serve();
  CHECK(FrameNumberIn(world) == 0);
}

TEST_CASE_FIXTURE(Stage, "a file that is cut short in mid-play leaves a track in memory playing") {
  const NumberedMovie movie(Written({{.count = 200}}));
  SetMovieDefaultDataRef(movie, OwnedHandle(AllocateClearedHandle(sizeof(Handle))).Get(), kHandleDataReference);
  AddNumberedTrack(movie, {.count = 200});
  StartSideBySide(*this, movie);
  Pass(movie, 2);

  const HANDLE cut = file.Open(GENERIC_WRITE, OPEN_EXISTING);
  SetFilePointer(cut, 20000, nullptr, FILE_BEGIN);
  REQUIRE(SetEndOfFile(cut));
  CloseHandle(cut);

  for (int frame = 9; frame < 200; frame += 7) {
    Pass(movie, 7);
    CHECK(FrameNumberIn(world, kSecondBox) == frame);
  }
  Pass(movie, 7);
  CHECK(IsMovieDone(movie));
}

}  // namespace
}  // namespace hvml

// A track that cannot be played stops neither the one beside it nor the host.
#include "hvml/movie_pictures.h"
#include "hvml/pictures.h"
#include "playing/fixture.h"
#include "support/byte_reader.h"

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

/// A flat movie of two tracks, the first clipped by shapes and the second matted, as bytes to be damaged.
Bytes ClippedAndMattedMovie(const Stage& stage, const TempFile& flat) {
  const NumberedMovie movie(stage.Written({{}, {.color = kBlue}}));
  SetMovieClipRegion(movie, TestRegion({{0, 0, 16, 40}, {8, 20, 30, 64}}));
  SetTrackClipRegion(movie.TrackAt(1), TestRegion({{0, 0, 8, 30}, {4, 10, 16, 64}}));
  TestWorld matte(PixelFormat::kIndexed8, 64, 16);
  SetTrackMatte(movie.TrackAt(2), matte.port->pixelMap);
  DisposeMovie(FlattenMovieData(movie, kFlattenIntoDataFork, &flat.spec, 0, 0, 0));
  return flat.Read();
}

/// Where the words of a stored header start, after its size, type, version and flags.
size_t HeaderWords(const Bytes& bytes, std::string_view type) {
  const size_t at = AsText(bytes).find(type);
  REQUIRE(at != std::string_view::npos);
  return at + 8;
}

void StoreWord(Bytes& bytes, size_t at, uint32_t word) {
  const uint32_t stored = ByteSwapped(word);
  std::memcpy(&bytes[at], &stored, sizeof stored);
}

/// Draws the first frame, one further on, and the first into a picture.
void Play(const Stage& stage, Movie movie) {
  SetMovieDestination(movie, stage.world.port, nullptr);
  MovieServiceTask(movie, 0);
  SetMovieTimeValue(movie, 3 * kFrameDuration);
  MovieServiceTask(movie, 0);
  if (const PictureHandle picture = GetMoviePicture(movie, 0)) DisposePictureHandle(picture);
}

/// What a host does to have a frame drawn, as docs/hosts.md shows it; false when the draw is still pending after
/// more turns than any frame should take.
bool DrawsAt(const NumberedMovie& movie, int frame) {
  constexpr int kMostTurns = 1000;
  SetMovieTimeValue(movie, frame * kFrameDuration);
  Flag pending = true;
  for (int turn = 0; turn < kMostTurns; ++turn) {
    if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending)) || !pending) return true;
    movie.Serve();
  }
  return false;
}

TEST_CASE_FIXTURE(Stage, "a frame larger than all of its data ends its draw with an error, and the next one draws") {
  Bytes bytes = (Written({{.codec = kRunLength}}), file.Read());
  // The first size follows the constant size, which is 0 for frames of more than one size, and the count.
  const size_t sizes = HeaderWords(bytes, "stsz");
  REQUIRE(ByteReader(ByteView(bytes).subspan(sizes)).U32() == 0);
  StoreWord(bytes, sizes + 8, 0x40000000);
  file.Write(bytes);

  const NumberedMovie movie(file.spec);
  movie.DrawInto(world.port);
  REQUIRE(DrawsAt(movie, 0));
  CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kEndOfFile));
  REQUIRE(DrawsAt(movie, 1));
  CHECK(FrameNumberIn(world) == 1);
}

TEST_CASE_FIXTURE(Stage, "an image with no width ends the draw of its frames with an error") {
  Bytes bytes = (Written({{}}), file.Read());
  // The width and height follow the count, the description's header, its version and vendor, and its two qualities.
  StoreWord(bytes, HeaderWords(bytes, "stsd") + 4 + 32, kNumberedBox.Height());
  file.Write(bytes);

  const NumberedMovie movie(file.spec);
  movie.DrawInto(world.port);
  for (const int frame : {0, 1}) {
    REQUIRE(DrawsAt(movie, frame));
    CHECK(GetMovieStatus(movie, nullptr) == Widen(Error::kInvalidMovieData));
  }
}

TEST_CASE_FIXTURE(Stage, "a damaged word in a movie, track or media header neither stops nor stalls the host") {
  const TempFile flat = File("flat.mov");
  const Bytes whole = ClippedAndMattedMovie(*this, flat);
  // The words that follow the version and flags of each header.
  constexpr struct {
    std::string_view type;
    int words;
  } kHeaders[] = {{"mvhd", 24}, {"tkhd", 20}, {"mdhd", 5}};
  constexpr uint32_t kValues[] = {0, 0x7FFFFFFF, 0x80000000, 0x700};

  for (const auto& [type, words] : kHeaders) {
    for (int word = 0; word < words; ++word) {
      for (const uint32_t value : kValues) {
        CAPTURE(type);
        CAPTURE(word);
        CAPTURE(value);
        Bytes bytes = whole;
        StoreWord(bytes, HeaderWords(bytes, type) + 4 * word, value);
        flat.Write(bytes);

        Movie movie = nullptr;
        const Error opened = NewMovieFromDataFork(&movie, &flat.spec, kNewMovieActive, nullptr);
        CHECK((movie != nullptr) == (opened == Error::kNone));
        if (!movie) continue;
        Play(*this, movie);
        Rect box;
        GetMovieBox(movie, &box);
        DisposeMovie(movie);
      }
    }
  }
}

}  // namespace
}  // namespace hvml

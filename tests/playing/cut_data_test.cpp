// Movies whose file ends before their media data, or inside it: what cannot be read answers kEndOfFile, from video
// and from sound alike.
#include "hvml/movie_files.h"
#include "playing/cut_movie.h"

namespace hvml {
namespace {

constexpr uint32_t kMarker = 0x3366CC;
constexpr int kShortFrames = 20;

/// A short movie of numbered frames beside a ramp of sound, flattened with its movie atom first.
Bytes ShortMovieFirst(const TempFile& file, FourCc codec) {
  {
    const NumberedMovie made({.count = kShortFrames, .codec = codec});
    const Track sound = AddRampMedia(made, kShortFrames * kFrameDuration);
    Insert(sound, 0, kShortFrames * kFrameDuration);
    DisposeMovie(
        FlattenMovieData(made, kFlattenIntoDataFork | kFlattenMovieFirst, &file.spec, 0, 0, kCreateDeletingExisting));
  }
  return file.Read();
}

int64_t MovieAtomEnd(const Bytes& file) {
  REQUIRE(std::string_view(reinterpret_cast<const char*>(&file[4]), 4) == "moov");
  return int64_t{file[0]} << 24 | file[1] << 16 | file[2] << 8 | file[3];
}

/// The roads by which a host opens the same bytes.
enum class Road { kDataFork, kMovieFile, kHandle };

struct OpenedMovie : Pinned {
  OpenedMovie(const TempFile& file, Road road) {
    if (road == Road::kHandle) {
      const Bytes bytes = file.Read();
      REQUIRE(HandleFromBytes(bytes.data(), data.Out(), bytes.size()) == Error::kNone);
      const OwnedHandle reference(AllocateHandle(sizeof(Handle)));
      *reference.Get().Data<Handle>() = data.Get();
      REQUIRE(NewMovieFromDataRef(&movie, kNewMovieActive, nullptr, reference.Get(), kHandleDataReference) ==
              Error::kNone);
    } else if (road == Road::kMovieFile) {
      FileRefNum opened = 0;
      REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == Error::kNone);
      REQUIRE(NewMovieFromFile(&movie, opened, nullptr, nullptr, kNewMovieActive, nullptr) == Error::kNone);
      CloseMovieFile(opened);
    } else {
      REQUIRE(NewMovieFromDataFork(&movie, &file.spec, kNewMovieActive, nullptr) == Error::kNone);
    }
  }
  ~OpenedMovie() { DisposeMovie(movie); }

  /// Serves the movie at the frame's time until no draw is pending.
  void Draw(int frame) const {
    SetMovieTimeValue(movie, frame * kFrameDuration);
    Flag pending = true;
    for (int turn = 0; turn < 1000 && pending; ++turn) {
      if (Failed(IsMovieDrawPending(movie, nullptr, 0, &pending))) break;
      if (pending) MovieServiceTask(movie, 0);
    }
    REQUIRE(!pending);
  }

  OwnedHandle data;  ///< Outlives the movie, which reads it.
  Movie movie = nullptr;
};

/// Draws frames of the cut movie and reads samples of its two media, as a host does.
void CheckCut(const OpenedMovie& opened, int64_t size, bool drawsFrames) {
  const Track video = GetMovieIndexedTrack(opened.movie, 1);
  const int readable = WholeIn(GetTrackMedia(video), size).end / kFrameDuration;
  const std::vector<int> frames = drawsFrames ? std::vector{0, kShortFrames / 2, kShortFrames - 1} : std::vector<int>{};
  for (const int frame : frames) {
    CAPTURE(frame);
    const Error expected = frame < readable ? Error::kNone : Error::kEndOfFile;
    const TestWorld into(PixelFormat::kArgb, kNumberedBox);
    into.Fill(kMarker);
    SetMovieDestination(opened.movie, into.port, nullptr);
    opened.Draw(frame);
    CHECK(GetAndClearMediaError() == expected);
    CHECK(GetMovieStatus(opened.movie, nullptr) == Widen(expected));
    CHECK(GetTrackStatus(video) == Widen(expected));
    CHECK(FrameNumberIn(into) == (frame < readable ? frame : kNoFrame));
  }
  for (const int index : {1, 2}) {
    CAPTURE(index);
    const Media media = GetTrackMedia(GetMovieIndexedTrack(opened.movie, index));
    const ComponentInstance handler = GetMediaHandler(media);
    const OwnedHandle data(AllocateHandle(0));
    const TimeValue last = GetMediaDuration(media) - 1;
    CHECK(ReadMediaSample(media, data.Get(), 0, nullptr, last, nullptr, nullptr, nullptr, nullptr, 1, nullptr,
                          nullptr) == (WholeIn(media, size).end > last ? Error::kNone : Error::kEndOfFile));
    int32_t chunkSize = 0, chunkOffset = 0;
    REQUIRE(media_handler::ChunkOffsetAndSize(handler, 1, &chunkSize, &chunkOffset) == Error::kNone);
    Handle buffer = nullptr;
    CHECK(media_handler::ScheduleChunkRead(handler, 1, &buffer, nullptr, nullptr) ==
          (chunkOffset + chunkSize <= size ? kChunkBufferMade : Widen(Error::kEndOfFile)));
  }
}

TEST_CASE_FIXTURE(Stage, "a file cut before its media data answers kEndOfFile for every frame and sample") {
  // Each chunk of sound is larger than all that is left of the file, and so is each raw frame.
  for (const FourCc codec : {kRunLength, kRawCodecType}) {
    CAPTURE(codec);
    const Bytes whole = ShortMovieFirst(file, codec);
    const int64_t movieEnd = MovieAtomEnd(whole);
    const TempFile cut = File("cut.mov");
    for (const int64_t size : {movieEnd, movieEnd + 5, movieEnd + 8 + 40}) {
      CAPTURE(size);
      cut.Write(ByteView(whole).first(size));
      for (const Road road : {Road::kDataFork, Road::kMovieFile, Road::kHandle}) {
        CAPTURE(static_cast<int>(road));
        // A raw frame larger than all that is left of the file is refused by the video handler's own reading; here
        // its samples and chunks are read.
        CheckCut(OpenedMovie(cut, road), size, codec == kRunLength);
      }
    }
  }
}

}  // namespace
}  // namespace hvml

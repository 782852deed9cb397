// Movies whose file ends before their data does, or whose tables promise more than it holds: what cannot be read is an
// error, and no byte that was not read is handed out.
#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/plain_media.h"
#include "hvml/aliases.h"
#include "hvml/media.h"
#include "hvml/media_handler_samples.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_loading.h"
#include "hvml/movies.h"
#include "hvml/tracks.h"

namespace hvml {
namespace {

constexpr uint8_t kMarker = 0xEE;
constexpr int32_t kSampleBytes = 1000;
constexpr int32_t kSampleDuration = 100;
constexpr int kSampleCount = 6;

Bytes SampleBytes(int number) {
  Bytes bytes(kSampleBytes);
  for (int i = 0; i < kSampleBytes; ++i) bytes[i] = static_cast<uint8_t>(number * 37 + i * 3) & 0x7F;
  return bytes;
}

StoredMovie SixSamples() {
  StoredTrack track;
  for (int number = 1; number <= kSampleCount; ++number) track.samples.push_back({SampleBytes(number)});
  return {.tracks = {track}};
}

/// The movie atom first and the data after it, as a flattened movie that is to be played while it arrives.
Bytes MovieFirst(const StoredMovie& movie) {
  const StoredTrack& track = movie.tracks.front();
  const int64_t movieBytes = std::ssize(movie.Atom());
  const Bytes atom = AtomOf("moov", {MovieHeaderAtom(movie.timeScale, track.Duration(movie.timeScale), 2),
                                     track.Atom(1, movie.timeScale, movieBytes + 8)});
  REQUIRE(std::ssize(atom) == movieBytes);
  return Joined({atom, movie.DataAtom()});
}

struct CutMovie : PlainMovies {
  const StoredMovie stored = SixSamples();
  const Bytes whole = MovieFirst(stored);
  /// Where sample `number` starts in the file.
  static int64_t StartOf(int number, const Bytes& whole) {
    return std::ssize(whole) - (kSampleCount - number + 1) * kSampleBytes;
  }
  /// In the middle of sample 4.
  const int64_t cut = StartOf(4, whole) + kSampleBytes / 2;
  const Movie movie = Open(File("cut.mov", Bytes(whole.begin(), whole.begin() + cut)));
  const Media media = GetTrackMedia(GetMovieIndexedTrack(movie, 1));
  const ComponentInstance handler = GetMediaHandler(media);

  /// The bytes of sample `number` that the cut file holds, and the marker in place of the others.
  Bytes Kept(int number, size_t size) const {
    Bytes bytes(size, kMarker);
    const int64_t start = StartOf(number, whole);
    for (int64_t i = 0; i < kSampleBytes && start + i < cut && i < std::ssize(bytes); ++i) bytes[i] = whole[start + i];
    return bytes;
  }
};

TEST_CASE_FIXTURE(CutMovie, "a sample that the file holds only in part, or not at all, cannot be read") {
  for (int number = 1; number <= kSampleCount; ++number) {
    CAPTURE(number);
    const bool whole = number < 4;
    const Error expected = whole ? Error::kNone : Error::kEndOfFile;
    const TimeValue time = (number - 1) * kSampleDuration;

    // Room that the library makes holds nothing but what was read; room that the caller gave keeps its own bytes.
    for (const int32_t room : {0, 3 * kSampleBytes}) {
      CAPTURE(room);
      const OwnedHandle data(HandleOf(Bytes(room, kMarker)));
      int32_t size = -1, count = -1;
      CHECK(ReadMediaSample(media, data.Get(), 0, &size, time, nullptr, nullptr, nullptr, nullptr, 1, &count,
                            nullptr) == expected);
      CHECK(size == (whole ? kSampleBytes : 0));
      CHECK(count == (whole ? 1 : 0));
      CHECK(Contents(data.Get()) == Kept(number, room ? room : size));
    }
  }
}

TEST_CASE_FIXTURE(CutMovie, "a chunk that the file cannot supply whole is not loaded, read now or later") {
  for (int chunk = 1; chunk <= kSampleCount; ++chunk) {
    CAPTURE(chunk);
    const bool whole = chunk < 4;
    Handle buffer = nullptr;
    int32_t size = 0;
    CHECK(media_handler::ScheduleChunkRead(handler, chunk, &buffer, &size, nullptr) ==
          (whole ? kChunkBufferMade : Widen(Error::kEndOfFile)));
    CHECK(size == kSampleBytes);
    CHECK((buffer != nullptr) == whole);
    CHECK(media_handler::GetChunkData(handler, chunk, &buffer, 0) == (whole ? kChunkLoaded : kChunkBufferMade));
  }

  // A read that is held is done when the data is wanted, and its failure is what the caller hears.
  const ReadScheduleRecord held = {.scale = kHoldRead};
  Handle buffer = nullptr;
  CHECK(media_handler::ScheduleChunkRead(handler, 5, &buffer, nullptr, &held) == kChunkBufferMade);
  CHECK(media_handler::GetChunkData(handler, 5, &buffer, 0) == kChunkPending);
  CHECK(media_handler::ScheduleChunkRead(handler, 5, &buffer, nullptr, nullptr) == Widen(Error::kEndOfFile));
  CHECK(media_handler::GetChunkData(handler, 5, &buffer, 0) == kChunkBufferMade);

  const OwnedHandle data(HandleOf(Bytes(kSampleBytes, kMarker)));
  const ChunkRecord record = {5, 5, 1, 1};
  CHECK(media_handler::CopySampleBytes(handler, data.Get(), 5, 1, &record, 0, 0, kSampleBytes) ==
        kSampleBytesNotCached);
  CHECK(Contents(data.Get()) == Bytes(kSampleBytes, kMarker));
}

TEST_CASE_FIXTURE(CutMovie, "loading into memory what the file cannot supply whole answers the read's error") {
  const Track track = GetMovieIndexedTrack(movie, 1);
  for (const TimeValue duration : {3 * kSampleDuration, kSampleCount * kSampleDuration}) {
    CAPTURE(duration);
    const Error expected = duration > 3 * kSampleDuration ? Error::kEndOfFile : Error::kNone;
    CHECK(LoadTrackIntoMemoryWithUndo(track, 0, duration, 0) == expected);
    CHECK(LoadMediaRangeWithProgress(media, 0, duration, 0) == expected);
  }
  // A movie is loaded two seconds at a time, which here is all of it.
  CHECK(LoadMovieIntoMemory(movie, 0, kSampleDuration, 0) == Error::kEndOfFile);
  // What was loaded is there, and what was not is still an error.
  const OwnedHandle data(HandleOf(Bytes{}));
  CHECK(ReadMediaSample(media, data.Get(), 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr) ==
        Error::kNone);
  CHECK(Contents(data.Get()) == Kept(1, kSampleBytes));
  CHECK(ReadMediaSample(media, data.Get(), 0, nullptr, 4 * kSampleDuration, nullptr, nullptr, nullptr, nullptr, 1,
                        nullptr, nullptr) == Error::kEndOfFile);
}

/// Overwrites word `index` of the first `type` atom's body, where word 0 is its version and flags.
void Patch(Bytes& file, std::string_view type, int index, uint32_t value) {
  const auto atom = std::ranges::search(file, type);
  REQUIRE(!atom.empty());
  const Bytes word = Words({value});
  std::ranges::copy(word, atom.end() + 4 * index);
}

Error OpenFile(const TempFile& file, Movie* movie) {
  FileRefNum opened = 0;
  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == Error::kNone);
  const Error error = NewMovieFromFile(movie, opened, nullptr, nullptr, 0, nullptr);
  CHECK(CloseMovieFile(opened) == Error::kNone);
  return error;
}

TEST_CASE_FIXTURE(PlainMovies, "a sample is never answered with the bytes of another") {
  Bytes file = MovieFirst(SixSamples());
  const int64_t firstSample = std::ssize(file) - kSampleCount * kSampleBytes;
  // One chunk holds all six samples.
  Patch(file, "stsc", 3, kSampleCount);

  SUBCASE("a chunk that would lie 2 GB or more into the file") {
    // Sample 6 would be read from where sample 1 lies.
    Patch(file, "stco", 2, static_cast<uint32_t>(firstSample - (kSampleCount - 1) * kSampleBytes));
    Movie movie = nullptr;
    REQUIRE(OpenFile(File("far.mov", file), &movie) == Error::kNone);
    const Media media = GetTrackMedia(GetMovieIndexedTrack(movie, 1));
    for (int number = 1; number <= kSampleCount; ++number) {
      CAPTURE(number);
      const OwnedHandle data(HandleOf(Bytes(kSampleBytes, kMarker)));
      CHECK(ReadMediaSample(media, data.Get(), 0, nullptr, (number - 1) * kSampleDuration, nullptr, nullptr, nullptr,
                            nullptr, 1, nullptr, nullptr) == Error::kInvalidMovieData);
      CHECK(Contents(data.Get()) == Bytes(kSampleBytes, kMarker));
    }
    DisposeMovie(movie);
  }
  SUBCASE("a sample of 2 GB or more, which would place those after it over earlier ones") {
    Patch(file, "stsz", 2 + 3, 0xFFFFF400);
    Movie movie = nullptr;
    const TempFile wrapped = File("wrapped.mov", file);
    CHECK(NewMovieFromDataFork(&movie, &wrapped.spec, 0, nullptr) == Error::kInvalidMovieData);
    CHECK(movie == nullptr);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "an empty sample is read only where the file has a place for it") {
  StoredMovie stored = SixSamples();
  stored.tracks.front().samples.back().data.clear();
  Bytes file = MovieFirst(stored);
  const auto end = static_cast<uint32_t>(file.size());

  struct Place {
    uint32_t offset;
    bool inFile;
  };
  for (const auto [offset, inFile] :
       {Place{end - 1, true}, Place{end, true}, Place{end + 1, false}, Place{end + kSampleBytes, false}}) {
    CAPTURE(offset);
    // The last sample is a chunk of its own.
    Patch(file, "stco", 1 + kSampleCount, offset);
    const TempFile placed = File("empty" + std::to_string(offset) + ".mov", file);
    Movie movie = nullptr;
    REQUIRE(OpenFile(placed, &movie) == Error::kNone);
    const Media media = GetTrackMedia(GetMovieIndexedTrack(movie, 1));

    const OwnedHandle data(HandleOf(Bytes(kSampleBytes, kMarker)));
    int32_t size = -1, count = -1;
    CHECK(ReadMediaSample(media, data.Get(), 0, &size, (kSampleCount - 1) * kSampleDuration, nullptr, nullptr, nullptr,
                          nullptr, 1, &count, nullptr) == (inFile ? Error::kNone : Error::kEndOfFile));
    CHECK(size == 0);
    CHECK(count == (inFile ? 1 : 0));
    CHECK(Contents(data.Get()) == Bytes(kSampleBytes, kMarker));

    const ComponentInstance handler = GetMediaHandler(media);
    Handle buffer = nullptr;
    CHECK(media_handler::ScheduleChunkRead(handler, kSampleCount, &buffer, nullptr, nullptr) ==
          (inFile ? kChunkBufferMade : Widen(Error::kEndOfFile)));
    CHECK((buffer != nullptr) == inFile);
    CHECK(media_handler::GetChunkData(handler, kSampleCount, &buffer, 0) == (inFile ? kChunkLoaded : kChunkBufferMade));
    DisposeMovie(movie);
  }
}

TEST_CASE_FIXTURE(PlainMovies, "a size that the data cannot hold is refused before room is made for it") {
  constexpr int kChannels = 30'000;
  const Bytes fields = Joined({Shorts({0, 0}), Words({0}), Shorts({kChannels, 16, 0, 0}), Words({22050 * kFixedOne})});
  StoredTrack sound = {.mediaType = kSoundMediaType,
                       .timeScale = 22050,
                       .descriptions = {DescriptionBytes("twos"_cc, fields)},
                       .informationHeader = AtomOf("smhd", {Words({0, 0})})};
  for (int i = 0; i < 8; ++i) sound.samples.push_back({Bytes(1000, 0x80), 1});
  const StoredMovie stored = {.tracks = {sound}};
  const Media media = GetTrackMedia(GetMovieIndexedTrack(Open(File("channels.mov", MovieFirst(stored))), 1));

  // A frame of so many channels takes more bytes than the whole file has: they lie past its end, as they would in a
  // file cut short.
  const OwnedHandle data(AllocateHandle(0));
  int32_t size = -1;
  CHECK(ReadMediaSample(media, data.Get(), 0, &size, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr) ==
        Error::kEndOfFile);
  CHECK((size == 0 && HandleLogicalSize(data.Get()) == 0));
  Handle buffer = nullptr;
  CHECK(media_handler::ScheduleChunkRead(GetMediaHandler(media), 1, &buffer, nullptr, nullptr) ==
        Widen(Error::kEndOfFile));
  CHECK(buffer == nullptr);
}

TEST_CASE_FIXTURE(PlainMovies, "a file with no movie in it is not one, by whichever road it is opened") {
  const Bytes bytes = AtomOf("mdat", {Bytes(100, 1)});
  const TempFile file = File("data.mov", bytes);
  Movie movie = nullptr;
  CHECK(NewMovieFromDataFork(&movie, &file.spec, 0, nullptr) == Error::kNotAMovieFile);
  Handle alias = nullptr;
  REQUIRE(MakeMinimalFileAlias(&file.spec, &alias) == Error::kNone);
  CHECK(NewMovieFromDataRef(&movie, 0, nullptr, alias, kAliasDataReference) == Error::kNotAMovieFile);
  const Handle data = HandleOf(bytes);
  const Handle reference = HandleOf({reinterpret_cast<const uint8_t*>(&data), sizeof data});
  CHECK(NewMovieFromDataRef(&movie, 0, nullptr, reference, kHandleDataReference) == Error::kNotAMovieFile);
  CHECK(movie == nullptr);
}

}  // namespace
}  // namespace hvml

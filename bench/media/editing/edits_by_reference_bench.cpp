// An edit by reference should leave the media data where it lies: no byte of it read or written. A copy of the same
// range into another file is the yardstick, and shows that the bytes would be seen.
#include <cstdlib>

#include "harness/goals.h"
#include "harness/imports.h"
#include "harness/movie_bytes.h"
#include "hvml/data_handlers.h"
#include "hvml/library.h"
#include "hvml/media_handlers.h"
#include "hvml/memory.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_files.h"
#include "hvml/movie_playback.h"
#include "hvml/tracks.h"

namespace hvml {
namespace {

constexpr int kSamples = 300;
constexpr int kSampleBytes = 1000;
constexpr TimeValue kSampleDuration = 60;  // In the movie's scale as in the media's.

void Require(bool holds) {
  if (!holds) std::abort();
}
void Require(Error error) { Require(!Failed(error)); }

struct TempPath {
  TempPath() {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    GetTempFileNameA(folder, "mov", 0, path);
  }
  ~TempPath() { DeleteFileA(path); }
  FileSpec Spec() const { return FileSpec::FromPath(path); }

  char path[MAX_PATH];
};

/// Two tracks of kSamples samples, whose data lies in the movie's own file.
void WriteMovie(const char* path) {
  StoredMovie movie = {.tracks = {{.mediaType = kStandardMediaType}, {.mediaType = kStandardMediaType, .volume = 100}}};
  for (StoredTrack& track : movie.tracks) {
    for (int i = 0; i < kSamples; ++i) track.samples.push_back({Bytes(kSampleBytes, i % 251), kSampleDuration});
  }
  const Bytes file = movie.File();
  std::FILE* out = std::fopen(path, "wb");
  Require(out && std::fwrite(file.data(), 1, file.size(), out) == file.size());
  std::fclose(out);
}

Movie Open(const FileSpec& file) {
  Movie movie = nullptr;
  Require(NewMovieFromDataFork(&movie, &file, 0, nullptr));
  return movie;
}

TimeValue Beats(int count) { return count * kSampleDuration; }

/// Between two movies opened from one file, and between the tracks of one of them.
void EditByReference(Movie movie, Movie other) {
  const Track first = GetMovieIndexedTrack(movie, 1), second = GetMovieIndexedTrack(movie, 2);
  Require(InsertSegmentOfTrack(GetMovieIndexedTrack(other, 1), first, Beats(10), Beats(100), 0));
  Require(InsertTrackSegment(GetMovieIndexedTrack(other, 2), second, 0, Beats(50), Beats(20)));
  Require(InsertSegmentOfTrack(second, first, Beats(30), Beats(200), Beats(5)));
  Require(InsertMovieSegment(other, movie, 0, GetMovieDuration(other), GetMovieDuration(movie), false));

  Require(SetMovieSelection(other, Beats(40), Beats(150)));
  const Movie copy = CopyMovieSelection(other);
  Require(copy != nullptr);
  Require(SetMovieSelection(movie, Beats(7), 0));
  Require(PasteMovieSelection(movie, copy));
  DisposeMovie(copy);

  Require(SetMovieSelection(movie, 0, Beats(120)));
  const Movie cut = CutMovieSelection(movie);
  Require(cut != nullptr);
  Require(SetMovieSelection(movie, Beats(300), 0));
  Require(PasteMovieSelection(movie, cut));
  DisposeMovie(cut);

  Require(SetMovieSelection(movie, 0, 0));
  Require(AddMovieInParallel(movie, other));
}

/// The whole of the first track into a media whose data lies in another file.
void EditByCopying(Movie movie, const FileSpec& elsewhere) {
  const Track source = GetMovieIndexedTrack(movie, 1);
  Handle alias = nullptr;
  Require(NewAliasForFileSpec(&elsewhere, &alias, true));
  Track copy = nullptr;
  Require(AddTrackLike(source, NewEmptyMovie(0), alias, kAliasDataReference, &copy));
  const Media media = GetTrackMedia(copy);
  Require(BeginMediaEditing(media));
  Require(InsertSegmentOfTrack(source, copy, 0, GetTrackDuration(source), 0));
  Require(EndMediaEditing(media));
  DisposeMovie(GetTrackMovie(copy));
  ReleaseHandle(alias);
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  if (Failed(InitializeMediaLayer(0)) || Failed(RegisterClientProcess())) return 1;
  const bench::FileTraffic traffic;
  if (!traffic.Counting()) return 1;
  const TempPath file, elsewhere;
  WriteMovie(file.path);
  const FileSpec spec = file.Spec();
  const Movie movie = Open(spec), other = Open(spec);

  const long before = traffic.Moved();
  EditByReference(movie, other);
  const long byReference = traffic.Moved() - before;
  const long read = traffic.bytesRead, written = traffic.bytesWritten;
  EditByCopying(other, elsewhere.Spec());
  const long copyRead = traffic.bytesRead - read, copyWritten = traffic.bytesWritten - written;

  char yardstick[128];
  std::snprintf(yardstick, sizeof yardstick, "a copy elsewhere: %ld bytes read, %ld written", copyRead, copyWritten);
  bench::ReportCount("Media bytes moved by edits by reference", byReference, " bytes", yardstick);
  DisposeMovie(other);
  DisposeMovie(movie);
  UnregisterClientProcess();
  TerminateMediaLayer();
  // A copy that the counter missed would make the figure worthless.
  return copyRead > 0 && copyWritten > 0 ? 0 : 1;
}

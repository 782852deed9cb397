// Opening a movie should be linear in its tables, and hold little more than they take in the file.
#include <cstdlib>

#include "harness/movie_bytes.h"
#include "harness/stopwatch.h"
#include "hvml/library.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_files.h"

namespace hvml {
namespace {

/// Like video of a varying frame rate. The samples are empty, since opening does not read them.
Bytes MovieAtom(int sampleCount) {
  StoredMovie movie = {.tracks = {{.mediaType = kStandardMediaType}}};
  for (int i = 0; i < sampleCount; ++i) movie.tracks[0].samples.push_back({{}, 20 + i / 3 % 2, i % 12 == 0});
  return movie.Atom();
}

Movie Open(const FileSpec& file) {
  Movie movie = nullptr;
  if (Failed(NewMovieFromDataFork(&movie, &file, 0, nullptr))) std::abort();
  return movie;
}

/// What the process has in use in all of its heaps.
size_t BytesInUse() {
  HANDLE heaps[64];
  size_t bytes = 0;
  for (const HANDLE heap : std::span(heaps, GetProcessHeaps(std::size(heaps), heaps))) {
    for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
  }
  return bytes;
}

struct Cost {
  double seconds;
  double heldPerStoredByte;
};

Cost CostOfOpening(int sampleCount) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  GetTempFileNameA(folder, "mov", 0, path);
  const Bytes atom = MovieAtom(sampleCount);
  std::FILE* out = std::fopen(path, "wb");
  std::fwrite(atom.data(), 1, atom.size(), out);
  std::fclose(out);

  const FileSpec file = FileSpec::FromPath(path);
  const double seconds = SecondsPerRun(1, [&] { DisposeMovie(Open(file)); });
  const size_t before = BytesInUse();
  const Movie movie = Open(file);
  const double held = BytesInUse() - before;
  DisposeMovie(movie);
  DeleteFileA(path);
  return {seconds, held / atom.size()};
}

}  // namespace
}  // namespace hvml

int main() {
  using namespace hvml;
  if (Failed(InitializeMediaLayer(0)) || Failed(RegisterClientProcess())) return 1;
  const Cost small = CostOfOpening(100'000);
  const Cost large = CostOfOpening(1'000'000);
  ReportRatio("Open a movie of 1,000,000 samples", large.seconds, "100,000 samples", small.seconds, 11);
  ReportCount("Memory that such a movie holds", large.heldPerStoredByte, " x", "the stored movie atom", 2.4);
  UnregisterClientProcess();
  TerminateMediaLayer();
}

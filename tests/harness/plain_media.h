// Opening hand-built movies whose media keep samples and present nothing.
#pragma once

#include "harness/movie_bytes.h"
#include "harness/movies.h"
#include "harness/temp_files.h"
#include "hvml/atom_streams.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_files.h"

namespace hvml {

/// The least that must be derived from the standard handler for a media to be stored.
struct PlainMediaHandler : DerivedStorage {
  static Error Open(ComponentInstance self) {
    return NewStorage<PlainMediaHandler>(self)->OpenDelegate(kMediaHandlerType, kStandardMediaType);
  }

  Error WriteMediaInformation(AtomWriteStream* stream) {
    int32_t start = 0;
    Error error = BeginAtom(stream, &start, "minf"_cc);
    if (!Failed(error)) error = media_handler::WriteMediaInformation(delegate, stream);
    return Failed(error) ? error : EndAtom(stream, start);
  }
};

inline constexpr ComponentRow<PlainMediaHandler> kPlainMediaHandlerRows[] = {
    Serves<ComponentOpen, PlainMediaHandler::Open>,
    Serves<ComponentClose, CloseStorage<PlainMediaHandler>>,
    Serves<ComponentSetTarget, &PlainMediaHandler::SetTarget>,
    Serves<media_handler::WriteMediaInformation, &PlainMediaHandler::WriteMediaInformation>,
};

/// The library with a folder for files and a handler of kPlainMediaType.
struct PlainMovies : TempFolder, MoviesStarted {
  const Component plainHandler = RegisterTestComponent<kPlainMediaHandlerRows>(kMediaHandlerType, kPlainMediaType);

  ~PlainMovies() { UnregisterClientProcess(); }

  /// The first movie of a file.
  static Movie Open(const TempFile& file, uint16_t flags = 0) {
    FileRefNum opened = 0;
    Movie movie = nullptr;
    REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == Error::kNone);
    CHECK(NewMovieFromFile(&movie, opened, nullptr, nullptr, flags, nullptr) == Error::kNone);
    CHECK(CloseMovieFile(opened) == Error::kNone);
    REQUIRE(movie);
    return movie;
  }

  /// Writes the movie into a file of its own first.
  Movie Open(const StoredMovie& movie, uint16_t flags = 0) {
    return Open(File("movie" + std::to_string(++moviesOpened_) + ".mov", movie.File()), flags);
  }

 private:
  int moviesOpened_ = 0;
};

}  // namespace hvml

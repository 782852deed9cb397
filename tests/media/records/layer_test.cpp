/*
 * Exercises the layer beneath movies and tracks: error reporting, client registration, the
 * library's resource file and text atoms. The library's error state and registration count outlive
 * a single call, so the order of the checks within a test matters.
 */
#include "core/handles.h"
#include "harness/movies.h"
#include "hvml/media.h"
#include "hvml/resources.h"
#include "hvml/strings.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(MoviesStarted, "the first error wins, and the error routine hears every one") {
  std::vector<Error> heard;
  SetMediaErrorProc([](Error error, Word log) { FromWords<std::vector<Error>*>(log)->push_back(error); },
                    ToWords(&heard));
  // The null movie leaves an error pending for the next two calls: both answer kInvalidMovie, yet
  // the routine hears kBadParameter, and does not hear kNone.
  CHECK(GetMovieChangeCount(nullptr) == 0);
  CHECK(SetMediaError.KeepingError(Error::kBadParameter) == Error::kInvalidMovie);
  CHECK(SetMediaError.KeepingError(Error::kNone) == Error::kInvalidMovie);
  CHECK(GetAndClearMediaError() == Error::kInvalidMovie);
  CHECK(GetAndClearMediaError() == Error::kNone);

  CHECK(SetTrackEnabled(nullptr, true) == Error::kInvalidTrack);
  // GetAndClearMediaError emptied the current error, while the sticky one holds the first until it
  // is cleared by its own call.
  CHECK(GetStickyMediaError() == Error::kInvalidMovie);
  CHECK(GetAndClearMediaError() == Error::kNone);
  ClearStickyMediaError();
  CHECK(GetStickyMediaError() == Error::kNone);
  CHECK(heard == std::vector{Error::kInvalidMovie, Error::kBadParameter, Error::kInvalidTrack});
  // The routine holds a pointer to the local vector, so it must go before the test returns.
  SetMediaErrorProc(nullptr, 0);
}

TEST_CASE_FIXTURE(MoviesStarted, "the last unregistration disposes of the movies and time bases") {
  const Movie movie = NewEmptyMovie(0);
  const ComponentInstance clock = GetTimeBaseMasterClock(MakeTimeBase());
  // The fixture already holds one registration, so this pair goes from one to two and back, and
  // the movie survives.
  RegisterClientProcess();
  UnregisterClientProcess();
  CHECK(FindMovieGlobalIndex(movie) == 1);

  UnregisterClientProcess();
  CHECK(!IsValidMovie(movie));
  CHECK(ComponentVersion(clock) == Widen(Error::kBadInstance));
  CHECK(GetStickyMediaError() == Error::kMoviesNotStarted);
  CHECK(NewEmptyMovie(0) == nullptr);
}

TEST_CASE_FIXTURE(Started, "the library's resource file can be opened again, and closing that leaves the first open") {
  int16_t file = 0;
  REQUIRE(OpenMediaLayerResourceFile(&file) == Error::kNone);
  CHECK(ResourceByTypeAndIdInCurrentFile("STR "_cc, -19102));
  CHECK(CloseMediaLayerResourceFile(file) == Error::kNone);
  CHECK(ResourceByTypeAndIdInChain("STR "_cc, -19102));
}

TEST_CASE_FIXTURE(Started, "text atoms are replaced, and a missing one falls back on another") {
  AtomContainer container;
  REQUIRE(AtomContainerCreate(&container) == Error::kNone);
  PString text;
  int16_t index = -1;
  CHECK(GetTextAtom(container, kRootAtom, 0, &index, &text) == Error::kFailed);

  // Index 4 is set twice but keeps one text: once it is deleted, asking for 4 yields index 2, not
  // "old".
  for (const auto& [at, value] : {std::pair{4, "old"}, {2, "two"}, {4, "four"}}) {
    const PString string = PString::From(value);
    CHECK(SetTextAtom(container, kRootAtom, at, &string) == Error::kNone);
  }
  CHECK(GetTextAtom(container, kRootAtom, 4, &index, &text) == Error::kNone);
  CHECK(text.View() == "four");
  DeleteTextAtom(container, kRootAtom, 4);
  CHECK(GetTextAtom(container, kRootAtom, 4, &index, &text) == Error::kNone);
  CHECK(text.View() == "two");
  CHECK(index == 2);
}

}  // namespace
}  // namespace hvml

/*
 * Runs movie operations by hand through begin, advance and end, and compares the messages their
 * progress routine receives with an expected text. The routine is either a listener attached to
 * the movie or one supplied by a registered display component. Reports depend on elapsed time as
 * well as on progress, so the cases wait between beginning and advancing.
 */
#include "hvml/codec_records.h"
#include "hvml/events.h"
#include "hvml/host_services.h"
#include "hvml/progress_components.h"
#include "media/editing/fixture.h"

namespace hvml {
namespace {

// Writes a message as its letter (o, u or c for 0, 1 or 2), the operation and a percentage:
// message 1 of operation 6 at a quarter of kFixedOne becomes "u6:25 ".
struct Listener {
  std::string heard;
  Error answer = kOk;

  static Error Hear(Movie, ProgressMessage message, int16_t operation, Fixed fraction, Word refCon) {
    Listener& self = *reinterpret_cast<Listener*>(refCon);
    self.heard += "ouc"[static_cast<int>(message)] + std::to_string(operation) + ":" +
                  std::to_string(fraction * 100 / kFixedOne) + " ";
    return self.answer;
  }

  Movie Attach(Movie movie) {
    // The movie holds this object's address, so the listener must stay in place for as long as the
    // movie may report.
    SetMovieProgressRoutine(movie, Hear, reinterpret_cast<Word>(this));
    return movie;
  }
};

TEST_CASE_FIXTURE(PlainMovies, "only a slow operation is reported, and its routine can stop it") {
  Listener slow, nearlyDone, stopping = {.answer = Error::kCancelled};
  const Movie withoutDisplay = NewEmptyMovie(0);
  SetMovieProgressRoutine(withoutDisplay, kDefaultMovieProgress, 0);
  const Movie movies[] = {slow.Attach(NewEmptyMovie(0)), nearlyDone.Attach(NewEmptyMovie(0)),
                          stopping.Attach(Open({.tracks = {Spelling("abcd")}})), withoutDisplay};
  for (const Movie movie : movies) REQUIRE(BeginMovieEdit(movie, kOperationCopy, 100) == kOk);
  // The refused call leaves the running copy alone: the slow listener goes on hearing operation 6,
  // measured against 100.
  CHECK(BeginMovieEdit(movies[0], kOperationCut, 1) == Error::kBadParameter);
  // The unsigned difference stays right even if the tick counter wraps during the wait.
  for (const uint32_t begun = CurrentTicks(); CurrentTicks() - begun < 90;) WaitTicks(1, nullptr);

  CHECK(AdvanceMovieProgress(movies[0], 25) == kOk);
  // With 60 of 100 done after the same wait, nothing is reported, not even at the end.
  CHECK(AdvanceMovieProgress(movies[1], 60) == kOk);
  CHECK(AdvanceMovieProgress(withoutDisplay, 1) == kOk);
  const TempFile flat = File("flat.mov");
  CHECK(!FlattenMovieData(movies[2], 0, &flat.spec, 0, 0, 0));
  // The error left behind is the toolbox's own, not the kCancelled that the routine answered.
  CHECK(GetAndClearMediaError() == Error::kStoppedByProgress);
  for (const Movie movie : movies) EndMovieEdit(movie);

  // The open message is sent late, just before the first update, yet with 0; ending adds a full
  // update although only 25 was reached.
  CHECK(slow.heard == "o6:0 u6:25 u6:100 c6:100 ");
  CHECK(nearlyDone.heard == "");
  CHECK(stopping.heard.ends_with("c6:100 "));
}

/// A progress display that hands out a routine of its own, which writes down what it is told and by which instance.
struct StandInDisplay {
  // Shared by all instances and not cleared between uses, so a second case would have to reset it
  // first.
  static inline std::string heard;
  static inline ComponentInstance open = ComponentId::kNone;

  static Error Open(ComponentInstance self) {
    open = self;
    return kOk;
  }
  static Error Close(ComponentInstance) {
    heard += "closed";
    open = ComponentId::kNone;
    return kOk;
  }
  static Error Tell(Movie, ProgressMessage message, int16_t, Fixed fraction, Word refCon) {
    // A question mark in the text means that the refCon was not the open instance.
    heard += "ouc"[static_cast<int>(message)] + std::to_string(fraction * 100 / kFixedOne) +
             (refCon == static_cast<Word>(open) ? " " : "? ");
    return kOk;
  }
  static Error Fill(MovieProgressRecord* record) {
    // Sets the routine and no refCon; the expected text still requires the instance to arrive as
    // one.
    record->routine = Tell;
    return kOk;
  }
};

constexpr ComponentRow<StandInDisplay> kStandInDisplayRows[] = {
    Serves<ComponentOpen, &StandInDisplay::Open>,
    Serves<ComponentClose, &StandInDisplay::Close>,
    Serves<progress_display::FillMovieProgressRecord, &StandInDisplay::Fill>,
};

TEST_CASE_FIXTURE(PlainMovies, "a movie that asks for the standard progress reports to the first display that opens") {
  const Component display = RegisterTestComponent<kStandInDisplayRows>(kProgressComponentType, "test"_cc);
  const Movie movie = NewEmptyMovie(0);
  SetMovieProgressRoutine(movie, kDefaultMovieProgress, 0);
  REQUIRE(BeginMovieEdit(movie, kOperationCopy, 100) == kOk);
  for (const uint32_t begun = CurrentTicks(); CurrentTicks() - begun < 90;) WaitTicks(1, nullptr);
  CHECK(AdvanceMovieProgress(movie, 25) == kOk);
  EndMovieEdit(movie);
  // "closed" is already there before the component is unregistered, so ending the operation closes
  // the display.
  CHECK(StandInDisplay::heard == "o0 u25 u100 c100 closed");
  UnregisterComponentEntry(display);
  DisposeMovie(movie);
}

}  // namespace
}  // namespace hvml

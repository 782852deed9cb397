// Drag and drop: the drag service of this platform never starts a drag, but the controller keeps its handlers
// registered for the movie's window while drag is on, and gives their block back.
#include "fixture.h"
#include "hvml/features.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

constexpr Point kInMovie = PointAt(170, 60);

TEST_CASE_FIXTURE(Controlled, "without a drag service drag stays off, and a click in the movie is only a click") {
  const int32_t before = GetFreeBytes();
  CHECK(Do(Action::kSetDragEnabled, true));
  CHECK_FALSE(Ask<Flag>(Action::kGetDragEnabled));
  CHECK(GetFreeBytes() == before);

  Tap(kInMovie);
  CHECK(GetMovieRate(movie) == 0);
  CHECK(seen.back() == Action::kPlay);
}

TEST_CASE_FIXTURE(Controlled, "the drag handlers are made once while drag is on, and follow the movie's window") {
  REQUIRE(SetSelectorValue("drag"_cc, 1) == Error::kNone);
  const HostWindow other(300, 150);
  const auto costOfMoving = [&] {
    const int32_t before = GetFreeBytes();
    mc::SetPort(controller, other.Port());
    mc::SetPort(controller, window.Port());
    return before - GetFreeBytes();
  };
  costOfMoving();
  const int32_t movingWithoutDrag = costOfMoving();

  const int32_t off = GetFreeBytes();
  CHECK(Do(Action::kSetDragEnabled, true));
  CHECK(Ask<Flag>(Action::kGetDragEnabled));
  const int32_t on = GetFreeBytes();
  CHECK(on < off);

  CHECK(Do(Action::kSetDragEnabled, true));
  mc::MovieChanged(controller, movie);
  CHECK(GetFreeBytes() == on);
  // Registered again for each window, and given back for the one left.
  CHECK(costOfMoving() == movingWithoutDrag);

  // The click asks whether the mouse has moved far enough for a drag; it never has, so it stays a click.
  Tap(kInMovie);
  CHECK(seen.back() == Action::kPlay);

  const int32_t beforeOff = GetFreeBytes();
  CHECK(Do(Action::kSetDragEnabled, false));
  CHECK_FALSE(Ask<Flag>(Action::kGetDragEnabled));
  CHECK(GetFreeBytes() - beforeOff == off - on);
}

TEST_CASE_FIXTURE(Controlled, "closing a controller gives its drag handlers back") {
  REQUIRE(SetSelectorValue("drag"_cc, 1) == Error::kNone);
  const auto replaceController = [&] {
    DisposeMovieController(controller);
    controller = NewMovieController(movie, &kMovieBox, kNewControllerTopLeft);
    REQUIRE(controller != ComponentId::kNone);
    CHECK(Ask<Flag>(Action::kGetDragEnabled));
  };
  replaceController();
  const int32_t withOne = GetFreeBytes();
  for (int i = 0; i < 3; ++i) replaceController();
  CHECK(GetFreeBytes() == withOne);
}

}  // namespace
}  // namespace hvml

/*
 * Drives the drawing hook service and watches its effect on one-pixel worlds and on registered
 * rectangles. An inverting copy shows who drew: the pixel changes unless the client routine
 * swallowed the job. The steps of a test depend on their order, as each starts from the state that
 * the one before left in the service.
 */
#include "imaging/transfer/drawing_hooks.h"

#include "core/low_memory/low_memory.h"
#include "imaging/transfer/chart.h"

namespace hvml {
namespace {

using enum imaging::DrawingHookOperation;
using imaging::DrawingHookParameters;
using imaging::kDrawingHookRefused;

// Takes the parameters by value, so anything the service writes into them is lost. The cursor
// rectangle test calls the service directly for that reason.
int32_t Service(imaging::DrawingHookOperation operation, DrawingHookParameters parameters) {
  return imaging::DrawingHookService(operation, parameters);
}

/// Takes inverting copies, and draws nothing for them.
void SwallowsXor(pixels::BlitJob& job) {
  if (job.mode != kModeXor) return imaging::DeclineBlitJob(job);
  // This routine takes the job and reports success without drawing, so the target stays as it was.
  job.rowRoutine = [](pixels::BlitJob&) { return Error::kNone; };
}

TEST_CASE_FIXTURE(Started, "a client routine takes or declines jobs until it is disabled or removed") {
  const Chart black(PixelFormat::kBgra, 1, {0});
  const Chart world(PixelFormat::kBgra, 1, {1});
  const auto inverts = [&] {
    const Values before = world.Pixels();
    world.CopyFrom(black, kModeXor);
    return world.Pixels() != before;
  };

  CHECK(Service(kSetClientRoutine, {.client = SwallowsXor}) == 0);
  CHECK(Service(kSetClientRoutine, {.client = SwallowsXor}) == 0);
  CHECK_FALSE(inverts());
  world.CopyFrom(black);
  CHECK(world.Pixels() == Values{0});

  CHECK(Service(kEnableSelectors, {.enable = true}) == kDrawingHookRefused);
  CHECK(Service(kEnableSelectors, {.enable = false}) == 0);
  CHECK(inverts());
  // While the selectors are disabled the client cannot be replaced, and the old one is back at
  // work once they are enabled.
  CHECK(Service(kSetClientRoutine, {.client = imaging::DeclineBlitJob}) == kDrawingHookRefused);
  CHECK(Service(kEnableSelectors, {.enable = true}) == 0);
  CHECK_FALSE(inverts());

  // Installing the routine that declines every job amounts to removing the client.
  CHECK(Service(kSetClientRoutine, {.client = imaging::DeclineBlitJob}) == 0);
  CHECK(inverts());
  CHECK(Service(static_cast<imaging::DrawingHookOperation>(9), {}) == kDrawingHookRefused);
}

TEST_CASE_FIXTURE(Started, "a cursor rectangle is added, moved and removed once") {
  DrawingHookParameters hook = {.rect = {1, 2, 3, 4}};
  REQUIRE(imaging::DrawingHookService(kAddCursorRect, hook) == 0);
  CHECK(*hook.registeredRect == Rect{1, 2, 3, 4});
  hook.rect = {5, 6, 7, 8};
  imaging::DrawingHookService(kMoveCursorRect, hook);
  CHECK(*hook.registeredRect == hook.rect);

  // Keeps the old pointer past the removal. Removing it again must change nothing, and the pointer
  // is only compared, not followed.
  DrawingHookParameters stale = hook;
  imaging::DrawingHookService(kRemoveCursorRect, hook);
  CHECK(hook.registeredRect == nullptr);
  imaging::DrawingHookService(kRemoveCursorRect, stale);
  CHECK(stale.registeredRect != nullptr);
}

TEST_CASE_FIXTURE(Started, "the highlight flag holds for one inverting transfer") {
  const Chart black(PixelFormat::kBgra, 1, {0});
  const Chart world(PixelFormat::kBgra, 1, {kWhite});
  SetPortHiliteColor(&kRedRgb);
  // Clearing the bit arms the highlight for the next inverting transfer, which turns white into
  // red. The second transfer inverts as usual: 0xFF0000 becomes 0x00FFFF.
  gLowMemory.highlightModeFlags &= ~kHighlightOff;
  world.CopyFrom(black, kModeXor);
  CHECK(world.Pixels() == Values{kRed});
  world.CopyFrom(black, kModeXor);
  CHECK(world.Pixels() == Values{kGreen | kBlue});
}

}  // namespace
}  // namespace hvml

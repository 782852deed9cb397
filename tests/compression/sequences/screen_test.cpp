/*
 * Draws frames at twice their size into a real window and reads back the middle of each patch. One
 * test moves the window and changes the mode between two frames of the same sequence; the other
 * schedules a frame before and after screen access is selected again.
 */
#include "hvml/screen.h"
#include "compression/sequences/scripted_codec.h"
#include "harness/codec_driver.h"
#include "harness/host_window.h"

namespace hvml {
namespace {

constexpr Point kCorner = {20, 10};

/// How many of the image's patches do not show, at twice their size and drawn in this mode over white.
int MissingPatches(const Snapshot& shown, const RawImage& image, int mode) {
  int missing = 0;
  // Starts at 1 and steps by 3 to hit the middle of each patch, away from edges that scaling may
  // blend.
  for (int v = 1; v < image.Bounds().bottom; v += 3) {
    for (int h = 1; h < image.Bounds().right; h += 3) {
      const bool isClear = IsAlphaMode(mode) && AlphaOf(image.Argb(h, v)) == 0;
      const uint32_t expected = isClear ? kRgbBits : image.Argb(h, v);
      // Compares just the top bit of each channel, so 0xFA passes for 0xFF. That is enough because
      // these images are made with a colour depth of 8, whose channels are either 0 or 0xFF.
      missing += ((shown.Rgb(kCorner.h + 2 * h, kCorner.v + 2 * v) ^ expected) & 0x808080) != 0;
    }
  }
  return missing;
}

TEST_CASE_FIXTURE(Started, "frames follow their window across the screen") {
  const ScriptedCodec codec;
  const RawImage images[] = {{32, 24, 18, 8, 1}, {32, 24, 18, 8, 2}};
  const Way way = {Affine(2, 0, 0, 2, kCorner.h, kCorner.v), kModeAlphaStraight};
  SUBCASE("raw") {}
  SUBCASE("of a codec that needs a buffer") { (*images[0].Description())->codecType = kScriptedType; }

  HostWindow window;
  TestSequence sequence(images[0].Description(), window.Port(), way);
  REQUIRE(sequence.Draw(images[0].data) == Error::kNone);
  CHECK(MissingPatches(Snapshot(window.native), images[0], way.mode) == 0);
  // Left of kCorner, so still the window's white.
  CHECK(window.Rgb(9, 30) == kRgbBits);

  SetWindowPos(window.native, nullptr, 203, 151, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpMessages();
  SetSequenceTransferMode(sequence, kModeCopy, nullptr);
  // The second image has another seed, so pixels left over from the first would count as missing.
  REQUIRE(sequence.Draw(images[1].data) == Error::kNone);
  CHECK(MissingPatches(Snapshot(window.native), images[1], kModeCopy) == 0);
}

TEST_CASE_FIXTURE(Started, "frames can be scheduled onto the screen once it is reached directly") {
  SlowTime time;
  Completions completions;
  const CompletionRecord record = completions.Record();
  const RawImage image(32, 24, 18, 8);
  const HostWindow window;
  window.WaitUntilOnScreen();
  TestSequence sequence(image.Description(), window.Port(), {Affine(2, 0, 0, 2, kCorner.h, kCorner.v)});
  // The same call succeeds below, once ReselectScreenAccess has run.
  CHECK(sequence.Draw(image.data, 0, kCompleteSilently, time.At(1)) == Error::kCodecCannotSchedule);

  REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone);
  REQUIRE(sequence.Draw(image.data, 0, &record, time.At(1)) == Error::kNone);
  time.GoTo(1);
  REQUIRE(completions.Reach(1));
  CHECK(completions.Results() == std::vector{Error::kNone});
  CHECK(MissingPatches(Snapshot::FromScreen(window.native), image, kModeCopy) == 0);
}

}  // namespace
}  // namespace hvml

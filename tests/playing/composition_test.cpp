// Two tracks that overlap: a red one, and a blue one that is moved 32 pixels to the right and 4 down.
#include "playing/fixture.h"

namespace hvml {
namespace {

constexpr Rect kBlueBox = Offset(kNumberedBox, 32, 4);

struct TwoTracks : Stage {
  TwoTracks() {
    // The third row holds the translation; its last element is a kFractOne, unlike the kFixedOne
    // scales.
    const TransformMatrix3x3 moved = {
        {{kFixedOne, 0, 0}, {0, kFixedOne, 0}, {32 * kFixedOne, 4 * kFixedOne, kFractOne}}};
    SetTrackMatrix(blue, &moved);
    SetTrackLayer(blue, -1);
    world.Fill(kWhite);
    movie.DrawInto(world.port);
    Drive(movie);
    StartMovie(movie);
    Pass(movie, 2);
  }

  /// Where the lower halves of the two tracks overlap.
  uint32_t Overlap(int x = 40) const { return world.Rgb(x, 14); }

  const NumberedMovie movie{kWithInterFrames};
  // Declared after `movie`, which it needs. Numbers start at 500, so two passes show frame 502.
  const Track blue =
      AddNumberedTrack(movie, {.count = 60, .first = 500, .codec = kRunLength, .keyEvery = 10, .color = kBlue});
};

// Shifting without a mask also requires the top byte to be 0.
bool IsHalfRedHalfBlue(uint32_t rgb) {
  const auto isHalf = [](int channel) { return channel > 0x70 && channel < 0x90; };
  return isHalf(rgb >> 16) && (rgb & 0xFF00) == 0 && isHalf(rgb & 0xFF);
}

TEST_CASE_FIXTURE(TwoTracks, "the lower layer is in front, within its clip") {
  CHECK((Overlap() == kBlue && Overlap(20) == kRed && FrameNumberIn(world, kBlueBox) == 502));

  // The clip is in the track's own coordinates: its left edge, 16, lands at 16 + 32 = 48 in the
  // world.
  SetTrackClipRegion(blue, TestRegion({{0, 16, 16, 64}}));
  Pass(movie, 1);
  CHECK((Overlap(47) == kRed && Overlap(48) == kBlue));

  // Red is now in front and ends at x = 64; blue shows from there on.
  SetTrackLayer(blue, 1);
  Pass(movie, 1);
  CHECK((Overlap(63) == kRed && Overlap(64) == kBlue && FrameNumberIn(world) == 4));
}

TEST_CASE_FIXTURE(TwoTracks, "a graphics mode lets the track behind show, frame after frame") {
  const RgbColor half = {0x8000, 0x8000, 0x8000};
  media_handler::SetTransferMode(movie.HandlerAt(2), kModeBlend, &half);
  // Blending onto the previous result instead of a fresh red would drift away from half within
  // these turns, which also cross the key frame at 10.
  for (int turn = 0; turn < 12; ++turn) {
    Pass(movie, 1);
    CHECK_MESSAGE(IsHalfRedHalfBlue(Overlap()), Overlap());
  }

  const RgbColor key = {0, 0, 0xFFFF};
  media_handler::SetTransferMode(movie.HandlerAt(2), kModeTransparent, &key);
  // Two passes at the start and twelve above make 14, so the next frame is 15. At x = 80 only the
  // white backdrop lies behind blue.
  for (int frame = 15; frame < 23; ++frame) {
    Pass(movie, 1);
    CHECK((Overlap() == kRed && Overlap(80) == kWhite && FrameNumberIn(world, kBlueBox) == 500 + frame));
  }
}

TEST_CASE_FIXTURE(TwoTracks, "a matte shows the track where it is black, and some of its pixels where it is grey") {
  const TestWorld drawn(PixelFormat::kArgb, kNumberedBox);
  // Shifted by 32, black covers x = 32 to 39 in the world, grey 40 to 47, and white the rest.
  drawn.Paint([](int x, int) { return x < 8 ? 0 : x < 16 ? 0x808080 : kWhite; });
  SetTrackMatte(blue, drawn.port->pixelMap);
  for (int turn = 0; turn < 3; ++turn) {
    Pass(movie, 1);
    CHECK(Overlap(36) == kBlue);
    int blueUnderGray = 0;
    for (int x = 40; x < 48; ++x) blueUnderGray += Overlap(x) == kBlue;
    // Grey must let through some of the eight pixels, 2 to 6, without fixing which.
    CHECK((blueUnderGray > 1 && blueUnderGray < 7));
    CHECK(Overlap(52) == kRed);
  }
}

}  // namespace
}  // namespace hvml

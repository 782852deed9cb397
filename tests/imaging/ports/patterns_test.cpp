#include "harness/worlds.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "a colour port reuses and frees its own patterns, and leaves a caller's alone") {
  TestWorld world(PixelFormat::kIndexed8, 4, 4);
  world.MakeCurrent();
  const PixelPatternHandle owned = world.port->penPixelPattern;
  (*owned)->expansionState = 8;
  SetPenPattern(&kGrayPattern);
  SetPenPixelPattern(owned);
  CHECK(world.port->penPixelPattern == owned);
  CHECK(*(*owned)->data.Data<Pattern>() == kGrayPattern);
  CHECK((*owned)->expansionState == kPatternNotExpanded);

  const PixelPatternHandle callers = AllocPixelPatternRecord();
  const int32_t freeBytes = GetFreeBytes();
  SetPenPixelPattern(callers);
  CHECK(GetFreeBytes() > freeBytes);
  SetPenPattern(&kBlackPattern);
  CHECK(GetFreeBytes() == freeBytes);
  CHECK((*callers)->fallback == kGrayPattern);
}

TEST_CASE_FIXTURE(Started, "pen settings come back with either kind of pattern") {
  ColorDrawingPort& port = *AsColorPort(GetCurrentPort(nullptr));
  const PixelPatternHandle callers = AllocPixelPatternRecord();
  PenSettingsRecord plain, colored;
  SetPenSize(2, 3);
  SetPenPattern(&kDarkGrayPattern);
  SavePenSettings(&plain);
  SetPenMode(kModeBlend);
  SetPenPixelPattern(callers);
  SavePenSettings(&colored);
  CHECK(colored.mode == (kModeBlend | kPenHasPixelPattern));

  ResetPenToNormal();
  RestorePenSettings(&plain);
  CHECK(port.penSize == Point{3, 2});
  CHECK((*port.penPixelPattern)->fallback == kDarkGrayPattern);
  RestorePenSettings(&colored);
  CHECK(port.penPixelPattern == callers);
  CHECK(port.penMode == kModeBlend);

  ReleaseRegion(nullptr);
  SetPenMode(kModePatternCopy);
  CHECK(GetImagingError() == Error::kNullRegion);
}

TEST_CASE_FIXTURE(Started, "a freed pattern leaves every open port") {
  TestWorld first(PixelFormat::kIndexed1, 4, 4), second(PixelFormat::kBgra, 4, 4);
  const PixelPatternHandle pattern = AllocPixelPatternRecord();
  second.MakeCurrent();
  SetBackPixelPattern(pattern);
  SetCurrentWorld(first.port, nullptr);
  SetPenPixelPattern(pattern);
  FreePixelPatternHandle(pattern);
  CHECK((!first.port->penPixelPattern && !second.port->backPixelPattern && second.port->penPixelPattern));
}

TEST_CASE_FIXTURE(Started, "a classic port takes an RGB pattern, or a copy of one, as a half-tone") {
  DrawingPort port;
  OpenDrawingPort(&port);
  const PixelPatternHandle pattern = AllocPixelPatternRecord();
  const PixelPatternHandle copy = AllocPixelPatternRecord();
  const std::pair<RgbColor, Pattern> kCases[] = {
      {kBlackRgb, kBlackPattern},
      {kWhiteRgb, kWhitePattern},
      {{0xFFFF, 0, 0}, {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF}},
      {{0xB000, 0xB000, 0xB000}, {0x55, 0x22, 0xFF, 0x88, 0x55, 0x22, 0xFF, 0x88}},
  };
  for (const auto& [color, halfTone] : kCases) {
    MakeRgbPixelPattern(pattern, &color);
    CopyPixelPatternHandle(pattern, copy);
    SetBackPixelPattern(copy);
    CHECK(port.backPattern == halfTone);
  }
  CHECK((*(*copy)->map)->pixelSize == 2);
  CHECK(HandleLogicalSize((*copy)->data) == 16);
  CloseDrawingPort(&port);
}

}  // namespace
}  // namespace hvml

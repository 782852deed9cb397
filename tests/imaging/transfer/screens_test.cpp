/*
 * Tests copies, scrolling and lines through one port whose pixels lie on two display devices. The
 * fixture links the devices of two one-row worlds behind the main device, sets them side by side
 * at columns 0 to 3 and 4 to 7, and opens a port over both. The tests draw through that port and
 * then read each world's own pixels to see what reached which screen.
 */
#include "hvml/shapes.h"
#include "imaging/transfer/chart.h"

namespace hvml {
namespace {

using enum PixelFormat;

/// Two screens of four pixels side by side, which are really worlds, and a port that covers both.
struct TwoScreens : Started {
  TwoScreens(PixelFormat rightFormat, const Values& rightPixels) : right(rightFormat, 4, rightPixels) {
    const DeviceHandle main = GetMainDisplayDevice();
    const DeviceHandle second = GetWorldDisplayDevice(right.port);
    (*second)->rect = (*(*second)->pixelMap)->bounds = {0, 4, 1, 8};
    SetDeviceAttribute(second, kActiveDeviceBit, true);

    // Maps name the screen by the main device's address, so that device gives up its pixels to a stand-in.
    const DeviceHandle first = GetWorldDisplayDevice(left.port);
    SetDeviceAttribute(first, kActiveDeviceBit, true);
    SetDeviceAttribute(main, kActiveDeviceBit, false);
    (*main)->next = first;
    (*first)->next = second;

    // The port is opened while the main device is current, so that its map names the screen by
    // that device; the left screen becomes current only afterwards.
    SetCurrentDisplayDevice(main);
    OpenColorDrawingPort(&port);
    SetCurrentDisplayDevice(first);
  }

  // Cuts the device list before the charts go, since members are destroyed after this body has
  // run.
  ~TwoScreens() {
    (*GetMainDisplayDevice())->next = nullptr;
    SetCurrentDisplayDevice(GetMainDisplayDevice());
    CloseColorDrawingPort(&port);
  }

  const Rect desktop = {0, 0, 1, 8};
  Chart image{kBgra, 8, {kRed, kGreen, kBlue, kWhite, kBlue, kRed, 0, kGreen}};
  Chart left{kBgra, 4, {1, 2, 3, 4}};
  Chart right;
  ColorDrawingPort port = {};
};

TEST_CASE("pixels that move from screen to screen are read before they are overwritten") {
  const TwoScreens screens(kBgra, {5, 6, 7, 8});
  const BitMapRecord* bits = PortBits(&screens.port);
  const Rect leftPart = {0, 0, 1, 6};
  const Rect rightPart = {0, 2, 1, 8};

  SUBCASE("to the right") {
    // Columns 0 to 5 hold 1 to 6 and go to columns 2 to 7. On the left screen 1 and 2 land on the
    // 3 and 4 that the right screen still needs.
    TransferPixelsBetweenMaps(bits, bits, &leftPart, &rightPart, kModeCopy, nullptr);
    CHECK(screens.left.Pixels() == Values{1, 2, 1, 2});
    CHECK(screens.right.Pixels() == Values{3, 4, 5, 6});
  }
  SUBCASE("to the left") {
    // Here 7 and 8 land on the 5 and 6 that the left screen still needs for its columns 2 and 3.
    TransferPixelsBetweenMaps(bits, bits, &rightPart, &leftPart, kModeCopy, nullptr);
    CHECK(screens.left.Pixels() == Values{3, 4, 5, 6});
    CHECK(screens.right.Pixels() == Values{7, 8, 7, 8});
  }
}

TEST_CASE("an image is drawn onto unlike screens and read back, and does not scroll from one to the other") {
  const TwoScreens screens(kIndexed8, Values(4));
  const BitMapRecord* bits = PortBits(&screens.port);
  const Rect* all = &screens.desktop;
  const Values colors = screens.image.Pixels();

  TransferPixelsBetweenMaps(screens.image.Bits(), bits, all, all, kModeCopy, nullptr);
  CHECK(screens.left.Pixels() == Values{kRed, kGreen, kBlue, kWhite});
  screens.image.CopyFrom(screens.left);
  TransferPixelsBetweenMaps(bits, screens.image.Bits(), all, all, kModeCopy, nullptr);
  CHECK(screens.image.Pixels() == colors);

  uint8_t black[2] = {0xFF};
  const BitMapRecord stencil = {black, 2, *all};
  SetForeRgb(&kRedRgb);
  TransferPixelsBetweenMaps(&stencil, bits, all, all, kModeOr, nullptr);
  CHECK(screens.port.foreColor == kRed);
  SetForeRgb(&kBlackRgb);
  TransferPixelsBetweenMaps(bits, screens.image.Bits(), all, all, kModeCopy, nullptr);
  CHECK(screens.image.Pixels() == Values(8, kRed));

  const RegionHandle update = AllocEmptyRegion();
  ScrollPixelsInRect(all, 1, 0, update);
  // Column 0 has nothing to its left, and column 4 would have to be filled from column 3 on the
  // other screen, so exactly these two are reported.
  CHECK(RegionsEqual(update, RegionOf({0, 0, 1, 5}, {0, 1, 1, 4})));
}

TEST_CASE("a line across unlike screens starts from the same place and has its colour on each") {
  const TwoScreens screens(kIndexed8, Values(4));
  SetForeRgb(&kRedRgb);
  PlacePenAt(2, 0);
  DrawLineToPoint(5, 0);
  CHECK(screens.port.foreColor == kRed);
  // The line covers columns 2 to 5, two on each screen. Had the pen stayed at the end point after
  // the first screen, column 4 would be missing on the second.
  CHECK(screens.left.Pixels() == Values{1, 2, kRed, kRed});
  SetCurrentDisplayDevice(GetWorldDisplayDevice(screens.right.port));
  const uint32_t red = RgbToColorIndex(&kRedRgb);
  CHECK(screens.right.Pixels() == Values{red, red, 0, 0});
}

}  // namespace
}  // namespace hvml

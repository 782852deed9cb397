/*
 * Checks the list of display devices against what Win32 reports for the screen, then the loop and
 * the search that run over that list. The tests change the main device and its map in place, and
 * open ports follow them. ThreeScreens links two more devices behind the main one for the length
 * of a test. Sizes and depths come from the host, so expected values are worked out from the real
 * screen.
 */
#include "harness/worlds.h"
#include "hvml/low_memory.h"

namespace hvml {
namespace {

struct StartedWithGdi : Started {
  StartedWithGdi() : Started(kStartWithGdiOnly) {}
};

TEST_CASE_FIXTURE(StartedWithGdi, "the main device describes the host's screen") {
  const HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);

  const DeviceHandle device = GetMainDisplayDevice();
  const PixelMapRecord& map = **(*device)->pixelMap;
  CHECK((GetCurrentDisplayDevice() == device && GetFirstDisplayDevice() == device && !GetNextDisplayDevice(device)));
  // Compares the whole word, with bits 0, 11, 12, 13 and 15 set, so one attribute more or less
  // fails.
  CHECK((*device)->flags == 0xB801);
  CHECK((*device)->rect == RectOfSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  CHECK(map.pixelSize == depth);
  CHECK(DepthOf(map.pixelFormat) == depth);
  CHECK(map.RowBytes() == PaddedRowBytes(map.bounds.Width(), depth));
  CHECK(map.baseAddress == GetScreenBaseAddress());
  CHECK((*map.extension)->flags == (kHostDrawn | kHostGdi | kHostMethodChosen));
  CHECK(((*device)->type == kDirectDevice) == (depth > 8));
  CHECK(IsExactDeviceColor(&kWhiteRgb));
}

TEST_CASE_FIXTURE(Started, "open ports follow the screen when it is described afresh") {
  const DeviceHandle device = GetMainDisplayDevice();
  PixelMapRecord& screen = **(*device)->pixelMap;
  const PixelMapRecord real = screen;
  const TestWorld elsewhere(PixelFormat::kIndexed4, 4, 4);

  uint8_t stale[4];
  // The port opened below takes over this false address and depth, like a port left from an older
  // description of the screen.
  screen.baseAddress = stale;
  screen.pixelSize = 2;
  ColorDrawingPort port;
  OpenColorDrawingPort(&port);
  // Must be worked out again from the port's background RGB, because a pixel value depends on the
  // depth.
  port.backColor = 12345;
  // ShowCursor returns the new count, so the FALSE call below gives one less only if
  // MakeDisplayDevice left the count balanced.
  const int shown = ShowCursor(TRUE);

  (*device)->mode = 0;
  MakeDisplayDevice(0, kMainScreenMode, device);
  CHECK(ShowCursor(FALSE) == shown - 1);
  CHECK((*port.pixelMap)->baseAddress == real.baseAddress);
  CHECK((*port.pixelMap)->pixelSize == real.pixelSize);
  CHECK(port.backColor == RgbToColorIndex(&kWhiteRgb));
  CHECK(elsewhere.Map().pixelSize == 4);
  CloseColorDrawingPort(&port);
}

/// Two more screens to the right of the main one, and like it.
struct ThreeScreens : Started {
  // Screen i starts at i times width and shares the main screen's colour seed; with another seed
  // the loop would not take it as like the first.
  ThreeScreens() {
    for (int i = 1; i < 3; ++i) {
      screens[i] = AllocDisplayDevice(i, kMainScreenMode);
      for (const int16_t bit : {kActiveDeviceBit, kScreenDeviceBit}) SetDeviceAttribute(screens[i], bit, true);
      (*screens[i])->rect = Offset((*screens[0])->rect, i * width, 0);
      (*(*(*screens[i])->pixelMap)->colorTable)->seed = (*(*(*screens[0])->pixelMap)->colorTable)->seed;
      (*screens[i - 1])->next = screens[i];
    }
    // Opens the visible region beyond the main screen, so that parts on the other two are not cut
    // off.
    SetRegionToRect(GetCurrentPort(nullptr)->visibleRegion, &kWideOpenRect);
  }
  // The extra devices are unlinked before they are destroyed, so the list does not lead to a
  // destroyed one.
  ~ThreeScreens() {
    (*screens[0])->next = nullptr;
    for (int i = 1; i < 3; ++i) DestroyDisplayDevice(screens[i]);
  }

  /// For each call: the device's reference number, and the left and right of the visible region.
  using Visits = std::vector<std::array<int, 3>>;

  static Visits Loop(const Rect& area, uint32_t flags) {
    Visits visits;
    const auto note = [](int16_t, uint16_t, DeviceHandle device, void* context) {
      // Read during the call, because the loop narrows the region for the device being visited.
      const Rect visible = (*GetCurrentPort(nullptr)->visibleRegion)->bounds;
      static_cast<Visits*>(context)->push_back({(*device)->referenceNumber, visible.left, visible.right});
    };
    ForEachScreenDevice(TestRegion{area}, note, &visits, flags);
    return visits;
  }

  // The order of these fields matters: width needs screens[0], and across needs width. With a
  // width of 1920, across runs from 10 to 3850.
  DeviceHandle screens[3] = {GetMainDisplayDevice()};
  const int width = (*screens[0])->rect.right;
  const Rect across = RectOf(0, 10, 5, 2 * width + 10);
};

TEST_CASE_FIXTURE(ThreeScreens, "the device loop takes like screens together and narrows the visible region") {
  const int end = across.right;
  CHECK(Loop(across, 0) == Visits{{0, 10, end}});
  CHECK(Loop(across, kLoopSingleDevices) == Visits{{0, 10, width}, {1, width, 2 * width}, {2, 2 * width, end}});
  // One column at the left edge of the second screen: that device is reported, although the first
  // is like it.
  CHECK(Loop(RectOf(0, width, 5, width + 1), 0) == Visits{{1, width, width + 1}});

  (*(*(*screens[2])->pixelMap)->colorTable)->seed = NextColorTableSeed();
  CHECK(Loop(across, 0) == Visits{{0, 10, 2 * width}, {2, 2 * width, end}});
  CHECK(Loop(across, kLoopIgnoresColors) == Visits{{0, 10, end}});
  // The region stays as wide as it was, yet like screens are still joined, so device 1 goes with
  // 0.
  CHECK(Loop({}, kLoopAllDevices) == Visits{{0, -32767, 32767}, {2, -32767, 32767}});

  (*screens[0])->next = nullptr;
  CHECK(Loop({}, 0) == Visits{{0, -32767, 32767}});
}

TEST_CASE_FIXTURE(ThreeScreens, "the deepest device is the first of the deepest active ones") {
  CHECK(DeepestDeviceForRect(&across) == screens[0]);
  (*(*screens[0])->pixelMap)->pixelSize = 4;
  CHECK(DeepestDeviceForRect(&across) == screens[1]);
  SetDeviceAttribute(screens[1], kActiveDeviceBit, false);
  CHECK(!TestDeviceAttribute(screens[1], kActiveDeviceBit));
  CHECK(DeepestDeviceForRect(&across) == screens[2]);
  // A rectangle leaves out its bottom row and right column, so this one ends just before the main
  // screen begins.
  constexpr Rect kNowhere = {-9, -9, 0, 0};
  CHECK(!DeepestDeviceForRect(&kNowhere));
}

}  // namespace
}  // namespace hvml

#include "hvml/window_alignment.h"

#include <atomic>

#include "harness/host.h"
#include "harness/host_window.h"
#include "hvml/devices.h"
#include "hvml/regions.h"
#include "support/geometry.h"

namespace hvml {
namespace {

/// The low bits that the main screen's depth keeps off a boundary: 8-bit and 32-bit screens align to 4 pixels,
/// 16-bit ones to 2.
int MainScreenMask() {
  const int depth = (*(*GetMainDisplayDevice())->pixelMap)->pixelSize;
  REQUIRE((depth == 8 || depth == 16 || depth == 32));
  return depth == 16 ? 1 : 3;
}

Rect ScreenRect() { return (*GetMainDisplayDevice())->rect; }

RECT FrameOf(HWND native) {
  RECT frame = {};
  GetWindowRect(native, &frame);
  return frame;
}

struct Heard {
  int calls = 0;
  Rect rect = {};
};

void Hear(Rect* rect, void* refCon) {
  Heard& heard = *static_cast<Heard*>(refCon);
  ++heard.calls;
  heard.rect = *rect;
}

TEST_CASE_FIXTURE(Started, "a rectangle moves to the nearer boundary of its screen, leftwards on a tie") {
  const int mask = MainScreenMask();
  const int screenRight = ScreenRect().right;
  struct Case {
    int left, right;
    int alignedFor4, alignedFor2;  ///< Left edges after alignment to 4 and to 2 pixels.
  } cases[] = {
      {12, 40, 12, 12},  // Aligned already.
      {13, 40, 12, 12},  // Left by 1 rather than right by 3.
      {14, 40, 12, 14},  // A tie goes left.
      {15, 40, 16, 14},
      // Right by 1 would pass the screen's right edge.
      {screenRight - 21, screenRight, screenRight - 24, screenRight - 22},
      {screenRight - 21, screenRight - 1, screenRight - 20, screenRight - 22},
  };
  for (const Case& c : cases) {
    CAPTURE(c.left);
    Rect rect = {30, static_cast<int16_t>(c.left), 60, static_cast<int16_t>(c.right)};
    Heard heard;
    const AlignmentRecord routine = {Hear, &heard};
    AlignRectToDevice(&rect, &routine);
    const int aligned = mask == 3 ? c.alignedFor4 : c.alignedFor2;
    CHECK(rect == Rect{30, static_cast<int16_t>(aligned), 60, static_cast<int16_t>(c.right + aligned - c.left)});
    CHECK(heard.calls == 1);
    CHECK(heard.rect == rect);
  }

  // A rectangle off every screen stays where it is.
  Rect away = {-300, -213, -200, -100};
  AlignRectToDevice(&away, nullptr);
  CHECK(away.left == -213);
}

TEST_CASE_FIXTURE(Started, "a window moves sideways until its content is aligned") {
  const int mask = MainScreenMask();
  struct Case {
    int contentLeft;  ///< In the window's port; null for its port rectangle.
    int frameFor4, frameFor2;
  } cases[] = {{-1, 120, 120}, {2, 122, 120}};
  for (const Case& c : cases) {
    CAPTURE(c.contentLeft);
    HostWindow host({100, 121, 200, 281});
    const Rect content = {10, static_cast<int16_t>(c.contentLeft), 50, 60};
    AlignWindowToDevice(host.window, false, c.contentLeft < 0 ? nullptr : &content, nullptr);
    const RECT frame = FrameOf(host.native);
    CHECK(frame.left == (mask == 3 ? c.frameFor4 : c.frameFor2));
    CHECK(frame.top == 100);
    CHECK(frame.right - frame.left == 160);
  }
}

std::atomic<int> gDragSteps;
void CountStep() { ++gDragSteps; }
void CountAlignment(Rect*, void*) { ++gDragSteps; }

/// Runs `drag` with the button held down at `start`, while the "user" moves through `stops` and lets go.
template <typename Drag>
auto WhileDragging(Point start, std::vector<Point> stops, Drag drag) {
  const auto stepsPass = [](int steps) {
    const int seen = gDragSteps;
    Eventually([&] { return gDragSteps >= seen + steps; });
  };
  gDragSteps = 0;
  PlaceMouse(start);
  PressMouse();
  REQUIRE(Eventually([] { return IsButtonDownNow(); }));
  const TestThread user([&] {
    for (const Point stop : stops) {
      stepsPass(2);
      PlaceMouse(stop);
      stepsPass(3);
    }
    ReleaseMouse();
  });
  return drag();
}

TEST_CASE_FIXTURE(Started, "an outline drags by an aligned offset, and leaves nothing behind") {
  HostWindow host({100, 120, 300, 440});
  host.WaitUntilOnScreen();
  const RegionHandle outline = AllocEmptyRegion();
  const ScopeExit release([&] { ReleaseRegion(outline); });
  const Rect box = {20, 20, 60, 60};
  SetRegionToRect(outline, &box);
  // Wine keeps the cursor inside a window while the button is down, so the slop area is smaller than the window.
  const Rect slop = {0, 0, 100, 100};
  const auto at = [&](int x, int y) { return OnScreen(host.native, x, y); };

  SUBCASE("inside the slop area") {
    // The content's global left edge would be 120 + 20 + 13 = 153, which aligns to 152.
    const int32_t offset = WhileDragging(at(30, 30), {at(43, 35)}, [&] {
      return DragOutlineAligned(outline, PointAt(30, 30), &slop, &slop, kDragFreely, CountStep, &box, nullptr);
    });
    CHECK(offset == (12 << 16 | 5));

    // Along one axis only.
    const int32_t across = WhileDragging(at(30, 30), {at(46, 50)}, [&] {
      return DragOutlineAligned(outline, PointAt(30, 30), &slop, &slop, kDragHorizontally, CountStep, &box, nullptr);
    });
    CHECK(across == 16 << 16);
  }
  SUBCASE("let go outside it") {
    const int32_t offset = WhileDragging(at(30, 30), {at(50, 50), at(150, 150)}, [&] {
      return DragOutlineAligned(outline, PointAt(30, 30), &slop, &slop, kDragFreely, CountStep, &box, nullptr);
    });
    CHECK(offset == kDragEndedOutside);
  }
  CHECK((*outline)->bounds == box);
  PumpMessages();
  CHECK(Snapshot::FromScreen(host.native).IsAll(host.Bounds(), 0xFFFFFF));
}

TEST_CASE_FIXTURE(Started, "a dragged window lands aligned") {
  HostWindow host({100, 120, 300, 440});
  const Rect limit = {0, 0, 700, 1000};
  // Each step of the drag aligns the window's content once.
  const AlignmentRecord counter = {CountAlignment, nullptr};
  WhileDragging(OnScreen(host.native, 40, 40), {OnScreen(host.native, 53, 47)}, [&] {
    DragWindowAligned(host.window, OnScreen(host.native, 40, 40), &limit, nullptr, &counter);
    return 0;
  });
  const RECT frame = FrameOf(host.native);
  CHECK(frame.left == 132);
  CHECK(frame.top == 107);

  // Once the button is up, nothing happens.
  DragWindowAligned(host.window, OnScreen(host.native, 40, 40), &limit, nullptr, nullptr);
  CHECK(FrameOf(host.native).left == 132);
}

TEST_CASE_FIXTURE(Started, "devices have a scale of 1.0 and no other") {
  DeviceHandle device = nullptr;
  Rect bounds = {};
  CHECK(GetDeviceAndBounds(&device, &bounds) == Error::kNone);
  CHECK(device == GetCurrentDisplayDevice());
  CHECK(bounds == (*device)->rect);
  CHECK(GetDeviceAndBounds(nullptr, nullptr) == Error::kNone);

  Fixed scale = 2 * kFixedOne;
  int16_t flags = -1;
  // A device that was never given a driver is not one that can be asked.
  const DeviceHandle driverless = AllocDisplayDevice(0, kNoDeviceMode);
  REQUIRE(driverless);
  REQUIRE((*driverless)->referenceNumber == 0);
  for (const DeviceHandle unasked : {DeviceHandle(nullptr), driverless}) {
    CHECK(GetDeviceScale(unasked, &scale, &flags) == Error::kDeviceNotIndexed);
    CHECK(SetDeviceScale(unasked, kFixedOne) == Error::kDeviceNotIndexed);
    CHECK(DeviceScaleSupported(unasked, 8, &scale) == Error::kDeviceNotIndexed);
  }
  CHECK(scale == 2 * kFixedOne);
  CHECK(flags == -1);

  // The main screen is made with reference number 0, and is a device all the same.
  const DeviceHandle screen = GetMainDisplayDevice();
  REQUIRE(screen);
  REQUIRE((*screen)->referenceNumber == 0);
  MakeDisplayDevice(1, kNoDeviceMode, driverless);
  for (const DeviceHandle device : {screen, driverless}) {
    scale = 2 * kFixedOne;
    flags = -1;
    CHECK(GetDeviceScale(device, &scale, &flags) == Error::kNone);
    CHECK(scale == kFixedOne);
    CHECK(flags == 0);
    CHECK(GetDeviceScale(device, &scale, nullptr) == Error::kNone);
    CHECK(SetDeviceScale(device, kFixedOne) == Error::kNone);
    CHECK(SetDeviceScale(device, 2 * kFixedOne) == Error::kBadParameter);
    for (const Fixed asked : {kFixedOne, 2 * kFixedOne, kFixedOne / 2}) {
      scale = asked;
      CHECK(DeviceScaleSupported(device, 36, &scale) == Error::kNone);
      CHECK(scale == kFixedOne);
    }
  }
  DestroyDisplayDevice(driverless);
}

}  // namespace
}  // namespace hvml

/*
 * Checks how toolbox windows and native Windows windows are kept in step: creation, titles,
 * regions, moving, sizing, hit testing and release. Some cases let the library create the native
 * window, others use HostWindow, which binds one that the host owns. They then act from one side,
 * through a library call or a Windows message, and read the result from the other. Regions are the
 * main shared state: the visible and clip regions use the port's own coordinates, while the
 * structure, content and update regions use those of the screen.
 */
#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/resources.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

// The order is top, left, bottom, right, so this is 160 wide and 120 high, at x 200 and y 100.
constexpr Rect kBounds = {100, 200, 220, 360};

std::string ClassOf(HWND native) {
  char name[64] = {};
  GetClassNameA(native, name, sizeof name);
  return name;
}

std::string TitleOf(ToolboxWindow window) {
  // Filled beforehand, so that an empty title can be told from one that was never written.
  PString title = PString::From("untouched");
  CopyWindowTitle(window, &title);
  return std::string(title.View());
}

Rect FrameOf(HWND native) {
  RECT frame;
  GetWindowRect(native, &frame);
  return RectOf(frame.top, frame.left, frame.bottom, frame.right);
}

TEST_CASE_FIXTURE(Started, "the definition number chooses the class and the style") {
  // The styles are sums of window style bits. 0x80CC0000 is WS_POPUP, WS_CAPTION, WS_SYSMENU and
  // WS_THICKFRAME; definition 4 without a close box keeps just the first two, 0x80C00000.
  const struct {
    int16_t definition;
    bool closeBox;
    bool dialog;
    const char* className;
    DWORD style;
  } cases[] = {
      {0, true, false, "TovWindow", 0x80CC0000},  {1, false, false, "TovDialog", 0x80400000},
      {3, false, false, "TovDialog", 0x80800000}, {4, false, false, "TovWindow", 0x80C00000},
      {5, true, false, "TovDialog", 0x80C80000},  {8, true, false, "TovWindow", 0x80CA0000},
      {-7, true, false, "TovWindow", 0x80C80000}, {0, false, true, "TovDialog", 0x80C40000},
  };
  for (const auto& expected : cases) {
    CAPTURE(expected.definition);
    const ToolboxWindow behind = expected.dialog ? BehindAsDialog() : nullptr;
    const ToolboxWindow window =
        NewToolboxWindowCString(nullptr, &kBounds, "", false, expected.definition, behind, expected.closeBox, 77);
    const HWND native = NativeHandleFromWindow(window);
    CHECK(ClassOf(native) == expected.className);
    // Windows adds WS_CLIPSIBLINGS to top-level windows by itself, so it is left out of the
    // comparison.
    CHECK((GetWindowLongA(native, GWL_STYLE) & ~WS_CLIPSIBLINGS) == expected.style);
    CHECK(WindowKindOf(window) == (expected.dialog ? kDialogWindowKind : kProgramWindowKind));
    CHECK(GetWindowReference(window) == 77);
    // The bounds place the corner of the outer frame, not that of the content.
    CHECK(FrameOf(native).TopLeft() == kBounds.TopLeft());
    DisposeToolboxWindow(window);
    CHECK_FALSE(IsWindow(native));
  }
}

TEST_CASE_FIXTURE(Started, "titles") {
  // The caller owns this record, so the window is closed with CloseToolboxWindow and not disposed
  // of like the one at the end, whose record the library provides.
  ToolboxWindowRecord storage;
  const std::string longTitle(300, 'x');
  const ToolboxWindow window = NewToolboxWindowCString(&storage, &kBounds, longTitle.c_str(), false, 4, nullptr, 0, 0);
  CHECK(window == &storage);
  // A PString counts its characters in one byte, so 255 is the most that can come back.
  CHECK(TitleOf(window) == longTitle.substr(0, 255));

  // The empty title comes second and is ignored, which is why "Reel" remains.
  for (const PString& title : {PString::From("Reel"), PString::From("")}) SetToolboxWindowTitle(window, &title);
  CHECK(TitleOf(window) == "Reel");
  CHECK(FindWindowA("TovWindow", "Reel") == NativeHandleFromWindow(window));
  CloseToolboxWindow(window);

  const ToolboxWindow untitled = NewToolboxWindow(nullptr, &kBounds, nullptr, false, 4, nullptr, false, 0);
  CHECK(TitleOf(untitled) == "");
  DisposeToolboxWindow(untitled);
}

TEST_CASE_FIXTURE(Started, "a window from a resource, whole or cut short") {
  // Numbers have their high byte first: the bounds 50, 60, 150, 200, then the definition, the
  // visible and close box flags, the reference 0x102 and the title. The title claims 9 characters
  // but has 3, and is read as "Cut".
  const Bytes whole = {0, 50, 0, 60, 0, 150, 0, 200, 0, 2, 1, 0, 0, 0, 0, 0, 1, 2, 9, 'C', 'u', 't'};
  // With 17 bytes the last byte of the reference is missing, so no window can be made.
  const Bytes cutShort(whole.begin(), whole.begin() + 17);
  const TestResourceFile windows({{"WIND"_cc, 1, whole}, {"WIND"_cc, 2, cutShort}});

  const ToolboxWindow window = NewToolboxWindowFromResource(1, nullptr, nullptr);
  REQUIRE(window);
  CHECK((*window->structureRegion)->bounds.TopLeft() == Point{50, 60});
  CHECK(window->visible);
  CHECK(window->reference == 0x102);
  CHECK(TitleOf(window) == "Cut");
  DisposeToolboxWindow(window);
  CHECK(NewToolboxWindowFromResource(2, nullptr, nullptr) == nullptr);
  CHECK(NewToolboxWindowFromResource(3, nullptr, nullptr) == nullptr);
}

TEST_CASE_FIXTURE(Started, "binding and releasing a host's window") {
  TestWorld world(PixelFormat::kIndexed8, 4, 4);
  DrawingPort* desktop = nullptr;
  GetDesktopPort(&desktop);
  CHECK(NativeHandleFromWindow(desktop) == GetDesktopWindow());
  CHECK(GetPropA(GetDesktopWindow(), "WindowInfo") == nullptr);
  CHECK((*DesktopRegionEntry())->bounds == FrameOf(GetDesktopWindow()));

  world.MakeCurrent();
  const HostWindow host(kBounds);
  // Binding a window that is already bound gives back the same record.
  CHECK(AdoptNativeWindow(host.native, nullptr) == host.window);
  CHECK(FrontToolboxWindow() == host.window);
  CHECK(TitleOf(host.window) == "Host");
  CHECK(host.Bounds() == RectOfSize(160, 120));
  // The pixel map is the whole screen, seen from the window: with the content at y 100 and x 200,
  // the screen's corner is at -100, -200.
  CHECK((*host.Port()->pixelMap)->bounds.TopLeft() == Point{-100, -200});
  CHECK((*host.Port()->pixelMap)->baseAddress == (*(*GetMainDisplayDevice())->pixelMap)->baseAddress);
  CHECK((*host.Port()->clipRegion)->bounds == host.Bounds());

  ReleaseNativeWindowRecord(host.window);
  // The current port must not remain that of a released window, so the desktop's takes its place.
  CHECK(GetCurrentPort(nullptr) == desktop);
  CHECK(WindowFromNativeHandle(host.native) == nullptr);
  CHECK(GetPropA(host.native, "WindowInfo") == nullptr);
  CHECK(NativeHandleFromWindow(world.port) == nullptr);
}

TEST_CASE_FIXTURE(Started, "the visible region leaves out what covers the window, and keeps to a moved origin") {
  const HostWindow host(kBounds);
  const RegionHandle visible = host.Port()->visibleRegion;
  ChangePortOrigin(1000, 2000);
  // A mouse click makes the library work out the visible region again.
  const auto refresh = [&] { SendMessageA(host.native, WM_LBUTTONDOWN, 0, 0); };
  {
    const HostWindow corner({50, 150, 130, 240});
    refresh();
    // The second time must give the same result, without taking the cover away or applying the
    // origin twice.
    refresh();
    // The other window covers the host's first 30 rows and 40 columns. With the origin at 2000,
    // 1000 that leaves columns 1040 to 1160 beside it and the full width below row 2030.
    CHECK(RegionsEqual(visible, TestRegion{{2000, 1040, 2030, 1160}, {2030, 1000, 2120, 1160}}));
    const HostWindow all(Inset(kBounds, -5, -5));
    refresh();
    CHECK(IsRegionEmpty(visible));
  }
  MoveToolboxWindow(host.window, -60, 10, false);
  // At x -60 the first 60 columns are off the screen, so the visible part starts at 1060.
  CHECK((*visible)->bounds == Rect{2000, 1060, 2120, 1160});
  CHECK((*host.Port()->pixelMap)->bounds.TopLeft() == Point{1990, 1060});

  HideToolboxWindow(host.window);
  SizeToolboxWindow(host.window, 300, 300, false);
  CHECK_FALSE(host.window->visible);
  CHECK(IsRegionEmpty(visible));
}

TEST_CASE_FIXTURE(Started, "a child window shows only inside its parent and under no sibling") {
  const HostWindow parent(kBounds);
  const auto addChild = [&](int x, int y) {
    return CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, x, y, 50, 50, parent.native, nullptr, nullptr,
                           nullptr);
  };
  const HWND child = addChild(130, 10);
  // Raised so that it lies over the child. It covers x 100 to 150 and y 0 to 50 of the parent,
  // which is the child's first 20 columns and 40 rows; the parent's edge at 160 cuts the child off
  // after 30 columns.
  SetWindowPos(addChild(100, 0), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const ToolboxWindow window = AdoptNativeWindow(child, nullptr);
  CHECK(RegionsEqual(window->port.visibleRegion, TestRegion{{0, 20, 40, 30}, {40, 0, 50, 30}}));
  ReleaseNativeWindowRecord(window);
}

TEST_CASE_FIXTURE(Started, "invalidating, validating and updating") {
  const HostWindow host(kBounds);
  const RegionHandle update = host.window->updateRegion;
  MakeRegionEmpty(update);
  const Rect beyondClip = {100, 0, 500, 50};
  const Rect strip = {0, 0, 500, 10};
  {
    TestWorld world(PixelFormat::kIndexed8, 4, 4);
    world.MakeCurrent();
    // Invalidating acts on the current port, and an offscreen world has no window to update.
    InvalidateWindowRect(&beyondClip);
    CHECK(IsRegionEmpty(update));
  }
  InvalidateWindowRect(&beyondClip);
  ValidateWindowRect(&strip);
  // The content ends at row 120, so rows 100 to 120 and columns 0 to 50 are invalid. Validating
  // removes the first 10 columns, and the window's place, 100 down and 200 across, is added.
  CHECK((*update)->bounds == Rect{200, 210, 220, 250});
  MoveToolboxWindow(host.window, 300, 150, false);

  // Narrows the visible region to the part that needs drawing and empties the update region. The
  // area is still at 100, 10 in the window, so the update region has moved along with it. The full
  // visible region has to be restored afterwards.
  RecomputeWindowRegions(host.window);
  CHECK((*host.Port()->visibleRegion)->bounds == Rect{100, 10, 120, 50});
  CHECK(IsRegionEmpty(update));
  RestoreSavedVisibleRegion(host.window);
  CHECK((*host.Port()->visibleRegion)->bounds == host.Bounds());
}

TEST_CASE_FIXTURE(Started, "moving, sizing and zooming a captioned window") {
  const ToolboxWindow window = NewToolboxWindowCString(nullptr, &kBounds, "Size", true, 4, nullptr, true, 0);
  const HWND native = NativeHandleFromWindow(window);
  const Rect bound = FrameOf(native);
  MoveToolboxWindow(window, 40, 60, false);
  SizeToolboxWindow(window, 250, 180, true);
  CHECK(FrameOf(native).TopLeft() == Point{60, 40});
  CHECK((*window->structureRegion)->bounds == FrameOf(native));
  CHECK(window->port.portRect == RectOfSize(250, 180));
  CHECK((*window->port.clipRegion)->bounds == RectOfSize(250, 180));
  CHECK((*window->contentRegion)->bounds.TopLeft() == OnScreen(native, 0, 0));
  CHECK(RegionsEqual(window->updateRegion, window->contentRegion));

  // A part that is no zoom box changes nothing.
  ZoomToolboxWindow(window, kInContent, false);
  CHECK(window->port.portRect.Width() == 250);
  ZoomToolboxWindow(window, kInZoomOut, false);
  // Zooming out gives the content the size that the outer frame had when the window was created.
  CHECK(window->port.portRect == RectOfSize(bound.Width(), bound.Height()));
  DisposeToolboxWindow(window);
}

TEST_CASE_FIXTURE(Started, "a host's window that Windows resizes clips to its new size, unless the host clips") {
  const HostWindow host(200, 150);
  const auto resize = [&](int width, int height) {
    SetWindowPos(host.native, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
    CHECK(host.Bounds() == RectOfSize(width, height));
  };
  const auto clip = [&] { return (*host.Port()->clipRegion)->bounds; };

  resize(400, 300);
  CHECK(clip() == RectOfSize(400, 300));
  constexpr RgbColor kGreen = {0, 0xFFFF, 0};
  SetForeRgb(&kGreen);
  const Rect strip = {10, 0, 20, 400};
  PaintRectShape(&strip);
  const Snapshot shown(host.native);
  CHECK(shown.Rgb(10, 15) == 0x00FF00);
  // Column 382 is beyond the first width of 200, so it is green only if the clip region has grown
  // with the window.
  CHECK(shown.Rgb(382, 15) == 0x00FF00);
  resize(120, 90);
  CHECK(clip() == RectOfSize(120, 90));

  const Rect own = {5, 5, 50, 60};
  ClipPortToRect(&own);
  resize(300, 200);
  // A clip region that the program has set itself survives the resize.
  CHECK(clip() == own);
}

TEST_CASE_FIXTURE(Started, "the parts of a window, and closing it from its system menu") {
  const ToolboxWindow window = NewToolboxWindowCString(nullptr, &kBounds, "Parts", true, 4, nullptr, true, 0);
  const HWND native = NativeHandleFromWindow(window);
  const Point inBar = PointAt(250, kBounds.top + GetSystemMetrics(SM_CYCAPTION) + 1);
  ToolboxWindow found = window;
  CHECK(FindWindowPartAtPoint({5, 5}, &found) == kInDesktop);
  CHECK(found == nullptr);
  CHECK(FindWindowPartAtPoint(inBar, &found) == kInContent);
  SetMenu(native, CreateMenu());
  // The same point was content before the window had a menu.
  CHECK(FindWindowPartAtPoint(inBar, &found) == kInMenuBar);

  // Earlier events are removed, so that the click awaited below is the one that closing causes.
  DrainEvents();
  SendMessageA(native, WM_SYSCOMMAND, SC_CLOSE, 0);
  CHECK(IsWindow(native));
  const InputEvent click = AwaitEvent(kMouseDownMask);
  // The system menu's close command becomes a click 2 pixels inside the frame's corner at 100,
  // 200, which hit testing reports as the close box. The window stays until the program acts on
  // it.
  CHECK(click.position == Point{102, 202});
  CHECK(FindWindowPartAtPoint(click.position, &found) == kInCloseBox);
  CHECK(found == window);
  // The bottom edge is outside the rectangle, so 500 is pinned to 219 and not 220.
  CHECK(PinPointInRect(&kBounds, {500, 0}) == Point{219, 200});
  DisposeToolboxWindow(window);
}

TEST_CASE_FIXTURE(Started, "a dialog window takes its colour, and gives its font to its controls") {
  const ToolboxWindow window = NewToolboxWindowCString(nullptr, &kBounds, "", false, 1, nullptr, false, 0);
  const HWND native = NativeHandleFromWindow(window);
  const auto addButton = [&] {
    return CreateWindowExA(0, "BUTTON", "OK", WS_CHILD, 0, 0, 50, 20, native, nullptr, nullptr, nullptr);
  };
  const HWND early = addButton();
  CHECK(SendMessageA(early, WM_GETFONT, 0, 0) == 0);
  window->port.textFont = 1;
  window->port.textSize = 9;
  CHECK(SendMessageA(addButton(), WM_GETFONT, 0, 0) != 0);

  ShowToolboxWindow(window);
  // Showing the window gives its font to controls that were added before the font was chosen.
  CHECK(SendMessageA(early, WM_GETFONT, 0, 0) != 0);
  // Multiplying by 0x101 spreads 8 bits over 16: 0xF0 becomes 0xF0F0.
  CHECK(window->port.backRgb.green == GetGValue(GetSysColor(COLOR_BTNFACE)) * 0x101);
  DisposeToolboxWindow(window);
}

TEST_CASE("a window outlives the library") {
  HWND native;
  {
    const Started library;
    native = NativeHandleFromWindow(NewToolboxWindowCString(nullptr, &kBounds, "", true, 5, nullptr, true, 0));
  }
  CHECK(GetPropA(native, "WindowInfo") == nullptr);
  // Makes Windows send a paint message to a window whose library has shut down; its window
  // procedure must cope without a record.
  InvalidateRect(native, nullptr, true);
  PumpMessages();
  CHECK(DestroyWindow(native));
}

}  // namespace
}  // namespace hvml

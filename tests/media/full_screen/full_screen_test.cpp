#include "hvml/full_screen.h"

#include <optional>

#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/color.h"
#include "hvml/low_memory.h"
#include "hvml/media_dialogs.h"
#include "hvml/regions.h"
#include "hvml/resources.h"

namespace hvml {
namespace {

constexpr int16_t kMenuBar = 20;

Rect MainBounds() { return (*(*GetMainDisplayDevice())->pixelMap)->bounds; }
Rect DesktopBounds() { return (*GetDesktopRegion())->bounds; }

struct FullScreen : Started {
  FullScreen() { SetMenuBarHeight(kMenuBar); }
};

TEST_CASE_FIXTURE(FullScreen, "asking only for the size changes nothing") {
  const Rect desktop = DesktopBounds();
  FullScreenState* state = reinterpret_cast<FullScreenState*>(1);
  int16_t width = 0, height = 0;
  ToolboxWindow window = nullptr;
  CHECK(FullScreenBegin(&state, nullptr, &width, &height, &window, nullptr, kFullScreenSizeOnly) == Error::kNone);
  CHECK(state == nullptr);
  CHECK(window == nullptr);
  CHECK((width == MainBounds().Width() && height == MainBounds().Height()));
  CHECK(GetMenuBarHeight() == kMenuBar);
  CHECK(DesktopBounds() == desktop);

  // A screen that cannot be scaled keeps its own size, whatever is wanted.
  width = static_cast<int16_t>(MainBounds().Width() / 2);
  height = static_cast<int16_t>(MainBounds().Height() / 2);
  CHECK(FullScreenBegin(&state, nullptr, &width, &height, nullptr, nullptr, kFullScreenSizeOnly) == Error::kNone);
  CHECK((width == MainBounds().Width() && height == MainBounds().Height()));
  CHECK(FullScreenBegin(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0) == Error::kBadParameter);
  CHECK(FullScreenEnd(nullptr, 0) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(FullScreen, "the screen is covered in a colour without the menu bar, and all comes back") {
  const Rect desktop = DesktopBounds();
  DrawingPort* port = GetCurrentPort(nullptr);
  constexpr RgbColor kRed = {0xFFFF, 0, 0};
  FullScreenState* state = nullptr;
  ToolboxWindow window = nullptr;
  REQUIRE(FullScreenBegin(&state, nullptr, nullptr, nullptr, &window, &kRed, kFullScreenHideCursor) == Error::kNone);
  REQUIRE((state && window));
  CHECK(GetMenuBarHeight() == 0);
  CHECK(DesktopBounds() == Enclosing(desktop, MainBounds()));
  const HWND native = NativeHandleFromWindow(window);
  // The window layer gives a plain box a one-pixel border of its own.
  CHECK(window->port.portRect.Width() >= MainBounds().Width() - 2);
  CHECK(PumpUntil([&] { return Snapshot(native).IsAll(RectOfSize(64, 64), 0xFF0000); }));
  HoldForALook();

  CHECK(FullScreenEnd(state, 0) == Error::kNone);
  CHECK(GetMenuBarHeight() == kMenuBar);
  CHECK(DesktopBounds() == desktop);
  CHECK_FALSE(IsWindow(native));
  CHECK(GetCurrentPort(nullptr) == port);
}

TEST_CASE_FIXTURE(FullScreen, "keeping the menu bar covers the screen below it") {
  FullScreenState* state = nullptr;
  int16_t width = 0, height = 0;
  REQUIRE(FullScreenBegin(&state, nullptr, &width, &height, nullptr, nullptr, kFullScreenKeepMenuBar) == Error::kNone);
  CHECK(GetMenuBarHeight() == kMenuBar);
  CHECK(width == MainBounds().Width());
  CHECK(FullScreenEnd(state, 0) == Error::kNone);
}

// Dialogs from resources.

enum Item : int16_t { kOk = 1, kCancel, kLabel };
constexpr int16_t kPlaced = 200, kPlain = 201, kOrphan = 202;
constexpr int16_t kMissing = 999;  ///< No resource has this id.
/// The position word that centres a dialog on the main screen.
constexpr uint16_t kCentred = 0x280A;

Bytes Layout(int16_t procedure, bool visible, std::optional<uint16_t> position, int16_t items = kPlaced) {
  BigEndian layout = StoredRect({0, 0, 100, 240});
  layout.U16(procedure).U8(visible).U8(0).U8(0).U8(0).U32(9).U16(items).U8(3).Text("Ask");
  if (position) layout.U16(*position);
  return layout.bytes;
}

Bytes Items() {
  BigEndian list;
  list.U16(2);
  const auto add = [&](const Rect& rect, int type, std::string_view text) {
    list.U32(0).Raw(StoredRect(rect).bytes).U8(type).U8(text.size()).Text(text).Zeros(text.size() % 2);
  };
  add({70, 150, 90, 230}, kButtonDialogItem, "OK");
  add({70, 60, 90, 140}, kButtonDialogItem, "Cancel");
  add({10, 10, 40, 230}, kStaticTextDialogItem, "Label");
  return list.bytes;
}

struct WithLayouts : FullScreen {
  const TestResourceFile layouts{{
      {"DLOG"_cc, kPlaced, Layout(kDialogBoxWindow, true, kCentred)},
      {"DLOG"_cc, kPlain, Layout(kMovableDialogWindow, false, std::nullopt)},
      {"DLOG"_cc, kOrphan, Layout(kDialogBoxWindow, true, kCentred, kMissing)},
      {"DITL"_cc, kPlaced, Items()},
  }};
};

TEST_CASE_FIXTURE(WithLayouts, "a dialog is made with its options, placed by its position word") {
  const ToolboxWindow dialog =
      NewDialogWithOptions(kPlaced, nullptr, 0, kDefaultItemOption | kCancelItemOption | kMovableModalOption);
  REQUIRE(dialog);
  CHECK(CountDialogItems(dialog) == kLabel);
  CHECK(AsDialog(dialog)->defaultItem == kOk);
  CHECK(AsDialog(dialog)->cancelItem == kCancel);
  CHECK(dialog->visible);
  RECT frame = {};
  GetClientRect(NativeHandleFromWindow(dialog), &frame);
  CHECK(std::abs(frame.right - 240) <= 8);
  const Point corner = OnScreen(NativeHandleFromWindow(dialog), 0, 0);
  const Rect screen = MainBounds();
  CHECK(std::abs(corner.h - (screen.Width() - 240) / 2) <= 8);
  CHECK(std::abs(corner.v - (kMenuBar + (screen.Height() - kMenuBar - 100) / 2)) <= 30);

  InputEvent update = {.kind = kUpdateEvent, .message = ToWords(dialog)};
  int16_t item = 5;
  CHECK_FALSE(DialogFilterWithDrag(dialog, &update, &item));
  CHECK(item == 5);
  DisposeDialogAndItems(dialog);

  CHECK(NewDialogWithOptions(kOrphan, nullptr, 0, 0) == nullptr);
  CHECK(NewDialogWithOptions(kMissing, nullptr, 0, 0) == nullptr);
}

TEST_CASE_FIXTURE(WithLayouts, "a dialog in the caller's storage is hidden until shown, and loses its items") {
  DialogWindowRecord storage = {};
  const ToolboxWindow dialog = NewDialogWithOptions(kPlain, &storage, 0, 0);
  REQUIRE(dialog == &storage.window);
  CHECK_FALSE(dialog->visible);
  CHECK(AsDialog(dialog)->defaultItem == 0);
  REQUIRE(storage.items);
  DisposeDialogAndItems(dialog);
  CHECK(storage.items == nullptr);
}

TEST_CASE_FIXTURE(FullScreen, "a grey frame lies half way between the port's inks, which end black") {
  const HostWindow host(100, 100);
  constexpr RgbColor kBlue = {0, 0, 0xFFFF};
  SetForeRgb(&kBlue);
  const Rect frame = {10, 10, 50, 60};
  FrameRectGrey(&frame);
  RgbColor fore;
  GetForeRgb(&fore);
  CHECK((fore.red == 0 && fore.green == 0 && fore.blue == 0));
  const Snapshot shown(host.native);
  const uint32_t edge = shown.Rgb(10, 30);
  CHECK(shown.Rgb(59, 30) == edge);
  CHECK(shown.Count({10, 10, 11, 60}, edge) == 50);
  CHECK(shown.Rgb(30, 30) == 0xFFFFFF);
  // Half way between blue and white.
  const uint32_t blue = edge & 0xFF, red = edge >> 16;
  CAPTURE(edge);
  CHECK((red > 0x60 && red < 0xA0 && blue > 0xF0));
}

}  // namespace
}  // namespace hvml

/*
 * Checks that full-screen mode changes the screen only when asked to, and puts back the menu bar,
 * desktop region, cursor and current port when it ends. FullScreenBegin hands out a state that
 * FullScreenEnd takes, and between them a cover window may fill the main device; the tests look at
 * it through screen snapshots while pumping messages. One test ends the mode from another thread,
 * and one moves a movie into the cover and back again. The rest makes dialogs from layout and item
 * resources built in memory, and draws a grey frame.
 */
#include "hvml/full_screen.h"

#include <atomic>
#include <optional>

#include "harness/host_window.h"
#include "harness/numbered_movie.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/color.h"
#include "hvml/low_memory.h"
#include "hvml/media_dialogs.h"
#include "hvml/regions.h"
#include "hvml/resources.h"
#include "hvml/screen.h"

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
  // Sizes of 0 ask for no size in particular and come back as the device's own.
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

/// What the whole screen shows. Wine first puts there its copy of each window, which may differ from what has been
/// drawn straight on the screen.
Snapshot WholeScreen() {
  MSG none;
  // Takes nothing from the queue: the call is here for the chance it gives the window system to
  // put its copies on the screen before the snapshot.
  PeekMessageA(&none, nullptr, WM_APP, WM_APP, PM_NOREMOVE);
  return Snapshot(nullptr);
}

/// Whether the device's whole area comes to show this colour, and still shows it a while later.
bool CoverStays(uint32_t rgb) {
  constexpr DWORD kSettleMilliseconds = 600;
  const auto shows = [&] { return WholeScreen().IsAll(MainBounds(), rgb); };
  if (!PumpUntil(shows)) return false;
  const DWORD start = GetTickCount();
  // The first wait ends as soon as the colour shows; this one only lets time pass with messages
  // handled, so that a late repaint would spoil the last look.
  PumpUntil([&] { return GetTickCount() - start > kSettleMilliseconds; });
  return shows();
}

TEST_CASE_FIXTURE(FullScreen, "the screen is covered in a colour without the menu bar, and all comes back") {
  SUBCASE("through GDI") {}
  SUBCASE("straight on the screen") { REQUIRE(ReselectScreenAccess(nullptr, nullptr, 0) == Error::kNone); }
  const Rect desktop = DesktopBounds();
  DrawingPort* port = GetCurrentPort(nullptr);
  constexpr RgbColor kRed = {0xFFFF, 0, 0};
  FullScreenState* state = nullptr;
  ToolboxWindow window = nullptr;
  REQUIRE(FullScreenBegin(&state, nullptr, nullptr, nullptr, &window, &kRed, kFullScreenHideCursor) == Error::kNone);
  REQUIRE((state && window));
  CHECK(GetMenuBarHeight() == 0);
  // The menu bar's strip joins the desktop while the mode lasts, so the region then takes in the
  // whole device.
  CHECK(DesktopBounds() == Enclosing(desktop, MainBounds()));

  // A plain window of the device's own bounds, without a border of its own.
  const HWND native = NativeHandleFromWindow(window);
  RECT frame = {}, client = {};
  GetWindowRect(native, &frame);
  GetClientRect(native, &client);
  CHECK(RectOf(frame.top, frame.left, frame.bottom, frame.right) == MainBounds());
  CHECK((client.right == MainBounds().Width() && client.bottom == MainBounds().Height()));
  CHECK(window->port.portRect.Width() == MainBounds().Width());
  CHECK(CoverStays(0xFF0000));
  HoldForALook();

  // It keeps its colour when its frame is drawn again, and where a window has passed over it.
  constexpr PString kTitle = PString::From("Covered");
  SetToolboxWindowTitle(window, &kTitle);
  CHECK(CoverStays(0xFF0000));
  { const HostWindow passing(200, 150); }
  CHECK(CoverStays(0xFF0000));

  CHECK(FullScreenEnd(state, 0) == Error::kNone);
  CHECK(GetMenuBarHeight() == kMenuBar);
  CHECK(DesktopBounds() == desktop);
  CHECK_FALSE(IsWindow(native));
  CHECK(GetCurrentPort(nullptr) == port);
}

/// The cursor's display count on the calling thread.
int CursorCount() {
  // ShowCursor tells the count only by changing it: from 0 it answers 1, less one is 0, and the
  // second call puts the count back.
  const int count = ShowCursor(true) - 1;
  ShowCursor(false);
  return count;
}

TEST_CASE_FIXTURE(FullScreen, "full-screen mode ended on another thread is undone on the thread that began it") {
  bool covers = false;
  SUBCASE("with a cover") { covers = true; }
  SUBCASE("without one") {}
  enum Stage { kStarting, kBegun, kFailed, kEnded };
  // The other variables are plain; the beginner writes state before it stores kBegun here, and the
  // test thread reads state only after seeing that stage.
  std::atomic<int> stage = kStarting;
  FullScreenState* state = nullptr;
  int before = 0, during = 0, after = 0;
  bool undone = false;
  const TestThread beginner([&] {
    before = CursorCount();
    ToolboxWindow window = nullptr;
    if (FullScreenBegin(&state, nullptr, nullptr, nullptr, covers ? &window : nullptr, &kBlackRgb,
                        kFullScreenHideCursor) != Error::kNone) {
      stage = kFailed;
      return;
    }
    const HWND native = covers ? NativeHandleFromWindow(window) : nullptr;
    during = CursorCount();
    stage = kBegun;
    // Windows lets only the thread that made a window destroy it, so this thread has to go on
    // handling messages for an end asked for elsewhere to take effect.
    PumpUntil([&] { return stage == kEnded; });
    // Without a cover native is null, IsWindow is false at once and the wait rests on the cursor
    // count alone.
    undone = PumpUntil([&] { return !IsWindow(native) && CursorCount() == before; });
    after = CursorCount();
  });
  REQUIRE(Eventually([&] { return stage != kStarting; }));
  REQUIRE(stage == kBegun);
  CHECK(FullScreenEnd(state, 0) == Error::kNone);
  stage = kEnded;
  REQUIRE(beginner.Ends());
  CHECK(during == before - 1);
  CHECK(undone);
  CHECK(after == before);
  CHECK(GetMenuBarHeight() == kMenuBar);
}

TEST_CASE_FIXTURE(FullScreen, "keeping the menu bar covers the screen below it") {
  FullScreenState* state = nullptr;
  int16_t width = 0, height = 0;
  REQUIRE(FullScreenBegin(&state, nullptr, &width, &height, nullptr, nullptr, kFullScreenKeepMenuBar) == Error::kNone);
  CHECK(GetMenuBarHeight() == kMenuBar);
  CHECK(width == MainBounds().Width());
  CHECK(FullScreenEnd(state, 0) == Error::kNone);
}

// What docs/hosts.md tells a host to do, as it stands there.
struct Kept {
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  Rect box = {};
};

// Reads the movie's port, device and box before changing them; the caller must give the result to
// LeaveFullScreen, or the movie keeps pointing at the cover.
Kept PlayFullScreen(Movie movie, ToolboxWindow cover) {
  Kept kept;
  GetMovieDestination(movie, &kept.port, &kept.device);
  GetMovieBox(movie, &kept.box);
  // Centred in the cover, at its own size.
  const Rect& whole = cover->port.portRect;
  const int left = whole.left + (whole.Width() - kept.box.Width()) / 2;
  const int top = whole.top + (whole.Height() - kept.box.Height()) / 2;
  const Rect box = RectOf(top, left, top + kept.box.Height(), left + kept.box.Width());
  SetMovieDestination(movie, &cover->port, nullptr);
  SetMovieBox(movie, &box);
  return kept;
}

// The movie goes back first: ending the mode destroys the cover, and with it the port that the
// movie was drawing in.
void LeaveFullScreen(Movie movie, const Kept& kept, FullScreenState* state) {
  SetMovieDestination(movie, kept.port, kept.device);
  SetMovieBox(movie, &kept.box);
  FullScreenEnd(state, 0);
}

struct FullScreenMovie : FullScreen {
  FullScreenMovie() { REQUIRE(RegisterClientProcess() == Error::kNone); }
};

TEST_CASE_FIXTURE(FullScreenMovie, "a movie plays in the cover and goes back to its window, as the hosts' guide says") {
  const HostWindow host(kNumberedBox.Width(), kNumberedBox.Height());
  const NumberedMovie movie;
  movie.DrawInto(host.Port());
  movie.ShowFrame(3);
  REQUIRE(PumpUntil([&] { return FrameNumberIn(Snapshot(host.native)) == 3; }));

  FullScreenState* state = nullptr;
  ToolboxWindow cover = nullptr;
  // Half the screen is wanted, and the screen, which cannot be scaled, keeps its own size.
  int16_t width = static_cast<int16_t>(MainBounds().Width() / 2),
          height = static_cast<int16_t>(MainBounds().Height() / 2);
  REQUIRE(FullScreenBegin(&state, nullptr, &width, &height, &cover, &kBlackRgb, kFullScreenHideCursor) == Error::kNone);
  CHECK((width == MainBounds().Width() && height == MainBounds().Height()));
  const Kept kept = PlayFullScreen(movie, cover);
  movie.ShowFrame(7);
  Rect box;
  GetMovieBox(movie, &box);
  // The cover's own coordinates start at its top left corner, so the centred box is the movie's
  // box moved by half the room left over.
  CHECK(box == Offset(kNumberedBox, (width - kNumberedBox.Width()) / 2, (height - kNumberedBox.Height()) / 2));
  const HWND native = NativeHandleFromWindow(cover);
  CHECK(PumpUntil([&] { return FrameNumberIn(Snapshot(native), box) == 7; }));

  LeaveFullScreen(movie, kept, state);
  CHECK_FALSE(IsWindow(native));
  movie.ShowFrame(9);
  CHECK(PumpUntil([&] { return FrameNumberIn(Snapshot(host.native)) == 9; }));
  GetMovieBox(movie, &box);
  CHECK(box == kept.box);
}

// Dialogs from resources.

enum Item : int16_t { kOk = 1, kCancel, kLabel };
// kPlaced is the id of a layout and of the item list; kPlain borrows that list, and kOrphan names
// a list that no resource holds.
constexpr int16_t kPlaced = 200, kPlain = 201, kOrphan = 202;
constexpr int16_t kMissing = 999;  ///< No resource has this id.
/// The position word that centres a dialog on the main screen.
constexpr uint16_t kCentred = 0x280A;

// Big-endian, as in a resource file. The fixed fields, the length byte and the three letters come
// to 24 bytes, so the position word needs no padding before it.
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
    // "Label" has 5 letters and gets one byte of padding; "OK" and "Cancel" need none.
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
  // Centred in what the menu bar leaves: on a screen 600 high this is 20 + (600 - 20 - 100) / 2 =
  // 260. The tolerance leaves room for the frame above the client area.
  CHECK(std::abs(corner.v - (kMenuBar + (screen.Height() - kMenuBar - 100) / 2)) <= 30);

  InputEvent update = {.kind = kUpdateEvent, .message = ToWords(dialog)};
  int16_t item = 5;
  // The filter leaves an update event to the caller: it answers false and does not touch the item
  // number.
  CHECK_FALSE(DialogFilterWithDrag(dialog, &update, &item));
  CHECK(item == 5);
  DisposeDialogAndItems(dialog);

  // kOrphan has a layout but no items, and kMissing has not even a layout; both give null.
  CHECK(NewDialogWithOptions(kOrphan, nullptr, 0, 0) == nullptr);
  CHECK(NewDialogWithOptions(kMissing, nullptr, 0, 0) == nullptr);
}

TEST_CASE_FIXTURE(WithLayouts, "a dialog in the caller's storage is hidden until shown, and loses its items") {
  // The record belongs to the test and outlives the dialog, so its items field can still be read
  // after disposal; it must be null then, as the list is gone.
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
  // Right and bottom edges are exclusive: the last column inside the frame is 59, and the top row
  // has 60 - 10 = 50 pixels.
  CHECK(shown.Rgb(59, 30) == edge);
  CHECK(shown.Count({10, 10, 11, 60}, edge) == 50);
  CHECK(shown.Rgb(30, 30) == 0xFFFFFF);
  // Half way between blue and white.
  const uint32_t blue = edge & 0xFF, red = edge >> 16;
  CAPTURE(edge);
  // Half way takes red from 0 to about 0x80 and leaves blue at 0xFF; the range allows for
  // rounding.
  CHECK((red > 0x60 && red < 0xA0 && blue > 0xF0));
}

}  // namespace
}  // namespace hvml

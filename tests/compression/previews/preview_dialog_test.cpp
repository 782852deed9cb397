/*
 * Runs the file dialogs that have a preview panel under a scripted user, and checks what they
 * show, convert and answer. A test makes its components as locals, hands Will a list of steps and
 * then calls a dialog function; the steps run during that call, each tried again until it returns
 * true. What happens inside the dialog reaches the test through the fixture: Hook copies the
 * dialog's state into saw at idle, and DismissAlert collects the texts of alerts. After the call,
 * step == plan.size() shows that the whole script ran, which the call's own result does not tell.
 */
#include "hvml/preview_dialogs.h"

#include <functional>
#include <optional>

#include "harness/dialog_layout.h"
#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/stand_ins.h"
#include "harness/temp_files.h"
#include "hvml/atom_containers.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/controls.h"
#include "hvml/devices.h"
#include "hvml/dialogs.h"
#include "hvml/features.h"
#include "hvml/file_previews.h"
#include "hvml/image_importers.h"
#include "hvml/low_memory.h"
#include "hvml/media_layer.h"
#include "hvml/memory.h"
#include "hvml/movie_files.h"
#include "hvml/movie_importers.h"
#include "hvml/resources.h"
#include "hvml/window_manager.h"
#include "support/scope.h"

#include <commctrl.h>
#include <dlgs.h>

namespace hvml {
namespace {

// Hook hands kCreate and kShowPreview to ReadDialogItem, so they have to agree with the item
// numbers of the dialog itself.
enum Item : int16_t { kPreviewArea = 11, kCreate = 14, kShowPreview = 15 };

// The first number is the length of the whole: five 16-bit values and one byte make 11 bytes.
// Tests compare these bytes exactly and derive file sizes from them.
const Bytes kPicture = BigEndian().U16(11).U16(0).U16(0).U16(32).U16(48).U8(0xFF).bytes;

/// A preview component that notes what it is asked to draw.
struct StandInPreviewer : StandIn<StandInPreviewer> {
  StandInPreviewer() : StandIn(kPreviewComponentType, "PICT"_cc) {}
  Error Show(FourCc type, Handle data, const Rect* rect) {
    ++shown;
    shownType = type;
    // The bytes are copied out of the handle, so that a test can still compare them once the
    // dialog has closed or memory has been purged.
    shownData = Bytes(data.Data(), data.Data() + HandleLogicalSize(data));
    shownRect = *rect;
    return Error::kNone;
  }

  static constexpr ComponentRow<StandInPreviewer> kRows[] = {
      Serves<ComponentOpen, &StandInPreviewer::Open>,
      Answers<ComponentClose, 0>,
      Serves<preview_component::ShowPreview, &StandInPreviewer::Show>,
  };

  int shown = 0;
  FourCc shownType = 0;
  Bytes shownData;
  Rect shownRect = {};
};

/// A preview component that wants the dialog's events, and counts them without taking any.
struct WatchingPreviewer : StandIn<WatchingPreviewer> {
  WatchingPreviewer() : StandIn(kPreviewComponentType, "PICT"_cc, preview_component::kPreviewWantsEvents) {}
  Error Show(FourCc, Handle, const Rect*) {
    ++shown;
    return Error::kNone;
  }
  Error See(InputEvent*, Flag* handled) {
    ++events;
    *handled = false;
    return Error::kNone;
  }

  static constexpr ComponentRow<WatchingPreviewer> kRows[] = {
      Serves<ComponentOpen, &WatchingPreviewer::Open>,
      Answers<ComponentClose, 0>,
      Serves<preview_component::ShowPreview, &WatchingPreviewer::Show>,
      Serves<preview_component::PreviewEvent, &WatchingPreviewer::See>,
  };

  int shown = 0;
  int events = 0;
};

/// A preview maker that is never asked for anything here; it makes previews of pictures possible.
struct IdleMaker : StandIn<IdleMaker> {
  IdleMaker() : StandIn(kPreviewMakerType, "PICT"_cc) {}
  static constexpr ComponentRow<IdleMaker> kRows[] = {Answers<ComponentOpen, 0>, Answers<ComponentClose, 0>};
};

// Hook overwrites this at each idle call, so it holds the latest state and not a history. A test
// that needs an earlier state copies it in a step of its own, and one that runs a second dialog
// clears it first.
struct WhatTheHookSaw {
  int width = 0;
  int height = 0;
  POINT content = {};  ///< Where the dialog's content begins on the screen.
  uint8_t createHighlight = 0;
  std::string createTitle;
  // Starts at -1 so that a value not read yet differs from both off (0) and on (1).
  int16_t showPreviewValue = -1;
};

/// Plays the user of the dialog, and notes the alerts that come up.
struct PreviewDialogUser : TempFolder, Started, DialogScript {
  // The choice outlives a dialog in the preferences, and a test may leave the panel folded.
  // Setting it here makes each test begin with the panel shown.
  PreviewDialogUser() : DialogScript(DismissAlert) {
    current = this;
    RememberShowPreview(true);
  }

  /// What the dialog keeps in the media preferences.
  static void RememberShowPreview(bool shown) {
    AtomContainer record = nullptr;
    REQUIRE(AtomContainerCreate(&record) == Error::kNone);
    const uint8_t value = shown;
    // The choice is a single byte in an atom of type "mean" with ID 1, inside a container that is
    // itself stored under "mean".
    InsertChildAtom(record, kRootAtom, "mean"_cc, 1, 0, sizeof value, &value, nullptr);
    REQUIRE(SetMediaPrefsOfType("mean"_cc, record) == Error::kNone);
    AtomContainerDispose(record);
  }

  /// An alert that comes up is noted and dismissed, so that one the test does not expect fails it at once. On a busy
  /// machine the click may not have been handled by the next tick: an alert is noted once however long it stays.
  static bool DismissAlert() {
    // Kept between ticks to recognise an alert that is still closing. It is cleared once no alert
    // is visible, so that a later alert is noted even if Windows gives it the same handle.
    static HWND dismissed = nullptr;
    const HWND native = FindWindowA("TovDialog", nullptr);
    // A hidden window, or one that the toolbox does not know, counts as no alert.
    const ToolboxWindow alert = native && IsWindowVisible(native) ? WindowFromNativeHandle(native) : nullptr;
    if (!alert) {
      dismissed = nullptr;
      return false;
    }
    // The alert is still up, so the answer stays true, but its text is not noted and its button
    // not clicked a second time.
    if (native == dismissed) return true;
    dismissed = native;
    constexpr int16_t kText = 2;
    int16_t type = 0;
    Handle text = nullptr;
    Rect box;
    ReadDialogItem(alert, kText, &type, &text, &box);
    PString words = {};
    if (text) ReadDialogItemText(text, &words);
    current->alerts.emplace_back(words.View());
    const HWND ok = FindWindowExA(native, nullptr, nullptr, "OK");
    // Posted and not sent, so this tick returns at once and the alert handles the click in its own
    // message loop.
    if (ok) PostMessageA(ok, BM_CLICK, 0, 0);
    return true;
  }

  // Looks only at idle calls and hands back each item unchanged, so watching does not alter what
  // the dialog does.
  static int16_t Hook(int16_t item, ToolboxWindow dialog, void*) {
    if (!dialog || item != kFileDialogIdle) return item;
    WhatTheHookSaw& saw = current->saw;
    saw.width = dialog->port.portRect.Width();
    saw.height = dialog->port.portRect.Height();
    // ClientToScreen adds the window's origin to the point it is given, so the point must be zero
    // again each time. With the content at (100, 50), a second call without this would yield (200,
    // 100).
    saw.content = {};
    ClientToScreen(static_cast<HWND>(NativeHandleFromWindow(dialog)), &saw.content);
    int16_t type = 0;
    Handle handle = nullptr;
    Rect box;
    ReadDialogItem(dialog, kCreate, &type, &handle, &box);
    // Without the control, the highlight and title keep what an earlier idle call put there.
    if (const ControlHandle create = handle.As<ControlDescription>()) {
      saw.createHighlight = (*create)->highlight;
      PString title = {};
      ReadControlTitle(create, &title);
      saw.createTitle = title.View();
    }
    ReadDialogItem(dialog, kShowPreview, &type, &handle, &box);
    if (handle) saw.showPreviewValue = ReadControlValue(handle.As<ControlDescription>());
    return item;
  }

  /// Goes to the folder of the file, then types its name: the dialog takes a typed name to lie in its folder.
  std::function<bool(HWND)> Select(const std::string& name) {
    return [this, name, moved = false](HWND dialog) mutable {
      SetDlgItemTextA(dialog, edt1, moved ? name.c_str() : FolderPath().c_str());
      if (!moved) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return std::exchange(moved, true);
    };
  }
  // Turns a condition into a step: it is polled at each tick and holds the script back until it is
  // true.
  static std::function<bool(HWND)> Until(std::function<bool()> condition) {
    return [condition](HWND) { return condition(); };
  }
  /// Clicks the checkbox with the mouse, as the user would; a box that the user could not click ends the dialog.
  static std::function<bool(HWND)> ClickShowPreview() {
    return [](HWND dialog) {
      const HWND box = FindWindowExA(dialog, nullptr, nullptr, "Show Preview");
      RECT place = {};
      if (box) GetWindowRect(box, &place);
      const POINT middle = {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
      // The box has to be the window found at its own middle, which fails if another window covers
      // it or if it lies off the screen. Without a box, place stays all zero and the first test
      // already settles the answer.
      const bool clickable = box && IsWindowVisible(box) && WindowFromPoint(middle) == box;
      CHECK(clickable);
      // Cancelling ends the dialog, so the test fails on the check above and does not wait for a
      // change that cannot come. The comparison turns a successful post into true, which completes
      // the step.
      if (!clickable) return PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0) != 0;
      ClickExactly(PointAt(middle.x, middle.y));
      return true;
    };
  }

  // Hook and DismissAlert are static and have no fixture of their own; they reach the running test
  // through this, which the constructor sets.
  static inline PreviewDialogUser* current;
  WhatTheHookSaw saw;
  std::vector<std::string> alerts;
};

/// A picture file whose resource fork names its preview.
TempFile PictureWithPreview(const TempFolder& folder) {
  TempFile file = folder.File("shot.pct");
  CreateResourceFileBySpec(&file.spec, kHostFileCreator, "PICT"_cc, 0);
  const FileRefNum opened = OpenResourceFileBySpec(&file.spec, kPermissionReadWrite);
  REQUIRE(opened != kNoResourceFile);
  Handle picture = nullptr;
  REQUIRE(HandleFromBytes(kPicture.data(), &picture, kPicture.size()) == Error::kNone);
  REQUIRE(StoreFilePreview(opened, "PICT"_cc, picture) == Error::kNone);
  CloseResourceFileByRefNum(opened);
  return file;
}

TEST_CASE_FIXTURE(PreviewDialogUser, "the panel shows the selected file's preview, and folds away") {
  StandInPreviewer previewer;
  IdleMaker maker;
  const TempFile file = PictureWithPreview(*this);

  FileDialogReply reply;
  const FourCc types[] = {"PICT"_cc};
  int openWidth = 0;
  WhatTheHookSaw opened;
  // The open width and look are copied in a step of their own before the click, because the next
  // idle calls overwrite saw with the folded dialog. The last step then waits for a width below
  // the copied one.
  Will({Select("shot.pct"), Until([&] { return previewer.shown > 0 && saw.createTitle == "Update"; }), Until([&] {
          openWidth = saw.width;
          opened = saw;
          return true;
        }),
        ClickShowPreview(), Until([&] { return saw.width < openWidth; })});
  CHECK(PreviewOpenFileCustom(nullptr, 1, types, &reply, 0, {-1, -1}, Hook, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());
  CHECK(previewer.shownType == "PICT"_cc);
  CHECK(previewer.shownData == kPicture);
  CHECK(previewer.shownRect.Width() == 128);
  // The preview is new, so there is nothing to update.
  CHECK(saw.createHighlight == kControlInactive);
  CHECK(saw.showPreviewValue == 0);
  const int foldedWidth = saw.width;

  // The next dialog remembers, and folds the panel as it opens; showing the panel again puts back the width.
  saw = {};
  WhatTheHookSaw folded;
  Will({Until([&] {
          folded = saw;
          return saw.width == foldedWidth && saw.showPreviewValue == 0;
        }),
        ClickShowPreview(), Until([&] { return saw.width == openWidth; })});
  // Nothing sets the preference between the two calls, so a panel that opens folded can only have
  // got that from the first dialog.
  CHECK(PreviewOpenFileCustom(nullptr, 1, types, &reply, 0, {-1, -1}, Hook, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());
  CHECK(saw.showPreviewValue == 1);

  // Either way the dialog stood centred on the main screen, a third of the way down below the menu bar.
  Rect screen = (*(*GetMainDisplayDevice())->pixelMap)->bounds;
  // The space to centre in begins below the menu bar. With a screen of 600 rows, a bar of 20 and a
  // dialog 280 high, 300 rows are left over, and the content begins at 20 + 100 = 120.
  screen.top = static_cast<int16_t>(screen.top + GetMenuBarHeight());
  // The two looks differ in width, so each has to be centred by its own: the folded dialog is
  // placed as folded, not placed wide and then narrowed.
  for (const WhatTheHookSaw& placed : {opened, folded}) {
    CAPTURE(placed.width);
    CHECK(placed.content.x == screen.left + (screen.Width() - placed.width) / 2);
    CHECK(placed.content.y == screen.top + (screen.Height() - placed.height) / 3);
  }
}

/// Where the dialog's children lie, and among the program's the Show Preview checkbox.
struct Look {
  // Rectangles are in two lists: own for the controls of the file dialog, program for those added
  // to it.
  DialogLayout layout;
  // In the dialog's client coordinates, like the layout, so that the two can be compared. It stays
  // all zero if the checkbox is not found.
  RECT showPreview = {};

  /// The program's children other than the checkbox: the panel's.
  std::vector<RECT> Panel() const {
    std::vector<RECT> panel;
    for (const RECT& item : layout.program) {
      if (!EqualRect(&item, &showPreview)) panel.push_back(item);
    }
    return panel;
  }
};

/// Notes a look at the dialog; with LOOK set, holds it for a screenshot. The hold runs the script's ticks, which come
/// back here and must not look again.
std::function<bool(HWND)> Note(Look& look) {
  // The look is held by reference and filled while the dialog runs, so it has to outlive the
  // script.
  return [&look, noted = false](HWND dialog) mutable {
    if (std::exchange(noted, true)) return false;
    look.layout = LayoutOfDialog(dialog);
    if (const HWND box = FindWindowExA(dialog, nullptr, nullptr, "Show Preview")) {
      GetWindowRect(box, &look.showPreview);
      // GetWindowRect answers in screen coordinates. The rectangle is converted as its two corner
      // points, hence the count of 2.
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&look.showPreview), 2);
    }
    HoldForALook();
    return true;
  };
}

// This and the two functions below need at least one rectangle, since the maximum or minimum of an
// empty range is undefined. The test requires the counts before it calls them.
LONG RightOf(const std::vector<RECT>& rects) { return std::ranges::max(rects, {}, &RECT::right).right; }
LONG LeftOf(const std::vector<RECT>& rects) { return std::ranges::min(rects, {}, &RECT::left).left; }
LONG BottomOf(const std::vector<RECT>& rects) { return std::ranges::max(rects, {}, &RECT::bottom).bottom; }

TEST_CASE_FIXTURE(PreviewDialogUser,
                  "the panel lies right of the file dialog's own controls and folds away there, and Show Preview "
                  "stays under them to show it again") {
  StandInPreviewer previewer;
  Look open;
  Look folded;
  Look unfolded;
  // Each look waits until saw reports the new state, because a click is handled some ticks after
  // it is made. The last wait asks for the checkbox's value as well as the width, so that both
  // have settled before the look is taken.
  Will({Until([&] { return saw.width > 0; }), Note(open), ClickShowPreview(),
        Until([&] { return saw.width > 0 && saw.width < open.layout.client.right; }), Note(folded), ClickShowPreview(),
        Until([&] { return saw.width == open.layout.client.right && saw.showPreviewValue == 1; }), Note(unfolded)});
  FileDialogReply reply;
  CHECK(PreviewOpenFileCustom(nullptr, 0, nullptr, &reply, 0, {-1, -1}, Hook, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());

  // The preview, its title, the divider and Create beside the dialog's own controls; Show Preview under them, left
  // of the divider.
  const std::vector<RECT> panel = open.Panel();
  REQUIRE(open.layout.own.size() >= 4);
  REQUIRE(panel.size() == 4);
  // Four of the panel and the checkbox make five. Together with the count above, this shows that
  // the checkbox was found and told apart from the others.
  REQUIRE(open.layout.program.size() == 5);
  // The leftmost edge of the panel is taken as the divider, and serves below as the width that the
  // folded dialog must have.
  const LONG divider = LeftOf(panel);
  CHECK(divider >= RightOf(open.layout.own));
  CHECK(RightOf(panel) <= open.layout.client.right);
  CHECK(std::ranges::min(panel, {}, &RECT::top).top >= 0);
  CHECK(open.showPreview.left >= 0);
  CHECK(open.showPreview.right <= divider);
  CHECK(open.showPreview.top >= BottomOf(open.layout.own));
  CHECK(open.showPreview.bottom <= open.layout.client.bottom);

  // Folded, the dialog ends where the panel began, with its own controls and Show Preview where they were.
  CHECK(folded.layout.client.right == divider);
  // Only the checkbox may be left, so the panel's controls have to be gone from the layout and not
  // merely lie outside the narrower window.
  REQUIRE(folded.layout.program.size() == 1);
  CHECK(EqualRect(&folded.layout.program[0], &open.showPreview));
  // The loop indexes both lists by the same number, so their lengths have to agree first.
  REQUIRE(folded.layout.own.size() == open.layout.own.size());
  for (size_t i = 0; i < open.layout.own.size(); ++i) {
    CAPTURE(i);
    CHECK(EqualRect(&folded.layout.own[i], &open.layout.own[i]));
  }

  // Shown again, the panel is back where it was.
  CHECK(unfolded.layout.client.right == open.layout.client.right);
  const std::vector<RECT> again = unfolded.Panel();
  REQUIRE(again.size() == panel.size());
  for (size_t i = 0; i < panel.size(); ++i) {
    CAPTURE(i);
    CHECK(EqualRect(&again[i], &panel[i]));
  }
}

/// A preview maker that makes a picture for any file it is given.
struct PictureMaker : StandIn<PictureMaker> {
  PictureMaker() : StandIn(kPreviewMakerType, "PICT"_cc) {}
  Error Make(FourCc* type, Handle* data, const FileSpec*, const ProgressRecord*) {
    // Counted before the failure is returned, so a test can tell a maker that failed from one that
    // was never asked.
    ++made;
    if (Failed(fails)) return fails;
    *type = "PICT"_cc;
    return HandleFromBytes(kPicture.data(), data, kPicture.size());
  }

  static constexpr ComponentRow<PictureMaker> kRows[] = {
      Serves<ComponentOpen, &PictureMaker::Open>,
      Answers<ComponentClose, 0>,
      Serves<preview_maker::MakePreview, &PictureMaker::Make>,
  };

  int made = 0;
  Error fails = Error::kNone;
};

/// The first child whose title begins so.
HWND ChildTitled(HWND dialog, std::string_view title) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char text[64] = {};
    GetWindowTextA(child, text, sizeof text);
    if (std::string_view(text).starts_with(title)) return child;
  }
  return nullptr;
}

// Tells the dialog that the button was clicked, without the mouse, so the button need not be
// uncovered. The message is posted because the click may bring up an alert or another dialog, and
// sending it would hold up the script until that had closed. The title is kept as a pointer, so it
// must outlive the step; the callers pass literals.
std::function<bool(HWND)> Click(const char* title) {
  return [title](HWND dialog) {
    const HWND button = ChildTitled(dialog, title);
    REQUIRE(button);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
  };
}

TEST_CASE_FIXTURE(PreviewDialogUser, "a movie file's preview that memory gave up is shown again only as read back") {
  StandInPreviewer previewer;
  // A record that names the first picture atom, and that atom.
  const Bytes movie = BigEndian()
                          .U32(20)
                          .Text("pnot")
                          .U32(0)
                          .U16(0)
                          .Text("PICT")
                          .U16(1)
                          .U32(8 + kPicture.size())
                          .Text("PICT")
                          .Raw(kPicture)
                          .bytes;
  // The record is 4 + 4 + 4 + 2 + 4 + 2 = 20 bytes and the picture atom 8 + 11 = 19, so the file
  // has 39. The script later writes only the first 35, which cuts into the end of the picture.
  const TempFile file = File("clip.mov", movie);
  FileDialogReply reply;
  int openWidth = 0;
  int shownWhole = 0;
  int ticks = 0;
  // The last step begins to count once the panel is back at its full width and passes on the
  // eleventh such tick, which leaves time for a wrong drawing to show up in previewer.shown.
  Will({Select("clip.mov"), Until([&] { return previewer.shown > 0 && saw.width > 0; }), Until([&] {
          openWidth = saw.width;
          shownWhole = previewer.shown;
          // The copy in memory goes, and the file no longer holds the picture.
          file.Write(ByteView(movie).first(movie.size() - 4));
          // The file is cut before memory is purged, so that anything read back after the purge
          // comes from the cut file.
          PurgeBytes(kPurgeEverything);
          return true;
        }),
        ClickShowPreview(), Until([&] { return saw.width < openWidth; }), ClickShowPreview(),
        Until([&] { return saw.width == openWidth && ++ticks > 10; })});
  CHECK(PreviewOpenFileCustom(nullptr, 0, nullptr, &reply, 0, {-1, -1}, Hook, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());
  CHECK(shownWhole > 0);
  // No further drawing after the panel came back: an incomplete picture must not reach the preview
  // component.
  CHECK(previewer.shown == shownWhole);
  CHECK(previewer.shownData == kPicture);
}

TEST_CASE_FIXTURE(PreviewDialogUser, "a file without a preview can have one made") {
  StandInPreviewer previewer;
  PictureMaker maker;
  const TempFile file = File("plain.pct", "no fork");
  FileDialogReply reply;
  Will({Select("plain.pct"),
        Until([&] { return saw.createTitle == "Create" && saw.createHighlight == kControlActive; }), Click("Create"),
        Until([&] { return saw.createTitle == "Update" && previewer.shown > 0; })});
  // An explicit place is where the content itself begins, not the frame, as the two checks on
  // saw.content show. The other tests pass {-1, -1}, which centres the dialog.
  constexpr Point kPlace = {40, 30};
  CHECK(PreviewOpenFileCustom(nullptr, 0, nullptr, &reply, 0, kPlace, Hook, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());
  CHECK(saw.content.x == kPlace.h);
  CHECK(saw.content.y == kPlace.v);
  CHECK(maker.made == 1);
  CHECK(previewer.shownData == kPicture);
  // Made just now, it is up to date.
  CHECK(saw.createHighlight == kControlInactive);
}

TEST_CASE_FIXTURE(PreviewDialogUser, "Create is offered only where a preview can be made, and a failure says so") {
  StandInPreviewer previewer;
  PictureMaker maker;
  const TempFile file = File("plain.pct", "no fork");

  SUBCASE("a locked file") {
    REQUIRE(SetFileAttributesA(file.path.c_str(), FILE_ATTRIBUTE_READONLY));
    // Windows does not delete a read-only file, so the attribute has to go before the folder is
    // cleaned up. Being local to the subcase, this runs before file is destroyed, even when a
    // check ends the test early.
    const ScopeExit unlock([&] { SetFileAttributesA(file.path.c_str(), FILE_ATTRIBUTE_NORMAL); });
    // That a button stays inactive can only be seen over time, so the step passes on the 21st tick
    // that shows "Create", not on the first.
    int waited = 0;
    Will({Select("plain.pct"), Until([&] { return saw.createTitle == "Create" && ++waited > 20; })});
    FileDialogReply reply;
    CHECK(PreviewOpenFileCustom(nullptr, 0, nullptr, &reply, 0, {-1, -1}, Hook, nullptr, nullptr, nullptr, nullptr) ==
          Error::kNone);
    CHECK(step == plan.size());
    CHECK(saw.createHighlight == kControlInactive);
  }

  SUBCASE("a maker that fails") {
    maker.fails = Error::kOutOfMemory;
    // The step after the click waits for both results, the alert's text and the button turned
    // inactive, as they need not appear in the same tick.
    Will({Select("plain.pct"), Until([&] { return saw.createHighlight == kControlActive; }), Click("Create"),
          Until([&] { return !alerts.empty() && saw.createHighlight == kControlInactive; })});
    FileDialogReply reply;
    CHECK(PreviewOpenFileCustom(nullptr, 0, nullptr, &reply, 0, {-1, -1}, Hook, nullptr, nullptr, nullptr, nullptr) ==
          Error::kNone);
    CHECK(step == plan.size());
    CHECK(maker.made == 1);
    CHECK(alerts == std::vector<std::string>{"An error occurred while creating the preview."});
    // A failed maker leaves nothing to draw.
    CHECK(previewer.shown == 0);
  }
}

/// A movie importer for files named *.xyz, which makes a new movie of them.
struct StandInImporter : StandIn<StandInImporter> {
  static constexpr uint32_t kMakesNewFile = 0x800;
  StandInImporter() : StandIn(kMovieImporterType, "XYZ "_cc, kMakesNewFile) {}
  // Notes which file it was handed and answers with the chosen error. It adds nothing to the
  // movie, so a file that appears under the new name is the dialog's doing.
  Error Import(const FileSpec* file, Movie, Track, Track*, TimeValue, TimeValue*, uint32_t, uint32_t*) {
    imported = file->name.View();
    return fails;
  }
  Error Options(Flag* cancelled) {
    ++optionsShown;
    *cancelled = false;
    return Error::kNone;
  }

  static constexpr ComponentRow<StandInImporter> kRows[] = {
      Serves<ComponentOpen, &StandInImporter::Open>,
      Answers<ComponentClose, 0>,
      Serves<movie_importer::ImportFile, &StandInImporter::Import>,
      Serves<movie_importer::ShowOptionsDialog, &StandInImporter::Options>,
  };

  std::string imported;
  int optionsShown = 0;
  Error fails = Error::kNone;
};

// Also reads the caption of the OK button, by which the steps tell an open dialog that offers to
// convert from a save dialog. An item that does not exist gives an empty string, so a step that
// looks too early simply tries again.
std::string TextOf(HWND dialog, int item) {
  char text[MAX_PATH] = {};
  GetDlgItemTextA(dialog, item, text, sizeof text);
  return text;
}

TEST_CASE_FIXTURE(PreviewDialogUser, "an importable file is converted into a new movie under a new name") {
  REQUIRE(RegisterClientProcess() == Error::kNone);
  // Declared before the importer, so it runs after the importer is gone.
  const ScopeExit leave([] { UnregisterClientProcess(); });
  StandInImporter importer;
  const TempFile clip = File("clip.xyz", "not a movie");
  const TempFile converted = File("converted.mov");
  const FourCc types[] = {"MooV"_cc};
  FileDialogReply reply;
  std::vector<std::string> proposed;
  int opened = 0;

  // The save dialog proposes the name with " Movie" on it, and offers the importer's options; cancelling it leads
  // back to the open dialog, and saving makes the movie.
  const auto proposes = [&](HWND dialog) {
    if (TextOf(dialog, IDOK).starts_with("Convert")) return false;
    const std::string name = TextOf(dialog, edt1);
    if (!name.ends_with(" Movie")) return false;
    proposed.push_back(name);
    return true;
  };
  // Types a full path, so the result does not depend on the folder that the dialog stands in. The
  // step copies the text, since the string passed in may be gone by the time the step runs.
  const auto typed = [](const std::string& text, int button) {
    return [=](HWND dialog) {
      SetDlgItemTextA(dialog, edt1, text.c_str());
      PostMessageA(dialog, WM_COMMAND, button, 0);
      return true;
    };
  };
  const auto convertOffered = [&](HWND dialog) {
    if (!TextOf(dialog, IDOK).starts_with("Convert")) return false;
    ++opened;
    return true;
  };
  // The first round ends at the save dialog with Cancel; the second asks for the options and then
  // saves. That makes two offers to convert and two proposed names, but a single visit to the
  // options and a single import.
  Will({Select("clip.xyz"), convertOffered, typed(clip.path, IDOK), proposes, typed("", IDCANCEL), Select("clip.xyz"),
        convertOffered, typed(clip.path, IDOK), proposes, Click("Options"),
        Until([&] { return importer.optionsShown > 0; }), typed(converted.path, IDOK)});
  CHECK(PreviewOpenFileCustom(nullptr, 1, types, &reply, 0, {-1, -1}, nullptr, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());
  CHECK(opened == 2);
  REQUIRE(proposed.size() == 2);
  // The suffix goes after the whole name, extension included.
  CHECK(proposed[0] == "clip.xyz Movie");
  // The importer is handed the file that was chosen, while the reply names the new movie.
  CHECK(importer.imported == clip.path);
  CHECK(importer.optionsShown == 1);
  CHECK(reply.good);
  CHECK(reply.type == kMovieFileType);
  CHECK(reply.file.name.View() == converted.path);
  CHECK(GetFileAttributesA(converted.path.c_str()) != INVALID_FILE_ATTRIBUTES);
}

/// A graphics importer for files named *.xyz, which makes a picture of them.
struct StandInGraphicsImporter : StandIn<StandInGraphicsImporter> {
  // Further flags are added to the one that makes the subtype a name extension, so one test can
  // register an importer that takes files where they lie.
  explicit StandInGraphicsImporter(uint32_t flags = 0)
      : StandIn(kGraphicsImporterType, "XYZ "_cc, kImporterSubtypeIsNameExtension | flags) {}
  Error Picture(PictureHandle* picture) {
    // Returns before the picture is set, so a failing importer hands over nothing.
    if (Failed(fails)) return fails;
    Handle made = nullptr;
    const Error result = HandleFromBytes(kPicture.data(), &made, kPicture.size());
    *picture = made.As<PictureRecord>();
    return result;
  }

  static constexpr ComponentRow<StandInGraphicsImporter> kRows[] = {
      Serves<ComponentOpen, &StandInGraphicsImporter::Open>,
      Answers<ComponentClose, 0>,
      Answers<graphics_importer::SetDataReference, 0>,
      Serves<graphics_importer::GetAsPicture, &StandInGraphicsImporter::Picture>,
  };

  Error fails = Error::kNone;
};

/// The names in the folder that the dialog shows.
std::vector<std::string> ListedNames(HWND dialog) {
  const HWND view = FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
  const HWND list = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
  std::vector<std::string> names;
  const int count = list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
  for (int index = 0; index < count; ++index) {
    char name[MAX_PATH] = {};
    LVITEMA item = {.mask = LVIF_TEXT, .iItem = index, .pszText = name, .cchTextMax = sizeof name};
    SendMessageA(list, LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
    names.emplace_back(name);
  }
  return names;
}

// Compares the beginning only, so a listed "clip.xyz Picture" would count as "clip.xyz" too.
bool Lists(const std::vector<std::string>& names, std::string_view name) {
  return std::ranges::any_of(names, [&](const std::string& listed) { return listed.starts_with(name); });
}

// A file that cannot be opened gives the same empty result as an empty file.
std::vector<uint8_t> ContentsOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  ReadFile(file, bytes.data(), bytes.size(), &read, nullptr);
  CloseHandle(file);
  return bytes;
}

TEST_CASE_FIXTURE(PreviewDialogUser, "the older dialog lists an importable file, and converts it into a picture file") {
  StandInGraphicsImporter importer;
  const TempFile clip = File("clip.xyz", "not a picture");
  const TempFile other = File("other.abc", "nothing anyone imports");
  const TempFile converted = File("converted.pct");
  const FourCc types[] = {"PICT"_cc};
  std::vector<std::string> listed;
  std::vector<std::string> proposed;
  int filtered = 0;
  static int* filteredEvents;
  // The filter has to be a plain function, so it cannot capture and reaches the counter through
  // this static pointer. It is assigned apart from its declaration, because a static is
  // initialised once and a second run would keep the address of a counter that is gone.
  filteredEvents = &filtered;
  const auto filter = [](ToolboxWindow, InputEvent*, int16_t*, void*) -> Flag {
    ++*filteredEvents;
    // False leaves the event to the dialog, which has to go on working for the script.
    return false;
  };

  const auto typed = [](const std::string& text) {
    return [=](HWND dialog) {
      SetDlgItemTextA(dialog, edt1, text.c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return true;
    };
  };
  std::vector<bool> optionsOffered;
  const auto proposes = [&](HWND dialog) {
    const std::string name = TextOf(dialog, edt1);
    // The name alone is not enough: the open dialog, whose button says "Convert", has to be ruled
    // out too.
    if (TextOf(dialog, IDOK) == "Convert" || !name.ends_with(" Picture")) return false;
    proposed.push_back(name);
    // A graphics importer has no options to offer.
    if (const HWND options = ChildTitled(dialog, "Options")) optionsOffered.push_back(IsWindowEnabled(options));
    return true;
  };
  // Saving the picture under the name of the file it comes from is refused, and the name asked for again.
  Will({Select("clip.xyz"),
        [&](HWND dialog) {
          // Replaced at each tick until the file appears, so the check for "other.abc" below sees
          // the same listing that contained "clip.xyz".
          listed = ListedNames(dialog);
          return Lists(listed, "clip.xyz");
        },
        [](HWND dialog) { return TextOf(dialog, IDOK) == "Convert"; }, typed(clip.path), proposes, typed(clip.path),
        proposes, typed(converted.path)});
  LegacyFileDialogReply reply;
  CHECK(PreviewOpenFileDialog({-1, -1}, nullptr, nullptr, 1, types, Hook, &reply, 0, filter) == Error::kNone);
  CHECK(step == plan.size());
  CHECK_FALSE(Lists(listed, "other.abc"));
  CHECK(filtered > 0);
  // Twice the same proposal: after the refusal, the dialog suggests the original name again and
  // not the one that was typed.
  CHECK(proposed == std::vector<std::string>{"clip.xyz Picture", "clip.xyz Picture"});
  CHECK(optionsOffered == std::vector<bool>{false, false});
  CHECK(alerts == std::vector<std::string>{"You must give the imported file a new name."});
  CHECK(reply.good);
  CHECK(reply.type == "PICT"_cc);
  CHECK(reply.name.View() == converted.path);
  // A picture file begins with a header of 512 bytes, here all zero, and the picture follows: 512
  // + 11 = 523 bytes.
  Bytes expected(512, 0);
  expected.insert(expected.end(), kPicture.begin(), kPicture.end());
  CHECK(ContentsOf(converted.path) == expected);
}

TEST_CASE_FIXTURE(PreviewDialogUser, "a conversion that fails says why, and leaves no file and no choice") {
  REQUIRE(RegisterClientProcess() == Error::kNone);
  const ScopeExit leave([] { UnregisterClientProcess(); });
  const TempFile clip = File("clip.xyz", "not a picture");
  const TempFile converted = File("converted.pct");
  // A row holds the kind of conversion, the error its importer returns and the one alert that must
  // follow.
  struct Case {
    bool toMovie;
    Error error;
    const char* said;  ///< Nothing for a failure that the user chose.
  };
  // Related errors share a text, and other failures fall back to one that depends on the kind of
  // conversion: kBadParameter reads differently for a picture and for a movie. Cancelling and
  // being stopped by the progress function bring up no alert.
  const Case cases[] = {
      {false, Error::kOutOfMemory, "Out of Memory Error."},
      {false, Error::kNoMemoryForColorQueue, "Out of Memory Error."},
      {false, Error::kFileBusy, "File already in use error."},
      {false, Error::kDirectoryFull, "Disk Full Error."},
      {false, Error::kBadParameter, "Halvorine was unable to convert the file to a picture."},
      {false, Error::kCancelled, nullptr},
      {true, Error::kDiskFull, "Disk Full Error."},
      {true, Error::kBadParameter, "Unable to convert file to a Halvorine movie."},
      {true, Error::kStoppedByProgress, nullptr},
  };
  const auto typed = [](const std::string& text) {
    return [=](HWND dialog) {
      SetDlgItemTextA(dialog, edt1, text.c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return true;
    };
  };
  for (const Case& test : cases) {
    CAPTURE(test.toMovie);
    CAPTURE(static_cast<int>(test.error));
    // Both importers claim "xyz" files, so only the one that the case needs is made. Both go at
    // the end of the pass, so the next case does not meet this one's importer.
    std::optional<StandInImporter> movies;
    std::optional<StandInGraphicsImporter> pictures;
    if (test.toMovie) movies.emplace().fails = test.error;
    if (!test.toMovie) pictures.emplace().fails = test.error;
    const FourCc types[] = {test.toMovie ? kMovieFileType : "PICT"_cc};
    const char* suffix = test.toMovie ? " Movie" : " Picture";
    // One fixture serves all the cases, so alerts of an earlier one would otherwise count against
    // this one.
    alerts.clear();
    Will({Select("clip.xyz"), [](HWND dialog) { return TextOf(dialog, IDOK) == "Convert"; }, typed(clip.path),
          [=](HWND dialog) { return TextOf(dialog, edt1).ends_with(suffix); }, typed(converted.path)});
    LegacyFileDialogReply reply;
    CHECK(PreviewOpenFileSimple({-1, -1}, nullptr, nullptr, 1, types, Hook, &reply) == Error::kNone);
    CHECK(step == plan.size());
    // Joined into one string only so that a failed check prints what the alerts said.
    std::string heard;
    for (const std::string& alert : alerts) heard += "[" + alert + "]";
    CAPTURE(heard);
    CHECK(alerts == (test.said ? std::vector<std::string>{test.said} : std::vector<std::string>{}));
    CHECK_FALSE(reply.good);
    // The cases share one path, so this also shows that a case leaves nothing for the next to
    // find.
    CHECK(GetFileAttributesA(converted.path.c_str()) == INVALID_FILE_ATTRIBUTES);
  }
}

TEST_CASE_FIXTURE(PreviewDialogUser, "a file that its importer takes where it lies opens as a movie, unconverted") {
  constexpr uint32_t kTakesFileAsItLies = 0x80000000;
  // This flag is the only difference from the importer of the conversion tests, so it alone
  // decides that no save dialog follows.
  StandInGraphicsImporter importer(kTakesFileAsItLies);
  const TempFile clip = File("clip.xyz", "not a picture");
  const FourCc types[] = {"PICT"_cc};
  // Were a save dialog to come up, it would be cancelled, and the open dialog after it.
  Will({Select("clip.xyz"), [&](HWND dialog) {
          if (TextOf(dialog, IDOK) != "Convert") return false;
          SetDlgItemTextA(dialog, edt1, clip.path.c_str());
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
          return true;
        }});
  LegacyFileDialogReply reply;
  CHECK(PreviewOpenFileSimple({-1, -1}, nullptr, nullptr, 1, types, nullptr, &reply) == Error::kNone);
  CHECK(step == plan.size());
  CHECK(reply.good);
  // The caller asked for pictures, yet the reply says movie and names the chosen file itself, not
  // a converted copy.
  CHECK(reply.type == kMovieFileType);
  CHECK(reply.name.View() == clip.path);
  CHECK(alerts.empty());
}

TEST_CASE_FIXTURE(PreviewDialogUser, "without the newer file dialogs, the standard call runs the older dialog") {
  int32_t styles = 0;
  REQUIRE(GetSelectorValue("stdf"_cc, &styles) == Error::kNone);
  // Clears the lowest bit and keeps the others: a value of 3 becomes 2. The value is not the
  // test's own, so the old one is put back on the way out.
  REQUIRE(ReplaceSelectorValue("stdf"_cc, styles & ~1) == Error::kNone);
  const ScopeExit restore([&] { ReplaceSelectorValue("stdf"_cc, styles); });
  StandInGraphicsImporter importer;
  const TempFile clip = File("clip.xyz", "not a picture");
  const TempFile converted = File("converted.pct");
  const FourCc types[] = {"PICT"_cc};

  // The custom call shows nothing.
  Will({[](HWND) { return true; }});
  FileDialogReply reply;
  // Set beforehand, so that the false checked below must come from the call and not from the
  // reply's initial state.
  reply.good = true;
  CHECK(PreviewOpenFileCustom(nullptr, 1, types, &reply, 0, {-1, -1}, nullptr, nullptr, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK_FALSE(reply.good);
  CHECK(step == 0);

  // The standard one converts through the older dialog, whose Open button says "Convert", and answers in the newer
  // reply.
  const auto typed = [](const std::string& text) {
    return [=](HWND dialog) {
      SetDlgItemTextA(dialog, edt1, text.c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return true;
    };
  };
  Will({Select("clip.xyz"), [](HWND dialog) { return TextOf(dialog, IDOK) == "Convert"; }, typed(clip.path),
        [](HWND dialog) { return TextOf(dialog, edt1) == "clip.xyz Picture"; }, typed(converted.path)});
  // Takes no hook, so the steps watch the windows themselves and do not wait on saw.
  CHECK(PreviewOpenFileStandard(nullptr, 1, types, &reply) == Error::kNone);
  CHECK(step == plan.size());
  CHECK(alerts.empty());
  CHECK(reply.good);
  CHECK(reply.type == "PICT"_cc);
  CHECK(reply.file.name.View() == converted.path);
  CHECK_FALSE(reply.replacing);
  CHECK(reply.reserved268[0] == -1);
  CHECK(GetFileAttributesA(converted.path.c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_CASE_FIXTURE(PreviewDialogUser, "the preview sees the events that the program's filter has dealt with") {
  WatchingPreviewer previewer;
  const TempFile file = PictureWithPreview(*this);
  static int filtered;
  // A static is initialised only once, so the count is reset here for each run.
  filtered = 0;
  const auto filter = [](ToolboxWindow, InputEvent*, int16_t*, void*) -> Flag {
    ++filtered;
    // True claims every event for the program. The component must still be shown them, which is
    // what the test is about.
    return true;
  };
  FileDialogReply reply;
  const FourCc types[] = {"PICT"_cc};
  // Waits for an event as well as the drawing, since the dialog might otherwise end before the
  // first event reached the component.
  Will({Select("shot.pct"), Until([&] { return previewer.shown > 0 && previewer.events > 0; })});
  CHECK(PreviewOpenFileCustom(nullptr, 1, types, &reply, 0, {-1, -1}, nullptr, filter, nullptr, nullptr, nullptr) ==
        Error::kNone);
  CHECK(step == plan.size());
  CHECK(filtered > 0);
  CHECK(previewer.events > 0);
}

}  // namespace
}  // namespace hvml

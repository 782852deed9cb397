/*
 * Runs the library's open and save calls against the host's file dialogs and checks the replies,
 * the type lists and what the program's hook hears. Such a call does not return while its dialog
 * is up, so a test first arms a timer with Will. The timer's callback then runs inside the
 * dialog's message loop: it notes what is shown, lets the test's own function act, types a path
 * and presses a button. Callbacks reach the fixture through one static pointer, so two fixtures
 * must not be in use at once. Later fixtures add resource files whose templates put items into the
 * dialog.
 */
#include "hvml/file_dialogs.h"

#include "harness/dialog_layout.h"
#include "harness/host_window.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/color.h"
#include "hvml/controls.h"
#include "hvml/resources.h"
#include "toolbox/file_dialogs/host_dialog.h"

#include <dlgs.h>

#include <functional>
#include <string>
#include <vector>

namespace hvml {
namespace {

/// Plays the user: notes what the dialog offers, types a path if there is one, and presses a button.
struct User : TempFolder, Started {
  // Windows hands Act no pointer of ours and Hook ignores its own, so both find the fixture
  // through this static.
  User() { current = this; }

  /// `before` runs in the dialog once it shows, before the path is typed.
  void Will(int pressed, std::string typed = "", std::function<void(HWND)> before = {}) {
    button = pressed;
    path = std::move(typed);
    first = std::move(before);
    // Act appends to this list, so it starts empty for each dialog. `notices` is not cleared here
    // and runs on through a test that opens several dialogs.
    filters.clear();
    // With no window given, the timer belongs to the thread, and whatever message loop runs there
    // calls Act every 50 ms. That is the dialog's own loop while the test waits in the library, so
    // Will has to come before the call that opens the dialog.
    SetTimer(nullptr, 0, 50, Act);
  }

  static void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowA("#32770", nullptr);
    // Until the dialog exists the handle is null, for which IsWindowVisible answers false, and the
    // next tick tries again.
    if (!IsWindowVisible(dialog)) return;
    // The timer goes before `first` runs, because that function may pump messages and a further
    // tick would enter Act again.
    KillTimer(nullptr, timer);

    char text[MAX_PATH];
    current->title.assign(text, GetWindowTextA(dialog, text, sizeof text));
    // cmb1 is the list of file types. CB_GETLBTEXT answers CB_ERR past the last entry, which ends
    // the loop, and a bar closes each entry, so two of them read "A|B|".
    for (int i = 0; SendDlgItemMessageA(dialog, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) != CB_ERR; ++i)
      current->filters.append(text).append("|");
    if (current->first) current->first(dialog);
    // With nothing to type, the field keeps the name that the library put there.
    if (!current->path.empty()) SetDlgItemTextA(dialog, edt1, current->path.c_str());
    // Posted, not sent, so that Act has returned before the dialog handles the button and starts
    // to close.
    PostMessageA(dialog, WM_COMMAND, current->button, 0);
  }

  static int16_t Hook(int16_t item, ToolboxWindow dialog, void*) {
    // When the hook is called with a dialog, that dialog's port has to be the current one already.
    if (dialog) CHECK(GetCurrentPort(nullptr) == AsPort(&dialog->port));
    current->shown = dialog;
    // Idle and name-edited notices come in numbers that depend on timing, so they are left out.
    // The others are joined with spaces, as in "-1 13 -2 ".
    if (item != kFileNameEdited && item != kFileDialogIdle) current->notices += std::to_string(item) + ' ';
    return item;
  }

  static inline User* current;
  int button;
  std::string path;
  std::function<void(HWND)> first;
  // The dialog of the hook's latest call, or null if that call had none. It is set only in tests
  // that pass Hook.
  ToolboxWindow shown = nullptr;
  std::string title;
  std::string filters;
  std::string notices;
};

TEST_CASE_FIXTURE(User, "saving answers the full path and the type of its extension") {
  static constexpr PString kPrompt = PString::From("Save the clip");
  // The type follows from the extension: "clip.mov" gives 'MooV', and a name without one gives
  // four question marks, escaped so that they cannot be read as a trigraph.
  for (const auto& [name, type] : {std::pair{"clip.mov", "MooV"_cc}, {"clip", "\?\?\?\?"_cc}}) {
    const TempFile file = File(name);
    FileDialogReply reply;
    // Nothing is typed here: OK accepts the name handed to the call below.
    Will(IDOK);
    AskFileToSaveSimple(&kPrompt, &file.spec.name, &reply);
    CHECK(title == "Save the clip");
    CHECK(filters == "All Files (*.*)|");
    CHECK((reply.good == 1 && reply.type == type));
    CHECK(reply.file.name.View() == file.path);
  }
}

TEST_CASE_FIXTURE(User, "cancelling clears what the selection had put into the reply") {
  FileDialogReply reply;
  Will(IDCANCEL, File("typed.mov").path);
  AskFileToSaveCustom(nullptr, nullptr, &reply, 0, {}, Hook, nullptr, nullptr, nullptr, nullptr);
  const FileDialogReply cleared = {};
  // Comparing the bytes also catches characters left in the name's buffer beyond its length, which
  // comparing names would miss.
  CHECK(std::memcmp(&reply, &cleared, sizeof reply) == 0);
  // The hook hears -1 first and -2 last, even when the dialog is cancelled. What comes between is
  // left open.
  CHECK((notices.starts_with("-1 ") && notices.ends_with(" -2 ")));
}

TEST_CASE_FIXTURE(User, "opening offers the known types and tells the hook") {
  const TempFile file = File("voice.wav");
  file.Write("sound");
  const FourCc types[] = {"MooV"_cc, "XYZ "_cc};
  LegacyFileDialogReply legacy;
  Will(IDOK, file.path);
  AskFileToOpenHooked({}, nullptr, nullptr, 2, types, Hook, &legacy, 0, nullptr);
  // 'MooV' gives one entry and 'XYZ ' gives none, so an unknown type drops out without spoiling
  // the list.
  CHECK(filters == "Halvorine Movies Files (*.mov)|All Files (*.*)|");
  CHECK((legacy.good == 1 && legacy.name.View() == file.path));
  // Accepting the file reaches the hook as item 7, directly before the closing -2.
  CHECK((notices.starts_with("-1 ") && notices.ends_with(" 7 -2 ")));

  FileDialogReply reply;
  Will(IDCANCEL);
  AskFileToOpenCustom(nullptr, 2, types, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The same two types, asked for through this call with dialog 0, show as one entry with other
  // words.
  CHECK(filters == "Movie Files|All Files (*.*)|");

  // A list longer than any fixed buffer, and lists that name nothing.
  const std::vector<FourCc> many(60, "WAVE"_cc);
  // Equal types are not merged. Sixty entries of 25 characters and the 16 of the last one make
  // 1516 characters of filter text.
  std::string expected;
  for (size_t i = 0; i < many.size(); ++i) expected += "WAVE Sound Files (*.wav)|";
  Will(IDCANCEL);
  AskFileToOpenCustom(nullptr, many.size(), many.data(), &reply, kLostFileDialog, {}, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
  CHECK(filters == expected + "All Files (*.*)|");
  // A count of 0, a count of -3 over a real list and a count of 2 over a null list each leave just
  // the All Files entry. The negative count must not turn into a huge unsigned one.
  for (const auto& [count, list] : {std::pair<int16_t, const FourCc*>{0, types}, {-3, types}, {2, nullptr}}) {
    Will(IDCANCEL);
    AskFileToOpenHooked({}, nullptr, nullptr, count, list, nullptr, &legacy, 0, nullptr);
    CHECK(filters == "All Files (*.*)|");
  }
}

TEST_CASE_FIXTURE(User, "a path too long for the reply's name answers no file") {
  const std::string folder = File("").path;
  // The path gets 258 characters, 3 more than the reply's name holds but still below MAX_PATH, so
  // it is the reply that lacks the room. With a folder of 40 characters, 258 - 40 - 4 gives 214
  // letters, and 40 + 214 + 4 is 258 again.
  const std::string path = folder + std::string(258 - folder.size() - 4, 'n') + ".mov";
  REQUIRE(path.size() == 258);
  FileDialogReply reply;
  Will(IDOK, path);
  AskFileToSaveCustom(nullptr, nullptr, &reply, 0, {}, Hook, nullptr, nullptr, nullptr, nullptr);
  const FileDialogReply cleared = {};
  CHECK(std::memcmp(&reply, &cleared, sizeof reply) == 0);
}

/// A 'DLOG' whose first twelve items stand for the save dialog's own, followed by one button of the program's.
struct WithItems : User {
  static constexpr int16_t kId = 300;
  static constexpr int16_t kMarkItem = 13;

  static std::vector<TestResource> Resources() {
    constexpr uint8_t kPlaceholder = kUserDialogItem | kDisabledDialogItem;
    BigEndian items;
    // An item list starts with the index of its last item, not with the count: 12 for these
    // thirteen.
    items.U16(kMarkItem - 1);
    for (int i = 1; i < kMarkItem; ++i) items.U32(0).Raw(StoredRect({0, 0, 190, 410}).bytes).U8(kPlaceholder).U8(0);
    // Rectangles are stored as top, left, bottom, right, so the button spans 202 to 224 down the
    // window, below the placeholders that end at 190. The 4 is the length of its title.
    items.U32(0).Raw(StoredRect({202, 316, 224, 400}).bytes).U8(kButtonDialogItem).U8(4).Text("Mark");
    BigEndian layout = StoredRect({0, 0, 236, 410});
    // The id near the end names the item list, so the 'DLOG' and its 'DITL' can share the number
    // 300.
    layout.U16(kDialogBoxWindow).U16(0x100).Zeros(6).U16(kId).U8(0);
    return {{"DLOG"_cc, kId, layout.bytes}, {"DITL"_cc, kId, items.bytes}};
  }

  // As a member it is set up after the base classes and torn down before them, so the resources
  // are open for the whole test.
  const TestResourceFile resources{Resources()};
};

/// In the parent's client area; for null, on the screen.
POINT CornerIn(HWND window, HWND parent) {
  RECT frame;
  GetWindowRect(window, &frame);
  // A count of 1 converts only the frame's left and top, which is all that is returned. Right and
  // bottom stay in screen coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&frame), 1);
  return {frame.left, frame.top};
}

TEST_CASE_FIXTURE(WithItems, "a program's items join the dialog, tell the hook of their hits, and move with it") {
  FileDialogReply reply;
  Will(IDCANCEL, "", [this](HWND dialog) {
    const HWND mark = FindWindowExA(dialog, nullptr, "BUTTON", "Mark");
    REQUIRE(mark);
    CHECK(IsWindowVisible(mark));
    RECT client;
    GetClientRect(dialog, &client);
    // 224 is the button's bottom in the template, so the dialog must have grown to hold it.
    CHECK(client.bottom >= 224);
    // The hook should hear this as item 13, which is checked once the dialog has closed.
    SendMessageA(mark, BM_CLICK, 0, 0);

    // Moving the contents left moves the window right by as much, and a move of nothing takes that back.
    REQUIRE(shown);
    const POINT button = CornerIn(mark, dialog), window = CornerIn(dialog, nullptr);
    file_dialogs::PlaceHostFileDialog(shown, 30, 4);
    CHECK(CornerIn(mark, dialog).x == button.x - 30);
    CHECK(CornerIn(mark, dialog).y == button.y - 4);
    CHECK(CornerIn(dialog, nullptr).x == window.x + 30);
    // Only the sideways move carries the window along. Moving the contents up by 4 leaves its top
    // where it was.
    CHECK(CornerIn(dialog, nullptr).y == window.y);
    CHECK(IsWindowVisible(dialog));
    // The offsets are kept on the window in one value, the vertical one in the low word and the
    // horizontal one in the high word: 30 x 65536 + 4.
    CHECK(GetPropA(dialog, file_dialogs::kOriginProperty) == reinterpret_cast<HANDLE>(MAKELONG(4, 30)));
    // Offsets count from the original place, not from the last one, so 0, 0 undoes the 30, 4.
    file_dialogs::PlaceHostFileDialog(shown, 0, 0);
    CHECK((CornerIn(mark, dialog).x == button.x && CornerIn(mark, dialog).y == button.y));
    CHECK(CornerIn(dialog, nullptr).x == window.x);
  });
  AskFileToSaveCustom(nullptr, nullptr, &reply, kId, {}, Hook, nullptr, nullptr, nullptr, nullptr);
  CHECK((notices.starts_with("-1 ") && notices.find(" 13 ") != notices.npos && notices.ends_with(" -2 ")));
  CHECK(reply.good == 0);
}

TEST_CASE_FIXTURE(WithItems, "the program's filter sees its items' events, and one without routines still runs") {
  static bool filtered;
  // A static keeps its value between runs of the test, so it is reset here.
  filtered = false;
  FileDialogReply reply;
  const auto filter = [](ToolboxWindow, InputEvent*, int16_t*, void*) -> Flag {
    filtered = true;
    return false;
  };
  const TempFile file = File("kept.mov");
  Will(IDOK, file.path, [](HWND dialog) {
    const HWND mark = FindWindowExA(dialog, nullptr, "BUTTON", "Mark");
    REQUIRE(mark);
    RECT place;
    GetWindowRect(mark, &place);
    ClickExactly(PointAt((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    // Act posts OK as soon as this function returns, so the click has to come through the filter
    // first, or the dialog might close before it does.
    PumpUntil([] { return filtered; });
  });
  AskFileToSaveCustom(nullptr, nullptr, &reply, kId, {}, Hook, filter, nullptr, nullptr, nullptr);
  CHECK(filtered);
  CHECK((reply.good == 1 && reply.file.name.View() == file.path && reply.type == "MooV"_cc));

  // Items, but neither hook nor filter.
  Will(IDOK, file.path);
  AskFileToSaveCustom(nullptr, nullptr, &reply, kId, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
  CHECK(reply.good == 1);
}

TEST_CASE_FIXTURE(WithItems, "the program's filter is given null events where the mouse is") {
  static std::vector<Point> seen;
  seen.clear();
  const auto filter = [](ToolboxWindow, InputEvent* event, int16_t*, void*) -> Flag {
    // Other events have positions too, so only those of null events are kept.
    if (event->kind == kNullEvent) seen.push_back(event->position);
    return false;
  };
  Point mouse = {};
  FileDialogReply reply;
  Will(IDCANCEL, "", [&](HWND dialog) {
    RECT frame;
    GetWindowRect(dialog, &frame);
    mouse = PointAt((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    PlaceMouse(mouse);
    // Null events from before the mouse was moved may hold other places, so the whole list is
    // searched, not just its end.
    CHECK(PumpUntil([&] { return std::ranges::find(seen, mouse) != seen.end(); }));
  });
  AskFileToSaveCustom(nullptr, nullptr, &reply, kId, {}, Hook, filter, nullptr, nullptr, nullptr);
  CHECK(!seen.empty());
}

/// A 'DLOG' of the open dialog's own items alone, which leaves Windows' own controls where Windows puts them.
struct WithPlaceholders : User {
  static constexpr int16_t kId = 301;

  static std::vector<TestResource> Resources() {
    constexpr int kOwnItems = 10;
    constexpr uint8_t kPlaceholder = kUserDialogItem | kDisabledDialogItem;
    BigEndian items;
    // Nine is the index of the last of ten items.
    items.U16(kOwnItems - 1);
    for (int i = 0; i < kOwnItems; ++i) items.U32(0).Raw(StoredRect({0, 0, 166, 344}).bytes).U8(kPlaceholder).U8(0);
    BigEndian layout = StoredRect({0, 0, 166, 344});
    layout.U16(kDialogBoxWindow).U16(0x100).Zeros(6).U16(kId).U8(0);
    return {{"DLOG"_cc, kId, layout.bytes}, {"DITL"_cc, kId, items.bytes}};
  }

  /// The open dialog made with a 'DLOG'.
  DialogLayout LayoutOf(int16_t id) {
    DialogLayout layout;
    FileDialogReply reply;
    // The layout has to be measured in here, since the windows are gone once the call below
    // returns.
    Will(IDCANCEL, "", [&](HWND dialog) { layout = LayoutOfDialog(dialog); });
    AskFileToOpenCustom(nullptr, 0, nullptr, &reply, id, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    return layout;
  }

  const TestResourceFile resources{Resources()};
};

TEST_CASE_FIXTURE(WithPlaceholders, "a program's panel lies beside the dialog's own controls, which stay in place") {
  constexpr int kPanelWidth = 496 - 344;  // What the preview dialog's template reaches beyond its placeholders.
  const DialogLayout plain = LayoutOf(kId);
  const DialogLayout preview = LayoutOf(kPreviewFileDialog);
  // Without this, an empty list would let the loop over the panel's items pass with nothing
  // checked.
  REQUIRE(preview.program.size() >= 3);
  // The client area grows by exactly the panel's width, 152.
  CHECK(preview.client.right == plain.client.right + kPanelWidth);
  REQUIRE(preview.own.size() == plain.own.size());
  for (size_t i = 0; i < plain.own.size(); ++i) {
    CAPTURE(i);
    CHECK(preview.own[i].left == plain.own[i].left);
    CHECK(preview.own[i].top == plain.own[i].top);
  }
  // The preview's panel lies beside them, and its Show Preview checkbox under them.
  const LONG ownBottom = std::ranges::max(plain.own, {}, &RECT::bottom).bottom;
  for (const RECT& item : preview.program) {
    CAPTURE(item.left);
    CAPTURE(item.top);
    CHECK((item.left >= plain.client.right || item.top >= ownBottom));
    CHECK(item.right <= preview.client.right);
    CHECK(item.bottom <= preview.client.bottom);
  }
}

TEST_CASE_FIXTURE(WithPlaceholders, "placeholders alone take no clicks, beside the dialog's own controls or on them") {
  FileDialogReply reply;
  bool typing = false;
  std::string heard;
  Will(IDCANCEL, "", [&](HWND dialog) {
    const HWND name = GetDlgItem(dialog, edt1);
    const HWND list = FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
    REQUIRE(name);
    REQUIRE(list);
    // Focus starts in the file list, so finding it in the name field later proves that the second
    // click got there.
    SetFocus(list);
    // Drops what the hook heard while the dialog opened. Whatever is there afterwards came from
    // the clicks.
    notices.clear();
    // Where the placeholders lie beside the dialog's own controls, and then into the name field.
    RECT field;
    GetWindowRect(name, &field);
    ClickExactly(OnScreen(dialog, 3, 3));
    ClickExactly(PointAt((field.left + field.right) / 2, (field.top + field.bottom) / 2));
    // The clicks arrive in order, so once the second has moved the focus, the first has been dealt
    // with too.
    typing = PumpUntil([&] { return GetFocus() == name; });
    // Copied now, because closing the dialog adds notices of its own.
    heard = notices;
  });
  AskFileToOpenCustom(nullptr, 0, nullptr, &reply, kId, {}, Hook, nullptr, nullptr, nullptr, nullptr);
  CHECK(typing);
  CHECK(heard == "");
}

TEST_CASE_FIXTURE(User, "the menu's colour becomes the background, and the old one is handed back") {
  TestWorld world(PixelFormat::kBgra, 4, 4);
  world.MakeCurrent();
  const RgbColor before = {0x1234, 0x5678, 0x9ABC};
  SetBackRgb(&before);
  CHECK(file_dialogs::UseMenuColorAsBackground() == before);
  RgbColor now;
  GetBackRgb(&now);
  const COLORREF menu = GetSysColor(COLOR_MENU);
  // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 0xF0 becomes
  // 0xF0F0, and 255 becomes 65535.
  CHECK(now == RgbColor{static_cast<uint16_t>(GetRValue(menu) * 257), static_cast<uint16_t>(GetGValue(menu) * 257),
                        static_cast<uint16_t>(GetBValue(menu) * 257)});
}

}  // namespace
}  // namespace hvml

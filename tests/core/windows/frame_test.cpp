/*
 * Drives the program's frame window with real Windows messages and checks which documents it
 * opens. Framed creates the frame before a case and takes it down afterwards; the frame reports
 * documents to NoteDocument, which collects their names in gOpened for the cases to compare. For
 * the command line, RunAgain starts this program as a child process, which runs a case that is
 * otherwise skipped.
 */
#include "harness/host_window.h"
#include "harness/temp_files.h"

#include <shlobj.h>

namespace hvml {
namespace {

std::vector<std::string> gOpened;

void NoteDocument(const FileSpec* document) { gOpened.emplace_back(document->name.View()); }

// The frame's window class is named after the program's full path, which is how FindWindowA finds
// it.
std::string ProgramPath() {
  char path[MAX_PATH];
  return {path, GetModuleFileNameA(nullptr, path, sizeof path)};
}

int32_t MakeFrame(const int32_t* opensCommandLine = nullptr) {
  const FrameWindowDescription description = {.size = sizeof description,
                                              .instance = GetModuleHandleA(nullptr),
                                              .showCommand = SW_SHOW,
                                              .opensCommandLine = opensCommandLine,
                                              .openDocument = NoteDocument};
  return CreateFrameWindow(&description);
}

struct Framed : Started {
  explicit Framed(const int32_t* opensCommandLine = nullptr) {
    gOpened.clear();
    REQUIRE(MakeFrame(opensCommandLine) == 1);
    frame = FindWindowA(ProgramPath().c_str(), nullptr);
    REQUIRE(frame);
  }
  ~Framed() {
    CHECK(CloseFrameWindow(0) == 1);
    CHECK(WindowFromNativeHandle(frame) == nullptr);
    DestroyWindow(frame);
  }

  // Builds the block that a file drop carries: a DROPFILES header, the names with a zero after
  // each, and one more zero to end the list. GHND clears the block, which supplies that last zero.
  // The paths "a" and "bc" take 2 + 3 + 1 bytes after the header.
  void Drop(const std::vector<std::string>& paths, int y) const {
    std::string names;
    for (const std::string& path : paths) names += path + '\0';
    const HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() + 1);
    auto* drop = new (GlobalLock(block)) DROPFILES{sizeof(DROPFILES), {10, y}};
    names.copy(reinterpret_cast<char*>(drop + 1), names.size());
    GlobalUnlock(block);
    SendMessageA(frame, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  }

  HWND frame;
};

/// Runs one of the skipped cases below in a second process, with a document on its command line.
DWORD RunAgain(const std::string& testCase, const TempFile& document) {
  const ChildProgram again("again -m -nv -ns -tc=" + testCase + " " + document.path);
  // Messages must be handled here meanwhile, since a second start hands its document to the frame
  // of this process.
  PumpUntil([&] { return !again.Running(); });
  return again.ExitCode();
}

TEST_CASE_FIXTURE(Started, "second-start" * doctest::skip()) { CHECK(MakeFrame() == 0); }

TEST_CASE("first-start" * doctest::skip()) {
  const int32_t yes = 1;
  const Framed program(&yes);
  CHECK(PumpUntil([] { return gOpened.size() == 1; }));
}

TEST_CASE("the documents of the command line are opened, by the first start if there is one") {
  const TempFolder folder;
  const TempFile document = folder.File("reel.mov", Bytes{1});
  CHECK(RunAgain("first-start", document) == 0);
  // This frame must come after the first child has ended, or that child would be a second start
  // too.
  const Framed program;
  CHECK(RunAgain("second-start", document) == 0);
  CHECK(gOpened == std::vector{document.path});
}

TEST_CASE_FIXTURE(Framed, "copied data must be a whole, short path") {
  const TempFolder folder;
  const TempFile document = folder.File("reel.mov", Bytes{1});
  std::string path = document.path;
  std::string overlong = path + std::string(300, ' ');
  // In order: a path without its terminator, a null pointer, a path longer than MAX_PATH, and a
  // whole path with its zero. Only the last may open, and its repeat with 665 instead of 666 adds
  // nothing.
  COPYDATASTRUCT requests[] = {{0, static_cast<DWORD>(path.size()), path.data()},
                               {0, 10, nullptr},
                               {0, static_cast<DWORD>(overlong.size() + 1), overlong.data()},
                               {0, static_cast<DWORD>(path.size() + 1), path.data()}};
  for (COPYDATASTRUCT& request : requests) SendMessageA(frame, WM_COPYDATA, 666, reinterpret_cast<LPARAM>(&request));
  SendMessageA(frame, WM_COPYDATA, 665, reinterpret_cast<LPARAM>(&requests[3]));
  CHECK(gOpened == std::vector{path});
}

TEST_CASE_FIXTURE(Framed, "files are opened when dropped on the title bar") {
  const TempFolder folder;
  const TempFile first = folder.File("first.mov", Bytes{1});
  const TempFile second = folder.File("second.mov", Bytes{2});
  CHECK(CreateFrameWindowFromArgs(GetModuleHandleA(nullptr), true, nullptr, 0) == 0);
  // A y of 3 is inside the client area and is ignored, while -8 is above it, on the title bar.
  Drop({first.path}, 3);
  CHECK(gOpened.empty());
  Drop({first.path, first.path + ".missing", second.path}, -8);
  CHECK(gOpened == std::vector{first.path, second.path});
}

TEST_CASE_FIXTURE(Framed, "the frame is no front window, stays when closed, and aligns its content") {
  BringToFront(frame);
  CHECK(WindowFromNativeHandle(frame) != nullptr);
  CHECK(FrontToolboxWindow() == nullptr);
  CHECK(GetWindowLongA(frame, GWL_USERDATA) == 666);
  InputEvent event;
  CHECK(NativeMessagePartsToEvent(frame, WM_SYSCOMMAND, SC_CLOSE, 0, &event) == 0);
  SendMessageA(frame, WM_CLOSE, 0, 0);
  CHECK(IsWindow(frame));

  ToolboxWindow found = nullptr;
  NativeMessagePartsToEvent(frame, WM_COMMAND, 1, 0, &event);
  CHECK(event.kind == kMouseDownEvent);
  CHECK(FindWindowPartAtPoint(event.position, &found) == kInMenuBar);

  RECT rect;
  GetWindowRect(frame, &rect);
  const int border = OnScreen(frame, 0, 0).h - rect.left;
  SendMessageA(frame, WM_ENTERSIZEMOVE, 0, 0);
  // Puts the content's left edge at 103. With a border of 4 the frame goes to 99, the mask below
  // is -8, and 103 & -8 is 96, so the content ends at 100, a multiple of four.
  SetWindowPos(frame, nullptr, 103 - border, 50, 0, 0, SWP_NOSIZE);
  SendMessageA(frame, WM_EXITSIZEMOVE, 0, 0);
  GetWindowRect(frame, &rect);
  CHECK(rect.left == (103 & (-border - 4)));
}

TEST_CASE_FIXTURE(Framed, "a window of the frame's class stands in for the frame while it is open") {
  const HWND child = CreateWindowExA(0, ProgramPath().c_str(), "", WS_POPUP, 300, 200, 100, 100, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
  ShowWindow(child, SW_SHOW);
  CHECK_FALSE(IsWindowVisible(frame));
  DestroyWindow(child);
  CHECK(IsWindowVisible(frame));
  // The frame takes over the corner of the closed window, x 300 and y 200; Point has the vertical
  // part first.
  CHECK((*WindowFromNativeHandle(frame)->structureRegion)->bounds.TopLeft() == Point{200, 300});
}

}  // namespace
}  // namespace hvml

#include "core/windows/frame.h"

#include <shellapi.h>

#include "core/host/paths.h"
#include "core/windows/binding.h"
#include "core/windows/documents.h"
#include "core/windows/menu_hooks.h"
#include "core/windows/metrics.h"
#include "core/windows/window_list.h"
#include "core/windows/window_procedure.h"
#include "hvml/resources.h"

namespace hvml::windows {
namespace {

constexpr FileRefNum kNoFile = -1;
constexpr int kFrameWidth = 320;
/// Both the frame's user data and the id of the item that holds its empty menu bar open.
constexpr int kFrameTag = 666;

/// While a child is open it carries the menu bar, and the frame itself hides.
struct Children {
  int count = 0;
  bool frameHidden = false;
};

HostFrameState gFrame;
Children gChildren;
bool gBeingDragged = false;
FileRefNum gHostResourceFile = kNoFile;

// Making the frame

bool RegisterFrameClass(HINSTANCE instance, const std::string& name) {
  const WNDCLASSEXA description = {.cbSize = sizeof description,
                                   .style = CS_HREDRAW | CS_VREDRAW,
                                   .lpfnWndProc = NativeWindowProc,
                                   .hInstance = instance,
                                   .hIcon = LoadIconA(instance, "BIGICON"),
                                   .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                   .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                   .lpszClassName = name.c_str(),
                                   .hIconSm = LoadIconA(instance, "SMALLICON")};
  // An earlier frame of this process leaves its class behind.
  UnregisterClassA(name.c_str(), instance);
  return RegisterClassExA(&description);
}

void HandOverTo(HWND runningFrame) {
  if (IsIconic(runningFrame)) ShowWindow(runningFrame, SW_RESTORE);
  SetForegroundWindow(runningFrame);
  SendCommandLineToInstance(runningFrame);
}

HWND CreateFrameHwnd(HINSTANCE instance, const std::string& className, int showCommand) {
  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  constexpr int kRaisedEdges = 2;
  const std::string_view fileName = host::FileNamePartOfPath(className);
  const std::string title(fileName.substr(0, fileName.rfind('.')));
  const int height =
      2 * GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + kRaisedEdges;

  const HMENU menu = CreateMenu();
  InsertMenuA(menu, 0, MF_BYPOSITION, kFrameTag, " ");
  gFrame = {};
  const HWND frame = CreateWindowExA(0, className.c_str(), title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                     kFrameWidth, height, nullptr, menu, instance, nullptr);
  if (!frame) {
    DestroyMenu(menu);
    return nullptr;
  }
  gFrame.window = frame;
  DrawMenuBar(frame);
  SetWindowLongA(frame, GWL_USERDATA, kFrameTag);
  ShowWindow(frame, showCommand);
  UpdateWindow(frame);
  return frame;
}

void OpenHostResourceFile() {
  const PString path = PString::From(host::ModuleFileName(nullptr));
  gHostResourceFile = OpenResourceFileByName(&path);
}

// Its children

bool IsChild(HWND native) { return gFrame.window && native != gFrame.window; }

void NoteCreation(HWND native) {
  gChildren = IsChild(native) ? Children{gChildren.count + 1, gChildren.frameHidden} : Children{};
  DragAcceptFiles(native, true);
}

void HideFrameForOnlyChild() {
  if (gChildren.count == 1 && !std::exchange(gChildren.frameHidden, true)) ShowWindow(gFrame.window, SW_HIDE);
}

void NoteChildDestruction(HWND child) {
  if (--gChildren.count > 0) return;
  gChildren = {};
  const RECT place = WindowRectOf(child);
  SetWindowPos(gFrame.window, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(gFrame.window, SW_SHOW);
}

// Messages

/// The one item of the menu bar that draws itself shows a bitmap.
void DrawBitmapItem(const DRAWITEMSTRUCT& item) {
  constexpr int kSide = 16;
  constexpr int kIndent = 2;
  if (item.CtlType != ODT_MENU) return;
  const HDC source = CreateCompatibleDC(item.hDC);
  const HGDIOBJ replaced = SelectObject(source, reinterpret_cast<HBITMAP>(item.itemData));
  BitBlt(item.hDC, item.rcItem.left + kIndent, item.rcItem.top, kSide, kSide, source, 0, 0, SRCCOPY);
  SelectObject(source, replaced);
  DeleteDC(source);
}

void MeasureBitmapItem(MEASUREITEMSTRUCT& item) {
  constexpr UINT kSide = 8;
  if (item.CtlType == ODT_MENU) item.itemWidth = item.itemHeight = kSide;
}

/// Pixels are drawn fastest where their rows start on a word of the screen.
void AlignContent(HWND native) {
  constexpr int kAlignment = 4;
  const Rect frame = RectFromNative(WindowRectOf(native));
  const Rect content = RectFromNative(ClientRectOnScreen(native));
  if (content.left % kAlignment == 0) return;
  const int left = ((content.Width() - frame.Width()) / 2 - kAlignment) & content.left;
  if (left != frame.left) SetWindowPos(native, nullptr, left, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

HostFrameState& FrameState() { return gFrame; }

void ClearFrameState() {
  gFrame = {};
  gChildren = {};
  gBeingDragged = false;
  gHostResourceFile = kNoFile;
  ForgetDocuments();
}

std::string FrameClassName(HINSTANCE instance) {
  return host::ModuleFileName(instance).substr(0, sizeof(PString::text));
}

int32_t CreateFrameWindow(const FrameWindowDescription* description) {
  if (!description) return false;
  if (description->size > offsetof(FrameWindowDescription, openDocument))
    SetDocumentOpenRoutine(description->openDocument);
  if (description->withoutFrame) return false;

  const HINSTANCE instance = description->instance;
  const std::string className = FrameClassName(instance);
  if (const HWND running = FindWindowA(className.c_str(), nullptr)) {
    HandOverTo(running);
    return false;
  }
  if (!RegisterFrameClass(instance, className)) return false;
  const HWND frame = CreateFrameHwnd(instance, className, description->showCommand);
  if (!frame) return false;

  OpenHostResourceFile();
  AdoptNativeWindow(frame, nullptr);
  gFrame = {.frameMode = true, .instance = instance, .window = frame, .menu = GetMenu(frame), .focus = frame};
  if (description->opensCommandLine && *description->opensCommandLine) {
    AwaitCommandLineDocuments();
    // The frame has been painted already, and has no content that would need it again.
    RedrawWindow(frame, nullptr, nullptr, RDW_INTERNALPAINT);
  }
  return true;
}

int32_t CreateFrameWindowFromArgs(HINSTANCE instance, int32_t withoutFrame, const int32_t* opensCommandLine, Word) {
  const FrameWindowDescription description = {.size = offsetof(FrameWindowDescription, openDocument),
                                              .instance = instance,
                                              .withoutFrame = withoutFrame,
                                              .showCommand = SW_SHOWNORMAL,
                                              .opensCommandLine = opensCommandLine};
  return CreateFrameWindow(&description);
}

int32_t CloseFrameWindow(Word) {
  if (gHostResourceFile != kNoFile) CloseResourceFileByRefNum(std::exchange(gHostResourceFile, kNoFile));
  ReleaseNativeWindowRecord(WindowFromNativeHandle(gFrame.window));
  if (const HMENU menu = GetMenu(gFrame.window)) {
    gMenuHooks.emptyMenu(menu);
    SetMenu(gFrame.window, nullptr);
    DestroyMenu(menu);
  }
  return true;
}

std::optional<LRESULT> HandleFrameMessage(HWND native, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: NoteCreation(native); return 0;
    case WM_DESTROY:
      if (IsChild(native)) NoteChildDestruction(native);
      break;
    case WM_SHOWWINDOW:
      if (IsChild(native)) HideFrameForOnlyChild();
      break;
    case WM_CLOSE:
      if (native != gFrame.window || gChildren.count > 0) break;
      gMenuHooks.postQuitCommand(native);
      return 0;
    case WM_SETCURSOR:
      // Over the content the toolbox cursor stays.
      if (LOWORD(lParam) == HTCLIENT) return 0;
      break;
    case WM_SYSKEYUP:
      // Releasing Alt must not open the menu bar.
      if (wParam == VK_MENU || wParam == VK_LMENU || wParam == VK_RMENU) return 0;
      break;
    case WM_DRAWITEM: DrawBitmapItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); break;
    case WM_MEASUREITEM: MeasureBitmapItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); break;
    case WM_ENTERSIZEMOVE: gBeingDragged = true; break;
    case WM_EXITSIZEMOVE:
      if (std::exchange(gBeingDragged, false)) AlignContent(native);
      break;
  }
  return std::nullopt;
}

}  // namespace hvml::windows

#include "toolbox/file_dialogs/session.h"

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <shlobj.h>

#include "core/events/events.h"
#include "core/text/strings.h"
#include "core/windows/mirror.h"
#include "core/windows/modal.h"
#include "core/windows/window_list.h"
#include "hvml/events.h"
#include "storage/files/file_types.h"
#include "support/geometry.h"
#include "support/scope.h"
#include "support/text.h"
#include "toolbox/common_dialogs.h"
#include "toolbox/dialogs/embedding.h"
#include "toolbox/file_dialogs/host_dialog.h"
#include "toolbox/file_dialogs/type_filters.h"

namespace hvml::file_dialogs {
namespace {

constexpr char kSessionProperty[] = "CustomPutFile";
constexpr FourCc kUnknownType = "\?\?\?\?"_cc;
constexpr size_t kLongestPath = sizeof PString::text;
constexpr int16_t kOwnItemsWhenOpening = 10;
constexpr int16_t kOwnItemsWhenSaving = 12;

PString& NameIn(FileDialogReply* reply) { return reply->file.name; }
PString& NameIn(LegacyFileDialogReply* reply) { return reply->name; }

void NoteLocation(FileDialogReply* reply, const FileParamBlock& file) {
  reply->file.volume = file.volume;
  reply->isFolder = (file.info.attributes & kFileIsFolder) != 0;
}
void NoteLocation(LegacyFileDialogReply* reply, const FileParamBlock& file) { reply->volume = file.volume; }

FourCc TypeOfPath(std::string_view path) {
  const size_t point = path.find_last_of(".\\");
  if (point == path.npos || path[point] != '.') return kUnknownType;
  std::string extension(path.substr(point + 1));
  std::ranges::transform(extension, extension.begin(), UpperCase);
  return files::FileTypeForExtension(extension).value_or(kUnknownType);
}

class Session : Pinned {
 public:
  Session(const Request& request, Reply reply) : request_(request), reply_(reply) {}

  /// Windows gives the hook a window of its own, a child of the dialog's.
  static UINT_PTR CALLBACK Hook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_INCLUDEITEM) {
      // It may come before the dialog has opened.
      const auto& notice = *reinterpret_cast<OFNOTIFYEXA*>(lParam);
      const auto* session = reinterpret_cast<const Session*>(notice.lpOFN->lCustData);
      SetWindowLongA(child, DWL_MSGRESULT, session->Lists(notice));
      return true;
    }
    if (message == WM_INITDIALOG) {
      reinterpret_cast<Session*>(reinterpret_cast<OPENFILENAMEA*>(lParam)->lCustData)->Open(GetParent(child));
    } else if (Session* session = Of(GetParent(child))) {
      const UINT notice = message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam)->code : 0;
      if (notice == CDN_FILEOK || notice == CDN_SELCHANGE) session->NoteSelection();
    }
    return message == WM_INITDIALOG;
  }

 private:
  static Session* Of(HWND window) { return static_cast<Session*>(GetPropA(window, kSessionProperty)); }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Session* session = Of(window);
    if (!session) return 1;
    const WNDPROC previous = session->previousProcedure_;
    switch (message) {
      case WM_WINDOWPOSCHANGED: session->KeepHeight(); break;
      case WM_PAINT: session->Refresh(); break;
      case WM_COMMAND:
        session->NoteCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDOK && session->NameIsTooLong()) return session->Refuse();
        break;
      case kIdleMessage: session->Idle(); break;
      case WM_DESTROY: session->Close(); break;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
  }

  static Flag FilterItemEvent(ControlHandle control, InputEvent* event) {
    const Session* session = Of(windows::NativeHandleFromWindow((*control)->owner));
    return !session || !session->Filter(event);
  }

  void Open(HWND window) {
    window_ = window;
    FlushInputEvents(kMouseDownMask | kMouseUpMask | kKeyDownMask, 0);
    RECT client;
    GetClientRect(window, &client);
    Rect area = RectOfSize(client.right, client.bottom);
    size_ = {area.bottom, area.right};
    if (request_.dialogId) {
      dialog_ = dialogs::EmbedDialogInHostDialog(window, request_.dialogId, &area,
                                                 request_.saves ? kOwnItemsWhenSaving : kOwnItemsWhenOpening,
                                                 FilterItemEvent, "stdf"_cc, &size_.h, &size_.v);
    }
    toolbox::PlaceOnDesktop(window, toolbox::kUpperThird);
    Refresh();

    SetPropA(window, kSessionProperty, this);
    previousProcedure_ =
        reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(Procedure)));
    if (dialog_) SizeToolboxWindow(dialog_, size_.h, size_.v, false);
    Tell(kFileDialogOpening);
    SetPropA(window, kPlacedProperty, reinterpret_cast<HANDLE>(1));
  }

  void Close() {
    Tell(kFileDialogClosing);
    if (dialog_) dialogs::DestroyEmbeddedDialog(std::exchange(dialog_, nullptr));
    SetWindowLongA(window_, GWL_WNDPROC, reinterpret_cast<LONG>(previousProcedure_));
    for (const char* property : {kSessionProperty, kOriginProperty, kPlacedProperty}) RemovePropA(window_, property);
  }

  void Refresh() const {
    if (dialog_) windows::RefreshWindowFromNative(dialog_);
  }

  /// Windows lays the dialog out for its own controls alone, which would cut the program's items off.
  void KeepHeight() const {
    if (!dialog_) return;
    RECT frame;
    RECT client;
    GetWindowRect(window_, &frame);
    GetClientRect(window_, &client);
    const int width = frame.right - frame.left;
    const int height = GetSystemMetrics(SM_CYCAPTION) + width - client.right + size_.v;
    if (height != frame.bottom - frame.top)
      SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  }

  /// Whether the name typed would make a path longer than the reply holds. Windows' dialog does not see such a name:
  /// Wine's overruns its own buffers on the stack with one longer than a path may be.
  bool NameIsTooLong() const {
    const HWND field = GetDlgItem(window_, cmb13) ? GetDlgItem(window_, cmb13) : GetDlgItem(window_, edt1);
    if (!field) return false;
    std::string typed(GetWindowTextLengthA(field) + 1, '\0');
    typed.resize(std::max(GetWindowTextA(field, typed.data(), typed.size()), 0));
    if (typed.empty()) return false;
    const bool absolute = (typed.size() > 1 && typed[1] == ':') || typed.starts_with("\\\\");
    if (absolute) return typed.size() > kLongestPath;
    char folder[MAX_PATH] = {};
    const int needed = SendMessageA(window_, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    if (needed < 0 || needed > static_cast<int>(sizeof folder)) return true;
    const std::string_view start = UpToTerminator(folder);
    return start.size() + !start.ends_with('\\') + typed.size() > kLongestPath;
  }

  /// Ends the dialog as a cancel would, so that the reply names no file.
  LRESULT Refuse() const {
    return CallWindowProcA(previousProcedure_, window_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(GetDlgItem(window_, IDCANCEL)));
  }

  /// Copies the path that the dialog now names into the reply; null if it names none that fits.
  PString* TakeCurrentPath() const {
    char path[MAX_PATH] = {};
    SendMessageA(window_, CDM_GETFILEPATH, sizeof path - 1, reinterpret_cast<LPARAM>(path));
    if (!*path || std::string_view(path).size() > kLongestPath) return nullptr;
    PString& name = std::visit([](auto* reply) -> PString& { return NameIn(reply); }, reply_);
    name.Assign(path);
    return &name;
  }

  void NoteSelection() const {
    Refresh();
    FileParamBlock file = {.name = TakeCurrentPath()};
    if (!file.name) return;
    if (CatalogInfoByBlock(&file) == Error::kNone) std::visit([&](auto* reply) { NoteLocation(reply, file); }, reply_);
    Tell(kFileSelectionChanged);
    if (request_.fileFilter) InDialogPort([&] { request_.fileFilter(&file, request_.reference); });
  }

  /// Whether the program's lister takes the item of the folder that the dialog shows.
  bool Lists(const OFNOTIFYEXA& notice) const {
    std::string path = PathOfItem(static_cast<IShellFolder*>(notice.psf), static_cast<LPCITEMIDLIST>(notice.pidl));
    if (path.empty() || path.size() > kLongestPath) return false;
    PString name = PString::From(path);
    FileParamBlock file = {.name = &name};
    if (Failed(CatalogInfoByBlock(&file))) return false;
    bool listed = false;
    InDialogPort([&] { listed = request_.lister(&file, request_.listerReference); });
    return listed;
  }

  static std::string PathOfItem(IShellFolder* folder, LPCITEMIDLIST item) {
    STRRET name = {};
    if (!folder || !item || FAILED(folder->GetDisplayNameOf(item, SHGDN_FORPARSING, &name))) return {};
    switch (name.uType) {
      case STRRET_CSTR: return std::string(UpToTerminator(name.cStr));
      case STRRET_OFFSET: return std::string(reinterpret_cast<const char*>(item) + name.uOffset);
      case STRRET_WSTR: {
        char path[MAX_PATH] = {};
        WideCharToMultiByte(CP_ACP, 0, name.pOleStr, -1, path, sizeof path, nullptr, nullptr);
        IMalloc* allocator = nullptr;
        if (SUCCEEDED(SHGetMalloc(&allocator))) {
          allocator->Free(name.pOleStr);
          allocator->Release();
        }
        return std::string(UpToTerminator(path));
      }
      default: return {};
    }
  }

  void NoteCommand(HWND control, UINT notification) const {
    if (notification != BN_CLICKED && notification != CBN_SELCHANGE && notification != EN_CHANGE) return;
    if (const int16_t item = ItemOf(control)) return Tell(item);
    if (notification == EN_CHANGE && TakeCurrentPath()) Tell(kFileNameEdited);
  }

  int16_t ItemOf(HWND native) const {
    const ControlHandle control = dialog_ && native ? FindControlForHostWindow(native) : nullptr;
    return control ? dialogs::DialogItemOfControl(dialog_, control) : 0;
  }

  /// The program's filter sees where the mouse is, and which keys are held.
  void Idle() const {
    InputEvent event;
    events::FillEventFromCurrentMessage(&event);
    Filter(&event);
    if (event.kind == kNullEvent) Tell(kFileDialogIdle);
  }

  /// Whether the program's filter has dealt with the event.
  bool Filter(InputEvent* event) const {
    bool handled = false;
    int16_t item = 0;
    if (request_.filter) InDialogPort([&] { handled = request_.filter(dialog_, event, &item, request_.reference); });
    return handled;
  }

  void Tell(int16_t item) const {
    if (request_.hook) InDialogPort([&] { request_.hook(item, dialog_, request_.reference); });
  }

  void InDialogPort(const auto& action) const {
    DrawingPort* saved = GetCurrentPort(nullptr);
    if (dialog_) SetCurrentPort(AsPort(&dialog_->port));
    action();
    if (dialog_ && IsPort(saved)) SetCurrentPort(saved);
  }

  const Request& request_;
  Reply reply_;
  HWND window_ = nullptr;
  WNDPROC previousProcedure_ = nullptr;
  ToolboxWindow dialog_ = nullptr;
  Point size_ = {};  ///< Of the client area, with the program's items.
};

/// The full path that the user confirms; empty for none.
std::string RunHostDialog(const Request& request, std::string path, Session& session) {
  constexpr DWORD kFirstRecordSize = 76;
  const std::string title(request.prompt ? core::TextOfStringOrLiteral(*request.prompt) : "");
  const std::string filter = HostFilterFor(request.types);
  path.resize(MAX_PATH);
  const HWND owner = windows::OwnerWindowForDialogs();
  OPENFILENAMEA record = {
      .lStructSize = kFirstRecordSize,
      .hwndOwner = owner,
      .lpstrFilter = filter.c_str(),
      .lpstrFile = path.data(),
      .nMaxFile = MAX_PATH,
      .lpstrTitle = title.c_str(),
      .Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | (request.lister ? DWORD{OFN_ENABLEINCLUDENOTIFY} : 0),
      .lCustData = reinterpret_cast<LPARAM>(&session),
      .lpfnHook = Session::Hook};

  windows::BeginModalWindows(nullptr, owner);
  const bool confirmed = (request.saves ? GetSaveFileNameA : GetOpenFileNameA)(&record);
  windows::EndModalHook();
  windows::EndModalWindows(owner);
  return std::string(confirmed ? UpToTerminator(path) : "");
}

/// Waits for the next open dialog.
struct Lister {
  FileLister* routine = nullptr;
  void* reference = nullptr;
} gLister;

}  // namespace

void InstallOpenDialogListing() {
  compression::InstallOpenDialogListing([](FileLister* lister, void* reference) { gLister = {lister, reference}; });
}

void TakeLister(Request& request) {
  const Lister lister = std::exchange(gLister, {});
  request.lister = lister.routine;
  request.listerReference = lister.reference;
}

void ForgetLister() { gLister = {}; }

void AskForFile(const Request& request, Reply anyReply) {
  std::visit(
      [&](auto* reply) {
        if (!reply) return;
        // The proposed name may lie in the reply itself.
        const std::string proposed(request.name ? core::TextOfStringOrLiteral(*request.name) : "");
        *reply = {};
        Session session(request, reply);
        const std::string path = RunHostDialog(request, proposed, session);
        if (path.empty() || path.size() > kLongestPath) {
          *reply = {};
          return;
        }
        reply->good = true;
        reply->type = TypeOfPath(path);
        NameIn(reply).Assign(path);
      },
      anyReply);
}

}  // namespace hvml::file_dialogs

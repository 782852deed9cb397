// The open-file dialog with a preview panel.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compression/previews/showing.h"
#include "compression/previews/storing.h"
#include "core/handles.h"
#include "hvml/atom_containers.h"
#include "hvml/components.h"
#include "hvml/controls.h"
#include "hvml/dialogs.h"
#include "hvml/features.h"
#include "hvml/low_memory.h"
#include "hvml/media_layer.h"
#include "hvml/preview_dialogs.h"
#include "hvml/progress_components.h"
#include "hvml/resources.h"
#include "hvml/shapes.h"
#include "hvml/strings.h"
#include "hvml/window_manager.h"
#include "imaging/scopes.h"
#include "storage/resources/scopes.h"
#include "support/geometry.h"
#include "support/result.h"

namespace hvml::compression {
namespace {

constexpr FourCc kFileDialogReference = "stdf"_cc;
constexpr FourCc kShowPreviewPreference = "mean"_cc;
constexpr AtomId kPreferenceId = 1;

constexpr int16_t kButtonTitles = -19134;
constexpr int16_t kCreateTitle = 1;
constexpr int16_t kUpdateTitle = 2;
constexpr int16_t kCreatingPreviewTitle = -19105;
constexpr int16_t kPreviewFailedAlert = -19135;

// Items, counted from the base that the dialog's divider gives.
constexpr int16_t kDividerItem = 13;
constexpr int16_t kPreviewAreaItem = 11;
constexpr int16_t kCreateItem = 14;
constexpr int16_t kShowPreviewItem = 15;

/// The selection has to rest this long before its preview is looked for.
constexpr uint32_t kSettlingTicks = 20;

/// Why the Create button is as it is; the help texts of STR# -19133 follow this order.
enum class CreateState : int16_t {
  kCreates = 1,
  kUpdates,
  kUpToDate,
  kNoMaker,
  kFileLocked,
  kVolumeLocked,
  kOpenElsewhere,
  kFailed,
  kNoFile,
  kOriginalMissing,
};

bool HasNewStyle() {
  int32_t value = 0;
  return !Failed(GetSelectorValue(kFileDialogReference, &value)) && (value & 1);
}

bool ShowPreviewPreference() {
  OwnedHandle record;
  if (Failed(GetMediaPrefsOfType(kShowPreviewPreference, record.Out()))) return true;
  uint8_t shown = 1;
  if (const AtomRef atom = hvml::FindChildAtomByID.KeepingError(record.Get(), kRootAtom, kShowPreviewPreference,
                                                                kPreferenceId, nullptr)) {
    hvml::CopyAtomDataToBuffer.KeepingError(record.Get(), atom, true, sizeof shown, &shown, nullptr);
  }
  return shown != 0;
}

void StoreShowPreviewPreference(bool shown) {
  OwnedHandle record;
  if (Failed(hvml::AtomContainerCreate.KeepingError(record.Out()))) return;
  const uint8_t value = shown;
  hvml::InsertChildAtom.KeepingError(record.Get(), kRootAtom, kShowPreviewPreference, kPreferenceId, 0, sizeof value,
                                     &value, nullptr);
  SetMediaPrefsOfType(kShowPreviewPreference, record.Get());
}

struct Item {
  int16_t type = 0;
  Handle handle = nullptr;
  Rect box = {};
};

Item ItemOf(ToolboxWindow dialog, int16_t number) {
  Item item;
  ReadDialogItem(dialog, number, &item.type, &item.handle, &item.box);
  return item;
}

ControlHandle ControlOf(ToolboxWindow dialog, int16_t number) {
  const Item item = ItemOf(dialog, number);
  return (item.type & ~kDisabledDialogItem) == kUserDialogItem ? nullptr : item.handle.As<ControlDescription>();
}

bool SameFile(const FileSpec& a, const FileSpec& b) {
  return a.volume == b.volume && a.directory == b.directory && a.name.View() == b.name.View();
}

bool IsLocked(const FileSpec& file) {
  const std::string path(file.name.View());
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

/// A resource fork to write the preview into, made when the file has none.
FileRefNum OpenForWriting(const FileSpec& file) {
  FileRefNum opened = OpenResourceFileBySpec(&file, kPermissionReadWrite);
  if (opened != kNoResourceFile) return opened;
  FileTypeInfo info = {};
  FileInfoBySpec(&file, &info);
  CreateResourceFileBySpec(&file, info.creator, info.type, 0);
  return OpenResourceFileBySpec(&file, kPermissionReadWrite);
}

class PreviewDialog;
/// One runs at a time; the older dialog gives its hook no reference value.
PreviewDialog* gDialog = nullptr;

class PreviewDialog : Pinned {
 public:
  struct Routines {
    FileDialogHook* hook;
    FileDialogFilter* filter;
    void* reference;
  };

  PreviewDialog(const Routines& host, FileDialogReply* reply, LegacyFileDialogReply* legacy)
      : host_(host), reply_(reply), legacy_(legacy), showPreview_(ShowPreviewPreference()) {}
  ~PreviewDialog() { ReleasePreviewSource(source_); }

  static int16_t Hook(int16_t item, ToolboxWindow dialog, void*) { return gDialog->Hit(item, dialog); }

  static Flag Filter(ToolboxWindow dialog, InputEvent* event, int16_t* item, void*) {
    return gDialog->FilterEvent(dialog, event, item);
  }

 private:
  int16_t Hit(int16_t item, ToolboxWindow dialog) {
    const bool ours = dialog && GetWindowReference(dialog) == static_cast<int32_t>(kFileDialogReference);
    if (ours && !dialog_) Bind(dialog);
    if (host_.hook) item = host_.hook(item, dialog, host_.reference);
    if (!ours || dialog != dialog_) return item;

    if (item == base_ + kShowPreviewItem) ToggleShowPreview();
    if (item == base_ + kCreateItem) CreatePreviewForSelection();
    if (const FileSpec* selected = Selected(); selected && (!hasShown_ || !SameFile(*selected, shown_))) {
      SelectPreviewFile(*selected);
    }
    if (item == kFileDialogIdle && std::exchange(foldPending_, false)) FoldPanel(true);
    if (item == kFileDialogIdle) Idle();
    return item;
  }

  Flag FilterEvent(ToolboxWindow dialog, InputEvent* event, int16_t* item) {
    if (host_.filter && host_.filter(dialog, event, item, host_.reference)) return true;
    if (source_.wantsEvents && source_.component != ComponentInstance::kNone) {
      Flag handled = false;
      preview_component::PreviewEvent(source_.component, event, &handled);
      if (handled) event->kind = kNullEvent;
    }
    return false;
  }

  /// The first one-pixel-wide item behind a static text, from item 13 on, is the panel's divider.
  void FindPreviewItems() {
    const int16_t count = CountDialogItems(dialog_);
    int16_t divider = kDividerItem;
    for (int16_t number = kDividerItem; number <= count; ++number) {
      const Item item = ItemOf(dialog_, number);
      if (item.box.Width() == 1 && (ItemOf(dialog_, number - 1).type & ~kDisabledDialogItem) == kStaticTextDialogItem) {
        divider = number;
        break;
      }
    }
    base_ = divider - kDividerItem;
  }

  bool IsPanelItem(int16_t number) const {
    return number >= base_ + kPreviewAreaItem && number <= base_ + kShowPreviewItem;
  }

  /// The native children that are not the panel's: the file dialog's own controls, and the host's items.
  template <typename Action>
  void ForEachOtherChild(Action action) const {
    std::vector<ControlHandle> panel;
    for (int16_t number = base_ + kPreviewAreaItem; number <= base_ + kShowPreviewItem; ++number)
      panel.push_back(ItemOf(dialog_, number).handle.As<ControlDescription>());
    const HWND native = static_cast<HWND>(NativeHandleFromWindow(dialog_));
    for (HWND child = GetWindow(native, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const ControlHandle control = FindControlForHostWindow(child);
      if (!control || std::ranges::find(panel, control) == panel.end()) action(child);
    }
  }

  /// The file dialog's own controls stand to the right of the room made for the panel: the panel goes there, and
  /// its width is that room.
  void PlacePanel() {
    const HWND native = static_cast<HWND>(NativeHandleFromWindow(dialog_));
    int room = dialog_->port.portRect.Width();
    ForEachOtherChild([&](HWND child) {
      // The dialog itself is not shown yet.
      if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) return;
      RECT place;
      GetWindowRect(child, &place);
      MapWindowPoints(nullptr, native, reinterpret_cast<POINT*>(&place), 2);
      room = std::min<int>(room, place.left);
    });
    panelWidth_ = std::max(room, 0);

    Rect panel = ItemOf(dialog_, base_ + kPreviewAreaItem).box;
    for (int16_t number = base_ + kPreviewAreaItem; number <= base_ + kShowPreviewItem; ++number)
      panel = Enclosing(panel, ItemOf(dialog_, number).box);
    constexpr int kMargin = 8;
    const int dh = (panelWidth_ - panel.Width()) / 2 - panel.left;
    const int dv = kMargin - panel.top;
    for (int16_t number = base_ + kPreviewAreaItem; number <= base_ + kShowPreviewItem; ++number) {
      const Item item = ItemOf(dialog_, number);
      const Rect moved = Offset(item.box, dh, dv);
      ChangeDialogItem(dialog_, number, item.type, item.handle, &moved);
    }
  }

  void Bind(ToolboxWindow dialog) {
    dialog_ = dialog;
    FindPreviewItems();
    PlacePanel();
    const Item area = ItemOf(dialog_, base_ + kPreviewAreaItem);
    ChangeDialogItem(dialog_, base_ + kPreviewAreaItem, kUserDialogItem | kDisabledDialogItem,
                     Handle(reinterpret_cast<uint8_t**>(&DrawPreviewUserItem)), &area.box);
    if (const ControlHandle box = ControlOf(dialog_, base_ + kShowPreviewItem)) ChangeControlValue(box, showPreview_);
    // Windows lays its dialog out after the opening notice, so the panel folds on the first idle one.
    foldPending_ = !showPreview_;
    UpdateCreateButton();
  }

  static void DrawPreviewUserItem(ToolboxWindow dialog, int16_t number) {
    PreviewDialog& self = *gDialog;
    const Rect box = ItemOf(dialog, number).box;
    EraseRectShape(&box);
    if (!self.showPreview_ || !self.loaded_) return;
    DrawPreviewArea(self.source_, box);
    if (self.source_.failed && self.source_.component != ComponentInstance::kNone) {
      CloseInstance(self.source_.component);
      self.source_.component = ComponentInstance::kNone;
    }
  }

  const FileSpec* Selected() {
    if (reply_) return reply_->file.name.length ? &reply_->file : nullptr;
    if (!legacy_ || !legacy_->name.length) return nullptr;
    legacyFile_ = {legacy_->volume, 0, legacy_->name};
    return &legacyFile_;
  }

  void SelectPreviewFile(const FileSpec& file) {
    ReleasePreviewSource(source_);
    shown_ = file;
    hasShown_ = true;
    loaded_ = false;
    failed_ = false;
    selectedAt_ = UpdateTickCount();
    RedrawPreview();
    UpdateCreateButton();
  }

  void Idle() {
    if (!hasShown_ || loaded_ || UpdateTickCount() - selectedAt_ < kSettlingTicks) return;
    LoadPreviewForSelection(shown_, source_);
    loaded_ = true;
    UpdateCreateButton();
    RedrawPreview();
  }

  /// The area is a control of its own, which the toolbox redraws only when its window is uncovered.
  void RedrawPreview() const {
    const PortScope port(&dialog_->port);
    DrawPreviewUserItem(dialog_, base_ + kPreviewAreaItem);
  }

  void InvalidatePreview() const {
    const PortScope port(&dialog_->port);
    const Rect box = ItemOf(dialog_, base_ + kPreviewAreaItem).box;
    InvalidateWindowRect(&box);
  }

  CreateState CreateStateNow() const {
    if (!hasShown_) return CreateState::kNoFile;
    if (IsLocked(shown_)) return CreateState::kFileLocked;
    if (failed_) return CreateState::kFailed;
    FileTypeInfo info = {};
    if (Failed(FileInfoBySpec(&shown_, &info))) return CreateState::kOriginalMissing;
    if (FindPreviewMaker(info.type) == Component::kNone) return CreateState::kNoMaker;
    if (!loaded_ || !source_.hasPreview) return CreateState::kCreates;
    return source_.outOfDate ? CreateState::kUpdates : CreateState::kUpToDate;
  }

  void UpdateCreateButton() {
    const ControlHandle button = ControlOf(dialog_, base_ + kCreateItem);
    if (!button) return;
    help_ = CreateStateNow();
    const bool enabled = showPreview_ && (help_ == CreateState::kCreates || help_ == CreateState::kUpdates);
    ChangeControlHighlight(button, enabled ? kControlActive : kControlInactive);
    PString title = {};
    GetIndexedString(&title, kButtonTitles, loaded_ && source_.hasPreview ? kUpdateTitle : kCreateTitle);
    ChangeControlTitle(button, &title);
  }

  /// Folding takes the panel's room away, and moves everything else left into it.
  void FoldPanel(bool fold) {
    const int by = fold ? -panelWidth_ : panelWidth_;
    for (int16_t number = base_ + kPreviewAreaItem; number <= base_ + kShowPreviewItem; ++number)
      fold ? ConcealDialogItem(dialog_, number) : RevealDialogItem(dialog_, number);
    const HWND native = static_cast<HWND>(NativeHandleFromWindow(dialog_));
    ForEachOtherChild([&](HWND child) {
      RECT place;
      GetWindowRect(child, &place);
      MapWindowPoints(nullptr, native, reinterpret_cast<POINT*>(&place), 2);
      SetWindowPos(child, nullptr, place.left + by, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    const Rect& port = dialog_->port.portRect;
    SizeToolboxWindow(dialog_, static_cast<int16_t>(port.Width() + by), static_cast<int16_t>(port.Height()), true);
  }

  void ToggleShowPreview() {
    showPreview_ = !showPreview_;
    if (const ControlHandle box = ControlOf(dialog_, base_ + kShowPreviewItem)) ChangeControlValue(box, showPreview_);
    StoreShowPreviewPreference(showPreview_);
    FoldPanel(!showPreview_);
    UpdateCreateButton();
    if (showPreview_) RedrawPreview();
  }

  void CreatePreviewForSelection() {
    if (!hasShown_) return;
    ReleasePreviewSource(source_);
    const Error result = CreateInFile(shown_);
    if (Failed(result) && result != Error::kCodecAborted) {
      RunPlainAlert(kPreviewFailedAlert, nullptr);
      failed_ = true;
    }
    loaded_ = false;
    selectedAt_ = UpdateTickCount() - kSettlingTicks;
    UpdateCreateButton();
  }

  Error CreateInFile(const FileSpec& file) const {
    const FileRefNum opened = OpenForWriting(file);
    if (opened == kNoResourceFile) return Error::kPermissionDenied;
    const ScopeExit close([&] { CloseResourceFileByRefNum(opened); });

    ProgressRecord progress = {};
    const ComponentInstance display = OpenFirstWorkingComponentOrZero(kProgressComponentType, 0);
    const ScopeExit closeDisplay([&] {
      if (display != ComponentInstance::kNone) CloseInstance(display);
    });
    if (display != ComponentInstance::kNone) {
      progress_display::FillProgressRecord(display, &progress);
      if (const Handle title = GetStringResource(kCreatingPreviewTitle))
        progress_display::SetProgressTitle(display, title.As<PString>()[0]);
      progress_display::SetProgressParentWindow(display, AsPort(dialog_));
    }
    return CreateFilePreview(opened, progress ? &progress : nullptr);
  }

  Routines host_;
  FileDialogReply* reply_;
  LegacyFileDialogReply* legacy_;
  FileSpec legacyFile_ = {};
  bool showPreview_;
  ToolboxWindow dialog_ = nullptr;
  int16_t base_ = 0;
  int panelWidth_ = 0;
  bool foldPending_ = false;
  FileSpec shown_ = {};
  bool hasShown_ = false;
  bool loaded_ = false;
  bool failed_ = false;
  uint32_t selectedAt_ = 0;
  CreateState help_ = CreateState::kNoFile;
  PreviewSource source_;
};

/// The library's resources are at hand while the dialog runs, and the caller's current file after it.
template <typename Run>
Error WithLibraryResources(Run run) {
  const CurrentResourceFileScope current;
  int16_t library = kNoResourceFile;
  TRY(OpenMediaLayerResourceFile(&library));
  run();
  CloseMediaLayerResourceFile(library);
  return Error::kNone;
}

}  // namespace

Error PreviewOpenFileCustom(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply,
                            int16_t dialogId, Point where, FileDialogHook* hook, FileDialogFilter* filter,
                            const void* activeItems, const void* activate, void* reference) {
  if (!reply) return Error::kBadParameter;
  if (!HasNewStyle()) {
    reply->good = false;
    return Error::kNone;
  }
  if (gDialog) return Error::kBadParameter;
  return WithLibraryResources([&] {
    PreviewDialog dialog({hook, filter, reference}, reply, nullptr);
    const ScopedValue running(gDialog, &dialog);
    AskFileToOpenCustom(fileFilter, typeCount, types, reply, dialogId ? dialogId : kPreviewFileDialog, where,
                        PreviewDialog::Hook, PreviewDialog::Filter, activeItems, activate, reference);
  });
}

Error PreviewOpenFileDialog(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply, int16_t dialogId,
                            FileDialogFilter* filter) {
  if (!reply) return Error::kBadParameter;
  if (gDialog) return Error::kBadParameter;
  return WithLibraryResources([&] {
    PreviewDialog dialog({hook, filter, nullptr}, nullptr, reply);
    const ScopedValue running(gDialog, &dialog);
    AskFileToOpenHooked(where, prompt, fileFilter, typeCount, types, PreviewDialog::Hook, reply,
                        dialogId ? dialogId : kLegacyPreviewFileDialog, PreviewDialog::Filter);
  });
}

Error PreviewOpenFileSimple(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply) {
  return PreviewOpenFileDialog(where, prompt, fileFilter, typeCount, types, hook, reply, 0, nullptr);
}

Error PreviewOpenFileStandard(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply) {
  constexpr Point kCentred = {-1, -1};
  if (!reply) return Error::kBadParameter;
  if (HasNewStyle())
    return PreviewOpenFileCustom(fileFilter, typeCount, types, reply, 0, kCentred, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);

  LegacyFileDialogReply legacy = {};
  const PString noPrompt = {};
  TRY(PreviewOpenFileSimple(kCentred, &noPrompt, fileFilter, typeCount, types, nullptr, &legacy));
  *reply = {};
  reply->good = legacy.good;
  reply->type = legacy.type;
  reply->file = {legacy.volume, 0, legacy.name};
  reply->replacing = false;
  constexpr int16_t kNoScript = -1;
  reply->reserved268[0] = kNoScript;
  return Error::kNone;
}

}  // namespace hvml::compression

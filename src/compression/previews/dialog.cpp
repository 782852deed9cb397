// The open-file dialog with a preview panel.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compression/pictures/files.h"
#include "compression/previews/listing.h"
#include "compression/previews/showing.h"
#include "compression/previews/storing.h"
#include "core/handles.h"
#include "hvml/atom_containers.h"
#include "hvml/components.h"
#include "hvml/controls.h"
#include "hvml/dialogs.h"
#include "hvml/image_importers.h"
#include "hvml/low_memory.h"
#include "hvml/media_layer.h"
#include "hvml/movie_exchange.h"
#include "hvml/movie_files.h"
#include "hvml/movie_importers.h"
#include "hvml/preview_dialogs.h"
#include "hvml/progress_components.h"
#include "hvml/resources.h"
#include "hvml/shapes.h"
#include "hvml/strings.h"
#include "hvml/window_alignment.h"
#include "hvml/window_manager.h"
#include "imaging/scopes.h"
#include "media/full_screen/dialog_layout.h"
#include "media/layer/utilities.h"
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
constexpr int16_t kPreviewFailedAlert = -19135;

// Items, counted from the base that the dialog's divider gives. The panel runs from the preview area to Create; Show
// Preview lies outside it, so that the panel can be shown again once it is folded.
constexpr int16_t kDividerItem = 13;
constexpr int16_t kPreviewAreaItem = 11;
constexpr int16_t kCreateItem = 14;
constexpr int16_t kShowPreviewItem = 15;
constexpr int16_t kFirstPanelItem = kPreviewAreaItem;
constexpr int16_t kLastPanelItem = kCreateItem;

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

bool IsOnLockedVolume(const FileSpec& file) {
  const std::string path(file.name.View());
  char root[MAX_PATH] = {};
  char* namePart = nullptr;
  if (!GetFullPathNameA(path.c_str(), sizeof root, root, &namePart) || root[1] != ':') return false;
  root[3] = 0;
  DWORD flags = 0;
  return GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_READ_ONLY_VOLUME);
}

/// A program that writes the file shares it with readers only, if at all.
bool IsOpenForWritingElsewhere(const FileSpec& file) {
  const std::string path(file.name.View());
  const HANDLE reader =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader != INVALID_HANDLE_VALUE) {
    CloseHandle(reader);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

/// What a file that is not of the asked types would have to become, and the importer that would make it so.
struct Conversion {
  enum Kind { kNone, kToMovie, kToPicture } kind = kNone;
  Component importer = Component::kNone;
  bool needed = false;   ///< The file is listed through its importer, and has to be converted when it is opened.
  bool inPlace = false;  ///< The importer takes the file as it is; no new file is made.
};

// In an importer's component flags.
constexpr uint32_t kMovieImporterMakesNewFile = 0x800;
constexpr uint32_t kMovieImporterImportsInPlace = 8;
constexpr uint32_t kGraphicsImporterImportsInPlace = 0x80000000;
constexpr FourCc kMovieCreator = "RQZN"_cc;
constexpr FourCc kPictureFileType = "PICT"_cc;
constexpr int16_t kSystemScript = -1;

uint32_t FlagsOf(Component component) {
  ComponentKey described = {};
  DescribeComponent(component, &described, nullptr, nullptr, nullptr);
  return described.flags;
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

// How PlaceDialogFromTemplate places a dialog.
constexpr uint16_t kPlaceWhereAlertsGo = 2;
constexpr uint16_t kPlaceWithPanel = 4;

// The vertical coordinates of a position that a caller leaves to the dialog.
constexpr int16_t kOnMainScreen = -1;
constexpr int16_t kOnCurrentDevice = -2;

/// Where a dialog whose template became `bounds` goes on `area`: where alerts go, that is centred and a third of the
/// way down, and as wide as it is without the panel unless the panel is shown.
Rect PlaceDialogFromTemplate(Rect bounds, int panelWidth, uint16_t flags, const Rect& area) {
  if (!(flags & kPlaceWithPanel)) bounds.right = static_cast<int16_t>(bounds.right - panelWidth);
  return media::PositionDialog(bounds, flags & kPlaceWhereAlertsGo ? media::kAlertPosition : 0, area);
}

/// The area that a position with this vertical coordinate stands for.
std::optional<Rect> PlacementArea(int16_t v) {
  if (v == kOnMainScreen) {
    Rect screen = (*(*GetMainDisplayDevice())->pixelMap)->bounds;
    screen.top = static_cast<int16_t>(screen.top + GetMenuBarHeight());
    return screen;
  }
  Rect device = {};
  if (v == kOnCurrentDevice && !Failed(GetDeviceAndBounds(nullptr, &device))) return device;
  return std::nullopt;
}

class PreviewDialog;
/// One runs at a time; the older dialog gives its hook no reference value.
PreviewDialog* gDialog = nullptr;

class PreviewDialog : Pinned {
 public:
  struct Routines {
    FileDialogHook* hook;
    FileDialogFilter* filter;
    FileFilter* fileFilter;
    void* reference;
  };

  PreviewDialog(const Routines& host, Point where, std::span<const FourCc> types, FileDialogReply* reply,
                LegacyFileDialogReply* legacy)
      : host_(host),
        where_(where),
        types_(types),
        reply_(reply),
        legacy_(legacy),
        showPreview_(ShowPreviewPreference()) {}

  bool IsNewStyle() const { return reply_ != nullptr; }
  ~PreviewDialog() { ReleasePreviewSource(source_); }

  bool AsksFor(FourCc type) const { return std::ranges::find(types_, type) != types_.end(); }

  /// Files of the asked types open as they are. Where movies or pictures are asked for, or a program with a filter
  /// of its own asked for no types, a file that an importer takes can be converted.
  Conversion ConversionFor(const FileSpec& file) const {
    FileTypeInfo info = {};
    FileInfoBySpec(&file, &info);
    if (!ConvertsFiles() || AsksFor(info.type)) return {};
    if (const Component importer = FindFileImporter(kMovieImporterType, file); importer != Component::kNone) {
      const uint32_t flags = FlagsOf(importer);
      return {Conversion::kToMovie, importer, (flags & kMovieImporterMakesNewFile) != 0,
              (flags & kMovieImporterImportsInPlace) != 0};
    }
    if (const Component importer = FindFileImporter(kGraphicsImporterType, file); importer != Component::kNone)
      return {Conversion::kToPicture, importer, true, (FlagsOf(importer) & kGraphicsImporterImportsInPlace) != 0};
    return {};
  }

  bool ConvertsFiles() const {
    return (types_.empty() && host_.fileFilter) || AsksFor(kMovieFileType) || AsksFor(kPictureFileType);
  }

  /// The folders list the files of the asked types and those that can be converted.
  static Flag Lists(const FileParamBlock* file, void*) {
    const FileSpec spec = {file->volume, 0, *file->name};
    FileTypeInfo info = {};
    FileInfoBySpec(&spec, &info);
    return gDialog->AsksFor(info.type) || gDialog->ConversionFor(spec).kind != Conversion::kNone;
  }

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

  /// The preview sees every event, also one that the program's filter has dealt with.
  Flag FilterEvent(ToolboxWindow dialog, InputEvent* event, int16_t* item) {
    const bool handled = host_.filter && host_.filter(dialog, event, item, host_.reference);
    if (source_.wantsEvents && source_.component != ComponentInstance::kNone) {
      Flag taken = false;
      preview_component::PreviewEvent(source_.component, event, &taken);
      if (taken) event->kind = kNullEvent;
    }
    return handled;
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

  /// The panel stands to the right of the file dialog's own controls, from its divider to the dialog's edge: that is
  /// the width it takes.
  void PlacePanel() {
    Rect panel = ItemOf(dialog_, base_ + kFirstPanelItem).box;
    for (int16_t number = base_ + kFirstPanelItem; number <= base_ + kLastPanelItem; ++number)
      panel = Enclosing(panel, ItemOf(dialog_, number).box);
    panelWidth_ = std::max(dialog_->port.portRect.right - ItemOf(dialog_, base_ + kDividerItem).box.left, 0);
    constexpr int kMargin = 8;
    const int dv = kMargin - panel.top;
    for (int16_t number = base_ + kFirstPanelItem; number <= base_ + kLastPanelItem; ++number) {
      const Item item = ItemOf(dialog_, number);
      const Rect moved = Offset(item.box, 0, dv);
      ChangeDialogItem(dialog_, number, item.type, item.handle, &moved);
    }
  }

  /// At the caller's point, or where the dialog is placed for a caller that gave none; the dialog's content goes
  /// there, at the width it takes once the panel is folded or not.
  void PlaceWindow() const {
    const HWND native = static_cast<HWND>(NativeHandleFromWindow(dialog_));
    RECT frame;
    GetWindowRect(native, &frame);
    POINT content = {0, 0};
    ClientToScreen(native, &content);
    Point place = where_;
    if (where_.v < 0) {
      const std::optional<Rect> area = PlacementArea(where_.v);
      if (!area) return;
      const Rect& port = dialog_->port.portRect;
      const Rect bounds = Offset(port, content.x - port.left, content.y - port.top);
      const uint16_t flags = kPlaceWhereAlertsGo | (showPreview_ ? kPlaceWithPanel : 0);
      const Rect placed = PlaceDialogFromTemplate(bounds, panelWidth_, flags, *area);
      place = PointAt(placed.left, placed.top);
    }
    MoveToolboxWindow(dialog_, static_cast<int16_t>(place.h - (content.x - frame.left)),
                      static_cast<int16_t>(place.v - (content.y - frame.top)), false);
  }

  void Bind(ToolboxWindow dialog) {
    dialog_ = dialog;
    FindPreviewItems();
    PlacePanel();
    PlaceWindow();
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
    originalMissing_ = false;
    conversion_ = ConversionFor(file);
    TitleOpenButton();
    selectedAt_ = UpdateTickCount();
    RedrawPreview();
    UpdateCreateButton();
  }

  /// The Open button says "Convert" for a file that has to be converted first.
  void TitleOpenButton() {
    const HWND open = GetDlgItem(static_cast<HWND>(NativeHandleFromWindow(dialog_)), IDOK);
    if (!open) return;
    if (openTitle_.empty()) {
      char title[64] = {};
      GetWindowTextA(open, title, sizeof title);
      openTitle_ = title;
    }
    constexpr int16_t kConvertEllipsis = 3;
    constexpr int16_t kConvert = 7;
    PString convert = {};
    GetIndexedString(&convert, kButtonTitles, IsNewStyle() ? kConvertEllipsis : kConvert);
    const std::string title = conversion_.needed ? std::string(convert.View()) : openTitle_;
    SetWindowTextA(open, title.c_str());
  }

  void Idle() {
    if (!hasShown_ || loaded_ || UpdateTickCount() - selectedAt_ < kSettlingTicks) return;
    originalMissing_ = Failed(LoadPreviewForSelection(shown_, source_));
    loaded_ = true;
    UpdateCreateButton();
    RedrawPreview();
  }

  /// The area is a control of its own, which the toolbox redraws only when its window is uncovered.
  void RedrawPreview() const {
    const PortScope port(&dialog_->port);
    DrawPreviewUserItem(dialog_, base_ + kPreviewAreaItem);
  }

  CreateState CreateStateNow() const {
    if (!hasShown_) return CreateState::kNoFile;
    FileTypeInfo info = {};
    if (originalMissing_ || Failed(FileInfoBySpec(&shown_, &info))) return CreateState::kOriginalMissing;
    if (IsLocked(shown_)) return CreateState::kFileLocked;
    if (IsOnLockedVolume(shown_)) return CreateState::kVolumeLocked;
    if (IsOpenForWritingElsewhere(shown_)) return CreateState::kOpenElsewhere;
    if (failed_) return CreateState::kFailed;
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

  /// Folding takes the panel's room away from the dialog's right; Show Preview lies left of it, and stays.
  void FoldPanel(bool fold) {
    for (int16_t number = base_ + kFirstPanelItem; number <= base_ + kLastPanelItem; ++number)
      fold ? ConcealDialogItem(dialog_, number) : RevealDialogItem(dialog_, number);
    const Rect& port = dialog_->port.portRect;
    const int width = port.Width() + (fold ? -panelWidth_ : panelWidth_);
    SizeToolboxWindow(dialog_, static_cast<int16_t>(width), static_cast<int16_t>(port.Height()), true);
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
    const ComponentInstance display = OpenPreviewProgress(&progress);
    const ScopeExit closeDisplay([&] {
      if (display != ComponentInstance::kNone) CloseInstance(display);
    });
    if (display != ComponentInstance::kNone) progress_display::SetProgressParentWindow(display, AsPort(dialog_));
    return CreateFilePreview(opened, progress ? &progress : nullptr);
  }

  Routines host_;
  Point where_;
  std::span<const FourCc> types_;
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
  bool originalMissing_ = false;
  Conversion conversion_;
  std::string openTitle_;
  uint32_t selectedAt_ = 0;
  CreateState help_ = CreateState::kNoFile;
  PreviewSource source_;
};

/// The STR# list of why a conversion failed, and its texts, counted from 1.
constexpr int16_t kFailureTexts = -19131;
enum FailureText : int16_t { kCannotMakeMovie = 1, kDiskIsFull, kNoMemory, kCannotMakePicture, kFileInUse };

/// Why a conversion failed, in the words of kFailureTexts.
FailureText ConversionFailureText(Error error, Conversion::Kind kind) {
  switch (error) {
    case Error::kNoMemoryForColorQueue:
    case Error::kOutOfMemory: return kNoMemory;
    case Error::kFileBusy: return kFileInUse;
    case Error::kDiskFull:
    case Error::kDirectoryFull: return kDiskIsFull;
    default: return kind == Conversion::kToPicture ? kCannotMakePicture : kCannotMakeMovie;
  }
}

void ShowConversionFailure(Error error, Conversion::Kind kind) {
  constexpr int16_t kConversionFailedAlert = -19129;
  if (error == Error::kCancelled || error == Error::kStoppedByProgress || error == Error::kCodecAborted) return;
  PString text = {};
  GetIndexedString(&text, kFailureTexts, ConversionFailureText(error, kind));
  StoreParamTexts(&text, nullptr, nullptr, nullptr);
  RunPlainAlert(kConversionFailedAlert, nullptr);
  StoreParamTexts(nullptr, nullptr, nullptr, nullptr);
}

/// The file's name without its folder.
std::string_view LeafOf(std::string_view path) {
  const size_t folder = path.find_last_of("\\/:");
  return folder == path.npos ? path : path.substr(folder + 1);
}

bool SamePath(const FileSpec& a, const FileSpec& b) {
  const std::string first(a.name.View());
  const std::string second(b.name.View());
  return lstrcmpiA(first.c_str(), second.c_str()) == 0;
}

using OwnedInstance = Owned<ComponentInstance, CloseInstance>;

/// The save dialog's "Options…" button runs the importer's own dialog, when the importer has one. The instance keeps
/// what the user chose there for the import.
class ImportOptions : Pinned {
 public:
  explicit ImportOptions(const Conversion& conversion) : conversion_(conversion) {}

  /// The instance to import with: the one that holds the user's options, else the importer itself.
  Component Importer() const { return instance_ ? instance_.Get() : conversion_.importer; }

  static int16_t Hook(int16_t item, ToolboxWindow dialog, void* reference) {
    static_cast<ImportOptions*>(reference)->Hit(item, dialog);
    return item;
  }

 private:
  static constexpr int16_t kOptionsItem = 13;

  void Hit(int16_t item, ToolboxWindow dialog) {
    if (!dialog || GetWindowReference(dialog) != static_cast<int32_t>(kFileDialogReference)) return;
    if (item == kFileDialogOpening) {
      if (const ControlHandle options = ControlOf(dialog, kOptionsItem))
        ChangeControlHighlight(options, HasOptions() ? kControlActive : kControlInactive);
    }
    if (item != kOptionsItem || !HasOptions()) return;
    if (!instance_) instance_.Reset(OpenInstanceOrZero(conversion_.importer));
    Flag cancelled = false;
    if (instance_) movie_importer::ShowOptionsDialog(instance_.Get(), &cancelled);
  }

  bool HasOptions() const {
    if (conversion_.kind != Conversion::kToMovie) return false;
    const OwnedInstance probe(instance_ ? ComponentInstance::kNone : OpenInstanceOrZero(conversion_.importer));
    const ComponentInstance asked = instance_ ? instance_.Get() : probe.Get();
    return asked != ComponentInstance::kNone && ComponentCanDo(asked, movie_importer::ShowOptionsDialog.kSelector) != 0;
  }

  const Conversion& conversion_;
  OwnedInstance instance_;
};

/// Asks where the converted file goes; nothing when the user cancels. It may not replace the file it comes from.
std::optional<FileSpec> AskWhereConvertedFileGoes(const FileSpec& original, ImportOptions& options,
                                                  Conversion::Kind kind, bool newStyle) {
  constexpr int16_t kSavePrompt = 4;
  constexpr int16_t kMovieSuffix = 5;
  constexpr int16_t kPictureSuffix = 8;
  constexpr int16_t kSaveConvertedDialog = -19131;
  constexpr int16_t kLegacySaveConvertedDialog = -19130;
  constexpr int16_t kNewNameAlert = -19132;

  PString prompt = {};
  GetIndexedString(&prompt, kButtonTitles, kSavePrompt);
  PString suffix = {};
  GetIndexedString(&suffix, kButtonTitles, kind == Conversion::kToPicture ? kPictureSuffix : kMovieSuffix);
  const PString proposed = PString::From(std::string(LeafOf(original.name.View())) + std::string(suffix.View()));
  for (;;) {
    FileDialogReply where = {};
    AskFileToSaveCustom(&prompt, &proposed, &where, newStyle ? kSaveConvertedDialog : kLegacySaveConvertedDialog,
                        {-1, -1}, ImportOptions::Hook, nullptr, nullptr, nullptr, &options);
    if (!where.good) return std::nullopt;
    if (!SamePath(where.file, original)) return where.file;
    RunPlainAlert(kNewNameAlert, nullptr);
  }
}

void NameConvertedFile(FileDialogReply* reply, LegacyFileDialogReply* legacy, const FileSpec& file, FourCc type) {
  if (reply) {
    reply->file = file;
    reply->type = type;
  } else {
    legacy->name = file.name;
    legacy->volume = file.volume;
    legacy->type = type;
  }
}

enum class AfterConversion { kDone, kAskAgain };

/// The picture file that the importer of the original makes; whatever lay at the destination goes first.
Error WriteConvertedPicture(const FileSpec& original, const FileSpec& destination) {
  DeleteFileBySpec(&destination);
  ComponentInstance importer = ComponentInstance::kNone;
  TRY(FindImporterForFile(&original, &importer));
  const ScopeExit close([&] { CloseInstance(importer); });
  OwnedPicture picture;
  TRY(graphics_importer::GetAsPicture(importer, picture.Out()));
  if (!picture) return Error::kBadParameter;

  TRY(CreateFileBySpec(&destination, kMovieCreator, kPictureFileType, kSystemScript));
  FileRefNum file = 0;
  TRY(OpenDataForkBySpec(&destination, kPermissionReadWrite, &file));
  const ScopeExit closeFile([&] { CloseForkByRefNum(file); });
  return WritePictureFile(file, picture.Get());
}

/// Turns an opened file that is not of the asked types into one that is.
AfterConversion ConvertSelectedFile(const PreviewDialog& dialog, FileDialogReply* reply,
                                    LegacyFileDialogReply* legacy) {
  Flag& good = reply ? reply->good : legacy->good;
  if (!good) return AfterConversion::kDone;
  const FileSpec original = reply ? reply->file : FileSpec{legacy->volume, 0, legacy->name};
  // The file typed last may never have been selected.
  const Conversion conversion = dialog.ConversionFor(original);
  if (!conversion.needed) return AfterConversion::kDone;
  if (conversion.inPlace) {
    NameConvertedFile(reply, legacy, original, kMovieFileType);
    return AfterConversion::kDone;
  }

  ImportOptions options(conversion);
  const std::optional<FileSpec> converted =
      AskWhereConvertedFileGoes(original, options, conversion.kind, dialog.IsNewStyle());
  if (!converted) return AfterConversion::kAskAgain;
  const bool toPicture = conversion.kind == Conversion::kToPicture;
  const Error result = toPicture ? WriteConvertedPicture(original, *converted)
                                 : ImportFileAsMovie(&original, &*converted, kMovieCreator, kSystemScript, nullptr,
                                                     kCreateDeletingExisting, options.Importer(), nullptr, 0);
  if (Failed(result)) {
    DeleteFileBySpec(&*converted);
    ShowConversionFailure(result, conversion.kind);
    good = false;
    return AfterConversion::kDone;
  }
  NameConvertedFile(reply, legacy, *converted, toPicture ? kPictureFileType : kMovieFileType);
  return AfterConversion::kDone;
}

/// Runs the dialog, again after the user cancelled saving a converted file. The library's resources are at hand
/// meanwhile, and the caller's current resource file after it.
template <typename Ask>
Error RunPreviewDialog(const PreviewDialog::Routines& host, Point where, int16_t typeCount, const FourCc* types,
                       FileDialogReply* reply, LegacyFileDialogReply* legacy, Ask ask) {
  const CurrentResourceFileScope current;
  int16_t library = kNoResourceFile;
  TRY(OpenMediaLayerResourceFile(&library));
  const std::span<const FourCc> asked =
      types && typeCount > 0 ? std::span(types, typeCount) : std::span<const FourCc>();
  for (AfterConversion after = AfterConversion::kAskAgain; after == AfterConversion::kAskAgain;) {
    PreviewDialog dialog(host, where, asked, reply, legacy);
    {
      const ScopedValue running(gDialog, &dialog);
      if (dialog.ConvertsFiles()) ListNextOpenDialogThrough(PreviewDialog::Lists, nullptr);
      ask();
      ListNextOpenDialogThrough(nullptr, nullptr);
    }
    after = ConvertSelectedFile(dialog, reply, legacy);
  }
  CloseMediaLayerResourceFile(library);
  return Error::kNone;
}

}  // namespace

Error PreviewOpenFileCustom(FileFilter* fileFilter, int16_t typeCount, const FourCc* types, FileDialogReply* reply,
                            int16_t dialogId, Point where, FileDialogHook* hook, FileDialogFilter* filter,
                            const void* activeItems, const void* activate, void* reference) {
  if (!reply) return Error::kBadParameter;
  if (!media::HasNativeFileDialog()) {
    reply->good = false;
    return Error::kNone;
  }
  if (gDialog) return Error::kBadParameter;
  return RunPreviewDialog({hook, filter, fileFilter, reference}, where, typeCount, types, reply, nullptr, [&] {
    AskFileToOpenCustom(fileFilter, typeCount, types, reply, dialogId ? dialogId : kPreviewFileDialog, where,
                        PreviewDialog::Hook, PreviewDialog::Filter, activeItems, activate, reference);
  });
}

Error PreviewOpenFileDialog(Point where, const PString* prompt, FileFilter* fileFilter, int16_t typeCount,
                            const FourCc* types, FileDialogHook* hook, LegacyFileDialogReply* reply, int16_t dialogId,
                            FileDialogFilter* filter) {
  if (!reply) return Error::kBadParameter;
  if (gDialog) return Error::kBadParameter;
  return RunPreviewDialog({hook, filter, fileFilter, nullptr}, where, typeCount, types, nullptr, reply, [&] {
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
  if (media::HasNativeFileDialog())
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

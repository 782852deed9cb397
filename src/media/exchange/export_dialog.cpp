/*
 * Runs a save dialog with a pop-up menu of export formats and answers the chosen file and
 * exporter. AskExportFile lists the formats, writes their names into the menu resource and runs an
 * ExportDialog, whose Hook receives item hits while the dialog is up. Control value n stands for
 * formats[n - 1], so menu and list must keep the same order. An exporter is opened only when its
 * options are shown or the dialog has been accepted.
 */
#include "media/exchange/export_dialog.h"

#include "hvml/controls.h"
#include "hvml/dialogs.h"
#include "hvml/file_dialogs.h"
#include "hvml/menus.h"
#include "hvml/strings.h"
#include "media/exchange/converters.h"
#include "media/exchange/export_formats.h"
#include "media/layer/utilities.h"
#include "media/records/records.h"

namespace hvml::media {
namespace {

constexpr int16_t kFormatMenu = -19103;
constexpr Point kCentred = {-1, -1};

struct Layout {
  int16_t dialogId;
  int16_t optionsItem;
  int16_t formatItem;
};
constexpr Layout kNativeLayout = {-19099, 13, 14};
constexpr Layout kLegacyLayout = {-19098, 13, 14};

// Null for a user item, which is no control. The disabled bit is masked out first, so a disabled
// user item is recognised too.
ControlHandle ControlOf(ToolboxWindow dialog, int16_t item) {
  int16_t type = kUserDialogItem;
  Handle handle = nullptr;
  ReadDialogItem(dialog, item, &type, &handle, nullptr);
  return (type & ~kDisabledDialogItem) == kUserDialogItem ? nullptr : handle.As<ControlDescription>();
}

/// The pop-up control loads the same resource, and so shows these items.
void FillMenu(MenuHandle menu, const std::vector<ExportFormat>& formats) {
  // Appending would take the punctuation in an exporter's name for commands.
  const PString placeholder = PString::From("?");
  for (const ExportFormat& format : formats) {
    const PString name = PString::From(format.name);
    AppendMenuItemsAtEnd(menu, IsExporter(format.exporter) ? &placeholder : &name);
    if (IsExporter(format.exporter)) StoreMenuEntryText(menu, CountMenuEntries(menu), &name);
  }
}

class ExportDialog;
/// The older file dialog has no reference value for its hook.
ExportDialog* gRunningDialog = nullptr;

class ExportDialog : Pinned {
 public:
  ExportDialog(Movie movie, Track track, const std::vector<ExportFormat>& formats)
      : movie_(movie), track_(track), formats_(formats), chosen_(RememberedFormat(formats)) {}

  const ExportFormat& Chosen() const { return formats_[chosen_]; }

  /// False if the user cancels.
  bool Run(FileSpec& file) {
    // Hook uses this pointer without a null check, so it must be set before either dialog opens.
    const ScopedValue running(gRunningDialog, this);
    PString prompt = {};
    GetIndexedString(&prompt, kExportTexts, kExportPromptText);
    if (HasNativeFileDialog()) {
      FileDialogReply reply = {};
      AskFileToSaveCustom(&prompt, &file.name, &reply, layout_.dialogId, kCentred, Hook, nullptr, nullptr, nullptr,
                          nullptr);
      if (reply.good) file = reply.file;
      return reply.good;
    }
    // Must come before the call below, which takes the dialog's number from the layout, as Hit
    // takes its item numbers.
    layout_ = kLegacyLayout;
    LegacyFileDialogReply reply = {};
    AskFileToSaveHooked(kCentred, &prompt, &file.name, Hook, &reply, layout_.dialogId, nullptr);
    if (reply.good) file = {reply.volume, 0, reply.name};
    return reply.good;
  }

  /// The instance that holds the options which the user has set, if any. It becomes the caller's.
  Result<ComponentInstance> TakeExporter() {
    const ComponentInstance instance = TRY(OpenChosen());
    // Gives up ownership, so that the instance outlives this dialog. If the Converter never owned
    // it, there is nothing to give up.
    static_cast<void>(exporter_->opened.Take());
    return instance;
  }

 private:
  static int16_t Hook(int16_t item, ToolboxWindow window, void*) {
    gRunningDialog->Hit(item, window);
    return item;
  }

  void Hit(int16_t item, ToolboxWindow window) {
    const ControlHandle menu = ControlOf(window, layout_.formatItem);
    if (item == layout_.optionsItem) ShowOptions();
    if (!menu || (item != kFileDialogOpening && item != layout_.formatItem)) return;

    // A control value of 3 chooses index 2. A value of 0 wraps round to a huge index, which Choose
    // refuses.
    if (item == layout_.formatItem) Choose(ReadControlValue(menu) - 1);
    // Written back even when Choose refused, so picking the separator makes the menu return to the
    // former format. On opening, this shows the remembered one.
    ChangeControlValue(menu, chosen_ + 1);
    if (const ControlHandle options = ControlOf(window, layout_.optionsItem)) {
      ChangeControlHighlight(options, HasOptions() ? kControlActive : kControlInactive);
    }
  }

  // Another format drops the open exporter together with the options set in it; picking the same
  // format again keeps both.
  void Choose(size_t index) {
    if (index == chosen_ || index >= formats_.size() || formats_[index].exporter == kFormatSeparator) return;
    chosen_ = index;
    exporter_.reset();
  }

  bool HasOptions() const {
    // IsExporter comes first because the movie formats and the separator are no components whose
    // flags could be read.
    return IsExporter(Chosen().exporter) && !(KeyOf(Chosen().exporter).flags & kExporterHasNoOptions);
  }

  // Opens once for each choice and then reuses the instance: the options that ShowOptions lets the
  // user set live in it, and TakeExporter must hand over that very one.
  Result<ComponentInstance> OpenChosen() {
    if (!exporter_) exporter_ = TRY(Converter::From(Chosen().exporter));
    return exporter_->instance;
  }

  void ShowOptions() {
    if (!HasOptions()) return;
    Flag cancelled = false;
    if (const Result<ComponentInstance> exporter = OpenChosen()) {
      movie_exporter::ShowOptions(*exporter, movie_, track_, 0, (*movie_)->header.duration, &cancelled);
    }
  }

  Movie movie_;
  Track track_;
  // The caller's list, not a copy: it must outlive the dialog and must not be empty, because
  // Chosen() indexes it unchecked.
  const std::vector<ExportFormat>& formats_;
  size_t chosen_;
  Layout layout_ = kNativeLayout;
  std::optional<Converter> exporter_;
};

}  // namespace

// On entry `*exporter` may hold a preselected exporter, or kNone for a free choice. On success it
// holds either an open instance, which the caller must close, or the constant of a movie format.
// Cancelling leaves it as it was.
Error AskExportFile(Movie movie, Track track, const ComponentKey* key, FileSpec* file, Component* exporter,
                    bool withMovieFormats) {
  if (!key || !file || !exporter) return Error::kBadParameter;
  const OwnResources resources;
  TRY(resources.error());
  const std::vector<ExportFormat> formats = ListExportFormats(movie, track, *key, *exporter, withMovieFormats);
  if (formats.empty()) return Error::kBadParameter;

  const Handle menu = ResourceByTypeAndIdInChain("MENU"_cc, kFormatMenu);
  if (!menu) return Error::kResourceNotFound;
  FillMenu(menu.As<MenuRecord>(), formats);
  // The control may have released the menu already, so look it up again.
  const ScopeExit discardItems([] { FreeResourceHandle(ResourceByTypeAndIdInChain("MENU"_cc, kFormatMenu)); });

  ExportDialog dialog(movie, track, formats);
  if (!dialog.Run(*file)) return Error::kCancelled;
  // Remembered before the exporter is opened, so the choice is kept even if that fails.
  RememberFormat(dialog.Chosen());
  *exporter = IsExporter(dialog.Chosen().exporter) ? TRY(dialog.TakeExporter()) : dialog.Chosen().exporter;
  return Error::kNone;
}

}  // namespace hvml::media

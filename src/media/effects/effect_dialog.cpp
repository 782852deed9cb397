#include <windows.h>

#include "hvml/components.h"
#include "hvml/controls.h"
#include "hvml/dialogs.h"
#include "hvml/host_services.h"
#include "hvml/menus.h"
#include "hvml/scrap.h"
#include "imaging/scopes.h"
#include "media/effects/effects.h"
#include "media/full_screen/dialog_utilities.h"
#include "media/layer/utilities.h"

namespace hvml {

/// Lives from CreateEffectDialog to DisposeEffectDialog.
struct EffectDialog {
  DialogWindowRecord dialogStorage;
  ToolboxWindow dialog = nullptr;
  ComponentInstance effect = ComponentInstance::kNone;
  ParameterDialog parameterDialog = 0;
  FileRefNum resourceFile = kNoResourceFile;
  int16_t lastItem = 0;
  int16_t editMenuID = 0;
  /// A click on one of the dialog's own controls, which Windows reports between two events of the host's.
  int16_t pendingItem = 0;
};

namespace media {
namespace {

constexpr int16_t kEffectDialogId = -18911;
enum EffectDialogItem : int16_t { kAcceptItem = 1, kCancelItem = 2, kFirstEffectItem = 3 };
constexpr uint32_t kDialogOptionsForEffects = 4;

enum EditCommand : int16_t { kCutItem = 3, kCopyItem = 4, kPasteItem = 5, kClearItem = 6 };
/// A menu command is carried out only once the menu has been seen to be chosen.
constexpr uint32_t kMenuFlashTicks = 2;
constexpr uint8_t kTabCharacter = '\t';
constexpr int16_t kWholeText = 32767;

/// The halves of a menu choice.
int16_t MenuOf(MenuChoice choice) { return static_cast<int16_t>(choice >> 16); }
int16_t ItemOf(MenuChoice choice) { return static_cast<int16_t>(choice & 0xFFFF); }

/// Makes the dialog's resource file and port current meanwhile.
class [[nodiscard]] DialogScope : Pinned {
 public:
  explicit DialogScope(const EffectDialog& record) : resources_(record.resourceFile), port_(AsPort(record.dialog)) {}

 private:
  CurrentResourceFileScope resources_;
  PortScope port_;
};

void NoteHit(InputEvent*, ToolboxWindow dialog, int16_t item) {
  if (item > 0) reinterpret_cast<EffectDialog*>(GetWindowReference(dialog))->pendingItem = item;
}

/// Index from 1 in the list of the 'type' atom that holds the type that the list prefers.
int32_t PreferredIndex(AtomContainer list) {
  const std::optional<uint32_t> wanted = ReadAtomWord(list, kRootAtom, kEffectWhatAtom, 1);
  if (!wanted) return 1;
  const int32_t count = CountChildAtoms(list, kRootAtom, kEffectTypeAtom);
  for (int32_t index = 1; index <= count; ++index) {
    if (ReadAtomWord(list, kRootAtom, kEffectTypeAtom, index) == wanted) return index;
  }
  return 1;
}

Error OpenPreferredEffect(AtomContainer list, ComponentInstance& effect) {
  const std::optional<uint32_t> type = ReadAtomWord(list, kRootAtom, kEffectTypeAtom, PreferredIndex(list));
  if (!type) return Error::kNoCodec;
  return OpenFirstWorkingComponentOfType(kDecompressorType, *type, &effect);
}

Error OpenDialog(EffectDialog& record, AtomContainer parameters, Word hostValue) {
  // Opening the library's file makes it current; the host's is current again however this ends.
  const CurrentResourceFileScope hosts;
  TRY(OpenMediaLayerResourceFile(&record.resourceFile));
  MakeResourceFileCurrent(record.resourceFile);
  record.dialog = MakeDialogFromTemplate(kEffectDialogId, &record.dialogStorage, BehindAsDialog());
  if (!record.dialog) return Error::kOutOfMemory;
  SetWindowReference(record.dialog, reinterpret_cast<int32_t>(&record));
  StoreDialogEventRoutine(record.dialog, NoteHit);

  const PortScope port(AsPort(record.dialog));
  OwnedContainer description;
  TRY(GetParameterDescription(record.effect, description.Out()));
  TRY(OpenParameterDialog(record.effect, description.Get(), parameters, hostValue, record.dialog, kFirstEffectItem,
                          &record.parameterDialog));
  MarkDefaultDialogItem(record.dialog, kAcceptItem);
  MarkCancelDialogItem(record.dialog, kCancelItem);
  ParameterDialogAction(record.effect, record.parameterDialog, kSetDialogOptions,
                        reinterpret_cast<void*>(kDialogOptionsForEffects));
  IgnoreDialogOptionFlag(record.dialog, true);
  ShowToolboxWindow(record.dialog);
  return Error::kNone;
}

void Destroy(EffectDialog* record) {
  if (record->dialog) CloseDialogWindow(record->dialog);
  if (record->dialog && record->dialogStorage.items) ReleaseHandle(record->dialogStorage.items);
  if (record->effect != ComponentInstance::kNone) CloseInstance(record->effect);
  if (record->resourceFile != kNoResourceFile) CloseMediaLayerResourceFile(record->resourceFile);
  DisposeObject(record);
}

bool IsEnabledEditItem(ToolboxWindow dialog, int16_t item) {
  int16_t type = 0;
  ReadDialogItem(dialog, item, &type, nullptr, nullptr);
  return type == kEditTextDialogItem;
}

/// The edit item that has the keyboard, or 0. The dialog's own record of it is kept up to date only in modal loops,
/// and this dialog runs on the host's events.
int16_t CurrentEditItem(const EffectDialog& record) {
  const int16_t count = CountDialogItems(record.dialog);
  for (int16_t item = 1; item <= count; ++item) {
    const ControlHandle control = DialogItemControl(record.dialog, item);
    int16_t focused = 0;
    if (control && IsEnabledEditItem(record.dialog, item))
      control_component::HasFocus(ReadControlComponent(control), &focused);
    if (focused) return item;
  }
  return 0;
}

NativeWindow NativeOfItem(ToolboxWindow dialog, int16_t item) {
  NativeWindow native = nullptr;
  if (const ControlHandle control = DialogItemControl(dialog, item))
    control_component::GetNativeWindow(ReadControlComponent(control), &native);
  return native;
}

/// Carries out a command of the host's edit menu in the current edit item, which becomes the hit.
bool RunMenuCommand(const EffectDialog& record, MenuChoice choice, uint32_t since, int16_t& item) {
  while (CurrentTicks() - since < kMenuFlashTicks) WaitTicks(1, nullptr);
  if (MenuOf(choice) != record.editMenuID || record.editMenuID == 0) return false;
  item = CurrentEditItem(record);
  const NativeWindow edit = item ? NativeOfItem(record.dialog, item) : nullptr;
  static constexpr UINT kMessages[] = {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR};
  const int16_t command = ItemOf(choice);
  if (command < kCutItem || command > kClearItem) return false;
  if (command == kCutItem || command == kCopyItem) ZeroScrapData();
  if (edit) SendMessageA(edit, kMessages[command - kCutItem], 0, 0);
  return true;
}

/// Selects the whole text of the enabled edit item before the current one, going round from the first to the last.
/// Without a current one, the search starts at the last item.
void SelectPreviousEditItem(const EffectDialog& record) {
  const int16_t count = CountDialogItems(record.dialog);
  const int16_t current = CurrentEditItem(record);
  const int16_t after = current ? current : static_cast<int16_t>(count + 1);
  for (int16_t step = 1; step <= count; ++step) {
    const int16_t item = static_cast<int16_t>((after - 1 - step + 2 * count) % count + 1);
    if (!IsEnabledEditItem(record.dialog, item)) continue;
    SelectEditItemRange(record.dialog, item, 0, kWholeText);
    return;
  }
}

bool HandleKey(const EffectDialog& record, const InputEvent& event, int16_t& item) {
  if (event.kind != kKeyDownEvent && event.kind != kAutoKeyEvent) return false;
  if (event.modifiers & kCommandModifier) {
    const MenuChoice choice = LookupMenuKey(event.Character());
    return choice && RunMenuCommand(record, choice, event.time, item);
  }
  if (event.Character() == kTabCharacter && (event.modifiers & kShiftModifier)) {
    SelectPreviousEditItem(record);
    return true;
  }
  return false;
}

bool HandleClick(const EffectDialog& record, InputEvent& event, int16_t& item) {
  if (StandardDialogFilter(record.dialog, &event, &item)) return true;
  if (event.kind != kMouseDownEvent) return false;
  ToolboxWindow clicked = nullptr;
  const int16_t part = FindWindowPartAtPoint(event.position, &clicked);
  if (clicked != record.dialog) {
    SystemBeep(0);
    return true;
  }
  // The window layer's drag does nothing here: Windows drags the dialog by its title bar itself.
  return part == kInDragBar;
}

Error AnswerForItem(int16_t item) {
  switch (item) {
    case kAcceptItem: return Error::kParameterDialogAccepted;
    case kCancelItem: return Error::kCancelled;
    case kFirstEffectItem:
    case kFirstEffectItem + 1: return Error::kNone;
    default: return Error::kUnsupportedFeature;
  }
}

}  // namespace

Error CreateEffectDialog(AtomContainer list, AtomContainer parameters, Word hostValue, EffectDialog** out) {
  if (!out) return Error::kBadParameter;
  *out = nullptr;
  OwnedContainer made;
  if (!list) {
    TRY(ListEffectComponents(made.Out(), kAnySourceCount, kAnySourceCount));
    list = made.Get();
  }
  if (CountChildAtoms(list, kRootAtom, kEffectNameAtom) == 0) return Error::kNoCodec;

  ComponentInstance effect = ComponentInstance::kNone;
  TRY(OpenPreferredEffect(list, effect));
  EffectDialog* record = NewObject<EffectDialog>();
  if (!record) {
    CloseInstance(effect);
    return Error::kOutOfMemory;
  }
  record->effect = effect;
  if (const Error error = OpenDialog(*record, parameters, hostValue); Failed(error)) {
    Destroy(record);
    return error;
  }
  *out = record;
  return Error::kNone;
}

Error EffectDialogEvent(const InputEvent* given, EffectDialog* record) {
  if (!given || !record) return Error::kBadParameter;
  const DialogScope scope(*record);
  const Error answer = IsParameterDialogEvent(record->effect, given, record->parameterDialog);
  if (answer != Error::kUnsupportedFeature) return answer;

  InputEvent event = *given;
  int16_t item = 0;
  bool handled = HandleKey(*record, event, item) || HandleClick(*record, event, item);
  if (!handled && IsEventForFrontDialog(&event)) {
    ToolboxWindow hit = nullptr;
    handled = HandleDialogEvent(&event, &hit, &item) && hit == record->dialog;
  }
  // A hit that Windows reported since the last event is answered now, unless this event brings one of its own. A
  // field that a menu command has just changed reports itself as well: that is the same hit.
  if (item <= 0) {
    item = std::exchange(record->pendingItem, 0);
  } else if (item == record->pendingItem) {
    record->pendingItem = 0;
  }
  if (item > 0) {
    record->lastItem = item;
    return AnswerForItem(item);
  }
  return handled ? Error::kNone : Error::kUnsupportedFeature;
}

Error DisposeEffectDialog(EffectDialog* record) {
  if (!record) return Error::kBadParameter;
  Error error;
  {
    const DialogScope scope(*record);
    if (record->lastItem == kAcceptItem)
      ParameterDialogAction(record->effect, record->parameterDialog, kAcceptParameters, nullptr);
    error = CloseParameterDialog(record->effect, record->parameterDialog);
  }
  Destroy(record);
  return error;
}

Error EffectDialogAction(EffectDialog* record, int32_t action, void* value) {
  if (!record) return Error::kBadParameter;
  const int16_t menu = value ? *static_cast<const int16_t*>(value) : 0;
  if (action == kSetEditMenu) record->editMenuID = menu;
  const DialogScope scope(*record);
  return ParameterDialogAction(record->effect, record->parameterDialog, action, value);
}

}  // namespace media
}  // namespace hvml

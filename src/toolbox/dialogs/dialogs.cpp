#include "toolbox/dialogs/dialogs.h"

#include <map>

#include "core/low_memory/low_memory.h"
#include "core/text/strings.h"
#include "core/windows/binding.h"
#include "core/windows/metrics.h"
#include "core/windows/modal.h"
#include "core/windows/window_list.h"
#include "hvml/devices.h"
#include "hvml/resources.h"
#include "toolbox/dialogs/items.h"
#include "toolbox/dialogs/running.h"

namespace hvml::dialogs {
namespace {

/// Has an entry for each open dialog.
std::map<ToolboxWindow, DialogEventRoutine*> gEventRoutines;

/// Nothing if the resource is missing.
template <typename Template, typename Reader>
std::optional<Template> Load(FourCc type, int16_t id, Reader read) {
  const Owned<Handle, FreeResourceHandle> resource(ResourceByTypeAndIdInChain(type, id));
  if (!resource) return std::nullopt;
  return read(BytesOf(resource.Get()));
}

/// Active or not; never the desktop.
ToolboxWindow TopmostWindow() {
  for (const ToolboxWindow window : windows::WindowChain()) {
    if (NativeHandleFromWindow(window) != GetDesktopWindow()) return window;
  }
  return nullptr;
}

Rect CenteredOnScreen(const Rect& rect) {
  const Rect screen = (*(*GetMainDisplayDevice())->pixelMap)->bounds;
  return MovedTo(rect, (screen.left + screen.right) / 2 - rect.Width() / 2,
                 (screen.top + screen.bottom) / 2 - rect.Height() / 2);
}

Rect AtTopOfWindow(const Rect& rect, ToolboxWindow window) {
  constexpr int kDrop = 2;
  constexpr int kScreenMargin = 10;
  if (!window) return rect;
  const RECT content = windows::ClientRectOnScreen(NativeHandleFromWindow(window));
  const auto onScreen = [](int edge) { return edge < 0 ? kScreenMargin : edge; };
  return MovedTo(rect, onScreen((content.left + content.right) / 2 - rect.Width() / 2), onScreen(content.top + kDrop));
}

Rect PlaceDialogRect(const Rect& rect, uint16_t placement) {
  switch (placement) {
    case kCenterOnMainScreen:
    case kAlertOnMainScreen:
    case kAlertOnParentScreen: return CenteredOnScreen(rect);
    case kAlertOnFrontWindow: return AtTopOfWindow(rect, TopmostWindow());
    default: return rect;
  }
}

}  // namespace

void StartDialogManager() {
  for (Handle& text : gLowMemory.paramText) text = AllocateClearedHandle(1);
  gLowMemory.lastAlertId = -1;
  gLowMemory.alertStage = 0;
  gEventRoutines.clear();
}

bool IsDialog(ToolboxWindow window) {
  if (!window || window->kind != kDialogWindowKind) return false;
  // A record that the binding made ends before a dialog's fields.
  if (windows::ListedWindow(window) && windows::BindingOf(window).ownsRecord) return false;
  return AsDialog(window)->items;
}

bool BecomeDialog(ToolboxWindow window, bool ownsRecord, NativeWindow owner) {
  DialogWindowRecord& dialog = *AsDialog(window);
  window->kind = kDialogWindowKind;
  dialog.focusedEditIndex = -1;
  dialog.cancelItem = dialog.defaultItem = 0;
  dialog.items = AllocateRecordHandle<DialogItemList>();
  if (!dialog.items) return false;
  StateOf(window) = {.lastIndex = -1, .ownsRecord = ownsRecord, .owner = owner};
  gEventRoutines[window] = nullptr;
  return true;
}

void Dismantle(ToolboxWindow dialog) {
  HideToolboxWindow(dialog);
  gEventRoutines.erase(dialog);
  for (DialogItemEntry& entry : EntriesOf(dialog)) entry.control = nullptr;
  DestroyWindowControls(dialog);
}

void FreeDialogRecord(ToolboxWindow dialog) {
  if (AsDialog(dialog)->items) ReleaseHandle(AsDialog(dialog)->items);
  ReleasePointer(dialog);
}

std::optional<DialogTemplate> LoadDialogTemplate(int16_t id) {
  return Load<DialogTemplate>("DLOG"_cc, id, ReadDialogTemplate);
}
std::optional<DialogTemplate> LoadAlertTemplate(int16_t id) {
  return Load<DialogTemplate>("ALRT"_cc, id, ReadAlertTemplate);
}
std::optional<ControlTemplate> LoadControlTemplate(int16_t id) {
  return Load<ControlTemplate>("CNTL"_cc, id, ReadControlTemplate);
}

std::optional<std::vector<ItemTemplate>> LoadItemTemplates(int16_t id) {
  return Load<std::vector<ItemTemplate>>("DITL"_cc, id, [](ByteView bytes) {
    return bytes.size() < sizeof(int16_t) ? std::nullopt : std::optional(ReadItemTemplates(bytes));
  });
}

ToolboxWindow MakeDialog(void* storage, const DialogTemplate& description, std::span<const ItemTemplate> items) {
  OwnedObject<DialogWindowRecord> own(storage ? nullptr : NewObject<DialogWindowRecord>());
  if (!storage && !own) return nullptr;

  const HWND owner = windows::OwnerWindowForDialogs();
  const Rect bounds = PlaceDialogRect(description.bounds, description.placement);
  const ToolboxWindow dialog =
      NewToolboxWindowCString(storage ? storage : own.Get(), &bounds, description.title.c_str(), false,
                              description.definition, BehindAsDialog(), description.closeBox, description.reference);
  if (!dialog) return nullptr;
  if (!BecomeDialog(dialog, !storage, owner)) {
    CloseToolboxWindow(dialog);
    return nullptr;
  }
  AppendItems(dialog, items, kKeepDialogSize + kOverlayItems);
  if (description.visible) ShowToolboxWindow(dialog);
  return storage ? dialog : &own.Take()->window;
}

ToolboxWindow MakeDialogWindow(void* storage, const Rect* bounds, const PString* title, bool visible,
                               int16_t definition, ToolboxWindow, bool closeBox, int32_t reference, Handle items) {
  if (!bounds) return nullptr;
  const DialogTemplate description = {.bounds = *bounds,
                                      .definition = definition,
                                      .visible = visible,
                                      .closeBox = closeBox,
                                      .reference = reference,
                                      .title = std::string(title ? core::TextOfStringOrLiteral(*title) : "")};
  return MakeDialog(storage, description, ReadItemTemplates(BytesOf(items)));
}

ToolboxWindow MakeDialogFromTemplate(int16_t id, void* storage, ToolboxWindow) {
  const std::optional<DialogTemplate> description = LoadDialogTemplate(id);
  if (!description) return nullptr;
  const auto items = LoadItemTemplates(description->itemListId);
  return items ? MakeDialog(storage, *description, *items) : nullptr;
}

void CloseDialogWindow(ToolboxWindow dialog) {
  if (!IsDialog(dialog) || !windows::ListedWindow(dialog)) return;
  NoteDialogClosing(dialog, false);
  Dismantle(dialog);
  CloseToolboxWindow(dialog);
  if (const ToolboxWindow next = TopmostWindow()) SetCurrentPort(AsPort(next));
  windows::EndModalWindows(StateOf(dialog).owner);
}

void DestroyDialogWindow(ToolboxWindow dialog) {
  if (!IsDialog(dialog)) return;
  CloseDialogWindow(dialog);
  if (!StateOf(dialog).ownsRecord) return;
  NoteDialogClosing(dialog, true);
  FreeDialogRecord(dialog);
}

void StoreDialogEventRoutine(ToolboxWindow dialog, DialogEventRoutine* routine) {
  if (gEventRoutines.contains(dialog)) gEventRoutines[dialog] = routine;
}

DialogEventRoutine* EventRoutineOf(ToolboxWindow dialog) {
  const auto entry = gEventRoutines.find(dialog);
  return entry == gEventRoutines.end() ? nullptr : entry->second;
}

}  // namespace hvml::dialogs

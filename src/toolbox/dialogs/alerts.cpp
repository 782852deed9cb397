#include "core/handles.h"
#include "core/low_memory/low_memory.h"
#include "hvml/host_services.h"
#include "toolbox/dialogs/dialogs.h"
#include "toolbox/dialogs/running.h"

namespace hvml::dialogs {
namespace {

void AdvanceAlertStage(int16_t id) {
  gLowMemory.alertStage = id == gLowMemory.lastAlertId ? static_cast<int16_t>(gLowMemory.alertStage + 1) : 0;
  gLowMemory.lastAlertId = id;
  SystemBeep(1);
}

/// The icon is a control of the window, but no item.
bool AddIcon(ToolboxWindow alert, AlertIcon icon) {
  constexpr Rect kIconRect = {20, 10, 52, 42};
  return icon == kNoAlertIcon || MakeControl(alert, &kIconRect, nullptr, true, 0, 0, icon, kIconControl, 0);
}

}  // namespace

int16_t RunAlertFromTemplate(int16_t id, DialogFilter* filter, AlertIcon icon) {
  std::optional<DialogTemplate> description = LoadAlertTemplate(id);
  if (!description) return 0;
  const auto items = LoadItemTemplates(description->itemListId);
  if (!items) return 0;
  AdvanceAlertStage(id);

  description->definition = kDialogBoxWindow;
  Owned<ToolboxWindow, DestroyDialogWindow> alert(MakeDialog(nullptr, *description, *items));
  if (!alert || !AddIcon(alert.Get(), icon)) return 0;
  ShowToolboxWindow(alert.Get());
  bool freed = false;
  const int16_t item = RunModalDialogLoop(alert.Get(), filter, &freed);
  // The filter may have destroyed the alert itself.
  if (freed) static_cast<void>(alert.Take());
  return item;
}

}  // namespace hvml::dialogs

#include "sound/options/options_dialogs.h"

#include <algorithm>

#include "core/handles.h"
#include "hvml/dialogs.h"
#include "hvml/host_services.h"
#include "hvml/strings.h"

namespace hvml::sound {
namespace {

enum Item : int16_t {
  kOk = 1,
  kCancel = 2,
  // Of the byte-order dialogs.
  kBigEndian = 3,
  kLittleEndian = 4,
  // Of the devices' dialogs.
  kDefault = 3,
  kDuration = 5,
  kCount = 7,
};

using OwnedDialog = Owned<ToolboxWindow, DestroyDialogWindow>;

/// Tells `onHit` of every other hit until the user confirms, which answers true, or cancels.
bool RunUntilDismissed(DialogFilter* filter, const auto& onHit) {
  for (;;) {
    int16_t item = kCancel;
    RunFrontDialogModally(filter, &item);
    if (item == kOk || item == kCancel) return item == kOk;
    onHit(item);
  }
}

Flag RefuseAllButDigits(ToolboxWindow dialog, InputEvent* event, int16_t*) {
  if (event->kind != kKeyDownEvent || AsDialog(dialog)->focusedEditIndex < 0) return false;
  const char key = event->Character();
  if ((key >= '0' && key <= '9') || key == '\b') return false;
  SystemBeep(1);
  event->kind = kNullEvent;
  return true;
}

void ShowNumber(ToolboxWindow dialog, Item field, int32_t number) {
  PString text;
  NumberToPString(number, &text);
  if (const Handle item = DialogItemHandle(dialog, field)) ChangeDialogItemText(item, &text);
}

/// Stores the number that the field holds, kept between the least and the most that the setting takes: a number past
/// them stands for the nearest, rather than for what is left of it in 32 bits.
void ReadNumber(ToolboxWindow dialog, Item field, uint32_t least, uint32_t most, uint32_t& setting) {
  const Handle item = DialogItemHandle(dialog, field);
  if (!item) return;
  PString text = {};
  ReadDialogItemText(item, &text);
  std::string_view digits = text.View();
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  uint64_t number = 0;
  for (size_t i = 0; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
    number = std::min<uint64_t>(number * 10 + (digits[i] - '0'), uint64_t{most} + 1);
  setting = negative ? least : static_cast<uint32_t>(std::clamp<uint64_t>(number, least, most));
}

}  // namespace

Error AskForByteOrder(OptionsDialog id, bool& littleEndian) {
  DrawingPort* savedPort = GetCurrentPort(nullptr);
  const ScopeExit restorePort([&] {
    if (IsPort(savedPort)) SetCurrentPort(savedPort);
  });
  const OwnedDialog owned(MakeDialogFromTemplate(id, nullptr, nullptr));
  const ToolboxWindow dialog = owned.Get();
  if (!dialog) return Error::kResourceNotFound;
  SetCurrentPort(AsPort(&dialog->port));
  MarkDefaultDialogItem(dialog, kOk);
  MarkCancelDialogItem(dialog, kCancel);

  const auto choose = [&](int16_t chosen) {
    for (const Item button : {kBigEndian, kLittleEndian})
      ChangeControlValue(DialogItemControl(dialog, button), button == chosen);
  };
  choose(littleEndian ? kLittleEndian : kBigEndian);
  if (RunUntilDismissed(nullptr, choose)) littleEndian = ReadControlValue(DialogItemControl(dialog, kLittleEndian));
  return Error::kNone;
}

void AskForBuffering(OptionsDialog id, const DeviceSettings& defaults, DeviceSettings& settings) {
  const OwnedDialog owned(MakeDialogFromTemplate(id, nullptr, nullptr));
  const ToolboxWindow dialog = owned.Get();
  if (!dialog) return;
  const auto show = [&](const DeviceSettings& shown) {
    ShowNumber(dialog, kDuration, shown.bufferMilliseconds);
    ShowNumber(dialog, kCount, shown.bufferCount);
  };
  show(settings);
  MarkDefaultDialogItem(dialog, kOk);
  ShowToolboxWindow(dialog);

  const bool confirmed = RunUntilDismissed(RefuseAllButDigits, [&](int16_t item) {
    if (item == kDefault) show(defaults);
  });
  if (!confirmed) return;
  // The most buffers that the device takes depends on their length.
  ReadNumber(dialog, kDuration, 0, LongestBufferMilliseconds(settings), settings.bufferMilliseconds);
  ReadNumber(dialog, kCount, 1, MostBuffers(settings), settings.bufferCount);
}

}  // namespace hvml::sound

/*
 * Creates dialogs from stored layouts and item lists, disposes of them, filters their events and
 * draws grey frames. Creation, filtering and framing each compare the system version with
 * kMovableModalSystemVersion and keep to plainer behaviour below it. The frames are drawn in the
 * current port, which the caller chooses.
 */
#include "media/full_screen/dialog_utilities.h"

#include "hvml/color.h"
#include "hvml/low_memory.h"
#include "hvml/palettes.h"
#include "hvml/patterns.h"
#include "hvml/resources.h"
#include "hvml/shapes.h"
#include "imaging/scopes.h"
#include "media/full_screen/dialog_layout.h"

namespace hvml::media {
namespace {

/// The items that kDefaultItemOption and kCancelItemOption mark.
constexpr int16_t kDefaultItem = 1;
constexpr int16_t kCancelItem = 2;

/// A private copy of a resource of the chain, released at the end of the scope.
OwnedHandle CopyOfResource(FourCc type, int16_t id) {
  Handle resource = ResourceByTypeAndIdInChain(type, id);
  // The duplicate takes the place of the local handle, so the owner returned below releases the
  // copy and not the resource; on failure the owner is empty.
  if (!resource || Failed(DuplicateHandleInPlace(&resource))) return OwnedHandle();
  return OwnedHandle(resource);
}

// From 0x0700 on, the option overrides the stored procedure; before that the option is ignored and
// a stored movable dialog becomes a plain dialog box.
int16_t WindowProcedureFor(int16_t stored, uint32_t options, bool movableModalSystem) {
  if (movableModalSystem) return options & kMovableModalOption ? int16_t{kMovableDialogWindow} : stored;
  return stored == kMovableDialogWindow ? int16_t{kDialogBoxWindow} : stored;
}

Rect MainScreenBelowMenuBar() {
  // This is a copy, so moving its top leaves the device's own bounds alone.
  Rect screen = (*(*GetMainDisplayDevice())->pixelMap)->bounds;
  screen.top += GetMenuBarHeight();
  return screen;
}

void FrameInColorBetweenInks(const Rect& rect) {
  // The callback captures nothing and gets its data through the context pointer. Both inks are
  // read before the loop, because drawing on one device changes the foreground colour.
  struct Frame {
    const Rect& rect;
    RgbColor fore;
    RgbColor back;
  } frame = {rect};
  GetForeRgb(&frame.fore);
  GetBackRgb(&frame.back);

  const OwnedRegion area(AllocEmptyRegion());
  SetRegionToRect(area.Get(), &rect);
  ForEachScreenDevice(
      area.Get(),
      [](int16_t, uint16_t, DeviceHandle device, void* context) {
        const Frame& frame = *static_cast<const Frame*>(context);
        // Goes in as the background colour and comes out as the middle one; a device without a
        // middle colour gets the grey pattern instead.
        RgbColor between = frame.back;
        if (FindDeviceMidColor(device, &frame.fore, &between)) {
          SetForeRgb(&between);
          OutlineRectShape(&frame.rect);
        } else {
          SetPenPattern(&kGrayPattern);
          OutlineRectShape(&frame.rect);
          ResetPenToNormal();
        }
      },
      &frame, 0);
  SetForeColorValue(kBlackColor);
}

}  // namespace

ToolboxWindow NewDialogWithOptions(int16_t id, void* storage, Word, uint32_t options) {
  const OwnedHandle layout = CopyOfResource("DLOG"_cc, id);
  if (!layout) return nullptr;
  const std::optional<StoredDialog> stored = ReadStoredDialog(BytesOf(layout.Get()));
  if (!stored) return nullptr;
  const OwnedHandle items = CopyOfResource("DITL"_cc, stored->itemListId);
  if (!items) return nullptr;

  const bool movableModalSystem = GetSystemVersionWord() >= kMovableModalSystemVersion;
  const Rect bounds = movableModalSystem && stored->position
                          ? PositionDialog(stored->bounds, *stored->position, MainScreenBelowMenuBar())
                          : stored->bounds;
  // Made hidden, so that the item marks and the flag below are set before the dialog is first
  // shown.
  const ToolboxWindow dialog = MakeDialogWindowVariant(
      storage, &bounds, &stored->title, false, WindowProcedureFor(stored->procedure, options, movableModalSystem),
      BehindAsDialog(), stored->closeBox, stored->reference, items.Get());
  if (!dialog) return nullptr;

  // Before 0x0700 the dialog option flag only reached a cursor routine that did nothing.
  if (movableModalSystem) {
    if (options & kDefaultItemOption) MarkDefaultDialogItem(dialog, kDefaultItem);
    if (options & kCancelItemOption) MarkCancelDialogItem(dialog, kCancelItem);
    if (options & kDialogFlagOption) IgnoreDialogOptionFlag(dialog, true);
  }
  if (stored->visible) ShowToolboxWindow(dialog);
  return dialog;
}

void DisposeDialogAndItems(ToolboxWindow dialog) {
  if (!dialog || WindowKindOf(dialog) != kDialogWindowKind || !AsDialog(dialog)->items) return;
  // The flag lies in the item list, so it has to be read before anything is closed.
  if ((*AsDialog(dialog)->items)->ownsRecord) return DestroyDialogWindow(dialog);
  CloseDialogWindow(dialog);
  // The record is still read and written after the window is closed; clearing the field first
  // leaves no pointer to the released list.
  ReleaseHandle(std::exchange(AsDialog(dialog)->items, nullptr));
}

Flag DialogFilterWithDrag(ToolboxWindow dialog, InputEvent* event, int16_t* item) {
  if (GetSystemVersionWord() < kMovableModalSystemVersion) return false;
  // The standard filter runs first, and its answer stands unless the event is a press in a
  // dialog's drag bar.
  const Flag answer = StandardDialogFilter(dialog, event, item);
  if (!event || event->kind != kMouseDownEvent) return answer;

  ToolboxWindow clicked = nullptr;
  if (FindWindowPartAtPoint(event->position, &clicked) != kInDragBar || !clicked) return answer;
  if (WindowKindOf(clicked) != kDialogWindowKind) return answer;
  // Another dialog's drag bar counts only with the Command key held.
  if (clicked != dialog && !(event->modifiers & kCommandModifier)) return answer;
  // The window layer's drag does nothing in this library: the window itself is dragged by Windows.
  if (item) *item = 0;
  return true;
}

void FrameDialogItemGrey(ToolboxWindow dialog, int16_t item) {
  Rect rect = {};
  // Only the rectangle is wanted. It is then framed in the current port, so the dialog's port must
  // already be current.
  ReadDialogItem(dialog, item, nullptr, nullptr, &rect);
  FrameRectGrey(&rect);
}

void FrameRectGrey(const Rect* rect) {
  if (!rect) return;
  DrawingPort* port = GetCurrentPort(nullptr);
  if (!IsPort(port)) return;
  // Colour ports get a solid colour between the two inks; others get the grey pattern, after which
  // the pen is reset to normal.
  if (IsColorPort(port) && GetSystemVersionWord() >= kMovableModalSystemVersion) return FrameInColorBetweenInks(*rect);
  SetPenPattern(&kGrayPattern);
  OutlineRectShape(rect);
  ResetPenToNormal();
}

}  // namespace hvml::media

#include "toolbox/dialogs/embedding.h"

#include "support/checked.h"
#include "support/rect_mapping.h"
#include "toolbox/controls/child_windows.h"
#include "toolbox/dialogs/items.h"

namespace hvml::dialogs {
namespace {

/// How much larger the host's dialog must be, and whether the new height goes above its own controls. New width goes to
/// their right, where the items beside them lie.
struct Growth {
  int width = 0;
  int height = 0;
  bool shiftsDown = false;
};

/// The first rectangle, and those of the others that meet the frame.
Rect AreaOf(std::span<const Rect> rects, const Rect& frame) {
  Rect area = rects.front();
  for (const Rect& rect : rects) {
    if (Overlap(rect, frame)) area = Enclosing(area, rect);
  }
  return area;
}

/// Stacks the items that would cover the host's own controls below them.
void MoveOutOfTheWay(std::span<Rect> rects, Rect& reserved, Rect& frame) {
  constexpr int kLeftMargin = 8;
  constexpr int kSpacing = 12;
  for (Rect& rect : rects) {
    if (!Overlap(rect, reserved)) continue;
    rect = MovedTo(rect, kLeftMargin, reserved.bottom + kSpacing);
    reserved.bottom += rect.Height() + kSpacing;
    frame.bottom += rect.Height() + kSpacing;
  }
}

/// The host's own controls fill the host area however wide the reserved area is drawn, so only items beyond the
/// reserved area's right need new width: as far as they and the frame's margin round them reach.
Growth GrowHostArea(Rect& host, const Rect& reserved, const Rect& extra, const Rect& frame) {
  const int beside = extra.right > reserved.right ? std::max(extra.right, frame.right) - reserved.right : 0;
  Growth growth = {.width = beside, .height = std::max(reserved.top - extra.top, 0)};
  growth.shiftsDown = growth.height > 0;
  host.right += growth.width;
  if (extra.bottom > reserved.bottom) {
    growth.height += extra.bottom - reserved.bottom;
    host.bottom += growth.height;
  }
  return growth;
}

void GrowHostDialogForItems(ToolboxWindow dialog, const Growth& growth, int16_t* width, int16_t* height) {
  const Rect grown =
      RectOfSize(dialog->port.portRect.Width() + growth.width, dialog->port.portRect.Height() + growth.height);
  SizeToolboxWindow(dialog, grown.right, grown.bottom, true);
  if (width) *width = grown.right;
  if (height) *height = grown.bottom;
  if (!growth.shiftsDown) return;

  const HWND native = NativeHandleFromWindow(dialog);
  for (HWND child = GetWindow(native, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT place = controls::RectInWindow(windows::WindowRectOf(child), nullptr, native);
    controls::MoveChild(child, PointAt(place.left, place.top + growth.height));
  }
}

/// Where an item's left edge goes. Across the reserved area it is spread over the host's own width; beyond that area's
/// right it keeps its distance from it, beside the host's own controls.
int16_t PlaceAcross(int left, const Rect& reserved, int hostLeft, int hostRight) {
  if (left >= reserved.right) return Saturate<int16_t>(hostRight + left - reserved.right);
  if (reserved.Width() <= 0) return Saturate<int16_t>(hostLeft + left - reserved.left);
  return MapCoordinate(left, reserved.left, reserved.Width(), hostLeft, hostRight - hostLeft);
}

void LayOutItems(ToolboxWindow dialog, size_t placeholders, Rect frame, Rect& hostArea, int16_t* width,
                 int16_t* height) {
  std::vector<Rect> rects;
  for (const DialogItemEntry& entry : EntriesOf(dialog)) rects.push_back((*entry.control)->rect);
  // The host's own controls stand where the placeholders lie, which would take the clicks beside them; also when the
  // program has no items of its own.
  for (const DialogItemEntry& entry : EntriesOf(dialog).first(placeholders)) ConcealControl(entry.control);
  if (rects.size() <= placeholders) return;
  const std::span<Rect> extras = std::span(rects).subspan(placeholders);

  Rect reserved = AreaOf(std::span(rects).first(std::max<size_t>(placeholders, 1)), frame);
  MoveOutOfTheWay(extras, reserved, frame);
  const Rect own = hostArea;
  GrowHostDialogForItems(dialog, GrowHostArea(hostArea, reserved, AreaOf(extras, frame), frame), width, height);

  for (size_t index = placeholders; index < rects.size(); ++index) {
    const Rect& rect = rects[index];
    const Point place = frame.IsEmpty() ? rect.TopLeft()
                                        : PointAt(PlaceAcross(rect.left, reserved, own.left, own.right),
                                                  MappedRect(rect, frame, hostArea).top);
    RelocateControl(EntriesOf(dialog)[index].control, place.h, place.v);
  }
}

ToolboxWindow BindHostDialog(NativeWindow native, int32_t reference) {
  if (WindowFromNativeHandle(native)) return nullptr;
  OwnedObject<DialogWindowRecord> record(NewObject<DialogWindowRecord>());
  const ToolboxWindow dialog = record ? AdoptNativeWindow(native, record.Get()) : nullptr;
  if (!dialog) return nullptr;
  if (!BecomeDialog(dialog, true, nullptr)) {
    ReleaseNativeWindowRecord(dialog);
    return nullptr;
  }
  dialog->reference = reference;
  return &record.Take()->window;
}

}  // namespace

ToolboxWindow EmbedDialogInHostDialog(NativeWindow native, int16_t id, Rect* hostArea, int16_t placeholders,
                                      ControlFilter* filter, int32_t reference, int16_t* width, int16_t* height) {
  const std::optional<DialogTemplate> description = id == 0 ? std::nullopt : LoadDialogTemplate(id);
  if (!description) return BindHostDialog(native, reference);
  auto items = LoadItemTemplates(description->itemListId);
  const ToolboxWindow dialog = items ? BindHostDialog(native, reference) : nullptr;
  if (!dialog) return nullptr;

  const size_t masked = std::clamp<int>(placeholders, 0, items->size());
  for (ItemTemplate& item : std::span(*items).first(masked)) item.type = kMaskedDialogItem;
  AppendItems(dialog, *items, kKeepDialogSize + kOverlayItems);
  SetItemFilters(dialog, filter);
  LayOutItems(dialog, masked, MovedTo(description->bounds, 0, 0), *hostArea, width, height);
  return dialog;
}

void DestroyEmbeddedDialog(ToolboxWindow dialog) {
  if (!dialog) return;
  Dismantle(dialog);
  ReleaseNativeWindowRecord(dialog);
  FreeDialogRecord(dialog);
}

}  // namespace hvml::dialogs

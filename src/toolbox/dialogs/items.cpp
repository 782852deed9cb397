#include "toolbox/dialogs/items.h"

#include "core/handles.h"
#include "toolbox/dialogs/embedding.h"

namespace hvml::dialogs {
namespace {

Rect RectOfControl(ControlHandle control) { return control ? (*control)->rect : Rect{}; }

ControlTemplate UserControlAt(const Rect& rect) { return {.rect = rect, .procId = kUserItemControl}; }

ControlTemplate ResourceControlFor(const ItemTemplate& item) {
  std::optional<ControlTemplate> control = LoadControlTemplate(item.Number());
  if (!control) return UserControlAt(item.rect);
  control->rect = MovedTo(control->rect, item.rect.left, item.rect.top);
  return *control;
}

ControlTemplate ControlFor(const ItemTemplate& item) {
  const Rect rect = item.rect;
  switch (item.type) {
    case kButtonDialogItem: return {.rect = rect, .procId = kPushButtonControl, .title = item.data};
    case kCheckBoxDialogItem: return {.rect = rect, .procId = kCheckBoxControl, .title = item.data};
    case kRadioDialogItem: return {.rect = rect, .procId = kRadioButtonControl, .title = item.data};
    case kControlDialogItem: return ResourceControlFor(item);
    case kStaticTextDialogItem:
    case kRightTextDialogItem:
      return {.rect = rect,
              .maximum = item.type == kRightTextDialogItem,
              .procId = kStaticTextControl,
              .title = ExpandParamPlaceholders(item.data)};
    case kEditTextDialogItem: return {.rect = rect, .procId = kEditTextControl, .title = item.data};
    case kIconDialogItem: return {.rect = rect, .maximum = item.Number(), .procId = kIconControl};
    case kPictureDialogItem: return {.rect = rect, .maximum = item.Number(), .procId = kPictureControl};
    default: return UserControlAt(rect);
  }
}

ControlHandle MakeControlFrom(ToolboxWindow dialog, const ControlTemplate& control) {
  const PString title = PString::From(control.title);
  return MakeControl(dialog, &control.rect, &title, control.visible, control.value, control.minimum, control.maximum,
                     control.procId, 0);
}

/// An edge that is 0 leaves the items' own.
Point AnchorFor(ToolboxWindow dialog, int method) {
  if (method == kAppendItemsRight) return PointAt(dialog->port.portRect.right, 0);
  if (method == kAppendItemsBelow) return PointAt(0, dialog->port.portRect.bottom);
  return RectOfControl(ControlOf(dialog, -method)).TopLeft();
}

/// None, if one of them cannot be made.
std::vector<DialogItemEntry> MakeEntries(ToolboxWindow dialog, std::span<const ItemTemplate> items, Point anchor) {
  std::vector<DialogItemEntry> entries;
  for (ItemTemplate item : items) {
    item.rect = MovedTo(item.rect, anchor.h ? anchor.h : item.rect.left, anchor.v ? anchor.v : item.rect.top);
    const ControlHandle control = MakeControlFrom(dialog, ControlFor(item));
    if (!control) {
      for (const DialogItemEntry& made : entries) DestroyControl(made.control);
      return {};
    }
    if (!item.enabled && (*control)->procId != kUserItemControl) ChangeControlHighlight(control, kControlInactive);
    entries.push_back({item.type, item.enabled, control});
  }
  return entries;
}

void GrowToHold(ToolboxWindow dialog, std::span<const DialogItemEntry> added, int method) {
  constexpr int kMargin = 10;
  Rect area = RectOfControl(added.front().control);
  for (const DialogItemEntry& entry : added) area = Enclosing(area, RectOfControl(entry.control));

  const Rect old = dialog->port.portRect;
  Rect grown = old;
  if (method == kOverlayItems) grown = Enclosing(old, area);
  if (method == kAppendItemsRight) grown.right += area.Width() + kMargin;
  if (method == kAppendItemsBelow) grown.bottom += area.Height() + kMargin;
  if (grown != old) SizeToolboxWindow(dialog, grown.Width(), grown.Height(), true);
}

/// Answers the control that the item has from now on.
ControlHandle ReplaceItemHandle(ToolboxWindow dialog, int16_t item, const DialogItemEntry& old, int type, Handle handle,
                                const Rect& rect) {
  ControlHandle control = old.control;
  if (old.type != kUserDialogItem || type != kUserDialogItem) {
    DestroyControl(control);
    if (type != kUserDialogItem) return handle.As<ControlDescription>();
    control = MakeControlFrom(dialog, UserControlAt(rect));
  }
  if (control) control_component::SetUserRoutine((*control)->component, item, std::bit_cast<UserItemRoutine*>(handle));
  return control;
}

}  // namespace

std::span<DialogItemEntry> EntriesOf(ToolboxWindow dialog) {
  if (!IsDialog(dialog)) return {};
  DialogItemList& list = StateOf(dialog);
  return {reinterpret_cast<DialogItemEntry*>(&list + 1), static_cast<size_t>(list.lastIndex + 1)};
}

DialogItemEntry* EntryOf(ToolboxWindow dialog, int item) {
  const std::span<DialogItemEntry> entries = EntriesOf(dialog);
  return item >= 1 && item <= std::ssize(entries) ? &entries[item - 1] : nullptr;
}

ControlHandle ControlOf(ToolboxWindow dialog, int item) {
  const DialogItemEntry* entry = EntryOf(dialog, item);
  return entry ? entry->control : nullptr;
}

int16_t DialogItemOfControl(ToolboxWindow dialog, ControlHandle control) {
  const std::span<DialogItemEntry> entries = EntriesOf(dialog);
  const auto found = std::ranges::find_if(entries, [&](const auto& entry) { return entry.control == control; });
  return control && found != entries.end() ? static_cast<int16_t>(found - entries.begin() + 1) : 0;
}

void SetItemFilters(ToolboxWindow dialog, ControlFilter* filter) {
  for (const DialogItemEntry& entry : EntriesOf(dialog)) {
    if (entry.control) control_component::SetFilter((*entry.control)->component, filter);
  }
}

void AppendItems(ToolboxWindow dialog, std::span<const ItemTemplate> items, int method) {
  const bool resizes = method < kKeepDialogSize;
  if (!resizes) method -= kKeepDialogSize;

  const size_t before = EntriesOf(dialog).size();
  const size_t after = before + items.size();
  if (after > INT16_MAX) return;
  if (Failed(TryResizeHandle(AsDialog(dialog)->items, sizeof(DialogItemList) + after * sizeof(DialogItemEntry))))
    return;

  const std::vector<DialogItemEntry> added = MakeEntries(dialog, items, AnchorFor(dialog, method));
  if (added.empty()) return;
  StateOf(dialog).lastIndex = static_cast<int16_t>(after - 1);
  std::ranges::copy(added, EntriesOf(dialog).begin() + before);
  if (resizes) GrowToHold(dialog, added, method);
}

void AppendDialogItems(ToolboxWindow dialog, Handle items, int16_t method) {
  if (IsDialog(dialog)) AppendItems(dialog, ReadItemTemplates(BytesOf(items)), method);
}

int16_t CountDialogItems(ToolboxWindow dialog) { return static_cast<int16_t>(EntriesOf(dialog).size()); }

void RemoveTrailingDialogItems(ToolboxWindow dialog, int16_t count) {
  for (; count > 0 && !EntriesOf(dialog).empty(); --count) {
    const ControlHandle control = EntriesOf(dialog).back().control;
    --StateOf(dialog).lastIndex;
    DestroyControl(control);
  }
}

void ReadDialogItem(ToolboxWindow dialog, int16_t item, int16_t* type, Handle* handle, Rect* rect) {
  const DialogItemEntry* entry = EntryOf(dialog, item);
  if (!entry) return;
  if (type) *type = entry->type | (entry->enabled ? 0 : kDisabledDialogItem);
  if (handle) *handle = entry->control;
  if (rect) *rect = RectOfControl(entry->control);
}

void ChangeDialogItem(ToolboxWindow dialog, int16_t item, int16_t type, Handle handle, const Rect* rect) {
  if (!EntryOf(dialog, item)) return;
  const DialogItemEntry old = *EntryOf(dialog, item);
  const Rect place = rect ? *rect : RectOfControl(old.control);
  DialogItemEntry entry = {static_cast<int16_t>(type & (kDisabledDialogItem - 1)), !(type & kDisabledDialogItem),
                           old.control};
  if (handle != old.control) entry.control = ReplaceItemHandle(dialog, item, old, entry.type, handle, place);
  *EntryOf(dialog, item) = entry;

  if (entry.type != kUserDialogItem)
    ChangeControlHighlight(entry.control, entry.enabled ? kControlActive : kControlInactive);
  if (place == RectOfControl(entry.control)) return;
  RelocateControl(entry.control, place.left, place.top);
  ResizeControl(entry.control, place.Width(), place.Height());
}

int16_t FindItemIndexAtPoint(ToolboxWindow dialog, Point point) {
  const std::span<DialogItemEntry> entries = EntriesOf(dialog);
  const auto found =
      std::ranges::find_if(entries, [&](const auto& entry) { return Contains(RectOfControl(entry.control), point); });
  return found == entries.end() ? -1 : static_cast<int16_t>(found - entries.begin());
}

}  // namespace hvml::dialogs

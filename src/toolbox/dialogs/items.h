// A dialog's items and their text.
#pragma once

#include "support/geometry.h"
#include "toolbox/dialogs/dialogs.h"

namespace hvml::dialogs {

constexpr Rect MovedTo(const Rect& rect, int left, int top) { return Offset(rect, left - rect.left, top - rect.top); }

/// None for a window that is no dialog. They move when items are added.
std::span<DialogItemEntry> EntriesOf(ToolboxWindow dialog);
/// Both null for an item that is not there.
DialogItemEntry* EntryOf(ToolboxWindow dialog, int item);
ControlHandle ControlOf(ToolboxWindow dialog, int item);
/// Gives it to every item whose control keeps one.
void SetItemFilters(ToolboxWindow dialog, ControlFilter* filter);

/// Adds all of them or none.
void AppendItems(ToolboxWindow dialog, std::span<const ItemTemplate> items, int method);

void AppendDialogItems(ToolboxWindow dialog, Handle items, int16_t method);
int16_t CountDialogItems(ToolboxWindow dialog);
void RemoveTrailingDialogItems(ToolboxWindow dialog, int16_t count);
void ReadDialogItem(ToolboxWindow dialog, int16_t item, int16_t* type, Handle* handle, Rect* rect);
void ChangeDialogItem(ToolboxWindow dialog, int16_t item, int16_t type, Handle handle, const Rect* rect);
int16_t FindItemIndexAtPoint(ToolboxWindow dialog, Point point);

void StoreParamTexts(const PString* text0, const PString* text1, const PString* text2, const PString* text3);
std::string ExpandParamPlaceholders(std::string text);
void SelectEditItemRange(ToolboxWindow dialog, int16_t item, int16_t start, int16_t end);
void ReadDialogItemText(Handle item, PString* text);
void ChangeDialogItemText(Handle item, const PString* text);
void ChangeDialogItemTextC(Handle item, const char* text);

}  // namespace hvml::dialogs

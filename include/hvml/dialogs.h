// The dialog manager. A dialog is a toolbox window whose items are controls. docs/formats.md gives the layouts of the
// 'DLOG' and 'DITL' resources that dialogs are made from.
//
// Items count from 1. A call does nothing for an item that is not there.
#pragma once

#include "hvml/controls.h"

namespace hvml {

enum DialogItemType : int16_t {
  kUserDialogItem = 0,  ///< Drawn by a routine of the program's. So is any type that is not named here.
  kButtonDialogItem = 4,
  kCheckBoxDialogItem = 5,
  kRadioDialogItem = 6,
  kControlDialogItem = 7,  ///< From a 'CNTL' resource.
  kStaticTextDialogItem = 8,
  kRightTextDialogItem = 9,
  kEditTextDialogItem = 16,
  kIconDialogItem = 32,
  kPictureDialogItem = 64,
  kMaskedDialogItem = 127,
};
/// Added to the type of an item that reports no hits.
inline constexpr int16_t kDisabledDialogItem = 0x80;

/// Where AppendDialogItems puts the items. The negative of an item's number aligns them with that item.
enum AppendMethod : int16_t {
  kOverlayItems = 0,
  kAppendItemsRight = 1,
  kAppendItemsBelow = 2,
  kKeepDialogSize = 1000,  ///< Added to one of the three.
};

/// True if it has dealt with the event; the item that it stores is then the hit, and an item other than 0 ends the
/// modal loop. Given a null event, it ends the modal loop by storing an item, whatever it answers.
using DialogFilter = Flag(ToolboxWindow dialog, InputEvent* event, int16_t* item);
/// Hears of hits and updates while the dialog is not modal.
using DialogEventRoutine = void(InputEvent* event, ToolboxWindow dialog, int16_t item);

#pragma pack(push, 2)

struct DialogItemEntry {
  int16_t type;
  int16_t enabled;
  ControlHandle control;
};

/// A DialogItemEntry for each item follows.
struct DialogItemList {
  int16_t lastIndex;
  int16_t ownsRecord;
  int16_t inModalLoop;
  NativeWindow owner;
  DialogFilter* filter;
  ControlHandle hitControl;
  int16_t hitItem;
  EventKind hitKind;  ///< kNullEvent while no hit waits.
};
static_assert(OnTarget(sizeof(DialogItemList) == 22 && sizeof(DialogItemEntry) == 8));

/// The record of a window of kDialogWindowKind. Item numbers start at 1; 0 is none.
struct DialogWindowRecord {
  ToolboxWindowRecord window;
  DialogItemList** items;
  int16_t focusedEditIndex;  ///< From 0; -1 for none. Brought up to date before each call of a filter.
  int16_t cancelItem;
  int16_t defaultItem;
};

#pragma pack(pop)

inline DialogWindowRecord* AsDialog(ToolboxWindow window) { return reinterpret_cast<DialogWindowRecord*>(window); }

// Making dialogs. Wherever `storage` is null the library allocates the record. Null on failure.
//
// A new dialog has no current edit field: none of its items has the focus, focusedEditIndex is -1, and keys typed into
// it reach its window (and a filter, as events) but no field, until the host gives a field the focus with
// SelectEditItemRange, say (dialog, item, 0, 0) before running it. Return still presses the default item.

/// `items` is a 'DITL' in the host's byte order, and stays the caller's. `behind` is not used; `reference` becomes the
/// window's reference value.
using DialogMaker = ToolboxWindow(void* storage, const Rect* bounds, const PString* title, bool visible,
                                  int16_t definition, ToolboxWindow behind, bool closeBox, int32_t reference,
                                  Handle items);
/// Null without `bounds`. The title may be a literal.
inline constexpr Call<12, 3, DialogMaker> MakeDialogWindow;
/// The same as MakeDialogWindow.
inline constexpr Call<12, 45, DialogMaker> MakeDialogWindowVariant;
/// From the 'DLOG' resource of this id, whose reference value the window keeps.
inline constexpr Call<12, 4, ToolboxWindow(int16_t id, void* storage, ToolboxWindow behind)> MakeDialogFromTemplate;
/// Leaves the record and its item list. Enables the windows that running the dialog has disabled.
inline constexpr Call<12, 6, void(ToolboxWindow dialog)> CloseDialogWindow;
/// Closes the dialog and frees those two, if the library allocated the record.
inline constexpr Call<12, 7, void(ToolboxWindow dialog)> DestroyDialogWindow;

// Items.

/// Adds the items of a 'DITL' in the host's byte order, offset to the dialog's right, below it, or, for
/// `method` -N, to item N's corner. Ignored for a window that is no dialog.
inline constexpr Call<12, 33, void(ToolboxWindow dialog, Handle items, int16_t method)> AppendDialogItems;
/// How many items the dialog has.
inline constexpr Call<12, 34, int16_t(ToolboxWindow dialog)> CountDialogItems;
/// Destroys the last `count` items.
inline constexpr Call<12, 35, void(ToolboxWindow dialog, int16_t count)> RemoveTrailingDialogItems;
/// The handle is the item's control, and the rectangle the control's: a push button is at least 25 pixels high and an
/// edit text 20, a shorter one grown about its middle. Any output may be null.
inline constexpr Call<12, 24, void(ToolboxWindow dialog, int16_t item, int16_t* type, Handle* handle, Rect* rect)>
    ReadDialogItem;
/// A handle other than the item's control replaces it or, for a user item, is its UserItemRoutine.
inline constexpr Call<12, 25, void(ToolboxWindow dialog, int16_t item, int16_t type, Handle handle, const Rect* rect)>
    ChangeDialogItem;
/// Hides the item's control, as ConcealControl does.
inline constexpr Call<12, 13, void(ToolboxWindow dialog, int16_t item)> ConcealDialogItem;
/// Shows the item's control, as RevealControl does.
inline constexpr Call<12, 14, void(ToolboxWindow dialog, int16_t item)> RevealDialogItem;
/// From 0; -1 for none.
inline constexpr Call<12, 15, int16_t(ToolboxWindow dialog, Point point)> FindItemIndexAtPoint;
/// Draws every item.
inline constexpr Call<12, 11, void(ToolboxWindow dialog)> PaintDialog;
/// Draws the items whose rectangles meet the region's bounds.
inline constexpr Call<12, 12, void(ToolboxWindow dialog, RegionHandle region)> PaintDialogItemsInRegion;

inline Handle DialogItemHandle(ToolboxWindow dialog, int16_t item) {
  Handle handle = nullptr;
  ReadDialogItem(dialog, item, nullptr, &handle, nullptr);
  return handle;
}
inline ControlHandle DialogItemControl(ToolboxWindow dialog, int16_t item) {
  return DialogItemHandle(dialog, item).As<ControlDescription>();
}

// Text. A string may be a literal (see strings.h).

/// These replace the first "^0" to "^3" in each static text that is made from now on.
inline constexpr Call<12, 26,
                      void(const PString* text0, const PString* text1, const PString* text2, const PString* text3)>
    StoreParamTexts;
/// Selects the characters from `start` to `end` of an edit item, and gives it the focus; ignored for another kind of
/// item.
inline constexpr Call<12, 27, void(ToolboxWindow dialog, int16_t item, int16_t start, int16_t end)> SelectEditItemRange;
/// The text of the item's control; empty for a null item.
inline constexpr Call<12, 28, void(Handle item, PString* text)> ReadDialogItemText;
/// Replaces the item's text. Null text is ignored.
inline constexpr Call<12, 29, void(Handle item, const PString* text)> ChangeDialogItemText;
/// The same with a C string.
inline constexpr Call<12, 46, void(Handle item, const char* text)> ChangeDialogItemTextC;

// Running dialogs.

/// Waits for a hit of an enabled item, and answers it. An edit field is hit at every change to its text, so a host
/// calls this in a loop until an item that ends the dialog. Tab moves between edit fields only if there is a filter. A
/// filter that closes or destroys the dialog ends the wait, with the item that it names or -1, also when it is called
/// for a key typed into a field.
inline constexpr Call<12, 8, void(DialogFilter* filter, int16_t* item)> RunFrontDialogModally;
/// The items that Return and the cancel keys press.
inline constexpr Call<12, 38, Error(ToolboxWindow dialog, int16_t item)> MarkDefaultDialogItem;
/// Ignored for an item that the dialog does not have.
inline constexpr Call<12, 39, Error(ToolboxWindow dialog, int16_t item)> MarkCancelDialogItem;
/// Does nothing and answers kNone.
inline constexpr Call<12, 40, Error(ToolboxWindow dialog, bool)> IgnoreDialogOptionFlag;
/// Answers updates, and always false.
inline constexpr Call<12, 36, DialogFilter> StandardDialogFilter;
/// Stores a routine that runs StandardDialogFilter, for a host that wants to call it itself.
inline constexpr Call<12, 37, Error(DialogFilter** filter)> FetchStandardDialogFilter;

/// The routine that sees the dialog's events; ignored for a dialog that the library did not make.
inline constexpr Call<12, 47, void(ToolboxWindow dialog, DialogEventRoutine* routine)> StoreDialogEventRoutine;
/// Whether the front window is a dialog and the event is its: its own update or activation, a click in its content, or
/// any other input (button up, keys); never another window's update or activation, nor a null event.
inline constexpr Call<12, 9, bool(const InputEvent* event)> IsEventForFrontDialog;
/// Answers updates. True, with item 0, only for a click in some window.
inline constexpr Call<12, 10, bool(const InputEvent* event, ToolboxWindow* dialog, int16_t* item)> HandleDialogEvent;

// Alerts, from 'ALRT' resources. They answer the item that was hit, or 0 if a resource is missing.
inline constexpr Call<12, 20, int16_t(int16_t id, DialogFilter* filter)> RunPlainAlert;
/// The same with the stop icon.
inline constexpr Call<12, 21, int16_t(int16_t id, DialogFilter* filter)> RunErrorAlert;
/// The same with the note icon.
inline constexpr Call<12, 22, int16_t(int16_t id, DialogFilter* filter)> RunInfoAlert;
/// The same with the caution icon.
inline constexpr Call<12, 23, int16_t(int16_t id, DialogFilter* filter)> RunWarningAlert;
/// How many times in a row the last alert has been repeated.
inline constexpr Call<12, 30, int16_t()> ReadAlertStage;

/// Whether the event is a key-down of Escape, or of "." with the command modifier (Ctrl, in an event translated from a
/// message). Delete, which carries the character of Escape, is none.
inline constexpr Call<12, 48, bool(const InputEvent* event)> IsCancelKeyEvent;
/// Takes key-down events from the queue until one is a cancel key, which it copies to `event` if that is given.
inline constexpr Call<12, 49, bool(InputEvent* event)> FindQueuedCancelKey;

/// The same two calls, among the system utilities.
inline constexpr Call<23, 40, bool(const InputEvent* event)> CancelKeyEventEntry;
/// The same as FindQueuedCancelKey.
inline constexpr Call<23, 41, bool(InputEvent* event)> FindQueuedCancelKeyEntry;

}  // namespace hvml

// The list manager, and the interface of the component that shows its lists as Win32 list boxes.
//
// A cell outside a list's data bounds is ignored. A list holds at most 32,767 cells and as many bytes; a call that
// would exceed either changes nothing.
//
// In a list with several columns, a plain click selects the cell under it alone. The arrows, Home, End and the page
// keys move the selection from the cell last clicked or selected: up and down in its column, left and right along its
// row. With Shift, in a list that may select several cells, they select the range from where the last plain move was.
#pragma once

#include "hvml/component_call.h"
#include "hvml/window_manager.h"

namespace hvml {

/// The row is `v`, the column `h`.
using Cell = Point;

enum ListSelectionFlags : uint8_t {
  kListSkipsEmptyCells = 0x02,
  kListClickToggles = 0x08,
  kListSelectsOneCell = 0x80,
};

enum ListFlags : uint8_t {
  kListScrollsAcross = 0x01,
  kListScrollsDown = 0x02,
  kListHasPartialColumn = 0x04,
  kListDrawingOff = 0x08,
  kListHasPartialRow = 0x10,
  kListHasGrowBox = 0x20,
};

/// Any other definition id gives a list of texts.
inline constexpr int16_t kIconListDefinition = 19;
inline constexpr uint16_t kCellSelectedBit = 0x8000;

struct ListDescription;
using ListHandle = ListDescription**;

enum ListMessage : int16_t { kInitListMessage = 0, kDrawCellMessage = 1 };
using ListDefinition = void(int16_t message, bool selected, const Rect* rect, Cell cell, int16_t offset, int16_t length,
                            ListHandle list);

enum ListNotice : FourCc {
  /// The parameter is a uint16_t; storing 0 there makes the click a plain one, which selects one cell.
  kListBeforeClick = "pclk"_cc,
  kListClicked = "clik"_cc,
  kListDoubleClicked = "dblc"_cc,
};
using ListClientRoutine = void(ListHandle list, FourCc notice, void* parameter);

#pragma pack(push, 2)

/// Behind this comes, row by row, a uint16_t for each cell and one for the end: where its bytes start in `cells`, with
/// kCellSelectedBit.
struct ListDescription {
  Rect view;
  ToolboxWindow owner;
  Point indent;
  Point cellSize;
  Rect visibleCells;
  uint32_t hasVerticalScrollBar;
  uint32_t hasHorizontalScrollBar;
  uint8_t selectionFlags;
  Flag active;
  uint8_t reserved39;
  uint8_t flags;
  uint32_t reserved40[4];
  Cell lastClickedCell;
  int32_t reference;
  ListDefinition* definition;  ///< While it draws a cell, it finds the row's DRAWITEMSTRUCT here instead.
  Handle userHandle;
  Rect dataBounds;
  Handle cells;
  uint16_t offsetBytes;  ///< Twice the number of cells.
};
static_assert(OnTarget(sizeof(ListDescription) == 86 && offsetof(ListDescription, dataBounds) == 72));

/// The start of a cell of an icon list. A length-prefixed name follows.
struct IconCellHeader {
  Handle image;  ///< 32 by 32 pixels of one bit.
  uint8_t reserved[6];
};
static_assert(OnTarget(sizeof(IconCellHeader) == 10));

#pragma pack(pop)

/// A cell's height or width may be 0, for the default. Null on failure.
inline constexpr Call<19, 1,
                      ListHandle(const Rect* view, const Rect* dataBounds, Point cellSize, int16_t definitionId,
                                 ToolboxWindow owner, bool draw, bool growBox, bool scrollsAcross, bool scrollsDown)>
    CreateList;
/// Destroys the list box and frees the record and its cells. kNullHandle for null.
inline constexpr Call<19, 2, Error(ListHandle list)> DisposeList;
/// The routine that the list box asks about its cells; ignored for a list that the library did not make.
inline constexpr Call<19, 28, void(ListClientRoutine* routine, ListHandle list)> StoreListPrivateValue;
/// Draws the list's cells with `routine` from now on, and sends it the initialising message; null for the list box's
/// own drawing.
inline constexpr Call<19, 29, void(ListDefinition* routine, ListHandle list)> ReplaceListDefinition;

// Rows and cells.

/// Answers the first new row, which is at the end unless `row` exists; -1 on failure.
inline constexpr Call<19, 4, int16_t(int16_t count, int16_t row, ListHandle list)> InsertListRows;
/// A count of 0 removes them all. A view that lay past the rows that are left moves back to the last of them.
inline constexpr Call<19, 6, void(int16_t count, int16_t row, ListHandle list)> RemoveListRows;
/// Replaces the cell's bytes and redraws it; ignored for a negative length or a cell that is not there.
inline constexpr Call<19, 23, void(const void* data, int16_t length, Cell cell, ListHandle list)> ReplaceCellData;
/// Adds the bytes at the end of the cell's, and redraws its row.
inline constexpr Call<19, 19, void(const void* data, int16_t length, Cell cell, ListHandle list)> AppendCellData;
/// Empties the cell.
inline constexpr Call<19, 20, void(Cell cell, ListHandle list)> ClearCellData;
/// `length` gives the buffer's size and receives the number of bytes copied.
inline constexpr Call<19, 21, void(void* buffer, int16_t* length, Cell cell, ListHandle list)> CopyCellData;
/// Both -1 for a cell that is not there.
inline constexpr Call<19, 26, void(int16_t* offset, int16_t* length, Cell cell, ListHandle list)> LocateCellData;
/// Moves to the next cell across or down, wrapping to the next row when both are asked for; false when that leaves the
/// list.
inline constexpr Call<19, 9, bool(bool across, bool down, Cell* cell, ListHandle list)> StepToNextCell;

// The selection.

/// Whether the cell is selected or, with `next`, any from it on, which is then stored.
inline constexpr Call<19, 7, bool(bool next, Cell* cell, ListHandle list)> FindSelectedCell;
/// The list box shows the change at once, without scrolling, and keeps it when the user's next click adds to the
/// selection.
inline constexpr Call<19, 24, void(bool select, Cell cell, ListHandle list)> ChangeCellSelection;
/// The cell that was last clicked; (-1, -1) for a null list.
inline constexpr Call<19, 8, Cell(ListHandle list)> ReadLastClickedCell;

// The view.
inline constexpr Call<19, 12, void(bool draw, ListHandle list)> ChangeListDrawing;
/// Ignored while drawing is off.
inline constexpr Call<19, 16, void(bool active, ListHandle list)> ChangeListActive;
/// Moves the cells in view within the list, and the list box with them.
inline constexpr Call<19, 13, void(int16_t columns, int16_t rows, ListHandle list)> ScrollListBy;
/// Scrolls until the first selected cell is visible.
inline constexpr Call<19, 14, void(ListHandle list)> ScrollSelectionIntoView;

// Calls that have no work, since the list box draws and tracks by itself.
inline constexpr Call<19, 15, void(RegionHandle region, ListHandle list)> RedrawListInRegion;
/// Does nothing and answers false.
inline constexpr Call<19, 18, bool(Point point, uint16_t modifiers, ListHandle list)> HandleListClick;
/// Does nothing.
inline constexpr Call<19, 25, void(Cell cell, ListHandle list)> RedrawOneCell;
/// Does nothing.
inline constexpr Call<19, 27, void(Word, Word)> ListSelector27NoOp;

/// Both the type and the subtype.
inline constexpr FourCc kListComponentType = "list"_cc;

/// What the list component serves. Rows and cells are the list's own, counted as its data bounds are.
namespace list_component {

/// Makes the Win32 list box for the record's view.
inline constexpr ComponentCall<1, Error(ListHandle list)> CreateListBox;
/// Destroys the list box's windows.
inline constexpr ComponentCall<2, Error(ListHandle list)> DisposeListBox;
/// Inserts rows in front of `row`, or at the end when it does not exist.
inline constexpr ComponentCall<3, Error(int16_t count, int16_t row, ListHandle list)> InsertRows;
/// Deletes rows from `row` on.
inline constexpr ComponentCall<4, Error(int16_t count, int16_t row, ListHandle list)> DeleteRows;
/// Turns the list box's drawing on or off.
inline constexpr ComponentCall<5, Error(bool draw, ListHandle list)> SetDrawing;
/// Scrolls so that the record's first visible row is at the top, and draws cells with columns again.
inline constexpr ComponentCall<6, Error(ListHandle list)> ScrollToTop;
/// Enables or disables the list box.
inline constexpr ComponentCall<7, Error(bool enable, ListHandle list)> Enable;
/// A cell's data were set; the list box redraws its row.
inline constexpr ComponentCall<8, Error(const void* data, int16_t length, Cell cell, ListHandle list)> CellDataSet;
/// A cell changed; the list box redraws its row.
inline constexpr ComponentCall<9, Error(Cell cell, ListHandle list)> CellChanged;
/// A cell's data were replaced; the list box redraws its row.
inline constexpr ComponentCall<10, Error(const void* data, int16_t length, Cell cell, ListHandle list)>
    CellDataReplaced;
/// Selects or deselects a row, keeping the rows in view. A row that is not there is ignored.
inline constexpr ComponentCall<11, Error(bool select, int16_t row)> SelectRow;
/// Draws the row again at once.
inline constexpr ComponentCall<12, Error(int16_t row)> RedrawRow;
/// The cells that the list box shows: its rows, and the columns from the record's first in view as far as it is wide.
inline constexpr ComponentCall<13, Error(Rect* cells)> ReadVisibleRange;

}  // namespace list_component
}  // namespace hvml

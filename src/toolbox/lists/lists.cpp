/*
 * Keeps each list in a record behind a handle, its cells in a second handle, and shows it through
 * a list box component. What the record has no place for, the component instance and the client
 * routine, is held in a map keyed by the list handle, from creation to disposal. Changes to rows
 * and cells go into the cells first and are then passed to the list box. Scrolling runs the other
 * way round at its end: the record asks for a position, the list box takes it, and the record is
 * set to what the list box reports.
 */
#include "toolbox/lists/lists.h"

#include <map>

#include "core/handles.h"
#include "hvml/components.h"
#include "toolbox/lists/cells.h"

namespace hvml::lists {
namespace {

namespace component = list_component;

struct ListPrivateRecord {
  ComponentInstance box = ComponentId::kNone;
  ListClientRoutine* client = nullptr;
};

std::map<ListHandle, ListPrivateRecord> gLists;

// Looks up without adding an entry, as `operator[]` would. An unknown handle gives the default
// record: no component and no client routine.
ListPrivateRecord PrivateOf(ListHandle list) {
  const auto found = gLists.find(list);
  return found == gLists.end() ? ListPrivateRecord{} : found->second;
}

ComponentInstance BoxOf(ListHandle list) { return PrivateOf(list).box; }

// The null test must come first, because `Cells` is built from the list.
bool HasCell(ListHandle list, Cell cell) { return list && Cells(list).Has(cell); }

void SetFlag(ListDescription& list, ListFlags flag, bool on) {
  list.flags = on ? list.flags | flag : list.flags & ~flag;
}

// A wanted size of zero means the default: 18 high, and as wide as the view divided by the
// columns. A view 200 wide and 100 high with one column gets cells of 200 by 18. Both sizes are
// kept at 1 or more, since they are divisors below.
void SetCellSize(ListDescription& list, Point wanted) {
  constexpr int kDefaultHeight = 18;
  const int height = std::max(wanted.v ? wanted.v : kDefaultHeight, 1);
  const int width = std::max(wanted.h ? wanted.h : list.view.Width() / std::max(list.dataBounds.Width(), 1), 1);
  list.cellSize = PointAt(width, height);

  // Rounds up, so that a cell cut off by the edge counts as visible: 100 high at 18 a row gives
  // 117 / 18 = 6 rows. The remainder of 10 then sets the partial row flag.
  const Rect inView = RectOfSize((list.view.Width() + width - 1) / width, (list.view.Height() + height - 1) / height);
  list.visibleCells = Offset(inView, list.dataBounds.left, list.dataBounds.top);
  SetFlag(list, kListHasPartialRow, list.view.Height() % height != 0);
  SetFlag(list, kListHasPartialColumn, list.view.Width() % width != 0);
}

/// As the list box shows them, which the user may have scrolled.
Rect VisibleCellsOf(ListHandle list) {
  // The record's own range goes in first, and stands if the list box writes nothing.
  Rect visible = (*list)->visibleCells;
  component::ReadVisibleRange(BoxOf(list), &visible);
  return visible;
}

int RowsInView(const ListDescription& list) {
  const int height = std::max<int>(list.cellSize.v, 1);
  return (list.view.Height() + height - 1) / height;
}

/// Once rows have gone, the view may lie past the last that is left, and show nothing.
void KeepViewInRows(ListHandle list) {
  const Rect bounds = (*list)->dataBounds;
  const Rect visible = VisibleCellsOf(list);
  // A partial row adds one place, so that the last row can be shown whole above it. With rows 0 to
  // 9 and 6 places in view, the last being partial, the top may be at most 10 + 1 - 6 = 5. With
  // only 3 rows this gives -2, which the next line raises to the first row.
  const int lastTop = bounds.bottom + bool((*list)->flags & kListHasPartialRow) - RowsInView(**list);
  const int top = std::max<int>(std::min<int>(visible.top, lastTop), bounds.top);
  // The record may differ from the list box, so both must already have the right top row before
  // the work is skipped.
  if (top == visible.top && top == (*list)->visibleCells.top) return;
  (*list)->visibleCells = Offset(visible, 0, top - visible.top);
  component::ScrollToTop(BoxOf(list), list);
  (*list)->visibleCells = VisibleCellsOf(list);
}

void RemoveAllRows(ListHandle list) {
  // A copy from before the removal, because the list box is told the old number of rows after the
  // cells have gone.
  const Rect bounds = (*list)->dataBounds;
  const Rect visible = VisibleCellsOf(list);
  (*list)->visibleCells = Offset(visible, bounds.left - visible.left, bounds.top - visible.top);
  if (bounds.Height() == 0) return;
  Cells(list).RemoveRows(bounds.top, bounds.Height());
  component::DeleteRows(BoxOf(list), bounds.Height(), bounds.top, list);
  // The list box keeps its top row even when it has no rows left, and would show later ones from there.
  component::ScrollToTop(BoxOf(list), list);
}

// Null data gives an empty view whatever the length. The length must not be negative, as it would
// turn into a huge size; the callers test that.
ByteView ViewOf(const void* data, int16_t length) {
  return {static_cast<const uint8_t*>(data), data ? static_cast<size_t>(length) : 0};
}

}  // namespace

void StopListManager() { gLists.clear(); }

ListHandle CreateList(const Rect* view, const Rect* dataBounds, Point cellSize, int16_t definitionId,
                      ToolboxWindow owner, bool draw, bool growBox, bool scrollsAcross, bool scrollsDown) {
  // Counted in 64 bits, so that the product cannot overflow before it is compared with the limit.
  const int64_t count = int64_t{dataBounds->Width()} * dataBounds->Height();
  if (dataBounds->Width() < 0 || dataBounds->Height() < 0 || count > kMaxCells) return nullptr;
  // Both handles stay owned until both are known to exist, so a failure of one does not leave the
  // other behind.
  OwnedHandle record(AllocateClearedHandle(Cells::RecordBytes(count)));
  OwnedHandle cells(AllocateHandle(0));
  if (!record || !cells) return nullptr;

  const ListHandle list = record.Take().As<ListDescription>();
  **list = {.view = *view,
            .owner = owner,
            .hasVerticalScrollBar = scrollsDown,
            .hasHorizontalScrollBar = scrollsAcross,
            .active = true,
            .lastClickedCell = {-1, -1},
            .definition = definitionId == kIconListDefinition ? IconDefinition : TextDefinition,
            .dataBounds = *dataBounds,
            .cells = cells.Take(),
            .offsetBytes = static_cast<uint16_t>(count * sizeof(uint16_t))};
  // Works from the view and the bounds, so the record must be filled in before.
  SetCellSize(**list, cellSize);
  SetFlag(**list, kListDrawingOff, !draw);
  SetFlag(**list, kListHasGrowBox, growBox);
  SetFlag(**list, kListScrollsAcross, scrollsAcross);
  SetFlag(**list, kListScrollsDown, scrollsDown);

  // The entry must be there before the list box is created, because `BoxOf` finds the component
  // through it.
  gLists[list] = {.box = OpenFirstWorkingComponentOrZero(kListComponentType, kListComponentType)};
  component::CreateListBox(BoxOf(list), list);
  return list;
}

Error DisposeList(ListHandle list) {
  if (!list) return Error::kNullHandle;
  // The order matters: the list box is disposed of while its entry and the record still exist, and
  // the cells are released before the record that holds their handle.
  component::DisposeListBox(BoxOf(list), list);
  CloseInstance(BoxOf(list));
  gLists.erase(list);
  ReleaseHandle((*list)->cells);
  ReleaseHandle(list);
  return GetMemoryError();
}

void StoreListPrivateValue(ListClientRoutine* routine, ListHandle list) {
  // Without the test, an unknown handle would get an entry of its own.
  if (gLists.contains(list)) gLists[list].client = routine;
}

// The routine is stored before it gets its first message, so it finds itself in the record. Null
// is stored too, but nothing is called.
void ReplaceListDefinition(ListDefinition* routine, ListHandle list) {
  if (!list) return;
  (*list)->definition = routine;
  if (routine) routine(kInitListMessage, false, nullptr, {}, 0, 0, list);
}

void NotifyClient(ListHandle list, ListNotice notice, void* parameter) {
  // The routine is copied out of the map before the call, and nothing of the list is touched
  // afterwards, since the routine may dispose of it.
  if (ListClientRoutine* const client = PrivateOf(list).client) client(list, notice, parameter);
}

int16_t InsertListRows(int16_t count, int16_t row, ListHandle list) {
  if (!list || count < 0) return -1;
  const Cells cells(list);
  // A row that the list does not have means the end: with rows 0 to 4, row 9 becomes 5. The caller
  // gets the row that was really used, or -1 when nothing was inserted.
  if (!cells.HasRow(row)) row = cells.Bounds().bottom;
  if (!cells.InsertRows(row, count)) return -1;
  component::InsertRows(BoxOf(list), count, row, list);
  return row;
}

void RemoveListRows(int16_t count, int16_t row, ListHandle list) {
  if (!list) return;
  const Cells cells(list);
  const Rect bounds = cells.Bounds();
  // A count of zero removes all rows, whatever `row` is.
  if (count == 0 || (row == bounds.top && count >= bounds.Height())) return RemoveAllRows(list);
  if (count < 0 || !cells.HasRow(row)) return;

  // Cuts the count at the last row: from row 7 of 10, a count of 5 becomes 3.
  count = static_cast<int16_t>(std::min<int>(count, bounds.bottom - row));
  cells.RemoveRows(row, count);
  component::DeleteRows(BoxOf(list), count, row, list);
  KeepViewInRows(list);
}

void ReplaceCellData(const void* data, int16_t length, Cell cell, ListHandle list) {
  if (length < 0 || !HasCell(list, cell) || !Cells(list).Write(cell, 0, ViewOf(data, length))) return;
  component::CellDataReplaced(BoxOf(list), data, length, cell, list);
}

void AppendCellData(const void* data, int16_t length, Cell cell, ListHandle list) {
  const Cells cells(list);
  // Writes at the cell's present end. The list box is only told that the cell changed, because
  // `data` holds just the added part.
  if (length > 0 && HasCell(list, cell) && cells.Write(cell, cells.LengthOf(cell), ViewOf(data, length)))
    component::CellChanged(BoxOf(list), cell, list);
}

// `length` brings the room in the buffer and takes back the bytes copied. For a cell of 12 bytes,
// 5 stays 5, 20 becomes 12, and a negative length becomes 0.
void CopyCellData(void* buffer, int16_t* length, Cell cell, ListHandle list) {
  const Cells cells(list);
  *length = HasCell(list, cell) ? std::clamp<int16_t>(*length, 0, cells.LengthOf(cell)) : 0;
  if (*length > 0) MoveBytes((*list)->cells.Data() + cells.StartOf(cell), buffer, *length);
}

void LocateCellData(int16_t* offset, int16_t* length, Cell cell, ListHandle list) {
  const bool exists = HasCell(list, cell);
  *offset = exists ? Cells(list).StartOf(cell) : -1;
  *length = exists ? Cells(list).LengthOf(cell) : -1;
}

bool StepToNextCell(bool across, bool down, Cell* cell, ListHandle list) {
  if (!HasCell(list, *cell) || (!across && !down)) return false;
  const Rect bounds = (*list)->dataBounds;
  // Wrapping needs both directions. With 3 columns and 2 rows, column 2 of row 0 leads to column 0
  // of row 1. From column 2 of row 1 the cell moves to column 3, outside the list, and the result
  // is false; the cell is changed even then.
  const bool wraps = across && down && cell->h + 1 == bounds.right && cell->v + 1 < bounds.bottom;
  *cell = wraps ? PointAt(bounds.left, cell->v + 1) : *cell + PointAt(across, !across);
  return Contains(bounds, *cell);
}

// Without `next`, only the given cell is tested. With it, the cell is changed only when a selected
// one is found.
bool FindSelectedCell(bool next, Cell* cell, ListHandle list) {
  if (!HasCell(list, *cell)) return false;
  if (!next) return Cells(list).IsSelected(*cell);
  const std::optional<Cell> found = Cells(list).SelectedFrom(*cell);
  if (found) *cell = *found;
  return found.has_value();
}

void ChangeCellSelection(bool select, Cell cell, ListHandle list) {
  if (!HasCell(list, cell)) return;
  const Cells cells(list);
  // This holds for deselecting as well: an empty cell keeps the state it has.
  if (((*list)->selectionFlags & kListSkipsEmptyCells) && cells.LengthOf(cell) == 0) return;
  cells.Select(cell, select);
  // The list box selects rows, which a list with columns does not use: its cells show their own bits.
  if (cells.Bounds().Width() > 1) {
    component::RedrawRow(BoxOf(list), cell.v);
  } else {
    component::SelectRow(BoxOf(list), select, cell.v);
  }
}

void ChangeListDrawing(bool draw, ListHandle list) {
  if (!list) return;
  SetFlag(**list, kListDrawingOff, !draw);
  component::SetDrawing(BoxOf(list), draw, list);
}

void ChangeListActive(bool active, ListHandle list) {
  // While drawing is off, the active state stays as it was.
  if (list && !((*list)->flags & kListDrawingOff)) (*list)->active = active;
}

void ScrollListBy(int16_t columns, int16_t rows, ListHandle list) {
  if (!list || (columns == 0 && rows == 0)) return;
  const Rect visible = VisibleCellsOf(list);
  const Rect bounds = (*list)->dataBounds;
  const int lastLeft = bounds.right - WholeColumnsInView(**list);
  const int bottom = bounds.bottom + bool((*list)->flags & kListHasPartialRow);
  // The lower limit is applied last, so a list narrower than its view stays at its first column.
  // With 10 columns, 4 of them whole in view and column 5 leftmost, a request for 3 gives 1.
  const int across = std::max(std::min<int>(columns, lastLeft - visible.left), bounds.left - visible.left);
  const int down = std::max(std::min<int>(rows, bottom - visible.bottom), bounds.top - visible.top);
  if (across == 0 && down == 0) return;
  (*list)->visibleCells = Offset(visible, across, down);
  component::ScrollToTop(BoxOf(list), list);
  // The list box may stop short of the record at the last rows.
  (*list)->visibleCells = VisibleCellsOf(list);
}

// Rounds down, unlike `RowsInView`: 100 wide with cells of 30 gives 3.
int WholeColumnsInView(const ListDescription& list) {
  return std::max<int>(list.view.Width() / std::max<int>(list.cellSize.h, 1), 1);
}

void ScrollSelectionIntoView(ListHandle list) {
  if (!list) return;
  const std::optional<Cell> selected = Cells(list).SelectedFrom((*list)->dataBounds.TopLeft());
  const Rect visible = VisibleCellsOf(list);
  // The rectangle reaches one row and one column past the visible cells, so a selection just
  // beyond the edge does not scroll.
  if (!selected || Contains(RectOf(visible.top, visible.left, visible.bottom + 1, visible.right + 1), *selected))
    return;
  // Aims to bring the selected cell to the top left; `ScrollListBy` shortens the way at the ends
  // of the list.
  const Point distance = *selected - visible.TopLeft();
  ScrollListBy(distance.h, distance.v, list);
  component::ScrollToTop(BoxOf(list), list);
}

}  // namespace hvml::lists

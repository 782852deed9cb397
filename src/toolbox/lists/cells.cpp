/*
 * Edits a list's cells in place, across two resizable blocks: the record, which is followed by a
 * table of entries, and the handle that holds the cells' bytes end to end. An entry is a cell's
 * start offset plus a selection bit, and one closing entry marks the end of the last cell. Write
 * and RemoveRows move bytes through Splice, which also shifts the later offsets, while InsertRows
 * only adds entries.
 */
#include "toolbox/lists/cells.h"

#include <vector>

#include "core/handles.h"

namespace hvml::lists {

Rect Cells::RectOnScreen(Cell cell) const {
  const ListDescription& list = **list_;
  return Offset(RectOfSize(list.cellSize.h, list.cellSize.v),
                list.view.left + (cell.h - list.visibleCells.left) * list.cellSize.h,
                list.view.top + (cell.v - list.visibleCells.top) * list.cellSize.v);
}

void Cells::Select(Cell cell, bool selected) const {
  Entries()[IndexOf(cell)] = StartOf(cell) | (selected ? kCellSelectedBit : 0);
}

void Cells::SelectNone() const {
  for (uint16_t& entry : Entries()) entry &= ~kCellSelectedBit;
}

std::optional<Cell> Cells::SelectedFrom(Cell first) const {
  if (!Has(first)) return std::nullopt;
  const int columns = Bounds().Width();
  for (int index = IndexOf(first); index < Count(); ++index) {
    // In a list 3 columns wide, index 7 is column 1 of row 2, counted from the top left cell.
    if (Entries()[index] & kCellSelectedBit) return Bounds().TopLeft() + PointAt(index % columns, index / columns);
  }
  return std::nullopt;
}

bool Cells::Write(Cell cell, int kept, ByteView bytes) const {
  return Splice(StartOf(cell) + kept, IndexOf(cell) + 1, bytes);
}

bool Cells::InsertRows(int row, int count) const {
  const int before = Count();
  const int added = count * Bounds().Width();
  if (added > kMaxCells - before || Bounds().bottom + count > INT16_MAX) return false;
  if (Failed(TryResizeHandle(list_, RecordBytes(before + added)))) return false;

  const int first = IndexOfRow(row);
  const uint16_t start = StartAt(first);
  // The count grows before Entries() is called, because the span takes its length from it.
  AddToRowCount(count);
  const std::span<uint16_t> later = Entries().subspan(first);
  std::shift_right(later.begin(), later.end(), added);
  // The new cells share the start of the cell they push down, so their length is 0; StartAt has
  // removed its selection bit.
  std::ranges::fill(later.first(added), start);
  return true;
}

void Cells::RemoveRows(int row, int count) const {
  const int first = IndexOfRow(row);
  const int next = IndexOfRow(row + count);
  // The bytes go while the old entries can still locate them.
  Splice(StartAt(first), next, {});
  const std::span<uint16_t> later = Entries().subspan(first);
  std::shift_left(later.begin(), later.end(), next - first);
  AddToRowCount(-count);
  ResizeHandle(list_, RecordBytes(Count()));
}

bool Cells::Splice(int start, int next, ByteView bytes) const {
  const Handle data = (*list_)->cells;
  const int end = StartAt(next);
  const int total = StartAt(Count());
  // Take a 5-byte cell at 10 that keeps 2 bytes and gets 4: start is 12, end is 15, and growth is
  // 1.
  const int growth = std::ssize(bytes) - (end - start);
  if (total + growth > kMaxCellBytes) return false;

  const std::vector<uint8_t> copy(bytes.begin(), bytes.end());  // They may be another cell's, which are about to move.
  if (growth > 0 && Failed(TryResizeHandle(data, total + growth))) return false;
  MoveBytes(data.Data() + end, data.Data() + end + growth, total - end);
  std::ranges::copy(copy, data.Data() + start);
  // Shrinking waits until the tail has moved down, or its last bytes would be cut off.
  if (growth < 0) ResizeHandle(data, total + growth);

  for (uint16_t& entry : Entries().subspan(next)) entry += growth;
  return true;
}

void Cells::AddToRowCount(int rows) const {
  (*list_)->dataBounds.bottom += rows;
  (*list_)->offsetBytes = static_cast<uint16_t>(Count() * sizeof(uint16_t));
}

}  // namespace hvml::lists

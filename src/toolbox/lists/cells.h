// The cells of a list's record: where their bytes lie, and which are selected.
#pragma once

#include <optional>
#include <span>

#include "hvml/lists.h"
#include "support/bytes.h"
#include "support/geometry.h"

namespace hvml::lists {

inline constexpr int kMaxCells = INT16_MAX;
inline constexpr int kMaxCellBytes = INT16_MAX;

/// A view of a list. Whatever takes a cell or a row needs one that the list has.
class Cells {
 public:
  explicit Cells(ListHandle list) : list_(list) {}

  static constexpr int RecordBytes(int count) { return sizeof(ListDescription) + (count + 1) * sizeof(uint16_t); }

  Rect Bounds() const { return (*list_)->dataBounds; }
  bool Has(Cell cell) const { return Contains(Bounds(), cell); }
  bool HasRow(int row) const { return row >= Bounds().top && row < Bounds().bottom; }

  int16_t StartOf(Cell cell) const { return StartAt(IndexOf(cell)); }
  int16_t LengthOf(Cell cell) const { return StartAt(IndexOf(cell) + 1) - StartOf(cell); }
  /// In the owner's coordinates.
  Rect RectOnScreen(Cell cell) const;

  bool IsSelected(Cell cell) const { return Entries()[IndexOf(cell)] & kCellSelectedBit; }
  void Select(Cell cell, bool selected) const;
  void SelectNone() const;
  /// Row by row, from `first` on; nothing, too, if the list has no such cell.
  std::optional<Cell> SelectedFrom(Cell first) const;

  // These two answer false, and change nothing, when there is no room.

  /// Replaces what follows the first `kept` bytes of the cell.
  bool Write(Cell cell, int kept, ByteView bytes) const;
  /// `row` may be one past the last.
  bool InsertRows(int row, int count) const;
  void RemoveRows(int row, int count) const;

 private:
  int IndexOfRow(int row) const { return (row - Bounds().top) * Bounds().Width(); }
  int IndexOf(Cell cell) const { return IndexOfRow(cell.v) + cell.h - Bounds().left; }
  int Count() const { return IndexOfRow(Bounds().bottom); }
  std::span<uint16_t> Entries() const {
    return {reinterpret_cast<uint16_t*>(*list_ + 1), static_cast<size_t>(Count() + 1)};
  }
  int16_t StartAt(int index) const { return Entries()[index] & ~kCellSelectedBit; }

  /// Replaces the bytes from `start` up to where the cell of index `next` begins.
  bool Splice(int start, int next, ByteView bytes) const;
  void AddToRowCount(int rows) const;

  ListHandle list_;
};

}  // namespace hvml::lists

// The list component: an owner-drawn list box, in a container that hears its notifications.
#include <algorithm>
#include <span>
#include <vector>

#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "imaging/scopes.h"
#include "toolbox/controls/child_windows.h"
#include "toolbox/lists/cells.h"
#include "toolbox/lists/lists.h"

namespace hvml::lists {
namespace {

using controls::Answer;
using controls::Message;

constexpr int32_t kVersion = 0x10000;
constexpr controls::ChildStyle kContainer = {"ListBoxShadow", WS_VISIBLE};

Rect ExtentOf(const ListDescription& list) {
  return RectOfSize(list.view.Width() + (list.hasVerticalScrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0),
                    list.view.Height() + (list.hasHorizontalScrollBar ? GetSystemMetrics(SM_CYHSCROLL) : 0));
}

controls::ChildStyle BoxStyleOf(const ListDescription& list) {
  // One item is one row of cells, however many columns it has: a list box of several columns would lay the rows out
  // side by side, and draw their cells over each other.
  DWORD style = WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_DISABLENOSCROLL |
                LBS_NODATA;
  if (list.hasHorizontalScrollBar) style |= WS_HSCROLL;
  if (!(list.selectionFlags & kListSelectsOneCell))
    style |= list.selectionFlags & kListClickToggles ? LBS_MULTIPLESEL : LBS_EXTENDEDSEL;
  return {"LISTBOX", style, WS_EX_CLIENTEDGE};
}

void ReleaseSelectionKeys() {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return;
  for (const int key : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL}) keys[key] = 0;
  SetKeyboardState(keys);
}

/// An *index* is a row as the list box counts it, from 0.
class ListBox {
 public:
  Error Create(ListHandle list) {
    enum ChildId : DWORD { kContainerId = 1, kBoxId = 2 };
    list_ = list;
    const Rect extent = ExtentOf(Record());
    controls::RegisterPlainClass(kContainer.className, controls::WindowColorBackground());
    container_.Reset(CreateChild(kContainer, "shadow", Offset(extent, Record().view.left, Record().view.top),
                                 OwnerWindow(), kContainerId));
    if (!container_) return Error::kOutOfMemory;
    containerHook_.Attach<&ListBox::OnContainerMessage>(container_.Get(), this);
    SetWindowPos(container_.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    selectsMany_ = !(Record().selectionFlags & kListSelectsOneCell);
    box_ = CreateChild(BoxStyleOf(Record()), "list", extent, container_.Get(), kBoxId);
    if (!box_) return Error::kOutOfMemory;
    boxHook_.Attach<&ListBox::OnBoxMessage>(box_, this);
    InsertRows(Bounds().Height(), Bounds().top, list);
    if (Record().flags & kListDrawingOff) Send(WM_SETREDRAW, false);

    showsFocus_ = !Record().definition;
    if (!Record().definition) Record().definition = TextDefinition;
    Record().definition(kInitListMessage, false, nullptr, Record().cellSize, 0, 0, list);
    return Error::kNone;
  }

  Error Dispose(ListHandle) {
    boxHook_.Detach();
    containerHook_.Detach();
    container_.Reset();
    box_ = nullptr;
    return Error::kNone;
  }

  Error InsertRows(int16_t count, int16_t row, ListHandle) const {
    const int index = IndexOf(row) < Send(LB_GETCOUNT) ? IndexOf(row) : -1;
    for (int i = 0; i < count; ++i) Send(LB_INSERTSTRING, index);
    return Error::kNone;
  }

  Error DeleteRows(int16_t count, int16_t row, ListHandle) const {
    const int index = std::min(IndexOf(row), Send(LB_GETCOUNT) - 1);
    for (int i = 0; i < count && index < Send(LB_GETCOUNT); ++i) Send(LB_DELETESTRING, index);
    return Error::kNone;
  }

  Error SetDrawing(bool draw, ListHandle) const {
    Send(WM_SETREDRAW, draw);
    return Error::kNone;
  }

  /// The cells of a row with columns are placed by the record's first column in view, which may have moved too.
  Error ScrollToTop(ListHandle list) const {
    Send(LB_SETTOPINDEX, IndexOf((*list)->visibleCells.top));
    if (HasColumns()) InvalidateRect(box_, nullptr, true);
    return Error::kNone;
  }

  Error Enable(bool enable, ListHandle) const {
    EnableWindow(box_, enable);
    return Error::kNone;
  }

  Error ShowCellData(const void*, int16_t, Cell cell, ListHandle) const { return RedrawRow(cell.v); }
  Error ShowCell(Cell cell, ListHandle) const { return RedrawRow(cell.v); }

  /// A selected row becomes the list box's caret, which it scrolls into view; the view stays as it was.
  Error SelectRow(bool select, int16_t row) const {
    const int index = IndexOf(row);
    if (index < 0 || index >= Send(LB_GETCOUNT)) return Error::kNone;
    const int top = Send(LB_GETTOPINDEX);
    selectsMany_ ? Send(LB_SETSEL, select, index) : Send(LB_SETCURSEL, select ? index : -1);
    if (Send(LB_GETTOPINDEX) != top) Send(LB_SETTOPINDEX, top);
    return Error::kNone;
  }

  Error RedrawRow(int16_t row) const {
    if (!box_) return Error::kNone;
    const RECT rect = RowRect(IndexOf(row));
    InvalidateRect(box_, &rect, true);
    UpdateWindow(box_);
    return Error::kNone;
  }

  /// The rows are the list box's; the columns start where the record says, since the cells are drawn from there, and
  /// go as far as the list box is wide.
  Error ReadVisibleRange(Rect* cells) const {
    if (!box_) return Error::kNone;
    const Rect client = windows::RectFromNative(controls::ClientRectOf(box_));
    const int top = Send(LB_GETTOPINDEX);
    const int count = Send(LB_GETCOUNT);
    int bottom = top;
    while (bottom < count && Overlap(windows::RectFromNative(ItemRect(bottom)), client)) ++bottom;
    const int left = Record().visibleCells.left;
    const int width = CellWidth();
    const int right = std::max(left, std::min<int>(Bounds().right, left + (client.Width() + width - 1) / width));
    *cells = RectOf(top + Bounds().top, left, bottom + Bounds().top, right);
    return Error::kNone;
  }

 private:
  ListDescription& Record() const { return **list_; }
  Rect Bounds() const { return list_ ? Record().dataBounds : Rect{}; }
  bool HasColumns() const { return Bounds().Width() > 1; }
  HWND OwnerWindow() const { return NativeHandleFromWindow(Record().owner); }
  int IndexOf(int row) const { return row - Bounds().top; }
  int CellWidth() const { return std::max<int>(Record().cellSize.h, 1); }
  /// The first column drawn in the list box.
  int FirstColumnShown() const { return Record().visibleCells.left; }
  Cell CellAt(int index, int column) const { return Bounds().TopLeft() + PointAt(column, index); }
  int Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(box_, message, wParam, lParam);
  }

  RECT ItemRect(int index) const {
    RECT rect = {};
    Send(LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
    return rect;
  }

  /// As wide as the list's view, which the list box's scroll bar narrows.
  RECT RowRect(int index) const {
    RECT rect = ItemRect(index);
    if (HasColumns()) rect.right = rect.left + Record().view.Width();
    return rect;
  }

  std::vector<int> SelectedIndexes() const {
    if (!selectsMany_) return {Send(LB_GETCURSEL)};
    std::vector<int> indexes(std::max(Send(LB_GETSELCOUNT), 0));
    Send(LB_GETSELITEMS, indexes.size(), reinterpret_cast<LPARAM>(indexes.data()));
    return indexes;
  }

  bool ClientWantsPlainClick() const {
    uint16_t modifiers = kShiftModifier;
    NotifyClient(list_, kListBeforeClick, &modifiers);
    return modifiers == 0 && !(Record().selectionFlags & kListSelectsOneCell);
  }

  // Notifications

  Answer OnContainerMessage(const Message& message) {
    constexpr int kFrameHeight = 6;
    if (message.ReportsNewChild()) return message.SendTo(GetParent(message.window));
    switch (message.kind) {
      case WM_MEASUREITEM:
        message.As<MEASUREITEMSTRUCT>().itemHeight = std::max(
            std::min<int>(Record().cellSize.v, controls::ClientRectOf(message.window).bottom - kFrameHeight), 1);
        return true;
      case WM_DRAWITEM: DrawItem(message.As<DRAWITEMSTRUCT>()); return true;
      case WM_ERASEBKGND: return true;
      case WM_COMMAND: OnNotification(HIWORD(message.wParam)); return 0;
    }
    return std::nullopt;
  }

  void OnNotification(WORD code) const {
    if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return;
    WriteSelectionBack();
    NotifyClient(list_, code == LBN_DBLCLK ? kListDoubleClicked : kListClicked);
  }

  void WriteSelectionBack() const {
    const Cells cells(list_);
    Record().lastClickedCell = {-1, 0};
    cells.SelectNone();
    for (const int index : SelectedIndexes()) {
      const Cell cell = CellAt(index, selectsMany_ ? 0 : ColumnUnderMouse());
      if (!cells.Has(cell)) continue;
      cells.Select(cell, true);
      Record().lastClickedCell = cell;
    }
  }

  /// The first, when the mouse is beside the list.
  int ColumnUnderMouse() const {
    POINT mouse = {};
    GetCursorPos(&mouse);
    ScreenToClient(OwnerWindow(), &mouse);
    for (int column = 0; column < Bounds().Width(); ++column) {
      const Rect rect = Cells(list_).RectOnScreen(CellAt(0, column));
      if (mouse.x >= rect.left && mouse.x < rect.right) return column;
    }
    return 0;
  }

  // Drawing

  void DrawItem(const DRAWITEMSTRUCT& item) {
    const bool onlyFocus = static_cast<int>(item.itemID) < 0 || item.itemAction == ODA_FOCUS;
    if (!onlyFocus && !DropSurplusSelection(item)) DrawRow(item);
    if (onlyFocus || (item.itemAction == ODA_DRAWENTIRE && (item.itemState & ODS_FOCUS)))
      DrawFocus(item.hDC, item.rcItem);
  }

  /// Deselects a row that is being added to the selection while the client wants only one.
  bool DropSurplusSelection(const DRAWITEMSTRUCT& item) const {
    if (!selectsMany_ || !(item.itemState & ODS_SELECTED) || !ClientWantsPlainClick()) return false;
    if (SelectedIndexes() == std::vector{static_cast<int>(item.itemID)}) return false;
    Send(LB_SETSEL, false, item.itemID);
    return true;
  }

  void DrawRow(const DRAWITEMSTRUCT& item) {
    // A definition that changes a cell comes back here while the record's field is lent out.
    const ScopedValue drawing(drawingWith_, drawingWith_ ? drawingWith_ : Record().definition);
    const OwnedRegion clip(AllocEmptyRegion());
    if (!drawingWith_ || !clip) return;
    const PortScope port(&Record().owner->port);
    GetPortClipRegion(clip.Get());
    ListDefinition* const lent = Record().definition;
    Record().definition = reinterpret_cast<ListDefinition*>(const_cast<DRAWITEMSTRUCT*>(&item));

    const Cells cells(list_);
    const RECT row = controls::RectInWindow(item.rcItem, item.hwndItem, OwnerWindow());
    const std::optional<Cell> marked = cells.SelectedFrom(CellAt(item.itemID, 0));
    for (Cell cell = CellAt(item.itemID, 0); cells.Has(cell); ++cell.h) {
      if (cells.LengthOf(cell) == 0) continue;
      const Rect column = cells.RectOnScreen(cell);
      const Rect rect = RectOf(row.top, column.left, row.bottom, column.right);
      const bool selected = HasColumns() ? marked == cell : item.itemState & ODS_SELECTED;
      ClipPortToRect(&rect);
      drawingWith_(kDrawCellMessage, selected, &rect, cell, cells.StartOf(cell), cells.LengthOf(cell), list_);
    }

    Record().definition = lent;
    SetPortClipRegion(clip.Get());
  }

  void DrawFocus(HDC context, RECT rect) const {
    constexpr int kInset = 2;
    InflateRect(&rect, -kInset, -kInset);
    if (showsFocus_) DrawFocusRect(context, &rect);
  }

  // Clicks. The list box knows only rows, so those in a list with columns are handled here.

  /// The list box takes Shift and Ctrl from the message, and whatever it asks later from the keyboard's state.
  Answer OnBoxMessage(Message& message) {
    if (message.kind == WM_KEYDOWN && HasColumns()) return OnKey(message.wParam);
    if (message.kind != WM_LBUTTONDOWN && message.kind != WM_LBUTTONDBLCLK) return std::nullopt;
    if (ClientWantsPlainClick()) {
      ReleaseSelectionKeys();
      message.wParam &= ~WPARAM{MK_SHIFT | MK_CONTROL};
    }
    const bool plain = !selectsMany_ || !(message.wParam & (MK_SHIFT | MK_CONTROL));
    const std::optional<Cell> cell = HasColumns() ? CellUnder(message.Where()) : std::nullopt;
    if (!cell) return std::nullopt;
    // The list box would take the focus itself, and so hear the keys.
    SetFocus(box_);
    if (!Cells(list_).Has(*cell) || Cells(list_).LengthOf(*cell) == 0) return 0;

    MoveSelectionTo(*cell, plain);
    NotifyClient(list_, message.kind == WM_LBUTTONDBLCLK ? kListDoubleClicked : kListClicked);
    return 0;
  }

  /// Its column may lie beyond the last.
  std::optional<Cell> CellUnder(Point point) const {
    for (int index = Send(LB_GETTOPINDEX); index < Bounds().Height(); ++index) {
      const Rect row = windows::RectFromNative(RowRect(index));
      if (Contains(row, point))
        return PointAt(FirstColumnShown() + (point.h - row.left) / CellWidth(), Bounds().top + index);
    }
    return std::nullopt;
  }

  /// A plain click leaves only the clicked cell selected; any other takes the selection from the first selected cell.
  void MoveSelectionTo(Cell cell, bool plain) {
    const Cells cells(list_);
    std::vector<Cell> unselected = SelectedCells();
    if (!plain && unselected.size() > 1) unselected.resize(1);
    for (const Cell old : unselected) cells.Select(old, false);
    cells.Select(cell, true);
    Record().lastClickedCell = anchor_ = cell;
    Redraw(unselected, cell);
  }

  std::vector<Cell> SelectedCells() const {
    std::vector<Cell> selected;
    const Cells cells(list_);
    for (std::optional<Cell> cell = cells.SelectedFrom(Bounds().TopLeft()); cell;) {
      selected.push_back(*cell);
      Cell next = *cell;
      cell = StepToNextCell(true, true, &next, list_) ? cells.SelectedFrom(next) : std::nullopt;
    }
    return selected;
  }

  /// Draws the rows of cells whose selection changed, as the list box would (the cells' own bits decide the
  /// highlight), and the focus on the caret.
  void Redraw(std::span<const Cell> changed, Cell caret) {
    const windows::WindowContext context(box_);
    std::vector<int> rows;
    for (const Cell cell : changed) {
      if (cell.v != caret.v && std::ranges::find(rows, cell.v) == rows.end()) rows.push_back(cell.v);
    }
    rows.push_back(caret.v);
    for (const int row : rows) DrawRow(ItemFor(row, context.Get()));
    RECT focus = ItemRect(IndexOf(caret.v));
    focus.left = (caret.h - FirstColumnShown()) * CellWidth();
    focus.right = focus.left + CellWidth();
    DrawFocus(context.Get(), focus);
  }

  // Keys. The list box would move a row's selection, which the cells of a list with columns do not follow.

  Answer OnKey(WPARAM key) {
    const std::optional<Cell> caret = CaretAfter(key);
    if (!caret) return std::nullopt;
    const bool extends = selectsMany_ && (GetKeyState(VK_SHIFT) < 0) && !ClientWantsPlainClick();
    const Cells cells(list_);
    if (!cells.Has(anchor_)) anchor_ = *caret;
    const Rect range = extends ? RectOf(std::min(anchor_.v, caret->v), std::min(anchor_.h, caret->h),
                                        std::max(anchor_.v, caret->v) + 1, std::max(anchor_.h, caret->h) + 1)
                               : RectOf(caret->v, caret->h, caret->v + 1, caret->h + 1);
    std::vector<Cell> changed = SelectedCells();
    cells.SelectNone();
    for (Cell cell = range.TopLeft(); cell.v < range.bottom; ++cell.v) {
      for (cell.h = range.left; cell.h < range.right; ++cell.h) {
        if (cells.LengthOf(cell) == 0) continue;
        cells.Select(cell, true);
        changed.push_back(cell);
      }
    }
    if (!extends) anchor_ = *caret;
    Record().lastClickedCell = *caret;
    if (BringIntoView(*caret)) {
      InvalidateRect(box_, nullptr, true);
      UpdateWindow(box_);
    } else {
      Redraw(changed, *caret);
    }
    NotifyClient(list_, kListClicked);
    return 0;
  }

  /// Where a key moves the caret to: from the cell last clicked or selected, to the next cell with data that way.
  /// Nothing for a key that moves nothing.
  std::optional<Cell> CaretAfter(WPARAM key) const {
    const Cells cells(list_);
    const Rect bounds = Bounds();
    const std::vector<Cell> selected = SelectedCells();
    const Cell last = Record().lastClickedCell;
    const std::optional<Cell> from = cells.Has(last)     ? std::optional(last)
                                     : !selected.empty() ? std::optional(selected.front())
                                                         : std::nullopt;
    const int page = std::max(RowsShown() - 1, 1);
    Cell start = from.value_or(bounds.TopLeft());
    const Point up = PointAt(0, -1), down = PointAt(0, 1);
    Point step = up;
    switch (key) {
      case VK_UP: break;
      case VK_DOWN: step = down; break;
      case VK_LEFT: step = PointAt(-1, 0); break;
      case VK_RIGHT: step = PointAt(1, 0); break;
      case VK_PRIOR:
        step = down;
        start.v = std::max<int>(start.v - page, bounds.top);
        break;
      case VK_NEXT: start.v = std::min<int>(start.v + page, bounds.bottom - 1); break;
      case VK_HOME:
        step = down;
        start.v = bounds.top;
        break;
      case VK_END: start.v = bounds.bottom - 1; break;
      default: return std::nullopt;
    }
    // Home, End and the page keys land on the row they aim at, or the nearest with data on the way back, and so does
    // the first key when nothing was clicked or selected.
    const bool jumps = key == VK_HOME || key == VK_END || key == VK_PRIOR || key == VK_NEXT || !from;
    for (Cell cell = jumps ? start : start + step; cells.Has(cell); cell = cell + step) {
      if (cells.LengthOf(cell) > 0) return cell;
    }
    return from;
  }

  int RowsShown() const {
    const int height = std::max<int>(Send(LB_GETITEMHEIGHT), 1);
    return std::max<int>(controls::ClientRectOf(box_).bottom / height, 1);
  }

  /// Scrolls the list box and the record's columns so that the cell is shown whole; whether they moved.
  bool BringIntoView(Cell cell) const {
    const int top = Send(LB_GETTOPINDEX);
    const int index = IndexOf(cell.v);
    if (index < top) Send(LB_SETTOPINDEX, index);
    if (index >= top + RowsShown()) Send(LB_SETTOPINDEX, index - RowsShown() + 1);
    Rect& visible = Record().visibleCells;
    const int left = visible.left;
    if (cell.h < left) visible = Offset(visible, cell.h - left, 0);
    const int shown = WholeColumnsInView(Record());
    if (cell.h >= left + shown) visible = Offset(visible, cell.h - shown + 1 - left, 0);
    const bool moved = Send(LB_GETTOPINDEX) != top || visible.left != left;
    if (moved) ReadVisibleRange(&visible);
    return moved;
  }

  DRAWITEMSTRUCT ItemFor(int row, HDC context) const {
    return {.CtlType = ODT_LISTBOX,
            .itemID = static_cast<UINT>(IndexOf(row)),
            .itemAction = ODA_DRAWENTIRE,
            .hwndItem = box_,
            .hDC = context,
            .rcItem = ItemRect(IndexOf(row))};
  }

  ListHandle list_ = nullptr;
  controls::OwnedChild container_;
  HWND box_ = nullptr;
  controls::MessageHook containerHook_;
  controls::MessageHook boxHook_;
  ListDefinition* drawingWith_ = nullptr;
  /// Where a range that Shift and the keys select begins.
  Cell anchor_ = {-1, -1};
  bool selectsMany_ = false;
  /// Only a list that came without a definition has a focus rectangle.
  bool showsFocus_ = false;
};

constexpr ComponentRow<ListBox> kRows[] = {
    Serves<ComponentOpen, OpenStorage<ListBox>>,
    Serves<ComponentClose, CloseStorage<ListBox>>,
    Answers<ComponentVersion, kVersion>,
    Serves<list_component::CreateListBox, &ListBox::Create>,
    Serves<list_component::DisposeListBox, &ListBox::Dispose>,
    Serves<list_component::InsertRows, &ListBox::InsertRows>,
    Serves<list_component::DeleteRows, &ListBox::DeleteRows>,
    Serves<list_component::SetDrawing, &ListBox::SetDrawing>,
    Serves<list_component::ScrollToTop, &ListBox::ScrollToTop>,
    Serves<list_component::Enable, &ListBox::Enable>,
    Serves<list_component::CellDataSet, &ListBox::ShowCellData>,
    Serves<list_component::CellChanged, &ListBox::ShowCell>,
    Serves<list_component::CellDataReplaced, &ListBox::ShowCellData>,
    Serves<list_component::SelectRow, &ListBox::SelectRow>,
    Serves<list_component::RedrawRow, &ListBox::RedrawRow>,
    Serves<list_component::ReadVisibleRange, &ListBox::ReadVisibleRange>,
};

}  // namespace

extern "C" int32_t LIST_ComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::lists

/*
 * Drives lists through their public calls and through real clicks and keys, and holds the list
 * record against the native list box and the pixels in the window. A fixture owns one list at a
 * time: Make creates it and finds the list box inside it, and small helpers read back both sides.
 * What a call does to the record can be checked at once, while clicks and keys arrive as messages
 * and are waited for with PumpUntil. Rectangles are written top, left, bottom, right and cells row
 * first, so {7, 2} is row 7, column 2, whereas PointAt takes the horizontal value first.
 */
#include "hvml/lists.h"

#include <algorithm>
#include <vector>

#include "harness/host_window.h"

namespace hvml {
namespace {

// 140 pixels high and 200 wide. With cells of 18 by 50 that is seven whole rows, 14 pixels of an
// eighth, and four columns; many expected rows and rectangles below follow from the seven.
constexpr Rect kView = {10, 10, 150, 210};
constexpr int kCellWidth = 50, kCellHeight = 18;

/// Where a cell is shown while the list's first row and column are in view, in the window.
Point MiddleOf(Cell cell) {
  // For {1, 2} this gives 10 + 2 * 50 + 25 = 135 across and 10 + 18 + 9 = 37 down. In a scrolled
  // list the argument is a place in the view and not a cell: with row 5 on top, place {5, 1} shows
  // cell {10, 1}.
  return PointAt(kView.left + cell.h * kCellWidth + kCellWidth / 2, kView.top + cell.v * kCellHeight + kCellHeight / 2);
}

/// The cell's place in the window, for the first row and column in view.
Rect PlaceOf(Cell cell) {
  return Offset(RectOfSize(kCellWidth, kCellHeight), kView.left + cell.h * kCellWidth,
                kView.top + cell.v * kCellHeight);
}

// Holds the list of one test. The destructor body runs before the bases are torn down, so the list
// goes first. A test that makes several lists disposes them itself and leaves null here through
// std::exchange, so that no list is disposed twice.
struct WithWindow : Started, HostWindow {
  ~WithWindow() { DisposeList(list); }

  // Overwrites list and box without disposing what they held, so an earlier list must be gone
  // before the next call. Tests that pass no cellSize rely on the size that the list picks for
  // itself.
  void Make(const Rect& bounds, Point cellSize = {}, const Rect& view = kView) {
    list = CreateList(&view, &bounds, cellSize, 0, window, true, false, false, true);
    REQUIRE(list);
    // Takes the first child of the window's first child, so the list has to be the first child of
    // the test window for this to find its list box.
    box = GetWindow(GetWindow(native, GW_CHILD), GW_CHILD);
  }

  void Put(Cell cell, std::string_view text) const { ReplaceCellData(text.data(), text.size(), cell, list); }

  std::string At(Cell cell) const {
    char text[32];
    // Goes in as the buffer's capacity and comes back as the number of characters copied. The
    // string is built from that length and not from a terminator, so texts of up to 32 characters
    // can be read.
    int16_t length = sizeof text;
    CopyCellData(text, &length, cell, list);
    return {text, text + length};
  }

  int NativeRows() const { return SendMessageA(box, LB_GETCOUNT, 0, 0); }
  int NativeTop() const { return SendMessageA(box, LB_GETTOPINDEX, 0, 0); }
  // False asks about this one cell, where true searches onward from it, as Selected does. The cell
  // is a by-value copy, so the pointer does not reach the caller's.
  bool IsSelected(Cell cell) const { return FindSelectedCell(false, &cell, list); }

  /// In cell order.
  std::vector<Cell> Selected() const {
    std::vector<Cell> cells;
    // The search includes the cell it starts from, so the cell must be stepped on after a hit or
    // the same one would be found again without end. The step fails behind the last cell, which
    // ends the loop when that cell is itself selected.
    for (Cell cell = (*list)->dataBounds.TopLeft(); FindSelectedCell(true, &cell, list);) {
      cells.push_back(cell);
      if (!StepToNextCell(true, true, &cell, list)) break;
    }
    return cells;
  }

  void FillAll() const {
    // Copied out of the record, so the loop limits stay fixed while Put changes the list behind
    // the handle.
    const Rect bounds = (*list)->dataBounds;
    for (int16_t row = bounds.top; row < bounds.bottom; ++row) {
      for (int16_t column = bounds.left; column < bounds.right; ++column) Put(PointAt(column, row), "cell");
    }
  }

  ListHandle list = nullptr;
  HWND box = nullptr;
};

TEST_CASE_FIXTURE(WithWindow, "cells, selection and native rows stay in step") {
  Make({5, 1, 8, 3});
  Put({7, 2}, "last");
  ChangeCellSelection(true, {7, 2}, list);
  Put({5, 1}, "fir");
  AppendCellData("st", 2, {5, 1}, list);
  // Rows 5 to 7 become rows 5 to 9. The new ones are 6 and 7, and "last" moves from row 7 to row
  // 9.
  CHECK(InsertListRows(2, 6, list) == 6);
  CHECK(NativeRows() == 5);
  CHECK(At({5, 1}) == "first");
  // Takes out rows 5 and 6, which brings "last" and its selection back to row 7. The call after it
  // names a row that the list does not have and changes nothing.
  RemoveListRows(2, 5, list);
  RemoveListRows(1, 40, list);
  CHECK(NativeRows() == 3);
  CHECK(At({7, 2}) == "last");
  CHECK(IsSelected({7, 2}));
  // 20003 rows of two columns would be 40006 cells, more than an int16_t can count; -1 reports the
  // refusal.
  CHECK(InsertListRows(20000, 0, list) == -1);
  // A count of 0 removes all the rows, not none.
  RemoveListRows(0, 7, list);
  CHECK(NativeRows() == 0);
}

TEST_CASE_FIXTURE(WithWindow, "a list refuses data and cells beyond what its offsets can hold") {
  // 200 by 200 makes 40000 cells, past the 32767 that an int16_t reaches.
  constexpr Rect kView = {10, 10, 150, 210}, kTooMany = {0, 0, 200, 200};
  CHECK(CreateList(&kView, &kTooMany, {}, 0, window, true, false, false, true) == nullptr);

  Make({0, 0, 2, 1});
  const std::string big(20000, 'b');
  ChangeCellSelection(true, {1, 0}, list);
  Put({0, 0}, big);
  // 20000 bytes fit once, but a second 20000 would take the data to 40000. This call and the
  // append after it are refused and leave things as they were: {0, 0} keeps its 20000 bytes, {1,
  // 0} stays empty behind them at offset 20000, and its selection survives.
  Put({1, 0}, big);
  AppendCellData(big.data(), big.size(), {0, 0}, list);
  int16_t offset = 0, length = 0;
  LocateCellData(&offset, &length, {0, 0}, list);
  CHECK(length == 20000);
  LocateCellData(&offset, &length, {1, 0}, list);
  CHECK((offset == 20000 && length == 0));
  CHECK(IsSelected({1, 0}));
}

TEST_CASE_FIXTURE(WithWindow, "a click selects the cell under it") {
  for (const int16_t columns : {1, 2}) {
    Make({0, 0, 3, columns});
    const Cell cell = PointAt(columns - 1, 1);
    Put(cell, "here");
    // The point lies 140 across and 30 down within the view. That is row 1, and the last column
    // whether one column fills the 200 pixels or two share them.
    ClickExactly(OnScreen(native, 150, 40));
    CHECK(PumpUntil([&] { return IsSelected(cell); }));
    CHECK(ReadLastClickedCell(list) == cell);
    DisposeList(std::exchange(list, nullptr));
  }
}

// The callbacks below are plain functions that cannot capture a test's locals, so they write down
// what they hear in globals. The test clears these before it listens, or earlier entries would be
// counted.
std::vector<FourCc> gNotices;
std::vector<int16_t> gMessages;

void Client(ListHandle, FourCc notice, void*) { gNotices.push_back(notice); }
void Definition(int16_t message, bool, const Rect*, Cell, int16_t, int16_t, ListHandle) {
  gMessages.push_back(message);
}

TEST_CASE_FIXTURE(WithWindow, "a host's client routine hears clicks, and a new definition is initialised") {
  Make({0, 0, 3, 1});
  gNotices.clear();
  StoreListPrivateValue(Client, list);
  ClickExactly(OnScreen(native, 150, 40));
  CHECK(PumpUntil([] { return std::ranges::count(gNotices, kListClicked) == 1; }));
  CHECK(gNotices.front() == kListBeforeClick);

  gMessages.clear();
  ReplaceListDefinition(Definition, list);
  CHECK(gMessages == std::vector<int16_t>{kInitListMessage});
  CHECK(((*list)->definition == &Definition));
  // Taking the definition out sends it nothing more, so the count stays at the one initialising
  // message.
  ReplaceListDefinition(nullptr, list);
  CHECK(gMessages.size() == 1);
}

TEST_CASE_FIXTURE(WithWindow, "a click that the client makes plain selects one row, in the record and on screen") {
  Make({0, 0, 4, 1});
  // Before a click the client gets a pointer to its modifiers, and what it writes there decides
  // how the click is handled: 0 turns a click with Shift or Control into a plain one. Otherwise
  // Shift could extend the selection from row 0 to row 2, and Control could add row 2 to row 0.
  StoreListPrivateValue(
      [](ListHandle, FourCc notice, void* modifiers) {
        if (notice == kListBeforeClick) *static_cast<uint16_t*>(modifiers) = 0;
      },
      list);
  // The list was made without a cell size, so the list box is asked where the row is. It answers
  // in its own client coordinates, hence OnScreen with box and not with native.
  const auto clickRow = [&](int row) {
    RECT item = {};
    SendMessageA(box, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    ClickExactly(OnScreen(box, (item.left + item.right) / 2, (item.top + item.bottom) / 2));
  };
  const auto selectedRows = [&] {
    int rows = 0;
    for (int16_t row = 0; row < 4; ++row) rows += IsSelected(PointAt(0, row));
    return rows;
  };
  for (const BYTE key : {VK_SHIFT, VK_CONTROL}) {
    CAPTURE(key);
    // A click without a key brings the selection back to row 0, so that both keys start from the
    // same state.
    clickRow(0);
    REQUIRE(PumpUntil([&] { return IsSelected({0, 0}); }));
    PressKey(key);
    clickRow(2);
    ReleaseKey(key);
    CHECK(PumpUntil([&] { return IsSelected({2, 0}); }));
    CHECK(selectedRows() == 1);
    CHECK(SendMessageA(box, LB_GETSELCOUNT, 0, 0) == 1);
    // LB_GETSEL is positive for a selected row, 0 for one that is not, and LB_ERR, which is -1, on
    // failure. A comparison with non-zero would let the error pass.
    CHECK(SendMessageA(box, LB_GETSEL, 2, 0) > 0);
  }
}

TEST_CASE_FIXTURE(WithWindow, "the next cell is stepped to across, down or in cell order, and only inside the list") {
  Make({0, 0, 2, 3});
  struct Case {
    bool across, down;
    Cell from, to;
    bool inside;
  };
  // A step that leaves the list answers false but still moves the cell: {0, 2} across gives {0,
  // 3}. With both directions the end of a row wraps, {0, 2} to {1, 0}, yet the last cell does not
  // wrap and ends at {1, 3}. With neither direction, or from a cell already outside, nothing
  // moves.
  const Case cases[] = {
      {true, false, {0, 1}, {0, 2}, true},   {true, false, {0, 2}, {0, 3}, false}, {false, true, {0, 1}, {1, 1}, true},
      {false, true, {1, 1}, {2, 1}, false},  {true, true, {0, 2}, {1, 0}, true},   {true, true, {1, 2}, {1, 3}, false},
      {false, false, {0, 0}, {0, 0}, false}, {true, true, {0, 3}, {0, 3}, false},
  };
  for (const Case& c : cases) {
    CAPTURE(c.from);
    Cell cell = c.from;
    CHECK(StepToNextCell(c.across, c.down, &cell, list) == c.inside);
    CHECK(cell == c.to);
  }
}

TEST_CASE_FIXTURE(WithWindow, "while drawing is off the list keeps its active state, and a cleared cell is empty") {
  Make({0, 0, 2, 1});
  ChangeListDrawing(false, list);
  CHECK(((*list)->flags & kListDrawingOff) != 0);
  ChangeListActive(false, list);
  CHECK((*list)->active != 0);
  ChangeListDrawing(true, list);
  CHECK(((*list)->flags & kListDrawingOff) == 0);
  // The call has to be made again, since the one made while drawing was off left the record as it
  // was.
  ChangeListActive(false, list);
  CHECK((*list)->active == 0);

  Put({0, 1}, "gone");
  ClearCellData({0, 1}, list);
  CHECK(At({0, 1}).empty());
}

TEST_CASE_FIXTURE(WithWindow, "the selection is scrolled into view") {
  Make({0, 0, 40, 1});
  ChangeCellSelection(true, {20, 0}, list);
  // Row 20 lies below the first seven rows and becomes the top one. That is possible because 40
  // rows allow tops up to 33.
  ScrollSelectionIntoView(list);
  CHECK(SendMessageA(box, LB_GETTOPINDEX, 0, 0) == 20);
}

TEST_CASE_FIXTURE(WithWindow, "the list box scrolls with the record, as far as the last row") {
  Make({0, 0, 40, 1});
  const auto top = [&] { return SendMessageA(box, LB_GETTOPINDEX, 0, 0); };
  for (const int expected : {3, 6}) {
    ScrollListBy(0, 3, list);
    CHECK(top() == expected);
    CHECK((*list)->visibleCells.top == expected);
  }
  // 40 rows less the seven shown make 33 the last top row, however far the call asks to go.
  // Upwards the limit is row 0.
  ScrollListBy(0, 100, list);
  CHECK(top() == 33);
  CHECK((*list)->visibleCells == Rect{33, 0, 40, 1});
  ScrollListBy(0, -100, list);
  CHECK(top() == 0);
  CHECK((*list)->visibleCells.top == 0);
}

TEST_CASE_FIXTURE(WithWindow, "the columns in view are those shown, and a click selects the cell shown under it") {
  Make({0, 0, 3, 3}, PointAt(kCellWidth, kCellHeight));
  Put({0, 0}, "WWW");
  Put({1, 2}, "here");
  PumpMessages();
  // All three columns are in view, so neither scrolling across nor a selected last column moves them.
  ScrollListBy(1, 0, list);
  ChangeCellSelection(true, {0, 2}, list);
  ScrollSelectionIntoView(list);
  CHECK((*list)->visibleCells.left == 0);
  // Colour 0 is black, the colour of the text. In row 0 just the first column has text, so ink at
  // the first place shows that this column is still drawn there.
  CHECK(PumpUntil([&] { return Snapshot(native).Count(PlaceOf({0, 0}), 0) > 0; }));
  ClickExactly(OnScreen(native, MiddleOf({1, 2}).h, MiddleOf({1, 2}).v));
  CHECK(PumpUntil([&] { return IsSelected({1, 2}); }));
  DisposeList(std::exchange(list, nullptr));

  // Of six columns four are in view, the last of them in part; once scrolled across, the second is shown first, and
  // clicked there.
  Make({0, 0, 3, 6}, PointAt(kCellWidth, kCellHeight));
  Put({0, 1}, "WWW");
  Put({1, 1}, "here");
  ScrollListBy(1, 0, list);
  // The bottom and right edges are exclusive, so columns 1 to 4 are in view. The click below aims
  // at the first place of row 1 and must therefore reach cell {1, 1}, not {1, 0}.
  CHECK((*list)->visibleCells == Rect{0, 1, 3, 5});
  CHECK(PumpUntil([&] { return Snapshot(native).Count(PlaceOf({0, 0}), 0) > 0; }));
  ClickExactly(OnScreen(native, MiddleOf({1, 0}).h, MiddleOf({1, 0}).v));
  CHECK(PumpUntil([&] { return IsSelected({1, 1}); }));
  CHECK(ReadLastClickedCell(list) == Cell{1, 1});
  HoldForALook();
}

TEST_CASE_FIXTURE(WithWindow,
                  "a list with columns and more rows than it shows scrolls them, and shows each in its place") {
  Make({0, 0, 20, 3}, PointAt(kCellWidth, kCellHeight));
  Put({0, 0}, "WWW");
  Put({10, 1}, "WWW");
  const auto inkOf = [&](Cell place) { return Snapshot(native).Count(PlaceOf(place), 0); };
  REQUIRE(PumpUntil([&] { return inkOf({0, 0}) > 0; }));
  // A window not yet painted would pass this as well, which is why the text in the first cell is
  // waited for before. The text of row 10 must not appear among the seven rows in view.
  for (int16_t row = 0; row < 7; ++row) CHECK(inkOf({row, 1}) == 0);

  ScrollListBy(0, 5, list);
  CHECK(SendMessageA(box, LB_GETTOPINDEX, 0, 0) == 5);
  CHECK((*list)->visibleCells == Rect{5, 0, 12, 3});
  // Row 10 less the top row 5 is place 5, where both the text and the click are expected.
  CHECK(PumpUntil([&] { return inkOf({5, 1}) > 0; }));
  ClickExactly(OnScreen(native, MiddleOf({5, 1}).h, MiddleOf({5, 1}).v));
  CHECK(PumpUntil([&] { return IsSelected({10, 1}); }));

  // Leaves {19, 2} as the one selected cell. Its row cannot become the top one: 20 rows less the
  // seven shown stop the scrolling at 13.
  ChangeCellSelection(false, {10, 1}, list);
  ChangeCellSelection(true, {19, 2}, list);
  ScrollSelectionIntoView(list);
  CHECK(SendMessageA(box, LB_GETTOPINDEX, 0, 0) == 13);
  CHECK((*list)->visibleCells.top == 13);
}

TEST_CASE_FIXTURE(WithWindow, "in a list with columns a plain click leaves only the clicked cell selected") {
  Make({0, 0, 4, 3}, PointAt(kCellWidth, kCellHeight));
  FillAll();
  for (const Cell cell : {Cell{0, 2}, Cell{1, 0}, Cell{3, 1}}) ChangeCellSelection(true, cell, list);
  ClickExactly(OnScreen(native, MiddleOf({2, 2}).h, MiddleOf({2, 2}).v));
  CHECK(PumpUntil([&] { return IsSelected({2, 2}); }));
  CHECK(Selected() == std::vector<Cell>{{2, 2}});
  // What was selected is drawn so no longer.
  const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
  // GetSysColor has red in the lowest byte, while the snapshot is compared with red in the highest
  // of three, so red and blue change places: 0xD77800 becomes 0x0078D7.
  const uint32_t rgb = (highlight & 0xFF) << 16 | (highlight & 0xFF00) | (highlight >> 16 & 0xFF);
  CHECK(PumpUntil([&] { return Snapshot(native).Count(PlaceOf({1, 0}), rgb) == 0; }));
  // More than 450 of the cell's 900 pixels. The rest is left to the text, which is not in the
  // highlight colour.
  CHECK(Snapshot(native).Count(PlaceOf({2, 2}), rgb) > kCellWidth * kCellHeight / 2);
}

TEST_CASE_FIXTURE(WithWindow, "in a list with columns the keys move from the clicked cell, in its column") {
  Make({0, 0, 12, 3}, PointAt(kCellWidth, kCellHeight));
  FillAll();
  ClickExactly(OnScreen(native, MiddleOf({2, 1}).h, MiddleOf({2, 1}).v));
  REQUIRE(PumpUntil([&] { return IsSelected({2, 1}); }));
  struct Case {
    BYTE key;
    bool shift;
    std::vector<Cell> selected;
    Cell last;
  };
  // The cases run in order on one list, each from the cell where the last one ended, so none can
  // be moved or dropped alone. With Shift the selection reaches from {2, 1}, where the last plain
  // key stopped, and shrinks again on the way back. The page keys move by six: 0 to 6, then 12
  // held at 11, then 5, then 0.
  const Case cases[] = {
      {VK_DOWN, false, {{3, 1}}, {3, 1}},
      {VK_UP, false, {{2, 1}}, {2, 1}},
      {VK_DOWN, true, {{2, 1}, {3, 1}}, {3, 1}},
      {VK_DOWN, true, {{2, 1}, {3, 1}, {4, 1}}, {4, 1}},
      {VK_UP, true, {{2, 1}, {3, 1}}, {3, 1}},
      {VK_RIGHT, false, {{3, 2}}, {3, 2}},
      {VK_LEFT, false, {{3, 1}}, {3, 1}},
      {VK_END, false, {{11, 1}}, {11, 1}},
      {VK_HOME, false, {{0, 1}}, {0, 1}},
      {VK_UP, false, {{0, 1}}, {0, 1}},
      // A page is one row less than the seven shown; near an end the page keys go as far as there are rows.
      {VK_NEXT, false, {{6, 1}}, {6, 1}},
      {VK_NEXT, false, {{11, 1}}, {11, 1}},
      {VK_PRIOR, false, {{5, 1}}, {5, 1}},
      {VK_PRIOR, false, {{0, 1}}, {0, 1}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.key);
    CAPTURE(c.shift);
    if (c.shift) PressKey(VK_SHIFT);
    TypeKey(c.key);
    if (c.shift) ReleaseKey(VK_SHIFT);
    // The last clicked cell follows the keys too, so it tells where the next key starts from.
    CHECK(PumpUntil([&] { return ReadLastClickedCell(list) == c.last && Selected() == c.selected; }));
    CHECK(Selected() == c.selected);
  }
  // The caret's row is brought into view.
  TypeKey(VK_END);
  CHECK(PumpUntil([&] { return NativeTop() > 0 && (*list)->visibleCells.top == NativeTop(); }));
  // The edge is exclusive, so 12 means that row 11, the last one, is in view.
  CHECK((*list)->visibleCells.bottom == 12);
}

TEST_CASE_FIXTURE(WithWindow, "the arrow keys scroll a list with columns as far as ScrollListBy does, and no further") {
  // Columns of 60 in a view of 180: three whole columns, which the list box's scroll bar overlaps in part.
  constexpr Rect kNarrowView = {10, 10, 150, 190};
  constexpr int kWide = 60;
  const auto placeOf = [&](Cell cell) {
    return Offset(RectOfSize(kWide, kCellHeight), kNarrowView.left + cell.h * kWide,
                  kNarrowView.top + cell.v * kCellHeight);
  };
  struct Case {
    int16_t columns;
    int16_t clicked;
    bool shift;
    int16_t left;  ///< The first column in view after the step.
  };
  // With three columns, a step from column 1 to column 2 needs no scrolling, although the scroll
  // bar covers part of column 2. With five, a step from column 2 to column 3 must bring column 1
  // to the left edge, so that columns 1 to 3 are shown.
  const Case cases[] = {{3, 1, false, 0}, {3, 1, true, 0}, {5, 2, false, 1}, {5, 2, true, 1}};
  for (const auto& [columns, clicked, shift, left] : cases) {
    CAPTURE(columns);
    CAPTURE(shift);
    // The cells of the first row are stepped along; the second row marks the column that is drawn first.
    const auto make = [&] {
      Make({0, 0, 2, columns}, PointAt(kWide, kCellHeight), kNarrowView);
      for (int16_t column = 0; column < columns; ++column) Put({0, column}, "cell");
      Put({1, left}, "WWW");
    };
    const auto firstPlaceInk = [&] { return Snapshot(native).Count(placeOf({1, 0}), 0); };

    make();
    ScrollListBy(1, 0, list);
    // The rectangle that ScrollListBy reaches is kept as the measure for a fresh list, where the
    // arrow key has to arrive at the same one.
    const Rect scrolled = (*list)->visibleCells;
    CHECK(scrolled.left == left);
    CHECK(PumpUntil([&] { return firstPlaceInk() > 0; }));
    DisposeList(std::exchange(list, nullptr));

    make();
    ClickExactly(OnScreen(native, placeOf({0, clicked}).left + kWide / 2, placeOf({0, 0}).top + kCellHeight / 2));
    REQUIRE(PumpUntil([&] { return IsSelected({0, clicked}); }));
    if (shift) PressKey(VK_SHIFT);
    TypeKey(VK_RIGHT);
    if (shift) ReleaseKey(VK_SHIFT);
    // The cast is needed because clicked + 1 is an int, and braces do not accept the narrowing to
    // int16_t.
    CHECK(PumpUntil([&] { return ReadLastClickedCell(list) == Cell{0, static_cast<int16_t>(clicked + 1)}; }));
    CHECK((*list)->visibleCells == scrolled);
    CHECK(PumpUntil([&] { return firstPlaceInk() > 0; }));
    DisposeList(std::exchange(list, nullptr));
  }
}

TEST_CASE_FIXTURE(WithWindow, "removing rows keeps the view within the rows that are left") {
  struct Case {
    int16_t scroll, count, row;
    Rect visible;
  };
  // The view shows seven rows and a part of an eighth.
  const Case cases[] = {
      {12, 15, 5, {0, 0, 5, 1}},
      {100, 6, 14, {7, 0, 14, 1}},
      {100, 3, 0, {10, 0, 17, 1}},
      {4, 1, 19, {4, 0, 11, 1}},
  };
  for (const Case& c : cases) {
    CAPTURE(c.scroll);
    CAPTURE(c.row);
    Make({0, 0, 20, 1});
    FillAll();
    ScrollListBy(0, c.scroll, list);
    RemoveListRows(c.count, c.row, list);
    CHECK((*list)->visibleCells == c.visible);
    CHECK(NativeTop() == c.visible.top);
    DisposeList(std::exchange(list, nullptr));
  }
}

TEST_CASE_FIXTURE(WithWindow, "a selection that the host changes shows in the list box, and a click adds to it") {
  Make({0, 0, 6, 1});
  ChangeCellSelection(true, {2, 0}, list);
  CHECK(SendMessageA(box, LB_GETSEL, 2, 0) > 0);
  ChangeCellSelection(true, {3, 0}, list);
  ChangeCellSelection(false, {3, 0}, list);
  CHECK(SendMessageA(box, LB_GETSEL, 3, 0) == 0);

  PressKey(VK_CONTROL);
  // The list has no given cell size, so this counts on rows about as high as kCellHeight. The
  // point is 81 pixels below the view's top, which is in row 4 for heights from 17 to 20.
  ClickExactly(OnScreen(native, MiddleOf({4, 0}).h, MiddleOf({4, 0}).v));
  ReleaseKey(VK_CONTROL);
  CHECK(PumpUntil([&] { return IsSelected({4, 0}); }));
  CHECK(IsSelected({2, 0}));
  CHECK_FALSE(IsSelected({3, 0}));
}

TEST_CASE_FIXTURE(WithWindow, "a cell with columns shows at once that it is selected, and what is appended to it") {
  Make({0, 0, 3, 3}, PointAt(kCellWidth, kCellHeight));
  Put({0, 1}, "W");
  PumpMessages();
  const auto inkOf = [&](Cell cell) { return Snapshot(native).Count(PlaceOf(cell), 0); };
  const int before = inkOf({0, 1});
  REQUIRE(before > 0);
  AppendCellData("WWW", 3, {0, 1}, list);
  // Counted without pumping messages first: the append itself has to draw the cell. The same holds
  // for the highlight after the selection below.
  CHECK(inkOf({0, 1}) > before);

  const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t rgb = (highlight & 0xFF) << 16 | (highlight & 0xFF00) | (highlight >> 16 & 0xFF);
  ChangeCellSelection(true, {0, 1}, list);
  CHECK(Snapshot(native).Count(PlaceOf({0, 1}), rgb) > kCellWidth * kCellHeight / 2);
  HoldForALook();
}

TEST_CASE_FIXTURE(WithWindow, "an icon list draws its images, and only what a cell holds") {
  constexpr Rect kView = {10, 10, 150, 110}, kBounds = {0, 0, 2, 1};
  // Created without Make, which asks for definition 0. box stays null here, so the helpers that
  // query the list box cannot be used in this test.
  list = CreateList(&kView, &kBounds, {60, 0}, kIconListDefinition, window, true, false, false, false);
  const Bytes black(128, 0xFF);
  IconCellHeader header = {};
  HandleFromBytes(black.data(), &header.image, black.size());
  ReplaceCellData(&header, sizeof header, {0, 0}, list);
  // This cell gets just the first two bytes of the header, less than a whole one, so there is no
  // image to draw from it.
  ReplaceCellData(&header, 2, {1, 0}, list);
  CHECK(PumpUntil([&] { return Snapshot(native).IsAll({28, 48, 48, 72}, 0); }));
  // The same area one cell lower, 28 + 60 = 88. It is looked at after the first image has
  // appeared, since an unpainted window would pass too.
  CHECK(Snapshot(native).Count({88, 48, 108, 72}, 0) == 0);
}

}  // namespace
}  // namespace hvml

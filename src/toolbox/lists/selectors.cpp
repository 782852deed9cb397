/*
 * Builds the table that ties the public list calls to the functions that carry them out. Most go
 * straight to the list manager, and two go through small adapters here.
 */
#include "core/dispatch/serve.h"
#include "toolbox/lists/lists.h"

namespace hvml {
namespace {

// Null data with length 0 passes the checks of `ReplaceCellData` and writes an empty text, so the
// list box hears of it as of any other replacement.
void ClearCell(Cell cell, ListHandle list) { lists::ReplaceCellData(nullptr, 0, cell, list); }
// A null list answers the same {-1, -1} that `CreateList` puts into a new record.
Cell LastClickedCell(ListHandle list) { return list ? (*list)->lastClickedCell : Cell{-1, -1}; }

constexpr Row kRows[] = {
    Serve<CreateList, lists::CreateList>,
    Serve<DisposeList, lists::DisposeList>,
    Serve<StoreListPrivateValue, lists::StoreListPrivateValue>,
    Serve<ReplaceListDefinition, lists::ReplaceListDefinition>,
    Serve<InsertListRows, lists::InsertListRows>,
    Serve<RemoveListRows, lists::RemoveListRows>,
    Serve<ReplaceCellData, lists::ReplaceCellData>,
    Serve<AppendCellData, lists::AppendCellData>,
    Serve<CopyCellData, lists::CopyCellData>,
    Serve<LocateCellData, lists::LocateCellData>,
    Serve<StepToNextCell, lists::StepToNextCell>,
    Serve<FindSelectedCell, lists::FindSelectedCell>,
    Serve<ChangeCellSelection, lists::ChangeCellSelection>,
    Serve<ChangeListDrawing, lists::ChangeListDrawing>,
    Serve<ChangeListActive, lists::ChangeListActive>,
    Serve<ScrollListBy, lists::ScrollListBy>,
    Serve<ScrollSelectionIntoView, lists::ScrollSelectionIntoView>,
    Serve<ClearCellData, ClearCell>,
    Serve<ReadLastClickedCell, LastClickedCell>,

    Answer<RedrawListInRegion>,
    Answer<HandleListClick>,
    Answer<RedrawOneCell>,
    Answer<ListSelector27NoOp>,
};

}  // namespace

extern constexpr SelectorGroup kListSelectors = kRows;

}  // namespace hvml

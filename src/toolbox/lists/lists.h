// The list manager.
#pragma once

#include "hvml/lists.h"

namespace hvml::lists {

void StopListManager();

ListHandle CreateList(const Rect* view, const Rect* dataBounds, Point cellSize, int16_t definitionId,
                      ToolboxWindow owner, bool draw, bool growBox, bool scrollsAcross, bool scrollsDown);
Error DisposeList(ListHandle list);
void StoreListPrivateValue(ListClientRoutine* routine, ListHandle list);
void ReplaceListDefinition(ListDefinition* routine, ListHandle list);
/// Calls the client routine, if there is one. That may dispose of the list.
void NotifyClient(ListHandle list, ListNotice notice, void* parameter = nullptr);

int16_t InsertListRows(int16_t count, int16_t row, ListHandle list);
void RemoveListRows(int16_t count, int16_t row, ListHandle list);
void ReplaceCellData(const void* data, int16_t length, Cell cell, ListHandle list);
void AppendCellData(const void* data, int16_t length, Cell cell, ListHandle list);
void CopyCellData(void* buffer, int16_t* length, Cell cell, ListHandle list);
void LocateCellData(int16_t* offset, int16_t* length, Cell cell, ListHandle list);
bool StepToNextCell(bool across, bool down, Cell* cell, ListHandle list);

bool FindSelectedCell(bool next, Cell* cell, ListHandle list);
void ChangeCellSelection(bool select, Cell cell, ListHandle list);

void ChangeListDrawing(bool draw, ListHandle list);
void ChangeListActive(bool active, ListHandle list);
void ScrollListBy(int16_t columns, int16_t rows, ListHandle list);
/// The columns that the list's view shows whole, at least one: as far as the view is scrolled across, by the host or
/// by the keys.
int WholeColumnsInView(const ListDescription& list);
void ScrollSelectionIntoView(ListHandle list);

ListDefinition TextDefinition;
ListDefinition IconDefinition;

}  // namespace hvml::lists

// Opening, initialising and closing ports. These only ever set the imaging error.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

void OpenDrawingPort(DrawingPort* port);
void InitDrawingPort(DrawingPort* port);
void CloseDrawingPort(DrawingPort* port);

void OpenColorDrawingPort(ColorDrawingPort* port);
/// The same, answering its outcome. After a failure the port owns nothing.
Error OpenColorPort(ColorDrawingPort* port);
void InitColorDrawingPort(ColorDrawingPort* port);
void CloseColorDrawingPort(ColorDrawingPort* port);

void FillStandardDrawingRoutines(DrawingRoutineTable* table);
void FillStandardColorDrawingRoutines(ColorDrawingRoutineTable* table);

}  // namespace hvml::imaging

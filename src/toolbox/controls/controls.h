// The control manager: the records, and the telling of their changes to the components.
#pragma once

#include "hvml/controls.h"

namespace hvml::controls {

void StopControlManager();

// A component may read the range as something else at creation: an icon or picture control finds
// its number in the maximum, and a pop-up finds its menu's id in the minimum, the title's place in
// the value and the title's width in the maximum.
ControlHandle MakeControl(ToolboxWindow window, const Rect* rect, const PString* title, Flag visible, int16_t value,
                          int16_t minimum, int16_t maximum, int16_t procId, int32_t reference);
void DestroyControl(ControlHandle control);
void DestroyWindowControls(ToolboxWindow window);
ControlDefinition* RegisterControlDefinition(uint16_t number, ControlDefinition* definition);

void RevealControl(ControlHandle control);
void ConcealControl(ControlHandle control);
void PaintOneControl(ControlHandle control);
void PaintWindowControls(ToolboxWindow window);
void PaintControlsInRegion(ToolboxWindow window, RegionHandle region);
void ChangeControlHighlight(ControlHandle control, uint8_t highlight);
void RelocateControl(ControlHandle control, int16_t left, int16_t top);
void ResizeControl(ControlHandle control, int16_t width, int16_t height);

void ChangeControlTitle(ControlHandle control, const PString* title);
void ReadControlTitle(ControlHandle control, PString* title);
// The pop-up's button form calls this with the number of the chosen item, counted from 1. Its list
// form writes the record itself, since the list already shows the choice.
void ChangeControlValue(ControlHandle control, int16_t value);
void ChangeControlMinimum(ControlHandle control, int16_t minimum);
void ChangeControlMaximum(ControlHandle control, int16_t maximum);

int16_t TrackClickInControl(ControlHandle control, Point point, void* action);
int16_t FindControlAtPoint(Point point, ToolboxWindow window, ControlHandle* found);
ControlHandle FindControlForHostWindow(NativeWindow native);

}  // namespace hvml::controls

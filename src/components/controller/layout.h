// Where the bar goes, and where its parts go in it.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

Error PositionController(Controller& c, const Rect* movieBox, const Rect* controllerBox, uint32_t flags);

/// Places the parts, and answers the rectangle that the bar should have.
Rect LayOutParts(Controller& c);
/// The same, and gives the bar that rectangle and its new look.
void LayOutAgain(Controller& c);

/// Where the left edge of the thumb is at a time, if it keeps `inset` pixels from the ends of the slider.
int SliderXOfTime(const Controller& c, TimeValue time, int inset);
TimeValue TimeOfSliderX(const Controller& c, int x);
Rect ThumbRectAt(const Controller& c, TimeValue time);

}  // namespace hvml::controller

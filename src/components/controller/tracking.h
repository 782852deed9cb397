// The loops that follow the mouse from a click in the bar until the button is up. The movie plays on meanwhile.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

/// With shift held, the movie may be made up to three times as loud as it was recorded.
constexpr int HighestVolume(uint32_t modifiers) { return modifiers & kShiftModifier ? 3 * 256 : 256; }

void TrackSlider(Controller& c, const InputEvent& click);
/// A small slider in place of the step buttons, which sets the rate.
void TrackShuttle(Controller& c, Point mouse);
void TrackVolumePopUp(Controller& c, const InputEvent& click);
void TrackGrowBox(Controller& c, Point mouse);
void TrackChapterMenu(Controller& c, const InputEvent& click);

}  // namespace hvml::controller

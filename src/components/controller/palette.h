// With kControllerWindowPalette, the palette of the movie's window follows the movie's colours.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

/// Frees the table. Null stands for the screen's default colours.
void SetColorTable(Controller& c, ColorTableHandle table);
void InstallDefaultPalette(Controller& c);
void InstallMoviePalette(Controller& c);
void RemovePalette(Controller& c);
/// Changes the palette if the movie has reached another sample of its colour-table track.
void FollowPaletteTrack(Controller& c);

}  // namespace hvml::controller

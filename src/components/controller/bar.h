// The bar is composed offscreen, and what has changed of it is copied to the screen.
#pragma once

#include <functional>

#include "components/controller/controller.h"

namespace hvml::controller {

/// The screen with the fewest colours among those that show the bar, or the bar and the movie.
DeviceHandle DeviceUnderBar(const Controller& c, bool withMovie = false);

void DestroyBarWorld(Controller& c);
/// Makes a world that suits the screen, and composes the bar in it.
void RebuildBarWorld(Controller& c);
/// Rebuilds the world if the screen's colours are no longer its own.
void MatchBarWorldToScreen(Controller& c);

void ComposeBar(Controller& c);
void ShowBar(Controller& c);
void InvalidateBar(const Controller& c);

void RedrawPart(Controller& c, Part part);
/// Redraws a part as held down, or as let go.
void SetPressed(Controller& c, Part part, bool pressed);
void MoveThumb(Controller& c, TimeValue time);

/// For what is drawn over the bar for a while: runs `draw` in the bar's world, and shows `area`.
void DrawOverBar(Controller& c, const Rect& area, const std::function<void()>& draw);

}  // namespace hvml::controller

// Playing, looping, and following a movie that is still loading.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

PlayRange CurrentPlayRange(const Controller& c);
void UpdateActiveSegment(Controller& c);

Fixed ResolveRate(const Controller& c, Fixed rate);
void Play(Controller& c, Fixed rate);
void GoToTime(Controller& c, const TimeRecord& time);
void SetUpLooping(Controller& c);

/// Gives the movie its turn.
void ServePlayback(Controller& c);
/// Stops a movie that has left its range, and brings the play button up to date.
void UpdatePlayState(Controller& c);
/// Lets the thumb wait a while before it follows the movie again.
void RestThumb(Controller& c);

void CheckLoadedTime(Controller& c);
void SetLoadedTime(Controller& c, TimeValue time);

}  // namespace hvml::controller

#pragma once

#include "hvml/pictures.h"

namespace hvml::imaging {

/// Needs a current port. The imaging error tells the outcome.
void PlayPicture(PictureHandle picture, const Rect* destination);
void DefaultGetPictureData(void* destination, int16_t count);

void ForgetPlayback();

}  // namespace hvml::imaging

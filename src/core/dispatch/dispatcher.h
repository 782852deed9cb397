// What the dispatcher offers the managers that it treats specially.
#pragma once

#include "hvml/errors.h"

namespace hvml::core {

/// Names the media manager's last error, which is cleared ahead of each of its calls; null while there is none.
void SetMediaErrorWord(Error* word);

/// The routine behind a call of the image compression manager, or null.
void* GetImageCompressionTrapAddress(int16_t number);

}  // namespace hvml::core

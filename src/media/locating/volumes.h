// The volumes and files that movies refer to.
#pragma once

#include "hvml/types.h"

namespace hvml::media {

bool IsVolumeFullOrOffline(int16_t volume);
void ForgetFileReferences(uint16_t key);

}  // namespace hvml::media

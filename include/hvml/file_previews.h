// The previews that files keep of themselves.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/files.h"

namespace hvml {

/// Adds a preview to a resource file that is open for writing. `progress` may be null or kDefaultProgress.
inline constexpr Call<3, 69, Error(FileRefNum file, const ProgressRecord* progress)> CreateFilePreview;

}  // namespace hvml

// Picture files: a header that nobody reads, and then the picture.
#pragma once

#include "core/handles.h"
#include "hvml/pictures.h"
#include "support/result.h"

namespace hvml::compression {

using OwnedPicture = OwnedHandleTo<PictureRecord>;

Result<OwnedPicture> ReadPictureFile(int16_t file);
/// A file that cannot grow to the picture's size is left as it was.
Error WritePictureFile(int16_t file, PictureHandle picture);

/// Either output may be null. The file's mark stays.
Error ReadPictureFileHeader(int16_t file, Rect* frame, PictureParameters* header);

}  // namespace hvml::compression

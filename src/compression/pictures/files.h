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

/// A new file beside `file`, open for reading and writing, whose name starts with 0xAA 0xA5 and a digit; 0 when none
/// can be made.
int16_t OpenPictureFileForReading(int16_t file, FileSpec* spec);

/// Gives `destination` the contents of `source`, from the start.
Error CopyFileContents(int16_t source, int16_t destination);

/// Whether the two references name one file.
bool AreSameFile(int16_t a, int16_t b);

/// Either output may be null. The file's mark stays.
Error ReadPictureFileHeader(int16_t file, Rect* frame, PictureParameters* header);

}  // namespace hvml::compression

// Host files store no type, so it is made from the extension of the name.
#pragma once

#include <optional>

#include "hvml/types.h"

namespace hvml::files {

/// The type of a well-known extension, given in upper case without its dot. Trailing blanks do not count.
std::optional<FourCc> FileTypeForExtension(std::string_view extension);

/// The first four characters in upper case, padded with blanks.
FourCc FileTypeOfCharacters(std::string_view extension);

/// The file's own name: what follows the last separator of the path. A point in a folder's name is no extension.
std::string_view FileNameOfPath(std::string_view path);

/// The well-known type of the extension of the file's own name, else that of its characters; kUnknownFileType when
/// the name has none.
FourCc FileTypeOfPath(std::string_view path);

}  // namespace hvml::files

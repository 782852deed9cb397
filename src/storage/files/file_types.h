// Host files store no type, so it is made from the extension of the name.
#pragma once

#include <optional>

#include "hvml/types.h"

namespace hvml::files {

/// The type of a well-known extension, given in upper case without its dot. Trailing blanks do not count.
std::optional<FourCc> FileTypeForExtension(std::string_view extension);

/// The first four characters in upper case, padded with blanks.
FourCc FileTypeOfCharacters(std::string_view extension);

/// The well-known type of the path's extension, else that of its characters; kUnknownFileType without one.
FourCc FileTypeOfPath(std::string_view path);

}  // namespace hvml::files

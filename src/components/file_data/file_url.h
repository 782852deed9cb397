// File URLs. "file:///C/Movies/a.mov" is C:\Movies\a.mov, and "file:///*/server/share/a.mov" a network path.
#pragma once

#include <string>
#include <string_view>

#include "support/result.h"

namespace hvml::file_data {

/// The host path that a URL names. Angle brackets and "URL:" may surround it, the host must be empty or "localhost",
/// and a drive may be written "C", "C:" or "C|". Anything else, or a path of more than 255 characters, is
/// kBadParameter.
Result<std::string> ConvertURLToPath(std::string_view url);

/// The URL of a path in the platform's colon-separated form, as an alias holds it.
std::string UrlOfPlatformPath(std::string_view path);

}  // namespace hvml::file_data

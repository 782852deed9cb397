// What the controller reads out of a movie's samples and user data.
#pragma once

#include <optional>
#include <string_view>

#include "support/bytes.h"

namespace hvml::controller {

/// What stands between the first angle brackets of a link, or all of a link that has none.
std::optional<std::string_view> UrlOfLink(std::string_view link);

std::string_view NameInChapterSample(ByteView sample);

/// Puts a colour table that was stored in either byte order into the host's. False if the sample is no such table.
bool ConvertColorSample(ByteSpan sample);

}  // namespace hvml::controller

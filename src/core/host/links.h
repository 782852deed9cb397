// Following a link.
#pragma once

#include <string_view>

namespace hvml::host {

/// Starts the program that is registered for links, or failing that the one for web pages, with `target` as its one
/// argument. A target that could be taken for anything else starts nothing.
void OpenDocumentWithShell(std::string_view target);

}  // namespace hvml::host

#pragma once

#include <span>
#include <string>

#include "hvml/types.h"

namespace hvml::file_dialogs {

/// The pairs of description and patterns, as Windows wants them, for the known ones of these types and for all files.
std::string HostFilterFor(std::span<const FourCc> types);

}  // namespace hvml::file_dialogs

#pragma once

#include "art.h"
#include "source.h"

namespace hvml::packer {

/// Reads the braces of a resource and answers the data that their fields spell.
std::vector<uint8_t> ReadFields(Source& source, const Gallery& gallery);

/// Reads a text that is short enough to go behind a length byte.
std::string ReadShortText(Source& source);

}  // namespace hvml::packer

// Taking command lines apart and putting them together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvml::host {

/// The words after the program's name. Only spaces part them; quotation marks mean nothing.
std::vector<std::string_view> ArgumentsOf(std::string_view commandLine);

/// The command line that hands `target` to the program of a registered "open" command. Nothing if the command names no
/// program of its own, or if the target could be read as more than one argument or as an option.
std::optional<std::string> CommandLineForLink(std::string_view openCommand, std::string_view target);

}  // namespace hvml::host

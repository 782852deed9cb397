#include "core/host/command_lines.h"

#include "support/text.h"

namespace hvml::host {
namespace {

constexpr size_t kMaxCommandLineBytes = 1024;
constexpr std::string_view kProgramExtension = ".exe";

bool IsPlainArgument(std::string_view text) {
  const auto isUnsafe = [](uint8_t c) { return c == '"' || c < ' ' || c == 0x7F; };
  return !text.empty() && text[0] != '-' && text[0] != '/' && std::ranges::none_of(text, isUnsafe);
}

std::optional<std::string> ProgramOf(std::string_view openCommand) {
  std::string program;
  for (const char c : openCommand) {
    if (c != '"') program += LowerCase(c);
  }
  const size_t extension = program.find(kProgramExtension);
  if (extension == std::string::npos || program.find("rundll32") != std::string::npos) return std::nullopt;
  return program.substr(0, extension + kProgramExtension.size());
}

/// Backslashes just before the closing mark are doubled, or the last would escape it.
std::string Quoted(std::string_view text) {
  const size_t backslashes = text.size() - (text.find_last_not_of('\\') + 1);
  return '"' + std::string(text) + std::string(backslashes, '\\') + '"';
}

}  // namespace

std::vector<std::string_view> ArgumentsOf(std::string_view commandLine) {
  std::vector<std::string_view> arguments;
  size_t end = commandLine.find(' ');
  for (size_t start; (start = commandLine.find_first_not_of(' ', end)) != std::string_view::npos;) {
    end = commandLine.find(' ', start);
    arguments.push_back(commandLine.substr(start, end - start));
  }
  return arguments;
}

std::optional<std::string> CommandLineForLink(std::string_view openCommand, std::string_view target) {
  if (target.size() >= kMaxCommandLineBytes || !IsPlainArgument(target)) return std::nullopt;
  const std::optional<std::string> program = ProgramOf(openCommand);
  if (!program) return std::nullopt;
  std::string commandLine = Quoted(*program) + ' ' + Quoted(target);
  if (commandLine.size() >= kMaxCommandLineBytes) return std::nullopt;
  return commandLine;
}

}  // namespace hvml::host

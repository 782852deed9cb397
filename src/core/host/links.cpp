#include "core/host/links.h"

#include <windows.h>

#include "core/host/command_lines.h"

namespace hvml::host {
namespace {

/// The default value of a key among the machine's file types; empty if there is none.
std::string ClassValue(const std::string& path) {
  HKEY key;
  const std::string wholePath = "Software\\Classes\\" + path;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, wholePath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};

  char text[1024] = {};
  DWORD size = sizeof text - 1;
  const LONG outcome = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return outcome == ERROR_SUCCESS ? text : "";
}

bool Start(std::string commandLine) {
  STARTUPINFOA startup = {.cb = sizeof startup};
  PROCESS_INFORMATION started;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

}  // namespace

void OpenDocumentWithShell(std::string_view target) {
  // A program for links is asked before one for web pages.
  for (const char* extension : {".url", ".htm"}) {
    const std::string fileType = ClassValue(extension);
    if (fileType.empty()) continue;
    const auto commandLine = CommandLineForLink(ClassValue(fileType + "\\shell\\open\\command"), target);
    if (commandLine && Start(*commandLine)) return;
  }
}

}  // namespace hvml::host

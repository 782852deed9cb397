/*
 * Reads and writes single keys of a private profile file through Win32. Numbers travel as decimal
 * text, so both number methods go through the string ones.
 */
#include "core/host/settings.h"

#include <cstdlib>

#include "core/host/paths.h"

namespace hvml::host {

std::string SettingsFilePath() {
  constexpr std::string_view kExtension = "ini";
  const std::string library = OwnModuleFileName();
  // Counts on a three-letter extension: "lib.dll" loses "dll", keeps its dot and becomes
  // "lib.ini".
  return library.substr(0, library.size() - kExtension.size()).append(kExtension);
}

void Setting::WriteString(const std::string& value) const {
  // A null value makes Windows delete the key.
  WritePrivateProfileStringA(section, key, value.empty() ? nullptr : value.c_str(), file.c_str());
}

// A stored zero leaves no key behind, so a later ReadNumber answers its fallback.
void Setting::WriteNumber(int32_t value) const { WriteString(value == 0 ? "" : std::to_string(value)); }

std::string Setting::ReadString(const std::string& fallback) const {
  char text[1024];
  return {text, GetPrivateProfileStringA(section, key, fallback.c_str(), text, sizeof text, file.c_str())};
}

int32_t Setting::ReadNumber(int32_t fallback) const {
  return std::strtol(ReadString(std::to_string(fallback)).c_str(), nullptr, 10);
}

}  // namespace hvml::host

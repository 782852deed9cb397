// Settings in a private profile file.
#pragma once

#include <cstdint>
#include <string>

namespace hvml::host {

/// The library's own path, with "ini" for its extension.
std::string SettingsFilePath();

/// One key. Writing zero or the empty string deletes it.
struct Setting {
  const char* section;
  const char* key;
  std::string file = SettingsFilePath();

  void WriteString(const std::string& value) const;
  void WriteNumber(int32_t value) const;
  std::string ReadString(const std::string& fallback = {}) const;
  int32_t ReadNumber(int32_t fallback) const;
};

}  // namespace hvml::host

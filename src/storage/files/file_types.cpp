#include "storage/files/file_types.h"

#include <string>

#include "hvml/files.h"
#include "support/text.h"

namespace hvml::files {
namespace {

constexpr size_t kMaxExtensionLength = 15;

constexpr struct {
  std::string_view extension;
  FourCc type;
} kExtensionTypeTable[] = {
    {"AIF", "AIFF"_cc}, {"AVI", "AVI "_cc}, {"AU", "AU  "_cc},  {"DIR", "DVC "_cc}, {"FLC", "FLC "_cc},
    {"MPG", "MPG "_cc}, {"MOV", "MooV"_cc}, {"OMF", "OMF "_cc}, {"PCS", "PICS"_cc}, {"PCT", "PICT"_cc},
    {"PIC", "PICT"_cc}, {"SCB", "scbk"_cc}, {"HVR", "HVR "_cc}, {"BAT", "TEXT"_cc}, {"ASC", "TEXT"_cc},
    {"C", "TEXT"_cc},   {"CP", "TEXT"_cc},  {"CPP", "TEXT"_cc}, {"H", "TEXT"_cc},   {"ME", "TEXT"_cc},
    {"TXT", "TEXT"_cc}, {"WAV", "WAVE"_cc},
};

}  // namespace

std::optional<FourCc> FileTypeForExtension(std::string_view extension) {
  if (extension.size() > kMaxExtensionLength) return std::nullopt;
  while (extension.ends_with(' ')) extension.remove_suffix(1);
  for (const auto& known : kExtensionTypeTable) {
    if (known.extension == extension) return known.type;
  }
  return std::nullopt;
}

FourCc FileTypeOfCharacters(std::string_view extension) {
  FourCc type = 0;
  for (size_t i = 0; i < sizeof type; ++i) {
    type = type << 8 | static_cast<uint8_t>(i < extension.size() ? UpperCase(extension[i]) : ' ');
  }
  return type;
}

std::string_view FileNameOfPath(std::string_view path) { return path.substr(path.find_last_of("\\/") + 1); }

FourCc FileTypeOfPath(std::string_view path) {
  const std::string_view name = FileNameOfPath(path);
  const size_t dot = name.rfind('.');
  if (dot == name.npos) return kUnknownFileType;

  std::string extension(name.substr(dot + 1, kMaxExtensionLength));
  for (char& c : extension) c = UpperCase(c);
  return FileTypeForExtension(extension).value_or(FileTypeOfCharacters(extension));
}

}  // namespace hvml::files

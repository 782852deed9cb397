// Turns the readable files of resources/ into a module's resource file and export list. See resources/README.md.
#include <fstream>
#include <iterator>
#include <span>

#include "package.h"

namespace hvml::packer {
namespace {

constexpr char kUsage[] =
    "usage: resource_packer pack RESOURCE_FILE EXPORT_LIST SOURCE...\n"
    "       resource_packer append RESOURCE_FILE MODULE";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteFile(const std::string& path, const std::string& contents, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream file(path, std::ios::binary | mode);
  if (!(file << contents << std::flush)) Fail(path + ": cannot be written");
}

void Pack(const std::string& resourcePath, const std::string& exportPath, std::span<const std::string> sourcePaths) {
  Package package;
  for (const std::string& path : sourcePaths) {
    Source source(path, ReadFile(path));
    ReadDeclarations(source, package);
  }
  WriteFile(resourcePath, MakeResourceFile(package));
  WriteFile(exportPath, MakeExportList(package));
}

void Append(const std::string& resourcePath, const std::string& modulePath) {
  const std::string resources = ReadFile(resourcePath);
  const size_t moduleBytes = ReadFile(modulePath).size();
  WriteFile(modulePath, resources + MakeForkTrailer(moduleBytes, resources.size()), std::ios::app);
}

void Run(std::span<const std::string> words) {
  if (words.size() > 3 && words[0] == "pack") return Pack(words[1], words[2], words.subspan(3));
  if (words.size() == 3 && words[0] == "append") return Append(words[1], words[2]);
  Fail(kUsage);
}

}  // namespace
}  // namespace hvml::packer

int main(int argc, char** argv) { hvml::packer::Run(std::vector<std::string>(argv + 1, argv + argc)); }

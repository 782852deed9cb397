// What the source files of one module add up to, and the files made from it.
#pragma once

#include <optional>
#include <set>

#include "source.h"
#include "support/bytes.h"

namespace hvml::packer {

struct Resource {
  FourCc type;
  int16_t id;
  std::optional<std::string> name;
  uint8_t attributes = 0;
  std::vector<uint8_t> data;
  std::string origin;  ///< The file and line that declared it.
};

struct Package {
  std::vector<Resource> resources;  ///< In the order of their declaration, which the resource file keeps.
  std::set<std::string> exports;
  /// For the strings of components that ask for no particular id.
  int16_t nextStringId = -32000;

  /// Fails if the type and id are taken.
  void Add(Resource resource);
};

/// Adds everything that one source file declares.
void ReadDeclarations(Source& source, Package& package);
/// These two read what follows the word `component` or `alias`.
void ReadComponent(Source& source, Package& package);
void ReadAlias(Source& source, Package& package);

std::string MakeResourceFile(const Package& package);
/// A module-definition file for the linker.
std::string MakeExportList(const Package& package);
/// What to put behind a resource file that is appended to a module, so that it can be found from the end.
std::string MakeForkTrailer(size_t moduleBytes, size_t resourceFileBytes);

}  // namespace hvml::packer

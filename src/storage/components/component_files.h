// The files that components were registered from, so that their code and resources can be found again.
#pragma once

#include <map>

#include "hvml/files.h"

namespace hvml::registry {

struct ComponentFile {
  FileSpec spec;
  int uses = 0;
  /// Purgeable copies of the public resources that have been asked for, by type and id.
  std::map<std::pair<FourCc, int16_t>, Handle> publicResources;
};

/// Takes a use of the entry for an open resource file; null when the file cannot be identified.
ComponentFile* AddComponentFile(FileRefNum resourceFile);
/// The entry for an open resource file, if it has one.
ComponentFile* KnownComponentFile(FileRefNum resourceFile);
/// The last use takes the entry with it.
void ReleaseComponentFile(ComponentFile& file);

}  // namespace hvml::registry

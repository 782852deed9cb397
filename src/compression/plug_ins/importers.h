// Finding the graphics importer for a file or a data reference.
#pragma once

#include "hvml/image_importers.h"

namespace hvml::compression {

Error FindImporterForDataRef(Handle reference, FourCc type, ComponentInstance* importer, uint32_t flags);
Error FindImporterForDataRefAlias(Handle reference, FourCc type, ComponentInstance* importer);
Error FindImporterForFileWithFlags(const FileSpec* file, ComponentInstance* importer, uint32_t flags);
Error FindImporterForFile(const FileSpec* file, ComponentInstance* importer);

}  // namespace hvml::compression

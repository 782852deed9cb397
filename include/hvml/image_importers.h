// Finding the graphics importer for a file.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// An open instance, which the caller closes.
inline constexpr Call<3, 110, Error(const FileSpec* file, ComponentInstance* importer)> FindImporterForFile;

/// In the flags of FindImporterForDataRef: go by the type and the name, without reading the data.
inline constexpr uint32_t kFindImporterWithoutProbing = 1;
inline constexpr Call<3, 133, Error(Handle reference, FourCc type, ComponentInstance* importer, uint32_t flags)>
    FindImporterForDataRef;

/// The extension in upper case, padded with blanks; 0 if there is none or it has more than four characters.
inline constexpr Call<3, 97, Error(const PString* name, FourCc unused, FourCc* extension)> GetFileNameExtension;

}  // namespace hvml

// Graphics importers: the components that turn a file or other data into an image. They come from component files.
//
// The search tries the file type of the data, the extension of its name, the lists of MIME types and extensions that
// importers publish and, last, asks each importer that can to look at the data itself.
#pragma once

#include "hvml/atom_containers.h"
#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kGraphicsImporterType = "grip"_cc;

/// In an importer's component flags.
enum GraphicsImporterFlags : uint32_t {
  kImporterValidatesData = 0x0200,
  kImporterSubtypeIsNameExtension = 0x1000,  ///< The extension in upper case, padded with blanks.
  kImporterPublishesMimeList = 0x4000,
};

/// In a published list: an atom of this type holds a MIME type, and one of the other a list of extensions, separated
/// by commas.
inline constexpr FourCc kMimeTypeAtom = "mime"_cc;
inline constexpr FourCc kExtensionListAtom = "ext "_cc;

/// The instances found are open, and the caller closes them.
inline constexpr Call<3, 110, Error(const FileSpec* file, ComponentInstance* importer)> FindImporterForFile;
/// The same, with the flags of FindImporterForDataRef.
inline constexpr Call<3, 132, Error(const FileSpec* file, ComponentInstance* importer, uint32_t flags)>
    FindImporterForFileWithFlags;

/// In the flags of FindImporterForDataRef: go by the type and the name, without reading the data.
inline constexpr uint32_t kFindImporterWithoutProbing = 1;
/// The first importer that takes the data, by its type, its name and, unless the flags forbid it, its bytes. Aliases to
/// other data are followed a few times.
inline constexpr Call<3, 133, Error(Handle reference, FourCc type, ComponentInstance* importer, uint32_t flags)>
    FindImporterForDataRef;
/// The same without flags.
inline constexpr Call<3, 119, Error(Handle reference, FourCc type, ComponentInstance* importer)>
    FindImporterForDataRefAlias;

/// The extension in upper case, padded with blanks; 0 if there is none or it has more than four characters.
inline constexpr Call<3, 97, Error(const PString* name, FourCc unused, FourCc* extension)> GetFileNameExtension;

namespace graphics_importer {

/// Names the data to import.
inline constexpr ComponentCall<1, Error(Handle reference, FourCc type)> SetDataReference;
/// Answers an error unless the data stand for other data, which the new reference names. The caller frees it.
inline constexpr ComponentCall<30, Error(Handle* reference, FourCc* type)> GetAliasedDataReference;
/// Whether the importer can read the data that it was given.
inline constexpr ComponentCall<31, Error(Flag* valid)> ValidateData;
/// A new atom container of kMimeTypeAtom and kExtensionListAtom atoms, which the caller disposes of.
inline constexpr ComponentCall<33, Error(AtomContainer* list)> GetMimeList;
/// The image of the data the importer was given, as a new picture that the caller releases.
inline constexpr ComponentCall<34, Error(PictureHandle* picture)> GetAsPicture;

}  // namespace graphics_importer
}  // namespace hvml

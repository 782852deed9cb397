// Movie importers: the components that turn other data into the content of a movie. They come from component files.
//
// An importer's subtype is the type of the data that it takes, or the extension of its file's name.
#pragma once

#include "hvml/component_call.h"
#include "hvml/movie_editing.h"

namespace hvml {

inline constexpr FourCc kMovieImporterType = "eat "_cc;
/// The subtype of the one that takes whatever a graphics importer can read.
inline constexpr FourCc kStillImageImporter = "grip"_cc;

/// In an importer's component flags.
enum MovieImporterFlags : uint32_t {
  kImportsHandles = 0x0001,
  kImportsFiles = 0x0002,
  kImporterNeedsConsent = 0x0040,  ///< It is not used unasked.
  kImportsInPlace = 0x0800,        ///< The movie can refer to the data where it lies.
  kImporterSubtypeIsExtension = 0x1000,
  kImportsDataReferences = 0x40000,
};

/// In the flags of an import: add tracks beside what the movie has, instead of making room in it.
inline constexpr uint32_t kImportInParallel = 2;

namespace movie_importer {

/// These three add to `movie` at `time`, in new tracks if `track` is null.
inline constexpr ComponentCall<1, Error(Handle data, Movie movie, Track track, Track* usedTrack, TimeValue time,
                                        TimeValue* addedDuration, uint32_t flags, uint32_t* outFlags)>
    ImportHandle;
/// The same, from a file.
inline constexpr ComponentCall<2, Error(const FileSpec* file, Movie movie, Track track, Track* usedTrack,
                                        TimeValue time, TimeValue* addedDuration, uint32_t flags, uint32_t* outFlags)>
    ImportFile;
/// The same, from the data that a data reference names.
inline constexpr ComponentCall<16, Error(Handle reference, FourCc type, Movie movie, Track track, Track* usedTrack,
                                         TimeValue time, TimeValue* addedDuration, uint32_t flags, uint32_t* outFlags)>
    ImportDataReference;

/// The file for the data of the media that the importer makes.
inline constexpr ComponentCall<5, Error(Handle alias)> SetMediaFile;
/// The routine that the importer tells of its progress during one import; null for none.
inline constexpr ComponentCall<8, Error(MovieProgressRoutine* routine, Word refCon)> SetProgressRoutine;
/// Tells the importer that the data comes from the scrap.
inline constexpr ComponentCall<10, Error(bool fromScrap)> SetFromScrap;
/// Shows the importer a file or data beforehand. It sets `*cancelled` to call the import off.
inline constexpr ComponentCall<11, Error(const FileSpec* file, Handle data, Flag* cancelled)> Validate;
/// How long the content ought to last.
inline constexpr ComponentCall<12, Error(TimeValue duration)> SetDuration;
/// The type that the new movie file ought to have.
inline constexpr ComponentCall<15, Error(FourCc* type)> GetFileType;
/// Lets the user choose how the importer works; the instance keeps the choice for its imports. `*cancelled` says
/// whether the user called the choice off.
inline constexpr ComponentCall<17, Error(Flag* cancelled)> ShowOptionsDialog;

}  // namespace movie_importer
}  // namespace hvml

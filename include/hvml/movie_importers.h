// Movie importers: the components that turn other data into the content of a movie. They come from component files.
//
// An importer's subtype is the type of the data that it takes, or the extension of its file's name.
#pragma once

#include "hvml/component_call.h"
#include "hvml/time_bases.h"

namespace hvml {

inline constexpr FourCc kMovieImporterType = "eat "_cc;
/// The subtype of the one that takes whatever a graphics importer can read.
inline constexpr FourCc kStillImageImporter = "grip"_cc;

/// In an importer's component flags.
enum MovieImporterFlags : uint32_t {
  kImportsFiles = 0x0002,
  kImporterNeedsConsent = 0x0040,  ///< It is not used unasked.
  kImportsInPlace = 0x0800,        ///< The movie can refer to the data where it lies.
  kImporterSubtypeIsExtension = 0x1000,
};

namespace movie_importer {

/// These two add to `movie` at `time`, in new tracks if `track` is null.
inline constexpr ComponentCall<2, Error(const FileSpec* file, Movie movie, Track track, Track* usedTrack,
                                        TimeValue time, TimeValue* addedDuration, uint32_t flags, uint32_t* outFlags)>
    ImportFile;
inline constexpr ComponentCall<16, Error(Handle reference, FourCc type, Movie movie, Track track, Track* usedTrack,
                                         TimeValue time, TimeValue* addedDuration, uint32_t flags, uint32_t* outFlags)>
    ImportDataReference;

}  // namespace movie_importer
}  // namespace hvml

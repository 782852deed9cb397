// Exchanging movies with other programs: through the scrap, and through importers and exporters.
//
// A call that takes an importer or exporter takes a component, an open instance, or none to have one found.
#pragma once

#include "hvml/components.h"
#include "hvml/movie_exporters.h"
#include "hvml/movie_files.h"
#include "hvml/movie_importers.h"

namespace hvml {

// The scrap.

inline constexpr FourCc kMovieScrap = "moov"_cc;
/// In the flags of PutMovieOnScrap.
inline constexpr uint32_t kScrapWithoutClearing = 1;

/// Its media data stays where it is.
inline constexpr Call<2, 396, Error(Movie movie, uint32_t flags)> PutMovieOnScrap;
/// Takes NewMovieFlags. Null, with kTypeNotOnScrap recorded, when the scrap holds no movie.
inline constexpr Call<2, 397, Movie(uint32_t flags)> NewMovieFromScrap;
/// The importer for a movie on the scrap; for the type of media of `track`, if that is given.
inline constexpr Call<2, 204, Component(Track track)> FindScrapImporter;

// Importing.

enum PasteFlags : uint32_t {
  kPasteInParallel = 1,  ///< Add beside the selection, scaled to its duration, instead of replacing it.
  kPasteValidating = 2,
};

/// Imports data of a type at the selection, and selects it. Without `data` it comes from the scrap.
inline constexpr Call<2, 203, Error(Handle data, FourCc type, Movie movie, uint32_t flags, Component importer)>
    PasteHandleIntoMovie;

enum FindImporterFlags : uint32_t {
  kFindImporterProbingData = 1,
  kFindImporterNotOnlyInPlace = 2,
  kFindImporterNotForImages = 4,
};

/// Goes by the type of the reference's file, then by its extension, then by whether it is an image.
inline constexpr Call<2, 711, Error(FourCc type, Handle reference, uint32_t flags, Component* importer)>
    FindMovieImporterForDataRef;

/// With the CreateMovieFileFlags of ImportFileAsMovie.
inline constexpr uint32_t kImportValidating = 2;

/// Makes a movie file of any file that an importer can read. With kCreateDeletingExisting a failure leaves no file.
inline constexpr Call<2, 459,
                      Error(const FileSpec* file, const FileSpec* movieFile, FourCc creator, int16_t script,
                            int16_t* resourceId, uint32_t flags, Component importer, MovieProgressRoutine* progress,
                            Word refCon)>
    ImportFileAsMovie;

// Exporting. A null track means the whole movie.

// In place of an exporter: the library's own two formats.
inline constexpr Component kExportAsMovie{1};
inline constexpr Component kExportAsSelfContainedMovie{2};

/// With the CreateMovieFileFlags of ConvertMovieToFile.
enum ConvertFlags : uint32_t {
  kConvertAskingUser = 2,  ///< `file` may be null.
  kConvertWithoutMovieFormats = 4,
};

/// Writes the movie, or one track, as a file of `type`: through `exporter`, as a movie with one of the
/// two formats above, or through the first exporter that can. On failure with kCreateDeletingExisting, a file that it
/// made is deleted again; without it, the file that an exporter or a plain movie was written into stays as the failure
/// left it. A self-contained movie that fails leaves no new file, as FlattenMovieData does.
inline constexpr Call<2, 460,
                      Error(Movie movie, Track track, const FileSpec* file, FourCc type, FourCc creator, int16_t script,
                            int16_t* resourceId, uint32_t flags, Component exporter)>
    ConvertMovieToFile;
/// Exports the record's range through `exporter`, or the first for the record's type, into its data or
/// onto the scrap. kBadParameter without a type; kInvalidTime or kInvalidDuration outside the movie.
inline constexpr Call<2, 461, Error(Movie movie, Track track, ExportRecord* record, Component exporter)>
    ExportMovieToHandle;

/// Asks for a file, offering the name in `*file`, and for a format out of the exporters that match `key`, or only
/// `*exporter` if that is set. A chosen exporter comes back open. kCancelled if the user chooses no file.
inline constexpr Call<2, 481,
                      Error(Movie movie, Track track, const ComponentKey* key, FileSpec* file, Component* exporter,
                            bool withMovieFormats)>
    AskExportFile;

}  // namespace hvml

// Movie exporters: the components that write a movie, or one track, in another format. They come from component files.
//
// An exporter's subtype is the type of the data that it makes. Its manufacturer is the type of media that it needs, or
// 0.
#pragma once

#include "hvml/component_call.h"
#include "hvml/movie_editing.h"

namespace hvml {

inline constexpr FourCc kMovieExporterType = "spit"_cc;

/// In an exporter's component flags.
enum MovieExporterFlags : uint32_t {
  kExportsHandles = 0x0008,
  kExportsFiles = 0x0010,
  kExporterHasNoOptions = 0x0020,
  kExporterChecksMovies = 0x10000,  ///< It must be asked CanExport before it is offered to the user.
};

struct ExportRecord {
  FourCc type;
  Handle data;  ///< Null stands for the scrap.
  TimeValue start;
  TimeValue duration;
};

namespace movie_exporter {

// A null track means the whole movie.

/// Writes the range, in movie time, into `data`.
inline constexpr ComponentCall<128, Error(Handle data, Movie movie, Track track, TimeValue start, TimeValue duration)>
    ExportToHandle;
/// Writes the range into `file`, which the caller has made, with the exporter's type.
inline constexpr ComponentCall<129, Error(const FileSpec* file, Movie movie, Track track, TimeValue start,
                                          TimeValue duration)>
    ExportToFile;
/// After an export to the scrap: more data for it, whose type goes into the record.
inline constexpr ComponentCall<131, Error(Handle data, ExportRecord* record)> GetAuxiliaryData;
/// The routine that the exporter tells of its progress during one export; null for none.
inline constexpr ComponentCall<132, Error(MovieProgressRoutine* routine, Word refCon)> SetProgressRoutine;
/// Lets the user choose how the exporter works for this movie; `*cancelled` says whether the user called it off.
inline constexpr ComponentCall<134,
                               Error(Movie movie, Track track, TimeValue start, TimeValue duration, Flag* cancelled)>
    ShowOptions;
/// The creator that the files it writes ought to have. Failing leaves the library's own.
inline constexpr ComponentCall<135, Error(FourCc* creator)> GetCreator;
/// Whether the exporter can write this movie or track. One that does not serve this call counts as able.
inline constexpr ComponentCall<139, Error(Movie movie, Track track, Flag* usable)> CanExport;

}  // namespace movie_exporter
}  // namespace hvml

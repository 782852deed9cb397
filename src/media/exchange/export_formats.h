// The formats in which a movie can be exported, as the user is offered them.
#pragma once

#include <string>
#include <vector>

#include "hvml/movie_exchange.h"

namespace hvml::media {

inline constexpr int16_t kExportTexts = -19100;
enum ExportText : int16_t { kFormatNameText = 1, kWholeMovieText, kExportPromptText };

/// Stands between the library's own formats and the exporters.
inline constexpr Component kFormatSeparator{3};

struct ExportFormat {
  std::string name;
  Component exporter;
};

constexpr bool IsExporter(Component choice) { return choice > kFormatSeparator; }

/// Whether an open exporter has nothing against the movie or track.
bool CanExport(ComponentInstance exporter, Movie movie, Track track);

/// Only `preselected`, unless that is none. The library's resources must be open.
std::vector<ExportFormat> ListExportFormats(Movie movie, Track track, const ComponentKey& key, Component preselected,
                                            bool withMovieFormats);

/// The index of the format that the user chose last, or 0.
size_t RememberedFormat(const std::vector<ExportFormat>& formats);
void RememberFormat(const ExportFormat& format);

}  // namespace hvml::media

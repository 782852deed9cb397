// Opening as a movie what is none, through an importer that can leave the data where it lies.
#pragma once

#include "media/records/movies.h"

namespace hvml::media {

/// These answer the error of the last importer that was tried, or kNotAMovieFile if there is none.
Result<OwnedMovie> ImportFile(const FileSpec& file, uint16_t flags);
Result<OwnedMovie> ImportData(ComponentInstance dataHandler, Handle reference, FourCc type, uint16_t flags);

}  // namespace hvml::media

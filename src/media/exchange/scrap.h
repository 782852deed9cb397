// Movies on the scrap, as hvml/movie_exchange.h describes them.
#pragma once

#include "core/handles.h"
#include "hvml/movie_exchange.h"
#include "support/result.h"

namespace hvml::media {

Error PutMovieOnScrap(Movie movie, uint32_t flags);
/// Records its failure.
Movie NewMovieFromScrap(uint32_t flags);
Component FindScrapImporter(Track track);

/// kTypeNotOnScrap if there is none.
Result<OwnedHandle> ScrapData(FourCc type);
Error PutOnScrap(FourCc type, Handle data);

}  // namespace hvml::media

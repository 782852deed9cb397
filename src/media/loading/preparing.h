// Telling media handlers of the movie that they play in.
#pragma once

#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {

/// A handler that cannot get ready has its track disabled. That is no error if only its data is missing.
Error PrepareMediaForMovie(Media media);

/// Without a data reference, the media gets the movie's default one.
Result<Media> MakePreparedMedia(Track track, FourCc type, TimeScale scale, Handle dataRef, FourCc dataRefType,
                                const HandlerHeader* header);

Error SetMediaHandler(Media media, Component component);

}  // namespace hvml::media

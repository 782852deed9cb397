// Following the data of a movie whose files are still being delivered, as hvml/movie_loading.h describes it.
#pragma once

#include "hvml/movie_loading.h"

namespace hvml::media {

Error CollectMovieDataRefs(Movie movie, TrackMask mask, Handle* trackIndexes, Handle* entries);
Error BuildDataRefByteTables(Movie movie, TimeValue start, TimeValue end, TimeValue step, TrackMask mask,
                             Handle trackIndexes, Handle entries);
Error DisposeMovieDataRefTables(Handle trackIndexes, Handle entries);

/// These two take a null movie.
Error GetMovieLoadedTime(Movie movie, TimeValue* time);
Error IsMovieStillLoading(Movie movie, Flag* loading);
Error GetDataRefNeededSize(Movie movie, FourCc type, Handle reference, int32_t* size);

}  // namespace hvml::media

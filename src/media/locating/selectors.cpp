#include "core/dispatch/serve.h"
#include "hvml/movie_files.h"
#include "media/locating/lost_files.h"
#include "media/locating/volumes.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    // Not recorded as the media error: a movie being opened reports, once, the references that it could not find.
    Serve<LocateMovieDataRef, media::LocateMovieDataRef>,
    Serve<IsVolumeFullOrOffline, media::IsVolumeFullOrOffline>,
    Serve<ForgetFileReferences, media::ForgetFileReferences>,
};

}  // namespace

extern constexpr SelectorGroup kLocatingSelectors = kRows;

}  // namespace hvml

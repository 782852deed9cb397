#include "core/dispatch/serve.h"
#include "hvml/movie_files.h"
#include "media/locating/lost_files.h"
#include "media/locating/volumes.h"
#include "media/serve.h"

namespace hvml {
namespace {

constexpr Row kRows[] = {
    media::Checked<LocateMovieDataRef, media::LocateMovieDataRef>,
    Serve<IsVolumeFullOrOffline, media::IsVolumeFullOrOffline>,
    Serve<ForgetFileReferences, media::ForgetFileReferences>,
};

}  // namespace

extern constexpr SelectorGroup kLocatingSelectors = kRows;

}  // namespace hvml

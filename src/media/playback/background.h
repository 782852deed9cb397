// What a movie shows where it shows no track.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// Gives the current port these colours until the end of the scope, when it must be current again.
class [[nodiscard]] ColorScope : Pinned {
 public:
  ColorScope(RgbColor fore, RgbColor back);
  ~ColorScope();

 private:
  RgbColor savedFore_ = {};
  RgbColor savedBack_ = {};
};

/// Remembers the background pattern of the movie's port, and the colours of the current one.
Error TakeBackgroundFromPort(MovieRecord& movie);
void EraseWithMovieBackground(Movie movie, ColorDrawingPort* port, EraseRoutine* routine, RegionHandle region);
/// Has the background drawn in `port`, the current one: by the host if it asked for that, else by erasing.
Error Uncover(Movie movie, ColorDrawingPort* port, RegionHandle region);
/// The same, with the port clipped to `clip` meanwhile.
Error UncoverWithin(RegionHandle clip, Movie movie, RegionHandle region);

}  // namespace hvml::media

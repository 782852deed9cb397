// Taking on a movie, and keeping up with its changes.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

Error AttachMovie(Controller& c, Movie movie, Port port, Point where);
Error MovieChanged(Controller& c, Movie movie);
/// Works out the movie's region again, and tells the movie where it may draw.
void UpdateMovieClip(Controller& c);

}  // namespace hvml::controller

// Writing a movie's atoms, as hvml/movie_files.h describes it.
#pragma once

#include "core/handles.h"
#include "hvml/atom_streams.h"
#include "support/result.h"

namespace hvml::media {

Error WriteMovieAtom(Movie movie, AtomWriteStream* stream);
Error WriteMovieHeaderAtom(AtomWriteStream* stream, Movie movie);
Error WriteTrackAtom(AtomWriteStream* stream, Track track, Handle movieFile);
Error WriteTrackHeaderAtom(AtomWriteStream* stream, Track track);
Error WriteEditsAtom(AtomWriteStream* stream, Track track);
Error WriteEditListAtom(AtomWriteStream* stream, Track track);
Error WriteTrackReferenceAtom(AtomWriteStream* stream, Track track);
Error WriteMediaAtom(AtomWriteStream* stream, Media media, Handle movieFile);
Error WriteMediaHeaderAtom(AtomWriteStream* stream, Media media);
/// Writes nothing for a null list.
Error WriteUserDataAtom(AtomWriteStream* stream, UserData list);

/// A new handle with the movie's atom, as it is to be stored in the file that `movieFile`, an alias or null, names.
Result<OwnedHandle> MakeMovieAtom(Movie movie, Handle movieFile);

}  // namespace hvml::media

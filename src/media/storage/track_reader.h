// Reading a stored track, with its media.
#pragma once

#include "media/atom_streams/reading.h"
#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {

/// Adds the track to the movie, where it stays even after a failure.
Error ReadTrackAtom(AtomReadStream* stream, Movie movie);
/// A track that was stored without edits plays all of its media, faster if its stored duration is too short for it.
Error SupplyDefaultEdit(Track track);

Error OpenStoredMediaHandler(ComponentInstance* handler, const HandlerHeader* header);

/// The 'udta' of a movie, a track or a media.
template <MovieObject Owner>
Error ReadUserDataOf(AtomReadStream* stream, Owner& owner) {
  (*owner)->userData.Reset(TRY(ReadUserData(stream, owner)));
  return Error::kNone;
}

}  // namespace hvml::media

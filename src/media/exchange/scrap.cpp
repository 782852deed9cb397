/*
 * Carries movies to and from the scrap. ScrapData and PutOnScrap do the bare transfer of one type,
 * for the functions here as well as for pasting and exporting.
 */
#include "media/exchange/scrap.h"

#include "hvml/scrap.h"
#include "media/errors.h"
#include "media/exchange/converters.h"

namespace hvml::media {

Error PutMovieOnScrap(Movie movie, uint32_t flags) {
  const OwnedHandle atom(AllocateHandle(0));
  if (!atom) return Error::kOutOfMemory;
  TRY(hvml::FlattenMovieToHandle.KeepingError(movie, atom.Get()));
  // The scrap is cleared once the movie has been flattened, so a failure to flatten leaves its
  // content in place.
  if (!(flags & kScrapWithoutClearing)) TRY(ZeroScrapData());
  return PutOnScrap(kMovieScrap, atom.Get());
}

Movie NewMovieFromScrap(uint32_t flags) {
  Movie movie = nullptr;
  const Result<OwnedHandle> atom = ScrapData(kMovieScrap);
  SetMediaError(atom ? hvml::NewMovieFromHandle.KeepingError(&movie, atom->Get(), flags, nullptr) : atom.error());
  return movie;
}

Component FindScrapImporter(Track track) {
  // Without a handle this asks just for the size, and no data is copied.
  if (GetScrapData(nullptr, kMovieScrap, nullptr) <= 0) return ComponentId::kNone;
  return FirstMatching({kMovieImporterType, kMovieScrap, MediaTypeOf(track), kImportsHandles, kImportsHandles});
}

Result<OwnedHandle> ScrapData(FourCc type) {
  OwnedHandle data(AllocateHandle(0));
  if (!data) return Error::kOutOfMemory;
  const int32_t size = GetScrapData(data.Get(), type, nullptr);
  // The result is a size or, if negative, an error code; an empty entry is treated like a missing
  // one.
  if (size <= 0) return size == 0 ? Error::kTypeNotOnScrap : static_cast<Error>(size);
  return data;
}

Error PutOnScrap(FourCc type, Handle data) {
  // The block must not move while the scrap reads through the pointer into it.
  const HandleLock lock(data);
  return PutScrapData(HandleLogicalSize(data), type, data.Data());
}

}  // namespace hvml::media

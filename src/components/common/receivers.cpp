/*
 * Walks a movie's tracks and their source references to collect the places that a source track
 * feeds. A track that names the source twice gets two entries, which differ in `input`.
 */
#include "components/common/receivers.h"

#include "hvml/media.h"
#include "hvml/movie_playback.h"

namespace hvml::inputs {

Result<Buffer<Receiver>> FindReceivers(Movie movie, Track source) {
  Buffer<Receiver> receivers;
  // Without a movie the count is 0, so the answer is an empty list and not an error.
  const int32_t trackCount = movie ? GetMovieTrackCount.KeepingError(movie) : 0;
  for (int32_t index = 1; index <= trackCount; ++index) {
    const Track track = GetMovieIndexedTrack.KeepingError(movie, index);
    if (track == source) continue;

    const int32_t referenceCount = CountTrackReferences.KeepingError(track, kSourceTrackReference);
    for (int32_t input = 1; input <= referenceCount; ++input) {
      if (GetTrackReference.KeepingError(track, kSourceTrackReference, input) != source) continue;
      const Media media = GetTrackMedia.KeepingError(track);
      // A track without media is passed over.
      if (media && !receivers.Push({media, GetMediaHandler.KeepingError(media), input})) return Error::kOutOfMemory;
    }
  }
  return receivers;
}

}  // namespace hvml::inputs

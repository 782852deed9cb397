// How the media layer reports failure.
//
// A call into the layer clears its last error, so its own routines call each other directly or through
// Call::KeepingError. Mind that a routine whose private header is not included resolves to the plain call.
#pragma once

#include "hvml/media_layer.h"
#include "support/result.h"

namespace hvml::media {

/// Records `error`, unless it is kNone, and answers the first error of the call in progress.
Error SetMediaError(Error error);
Error PeekMediaError();
Error GetAndClearMediaError();

/// Records `error` and answers it.
inline Error Report(Error error) {
  SetMediaError(error);
  return error;
}

constexpr Error InvalidError(Movie) { return Error::kInvalidMovie; }
constexpr Error InvalidError(Track) { return Error::kInvalidTrack; }
constexpr Error InvalidError(Media) { return Error::kInvalidMedia; }

template <typename T>
concept MovieObject = std::is_same_v<T, Movie> || std::is_same_v<T, Track> || std::is_same_v<T, Media>;

/// Refuses a null movie, track or media and records that: `TRY(Require(track));`
Error Require(MovieObject auto object) { return object ? Error::kNone : Report(InvalidError(object)); }

/// Delivers a result that the caller may not want.
template <typename T>
void Deliver(T* destination, std::type_identity_t<T> value) {
  if (destination) *destination = value;
}

}  // namespace hvml::media

// Still pictures of a movie or a track. Each is a new one, or null on failure, and the movie is left as it was.
#pragma once

#include "hvml/media.h"
#include "hvml/ports.h"

namespace hvml {

/// At the very end of a movie or track, these give its last frame.
inline constexpr Call<2, 29, PictureHandle(Movie movie, TimeValue time)> GetMoviePicture;
/// Of those tracks that have all of these TrackFlags.
inline constexpr Call<2, 271, PictureHandle(Movie movie, TimeValue time, uint32_t usage)> GetMoviePictureWithFlags;
/// The movie at its poster time, drawn from the tracks that are in the poster.
inline constexpr Call<2, 247, PictureHandle(Movie movie)> GetMoviePosterPicture;
/// The track need not be enabled.
inline constexpr Call<2, 30, PictureHandle(Track track, TimeValue time)> GetTrackPicture;

// Recording a picture track by track.

#pragma pack(push, 2)

/// The caller's, from the beginning of a recording to its end. It needs no preparation.
struct PictureRecordingState {
  DrawingPort* savedPort;
  PictureHandle picture;
  TimeValue savedSegmentStart;
  TimeValue savedSegmentDuration;
  Flag savedActive;
  ColorDrawingPort port;
  Rect bounds;
  Movie movie;
  TransformMatrix3x3 savedMatrix;
  Flag savedSuppression;
};

struct PictureDrawRequest {
  TimeValue time;
  uint32_t usage;  ///< The TrackFlags that a track must have to be drawn.
  PictureHandle picture;
};

#pragma pack(pop)

/// Makes current a port that records a picture the size of the movie at `time`. If it fails there is nothing to end.
inline constexpr Call<2, 326, bool(PictureRecordingState* state, Movie movie, TimeValue time)>
    BeginMoviePictureRecording;
/// Draws the track into the recording, if it has the request's TrackFlags, at the request's time.
inline constexpr Call<2, 324, Error(Track track, const PictureDrawRequest* request)> DrawTrackIntoPicture;
/// Answers the picture, and gives the movie back its port, matrix and drawing as they were.
inline constexpr Call<2, 327, PictureHandle(PictureRecordingState* state)> EndMoviePictureRecording;

}  // namespace hvml

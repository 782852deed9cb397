// The order in which a movie's tracks are served, and the layers that decide it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// A walk along the drawing order. It reads each link late, so a handler may have the order rebuilt under it.
template <Track TrackRecord::*kLink>
struct TrackChain {
  Track track;

  TrackChain begin() const { return *this; }
  TrackChain end() const { return {nullptr}; }
  Track operator*() const { return track; }
  void operator++() { track = (*track)->*kLink; }
  bool operator==(const TrackChain&) const = default;
};

/// `track` and those in front of it; none for a null track.
inline TrackChain<&TrackRecord::nextDrawn> DrawnFrom(Track track) { return {track}; }
inline TrackChain<&TrackRecord::nextDrawn> BackToFront(const MovieRecord& movie) { return {movie.firstDrawn}; }
inline TrackChain<&TrackRecord::previousDrawn> FrontToBack(const MovieRecord& movie) { return {movie.lastDrawn}; }

void RebuildMovieDrawingOrder(Movie movie);
/// These two record their failures.
Track NextTrackInDrawingOrder(Movie movie, Track track);
Track PreviousTrackInDrawingOrder(Movie movie, Track track);

void SetTrackDrawFirst(Track track, uint8_t drawFirst);
void SetTrackLayer(Track track, int16_t layer);
void GetMovieLayerRange(Movie movie, int16_t* lowest, int16_t* highest);
/// Records its failures.
Handle MakeLayerMap(Movie front, Movie back);
int16_t MapLayer(Handle map, int16_t layer);

/// Has the movie show the tracks of another usage until the end of the scope.
class [[nodiscard]] UsageScope : Pinned {
 public:
  UsageScope(Movie movie, uint16_t usage) : movie_(movie), saved_(std::exchange((*movie)->usage, usage)) {
    RebuildMovieDrawingOrder(movie_);
  }
  ~UsageScope() {
    (*movie_)->usage = saved_;
    RebuildMovieDrawingOrder(movie_);
  }

 private:
  Movie movie_;
  uint16_t saved_;
};

}  // namespace hvml::media

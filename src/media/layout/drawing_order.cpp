/*
 * Keeps the movie's tracks in a doubly linked list from back to front, and changes the layers that
 * decide its order. The list is rebuilt from the track table whenever a layer, a draw-first mark
 * or the movie's usage changes; the walks in both directions just follow its links. Layer maps
 * serve to place one movie in front of another: MakeLayerMap works out new numbers for the front
 * movie's layers, and MapLayer looks them up.
 */
#include "media/layout/drawing_order.h"

#include "media/errors.h"
#include "media/layout/geometry.h"
#include "media/layout/layout.h"
#include "support/byte_reader.h"

namespace hvml::media {
namespace {

bool IsDrawnBefore(const TrackRecord& a, const TrackRecord& b) {
  // Higher layers lie further back, so layer 3 is drawn before layer -1. A draw-first mark
  // outweighs any layer.
  return a.drawFirst != b.drawFirst ? a.drawFirst : a.header.layer > b.header.layer;
}

/// Links the track behind all that are not drawn after it, so that equals keep the order of the track table.
void Link(MovieRecord& movie, Track track) {
  // The search starts at the front. Where layers 5 and 1 are linked, a track in layer 3 passes 1
  // and stops behind 5.
  Track before = movie.lastDrawn;
  while (before && IsDrawnBefore(**track, **before)) before = (*before)->previousDrawn;

  // A reference to the link that has to change, be it the predecessor's or the head of the list,
  // so that an empty list needs no case of its own.
  Track& forwardLink = before ? (*before)->nextDrawn : movie.firstDrawn;
  const Track after = std::exchange(forwardLink, track);
  (after ? (*after)->previousDrawn : movie.lastDrawn) = track;
  (*track)->previousDrawn = before;
  (*track)->nextDrawn = after;
}

/// The movie that a caller means by naming it, one of its tracks, or both; null after a recorded failure.
Movie MovieNamedBy(Movie movie, Track track) {
  if (!track) return Failed(Require(movie)) ? nullptr : movie;
  if (!movie || movie == (*track)->movie) return (*track)->movie;
  SetMediaError(Error::kTrackNotInMovie);
  return nullptr;
}

struct LayerRange {
  // The limits start crossed over, so that any layer replaces both. A movie without tracks keeps
  // them, and GetMovieLayerRange then delivers 32767 and -32768.
  int16_t lowest = INT16_MAX;
  int16_t highest = INT16_MIN;
};

LayerRange LayersOf(Movie movie) {
  LayerRange range;
  for (const Track track : (*movie)->tracks) {
    range.lowest = std::min(range.lowest, (*track)->header.layer);
    range.highest = std::max(range.highest, (*track)->header.layer);
  }
  return range;
}

/// The highest layer in use below `limit`.
std::optional<int16_t> LayerBelow(Movie movie, int32_t limit) {
  std::optional<int16_t> found;
  for (const Track track : (*movie)->tracks) {
    const int16_t layer = (*track)->header.layer;
    if (layer < limit && (!found || layer > *found)) found = layer;
  }
  return found;
}

/// A layer map is a 16-bit count and that many of these.
struct LayerPair {
  int16_t from;
  int16_t to;
};

Result<OwnedHandle> RenumberLayersBelow(Movie movie, int16_t limit) {
  OwnedHandle map(AllocateClearedHandle(sizeof(uint16_t)));
  if (!map) return Error::kOutOfMemory;
  // Goes through the distinct layers from the highest down. The first limit is wider than 16 bits
  // so that layer 32767 is found too.
  for (auto layer = LayerBelow(movie, INT32_MAX); layer; layer = LayerBelow(movie, *layer)) {
    // With a limit of 0, layers 4 and 1 become -1 and -2, which keeps their order. At the lowest
    // number the count stops instead of wrapping, and the remaining layers share it.
    if (limit > INT16_MIN) --limit;
    const LayerPair pair = {*layer, limit};
    TRY(AppendBytesToHandle(&pair, map.Get(), sizeof pair));
    // Raised after the pair is in place, and through a fresh pointer, since appending may move the
    // block.
    ++*map.Get().Data<uint16_t>();
  }
  return map;
}

}  // namespace

void RebuildMovieDrawingOrder(Movie movie) {
  MovieRecord& record = **movie;
  record.InvalidateBox();
  record.firstDrawn = record.lastDrawn = nullptr;
  for (const Track track : record.tracks) {
    (*track)->nextDrawn = (*track)->previousDrawn = nullptr;
    // Tracks of another usage or without a handler stay out of the list, with the null links set
    // above.
    if ((*track)->PlaysIn(record.usage) && HandlerOf(track) != ComponentId::kNone) Link(record, track);
  }
}

Track NextTrackInDrawingOrder(Movie movie, Track track) {
  movie = MovieNamedBy(movie, track);
  if (!movie) return nullptr;
  // The layout is brought up to date before the link is read, since that may change the order.
  UpdateMovieLayout(movie, kNow);
  return track ? (*track)->nextDrawn : (*movie)->firstDrawn;
}

Track PreviousTrackInDrawingOrder(Movie movie, Track track) {
  movie = MovieNamedBy(movie, track);
  if (!movie) return nullptr;
  if ((*movie)->needsRedraw) UpdateMovieLayout(movie, kNow);
  return track ? (*track)->previousDrawn : (*movie)->lastDrawn;
}

void SetTrackDrawFirst(Track track, uint8_t drawFirst) {
  // Only the lowest bit counts: 3 sets the mark, 2 clears it.
  const bool first = drawFirst & 1;
  if (std::exchange((*track)->drawFirst, first) == first) return;
  RebuildMovieDrawingOrder((*track)->movie);
  InvalidateTrackLayout(track);
}

void SetTrackLayer(Track track, int16_t layer) {
  // The same layer again causes neither a rebuild nor a counted change.
  if (std::exchange((*track)->header.layer, layer) == layer) return;
  RebuildMovieDrawingOrder((*track)->movie);
  CountTrackChange(track);
}

void GetMovieLayerRange(Movie movie, int16_t* lowest, int16_t* highest) {
  const LayerRange range = LayersOf(movie);
  Deliver(lowest, range.lowest);
  Deliver(highest, range.highest);
}

Handle MakeLayerMap(Movie front, Movie back) {
  if (Failed(Require(back)) || (*front)->tracks.empty() || (*back)->tracks.empty()) return nullptr;
  const int16_t limit = LayersOf(back).lowest;
  // The front movie's layers are all below the back movie's already, so it needs no map. This null
  // comes without a recorded error.
  if (limit > LayersOf(front).highest) return nullptr;

  Result<OwnedHandle> map = RenumberLayersBelow(front, limit);
  SetMediaError(map.error());
  return map ? map->Take() : nullptr;
}

int16_t MapLayer(Handle map, int16_t layer) {
  ByteReader pairs(BytesOf(map));
  for (int left = pairs.Little<uint16_t>(); left > 0; --left) {
    // Braces fix the order of the two reads from left to right; as arguments of a plain function
    // call they could be swapped.
    const LayerPair pair = {pairs.Little<int16_t>(), pairs.Little<int16_t>()};
    // A map that ends before its count does is used up to its last whole pair.
    if (!pairs.Ok()) break;
    if (pair.from == layer) return pair.to;
  }
  // A layer that the map does not name keeps its number.
  return layer;
}

}  // namespace hvml::media

/*
 * Inserts a segment of one movie into another, or lays a whole movie over the selection of
 * another. For a segment, SegmentInserter seeks a matching destination track for each source
 * track, adds a new one where none suits, and then inserts empty time into the remaining tracks.
 * Pairing records which track went where: it keeps a destination track from being chosen twice and
 * lets references between source tracks be rewritten for their partners. References are therefore
 * carried over only once the tracks are paired.
 */
#include "media/editing/movie_insertion.h"

#include <vector>

#include "media/editing/movie_segments.h"
#include "media/editing/progress.h"
#include "media/editing/track_segments.h"
#include "media/editing/track_settings.h"
#include "media/edits/insertion.h"
#include "media/layout/alternates.h"
#include "media/layout/drawing_order.h"
#include "media/playback/settings.h"
#include "media/records/movies.h"
#include "media/references/references.h"

namespace hvml::media {
namespace {

using Tracks = std::vector<Track>;

bool Contains(const Tracks& tracks, Track track) { return std::ranges::find(tracks, track) != tracks.end(); }

Tracks TracksInGroup(Movie movie, int16_t group) {
  Tracks members;
  std::ranges::copy_if((*movie)->tracks, std::back_inserter(members),
                       [=](Track track) { return (*track)->header.alternateGroup == group; });
  return members;
}

// References.

/// A place in one of a track's lists of references.
struct Reference {
  FourCc type;
  size_t index;
  Track target;  ///< Null for a vacant place.
};

bool HasReferences(Track track) { return !(*track)->references.empty(); }

// Null for an index past the end of the list, and for an id of 0, which marks a vacant place.
Track TargetOf(Track track, FourCc type, size_t index) {
  const std::span<const int32_t> ids = (*track)->references.Ids(type);
  return index < ids.size() && ids[index] != 0 ? FindTrackByID((*track)->movie, ids[index]) : nullptr;
}

std::vector<Reference> ReferencesOf(Track track) {
  const TrackReferences& lists = (*track)->references;
  std::vector<Reference> references;
  // Type 0 both starts and ends the walk. Vacant places are listed too, so that `index` stays the
  // real place in the list.
  for (FourCc type = lists.NextType(0); type != 0; type = lists.NextType(type)) {
    for (size_t i = 0; i < lists.Ids(type).size(); ++i) references.push_back({type, i, TargetOf(track, type, i)});
  }
  return references;
}

bool RefersTo(Track track, FourCc type, Track target) {
  const std::span<const int32_t> ids = (*track)->references.Ids(type);
  return std::ranges::find(ids, (*target)->header.trackID) != ids.end();
}

bool IsReferredToByAnother(Track target) {
  return std::ranges::any_of(MovieOf(target).tracks, [=](Track track) {
    // A track that refers to itself does not count as another.
    const auto references = track != target ? ReferencesOf(track) : std::vector<Reference>();
    return std::ranges::find(references, target, &Reference::target) != references.end();
  });
}

/// Which track of the destination has received each track of the source.
class Pairing {
 public:
  struct Pair {
    Track source;
    Track destination;
  };

  void Add(Track source, Track destination) { pairs_.push_back({source, destination}); }
  std::span<const Pair> Pairs() const { return pairs_; }

  /// Null if it has none.
  Track PartnerOf(Track source) const {
    const auto pair = std::ranges::find(pairs_, source, &Pair::source);
    return pair == pairs_.end() ? nullptr : pair->destination;
  }

  bool IsTaken(Track destination) const {
    return std::ranges::find(pairs_, destination, &Pair::destination) != pairs_.end();
  }

 private:
  std::vector<Pair> pairs_;
};

struct Segment {
  Movie source;
  Movie destination;
  TimeValue start;
  TimeValue duration;
  TimeValue destinationTime;
  bool keepIdentity;
};

/// Copies a segment between two different movies. The tracks that are hardest to match choose their partners first.
class SegmentInserter {
 public:
  explicit SegmentInserter(const Segment& segment) : segment_(segment) {}

  Error Insert() {
    const Error copied = CopyTracks();
    // Even after a failure, so that the destination's tracks stay in step.
    const Error shifted = ShiftOtherTracks();
    // If both steps fail, the error of the copying is the one returned.
    TRY(copied);
    TRY(shifted);
    // New tracks took over the ids of their sources, so the numbering goes on from where the
    // source's stands.
    if (segment_.keepIdentity) (*segment_.destination)->header.nextTrackID = (*segment_.source)->header.nextTrackID;
    return Error::kNone;
  }

 private:
  const Buffer<Track>& Sources() const { return (*segment_.source)->tracks; }

  /// The first track of the destination that has received nothing yet and suits; null if there is none.
  Track FindFree(auto suits) const {
    for (const Track track : (*segment_.destination)->tracks) {
      if (!pairing_.IsTaken(track) && suits(track)) return track;
    }
    return nullptr;
  }

  Error CopyTracks() {
    // Groups come first because they need all of their members free; a member given away singly
    // would spoil the match. Group 0 starts and ends the walk.
    for (int16_t group = 0; (group = NextAlternateGroup(segment_.source, group, nullptr)) != 0;) {
      TRY(CopyGroup(TracksInGroup(segment_.source, group)));
    }
    for (const Track source : Sources()) {
      // A track may have found its partner already, in a group or as the target of an earlier
      // track's reference.
      if (!pairing_.PartnerOf(source) && HasReferences(source)) TRY(CopyIfReferencesMatch(source));
    }
    for (const Track source : Sources()) {
      if (pairing_.PartnerOf(source)) continue;
      const Track partner = FindFree([=](Track track) { return TracksHaveSameSettings(source, track); });
      TRY(partner ? CopyInto(source, partner) : CopyIntoNewTrack(source, 0));
    }
    // By now each source track has a partner, so a reference to a track further down the list can
    // be carried over as well.
    for (const auto& [source, destination] : pairing_.Pairs()) {
      if (!Contains(matchedByReferences_, destination)) TRY(CarryReferencesOver(source, destination));
    }
    return Error::kNone;
  }

  Error CopyInto(Track source, Track destination) {
    // Noted before the insertion, so that ShiftOtherTracks leaves this track alone even if the
    // insertion fails.
    pairing_.Add(source, destination);
    return InsertTrackSegment(source, destination, segment_.start, segment_.duration, segment_.destinationTime);
  }

  Error CopyIntoNewTrack(Track source, int16_t group) {
    Track added = nullptr;
    TRY(AddTrackLike(source, segment_.destination, nullptr, 0, &added));
    // InsertMovieSegment held only the tracks that were there when it began, but its release at
    // the end covers this one too.
    HoldTrackEditNotifications(added);
    const TrackHeader& from = (*source)->header;
    TrackHeader& to = (*added)->header;
    if (segment_.keepIdentity) {
      to.creationTime = from.creationTime;
      to.trackID = from.trackID;
      to.reserved = from.reserved;
    }
    // The group is numbered for the destination, where the source's own number may stand for other
    // tracks.
    to.alternateGroup = group;
    if (group != 0) CountAlternateGroups(segment_.destination);
    SetTrackLayer(added, from.layer);
    return CopyInto(source, added);
  }

  // Alternate groups are matched whole or not at all.

  /// A partner for each source in turn; none unless all find one.
  Tracks PartnersAmong(Tracks candidates, const Tracks& sources) const {
    // Comparing the sizes first keeps front() from being called on an empty list, as `sources` has
    // members. Groups are paired whole, so the first member answers for the rest.
    if (candidates.size() != sources.size() || pairing_.IsTaken(candidates.front())) return {};
    Tracks partners;
    for (const Track source : sources) {
      const auto partner = std::ranges::find_if(candidates, [=](Track track) {
        // A group with a track that has references does not match here. It goes into a new group,
        // and its references are carried over later.
        return !HasReferences(source) && !HasReferences(track) && TracksHaveSameSettings(source, track);
      });
      if (partner == candidates.end()) return {};
      partners.push_back(*partner);
      // Each candidate serves only one source. The list is this function's own copy, so erasing
      // does not affect the caller.
      candidates.erase(partner);
    }
    return partners;
  }

  Error CopyGroup(const Tracks& sources) {
    for (int16_t group = 0; (group = NextAlternateGroup(segment_.destination, group, nullptr)) != 0;) {
      const Tracks partners = PartnersAmong(TracksInGroup(segment_.destination, group), sources);
      for (size_t i = 0; i < partners.size(); ++i) TRY(CopyInto(sources[i], partners[i]));
      if (!partners.empty()) return Error::kNone;
    }
    // Reached when no group of the destination matched.
    const int16_t group = NewAlternateGroupNumber(segment_.destination);
    for (const Track source : sources) TRY(CopyIntoNewTrack(source, group));
    return Error::kNone;
  }

  // A track with references is matched together with the tracks that it refers to.

  bool ReferenceMatches(Track source, const Reference& reference, Track candidate) const {
    // With lists of equal length, each place in the source's list has a counterpart in the
    // candidate's.
    if ((*source)->references.Ids(reference.type).size() != (*candidate)->references.Ids(reference.type).size())
      return false;
    const Track counterpart = TargetOf(candidate, reference.type, reference.index);
    // Two vacant places match, but a vacant and a filled one do not.
    if (!reference.target || !counterpart) return reference.target == counterpart;
    // A counterpart already in use must be the one that received this very target.
    if (pairing_.IsTaken(counterpart)) return pairing_.PartnerOf(reference.target) == counterpart;
    return TracksHaveSameSettings(reference.target, counterpart) && !IsReferredToByAnother(source);
  }

  Error CopyIfReferencesMatch(Track source) {
    const std::vector<Reference> references = ReferencesOf(source);
    const Track partner = FindFree([&](Track track) {
      const auto matches = [&](const Reference& reference) { return ReferenceMatches(source, reference, track); };
      return HasReferences(track) && TracksHaveSameSettings(source, track) && std::ranges::all_of(references, matches);
    });
    // This is no failure: the track stays unpaired, and the next loop of CopyTracks finds it a
    // track by its settings or adds one.
    if (!partner) return Error::kNone;

    matchedByReferences_.push_back(partner);
    TRY(CopyInto(source, partner));
    for (const Reference& reference : references) {
      const Track counterpart = TargetOf(partner, reference.type, reference.index);
      // Two references may lead to the same track, or one back to `partner` itself; the segment
      // must go into it only once.
      if (!reference.target || !counterpart || pairing_.IsTaken(counterpart)) continue;
      matchedByReferences_.push_back(counterpart);
      TRY(CopyInto(reference.target, counterpart));
    }
    return Error::kNone;
  }

  Error CarryReferencesOver(Track source, Track destination) const {
    for (const Reference& reference : ReferencesOf(source)) {
      // Null for a vacant place too, since no pair has a null source.
      const Track target = pairing_.PartnerOf(reference.target);
      if (!target || RefersTo(destination, reference.type, target)) continue;
      // SetTrackReference counts places from 1 and `index` from 0, so index 2 is passed as 3.
      TRY(SetTrackReference(destination, target, reference.type, reference.index + 1));
    }
    return Error::kNone;
  }

  Error ShiftOtherTracks() const {
    // The segment's duration is in the source's time scale: 300 units at 600 per second become 500
    // at 1000 per second.
    const TimeValue duration = ConvertBetweenMovieScales(segment_.source, segment_.destination, segment_.duration);
    return VisitTracks(segment_.destination, [&](Track track) {
      if (duration == 0 || pairing_.IsTaken(track)) return Error::kNone;
      return InsertEmptyTrackSegment(track, segment_.destinationTime, duration);
    });
  }

  const Segment& segment_;
  Pairing pairing_;
  Tracks matchedByReferences_;  ///< Destination tracks whose references are right as they are.
};

// Adding in parallel.

/// Null if there is nothing to fill the movie's selection with.
Result<Track> AddParallelTrack(Movie movie, Track source, TimeValue sourceDuration, Handle layers) {
  const MovieHeader& header = (*movie)->header;
  // The owner deletes the new track on each return that does not take it, whether after an error
  // or when nothing is left to scale.
  Owned<Track, DeleteMovieTrack> added;
  TRY(AddTrackLike(source, movie, nullptr, 0, added.Out()));
  TRY(InsertTrackSegment(source, added.Get(), 0, sourceDuration, header.selectionTime));
  SetTrackLayer(added.Get(), MapLayer(layers, (*source)->header.layer));
  // An empty selection only gives the place, and the track keeps its natural length.
  if (header.selectionDuration == 0) return added.Take();

  // With a selection of 200 units at 100 and a track that ends at 500, the 400 units after 100 are
  // scaled to 200.
  const TimeValue duration = (*added.Get())->header.duration - header.selectionTime;
  if (duration < 1) return Track{};
  TRY(ScaleTrackSegment(added.Get(), header.selectionTime, duration, header.selectionDuration));
  return added.Take();
}

Error CopyReferences(Track source, Track destination, const Pairing& pairing) {
  for (const Reference& reference : ReferencesOf(source)) {
    const Track target = pairing.PartnerOf(reference.target);
    // A target that was not added leaves 0 in its place instead of being left out, so the later
    // references keep their positions.
    TRY((*destination)->references.Set(reference.type, reference.index, target ? (*target)->header.trackID : 0));
    MovieOf(destination).trackListChanged = true;
  }
  return Error::kNone;
}

}  // namespace

Error InsertMovieSegment(Movie source, Movie destination, TimeValue start, TimeValue duration,
                         TimeValue destinationTime, bool keepIdentity) {
  if (!destination) return Error::kInvalidMovie;
  if (start < 0 || destinationTime < 0) return Error::kInvalidTime;
  if (duration < 0) return Error::kInvalidDuration;

  std::ranges::for_each((*destination)->tracks, HoldTrackEditNotifications);
  // The list is read when the scope ends, so tracks added meanwhile are released as well, also
  // after an error.
  const ScopeExit release([&] { std::ranges::for_each((*destination)->tracks, ReleaseTrackEditNotifications); });
  // SegmentInserter walks the source's tracks while it adds to the destination's, so it needs two
  // different movies.
  if (source == destination) return RepeatMovieSegment(source, start, duration, destinationTime);
  const Segment segment = {source, destination, start, duration, destinationTime, keepIdentity};
  return SegmentInserter(segment).Insert();
}

Error InsertMovieSegmentWithProgress(Movie source, Movie destination, TimeValue start, TimeValue duration,
                                     TimeValue destinationTime) {
  if (!destination) return Error::kInvalidMovie;
  const ProgressScope progress(source, kOperationInsertMovieSegment,
                               [=] { return MovieRangeDataSize(source, start, duration); });
  return InsertMovieSegment(source, destination, start, duration, destinationTime, false);
}

Error AddMovieInParallel(Movie movie, Movie source) {
  if (!source) return Error::kInvalidMovie;
  const TimeValue duration = (*source)->header.duration;
  // With kOperationOnDestination the copying of samples advances the progress of `movie`, not that
  // of the source.
  const ProgressScope progress(movie, kOperationAddInParallel | kOperationOnDestination,
                               [=] { return MovieRangeDataSize(source, 0, duration); });
  const OwnedHandle layers(MakeLayerMap(source, movie));

  // A movie may be added to itself, and its list of tracks then grows meanwhile.
  const Tracks sources((*source)->tracks.begin(), (*source)->tracks.end());
  Pairing pairing;
  for (const Track track : sources) {
    if (const Track added = TRY(AddParallelTrack(movie, track, duration, layers.Get()))) pairing.Add(track, added);
  }
  // A second pass is needed because a track may refer to one that is added after it.
  for (const auto& [from, to] : pairing.Pairs()) TRY(CopyReferences(from, to, pairing));
  return Error::kNone;
}

}  // namespace hvml::media

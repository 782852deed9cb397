// A track's state is one SavedTrack with its edits behind it. A movie's is a SavedMovie, then that for each track.
#include "media/editing/edit_states.h"

#include <vector>

#include "hvml/media_handlers.h"
#include "media/editing/movie_segments.h"
#include "media/edits/track_edits.h"
#include "media/layer/globals.h"
#include "media/layer/utilities.h"
#include "media/layout/alternates.h"
#include "media/layout/drawing_order.h"
#include "media/layout/geometry.h"
#include "media/records/movies.h"

namespace hvml::media {
namespace {

// Extra room at each growth. A state's handle is thus often longer than its content, and readers
// go by the sizes in the records.
constexpr int32_t kSpareStateBytes = 1024;

#pragma pack(push, 2)

struct SavedMovie {
  int32_t size;  ///< With the tracks.
  Movie movie;
  uint32_t reserved;
  uint16_t trackCount;
  TimeValue selectionTime;
  TimeValue selectionDuration;
  TimeValue currentTime;
};
// 4 + 4 + 4 + 2 bytes and three times 4. Without the packing, padding after trackCount would make
// it 28, and the first track would no longer begin at 26.
static_assert(sizeof(SavedMovie) == 26);

struct SavedTrack {
  int32_t size;  ///< With the edits.
  Track track;
  Movie movie;
  int32_t trackID;
  uint32_t reserved;
  uint16_t editCount;  ///< Too narrow for a long list, so only the size counts.
  uint16_t enabled;
  TimeValue duration;
  uint32_t reserved2;
};
static_assert(sizeof(SavedTrack) == 32);

#pragma pack(pop)

/// A track's record, read from a state.
struct TrackSnapshot : SavedTrack {
  ByteView edits;
};

// Searches the list for the handle itself, so it can also be asked about a saved movie that is
// gone.
bool IsRegisteredMovie(Movie movie) { return OrdinalOf(movie, gMediaLayer.movies) != 0; }

template <typename Record>
Result<Record> Take(ByteReader& state) {
  const ByteView bytes = state.Bytes(sizeof(Record));
  if (!state.Ok()) return Error::kInvalidEditState;
  Record record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

Result<TrackSnapshot> TrackAt(Handle state, int32_t offset) {
  ByteReader reader(BytesOf(state));
  reader.Seek(offset);
  const SavedTrack saved = TRY(Take<SavedTrack>(reader));
  // A size below 32 wraps round to a huge count, which the reader cannot supply, so an accepted
  // track has at least its 32 bytes.
  const ByteView edits = reader.Bytes(uint32_t(saved.size) - sizeof saved);
  if (!reader.Ok()) return Error::kInvalidEditState;
  return TrackSnapshot{saved, edits};
}

Result<SavedMovie> HeaderOf(MovieEditState state) {
  ByteReader reader(BytesOf(state));
  return Take<SavedMovie>(reader);
}

Result<std::vector<TrackSnapshot>> TracksOf(MovieEditState state, const SavedMovie& header) {
  std::vector<TrackSnapshot> tracks;
  // Goes by the sizes and not by trackCount. With tracks of 56 and 44 bytes, header.size is 126
  // and the offsets are 26 and 82. TrackAt refuses a size below 32, so the loop keeps moving on.
  for (int32_t offset = sizeof header; offset < header.size; offset += tracks.back().size) {
    tracks.push_back(TRY(TrackAt(state, offset)));
  }
  return tracks;
}

Result<OwnedHandle> StateOf(Movie movie) {
  const MovieRecord& record = **movie;
  OwnedHandle state(AllocateRecordHandle<SavedMovie>());
  if (!state) return Error::kOutOfMemory;
  int32_t size = sizeof(SavedMovie);
  // Appending can move the handle, and the total is known only afterwards, so the movie's own
  // record is filled in last.
  for (const Track track : record.tracks) TRY(AppendTrackEditState(track, state.Get(), &size));
  *state.Get().Data<SavedMovie>() = {.size = size,
                                     .movie = movie,
                                     .trackCount = static_cast<uint16_t>(record.tracks.size()),
                                     .selectionTime = record.header.selectionTime,
                                     .selectionDuration = record.header.selectionDuration,
                                     .currentTime = record.header.currentTime};
  // The state takes a use of each track, which a later disposal gives back. This comes after the
  // last step that can fail, so a failed save leaves no use behind.
  for (const Track track : record.tracks) ++(*track)->useCount;
  return state;
}

Result<OwnedHandle> StateOf(Track track) {
  OwnedHandle state(AllocateRecordHandle<SavedTrack>());
  if (!state) return Error::kOutOfMemory;
  int32_t size = 0;
  TRY(AppendTrackEditState(track, state.Get(), &size));
  ++(*track)->useCount;
  return state;
}

Handle Delivered(Result<OwnedHandle> state) {
  SetMediaError(state.error());
  return state ? state->Take() : nullptr;
}

Error Reinstate(const TrackSnapshot& saved) {
  const Track track = saved.track;
  // The saved handles may be stale, so the track is not followed until its movie is known and its
  // ID there still leads to the same handle.
  if (!IsRegisteredMovie(saved.movie) || FindTrackByID(saved.movie, saved.trackID) != track)
    return Error::kStaleEditState;

  // In a movie's state the edits are not aligned.
  Buffer<EditListEntry> edits;
  if (!edits.Resize(saved.edits.size() / sizeof(EditListEntry))) return Error::kOutOfMemory;
  std::copy_n(saved.edits.data(), edits.size() * sizeof(EditListEntry), reinterpret_cast<uint8_t*>(edits.data()));
  TRY((*track)->edits.Assign(edits));
  (*track)->edits.Trim();
  (*track)->header.duration = saved.duration;
  NoteTrackEdited(track, 0, saved.duration);
  InvalidateTrackLayout(track);
  return Error::kNone;
}

/// Makes the saved tracks the movie's, in their order.
Error RestoreTrackList(Movie movie, std::span<const TrackSnapshot> saved) {
  Buffer<Track> tracks;
  // Allocated first, so a failure leaves the movie's tracks alone.
  if (!tracks.Resize(saved.size())) return Error::kOutOfMemory;
  std::ranges::transform(saved, tracks.begin(), [](const TrackSnapshot& snapshot) { return snapshot.track; });

  DeleteTracksIf(movie, [&](Track track) { return OrdinalOf(track, tracks) == 0; });
  // A track that comes back gets a use for the movie. With A and B saved and B and C there now, C
  // is deleted, A gains a use, and the list becomes A, B. TrackIndexInMovie must still see the old
  // list, so that is replaced after this.
  for (const Track track : tracks) {
    if (TrackIndexInMovie(track) == 0) ++(*track)->useCount;
  }
  (*movie)->tracks = std::move(tracks);
  return Error::kNone;
}

void NoteTrackListRestored(Movie movie) {
  RecomputeMovieDuration(movie);
  RebuildMovieDrawingOrder(movie);
  CountAlternateGroups(movie);
  (*movie)->trackListChanged = true;
}

}  // namespace

MovieEditState SaveMovieEditState(Movie movie) { return Delivered(StateOf(movie)); }
TrackEditState NewTrackEditState(Track track) { return Delivered(StateOf(track)); }

Error RestoreMovieEditState(Movie movie, MovieEditState state) {
  const SavedMovie header = TRY(HeaderOf(state));
  if (!IsRegisteredMovie(movie)) return Error::kStaleEditState;
  if (header.movie != movie) return Error::kForeignEditState;
  // The snapshots' edits are views into the state's memory, which must stay put until the end.
  const HandleLock lock(state);
  // All records are read before the movie is touched, so a state that cannot be read changes
  // nothing.
  const std::vector<TrackSnapshot> tracks = TRY(TracksOf(state, header));

  TRY(RestoreTrackList(movie, tracks));
  // The list has changed by now, so duration, drawing order and alternate groups are worked out
  // anew even if a track below fails.
  const ScopeExit note([=] { NoteTrackListRestored(movie); });
  for (const TrackSnapshot& saved : tracks) {
    TRY(Reinstate(saved));
    // Reinstate leaves this out, so RestoreTrackEditState does not bring back the saved enabled
    // flag.
    SetTrackEnabled(saved.track, saved.enabled);
  }
  (*movie)->header.selectionTime = header.selectionTime;
  (*movie)->header.selectionDuration = header.selectionDuration;
  (*movie)->header.currentTime = header.currentTime;
  return Error::kNone;
}

Error RestoreTrackEditState(Track track, TrackEditState state) {
  const TrackSnapshot saved = TRY(TrackAt(state, 0));
  if (saved.track != track) return Error::kForeignEditState;
  TRY(Reinstate(saved));
  RebuildMovieDrawingOrder(saved.movie);
  TellHandler(track, media_handler::SetRate, MovieOf(track).effectiveRate);
  return Error::kNone;
}

Error DisposeMovieEditState(MovieEditState state) {
  const SavedMovie header = TRY(HeaderOf(state));
  // From here the state is freed on each return, a stale one included. When its header cannot be
  // read, it stays the caller's.
  const OwnedHandle owned(state);
  if (!IsRegisteredMovie(header.movie)) return Error::kStaleEditState;
  const std::vector<TrackSnapshot> tracks = TRY(TracksOf(state, header));
  // Gives back the use that saving took.
  for (const TrackSnapshot& saved : tracks) DisposeTrack(saved.track);
  return Error::kNone;
}

Error DisposeTrackEditState(TrackEditState state) {
  const TrackSnapshot saved = TRY(TrackAt(state, 0));
  const OwnedHandle owned(state);
  if (!IsRegisteredMovie(saved.movie)) return Error::kStaleEditState;
  DisposeTrack(saved.track);
  return Error::kNone;
}

// Takes no use of the track; the StateOf functions do that once their state is complete.
Error AppendTrackEditState(Track track, Handle state, int32_t* offset) {
  if (!state) return Error::kInvalidEditState;
  if (!offset || *offset < 0) return Error::kBadParameter;
  const TrackRecord& record = **track;
  const std::span<const std::byte> edits = std::as_bytes(record.edits.Entries());
  const int64_t end = int64_t{*offset} + sizeof(SavedTrack) + edits.size();
  // At offset 26 with 24 bytes of edits, end is 82, and a handle of 82 bytes or fewer grows to
  // 1106.
  if (HandleLogicalSize(state) <= end) TRY(TryResizeHandle(state, end + kSpareStateBytes));

  const SavedTrack saved = {.size = static_cast<int32_t>(end - *offset),
                            .track = track,
                            .movie = record.movie,
                            .trackID = record.header.trackID,
                            .editCount = static_cast<uint16_t>(record.edits.size()),
                            .enabled = record.IsEnabled(),
                            .duration = record.header.duration};
  // Fetched after the resize, which may have moved the state.
  std::byte* place = state.Data<std::byte>() + *offset;
  std::memcpy(place, &saved, sizeof saved);
  std::ranges::copy(edits, place + sizeof saved);
  *offset += saved.size;
  return Error::kNone;
}

// The offset moves on before the edits are put back, so after a stale track it is already at the
// next record. A record that cannot be read leaves it unchanged.
Error ReinstateTrackEditState(Word, Handle state, int32_t* offset) {
  if (!offset) return Error::kBadParameter;
  const TrackSnapshot saved = TRY(TrackAt(state, *offset));
  *offset += saved.size;
  return Reinstate(saved);
}

}  // namespace hvml::media

/*
 * Keeps, for each track and type, a list of the IDs of other tracks, with indexes that count from
 * 1 for callers and from 0 inside. Adding is setting the place after the last. Each successful
 * change marks the movie's track list as changed and is counted.
 */
#include "media/references/references.h"

#include "media/records/movies.h"

namespace hvml::media {
namespace {

void NoteReferencesChanged(Track track) {
  MovieOf(track).trackListChanged = true;
  CountTrackChange(track);
}

}  // namespace

Error AddTrackReference(Track track, Track other, FourCc type, int32_t* index) {
  const int32_t last = (*track)->references.Ids(type).size() + 1;
  TRY(SetTrackReference(track, other, type, last));
  Deliver(index, last);
  return Error::kNone;
}

Error SetTrackReference(Track track, Track other, FourCc type, int32_t index) {
  if (type == 0 || index < 1) return Error::kBadParameter;
  TrackReferences& references = (*track)->references;
  // Worked out before Set, which may lengthen the list. With 3 IDs, index 5 adds 2 places and so
  // counts 4 changes: 3 in the loop and 1 in NoteReferencesChanged. Index 2 adds none and counts
  // 1.
  const int32_t added = index - static_cast<int32_t>(references.Ids(type).size());
  TRY(references.Set(type, index - 1, other ? (*other)->header.trackID : 0));

  // Making a place and filling it are a change each.
  for (int32_t changes = std::max(added, 0) * 2; changes > 1; --changes) CountTrackChange(track);
  NoteReferencesChanged(track);
  return Error::kNone;
}

Error DeleteTrackReference(Track track, FourCc type, int32_t index) {
  if (index < 1 || !(*track)->references.Erase(type, index - 1)) return Error::kBadParameter;
  NoteReferencesChanged(track);
  return Error::kNone;
}

Track GetTrackReference(Track track, FourCc type, int32_t index) {
  // A track without references answers null before its arguments are looked at, so no error is
  // recorded.
  if ((*track)->references.empty()) return nullptr;
  if (type == 0 || index < 1) {
    SetMediaError(Error::kBadParameter);
    return nullptr;
  }
  const std::span<const int32_t> ids = (*track)->references.Ids(type);
  // A place past the end or a vacant one, whose ID is 0, is no error either.
  if (std::cmp_greater(index, ids.size()) || ids[index - 1] == 0) return nullptr;
  return FindTrackByID((*track)->movie, ids[index - 1]);
}

int32_t CountTrackReferences(Track track, FourCc type) {
  if (type != 0) return (*track)->references.Ids(type).size();
  SetMediaError(Error::kBadParameter);
  return 0;
}

FourCc GetNextTrackReferenceType(Track track, FourCc type) { return (*track)->references.NextType(type); }

}  // namespace hvml::media

/*
 * Keeps the IDs of all lists end to end in `ids_`, while `lists_` says where each list starts and
 * how long it is. Each list therefore starts where the one before it ends, which Read sets up and
 * which Set and Erase restore through SetCount after moving IDs. Lookups by type go through
 * IndexOf, which answers the first list of a type.
 */
#include "media/references/track_references.h"

namespace hvml::media {

Result<TrackReferences> TrackReferences::Read(ByteReader body) {
  TrackReferences references;
  while (body.Holds(kListHeaderBytes)) {
    const uint32_t size = body.U32();
    const FourCc type = body.FourCc();
    if (size < kListHeaderBytes || size % sizeof(int32_t) != 0 || !body.Holds(size - kListHeaderBytes)) break;

    ByteReader ids = body.Slice(size - kListHeaderBytes);
    // The size counts the 8 header bytes, so 16 gives two IDs, and `first` is taken before `ids_`
    // grows.
    const List list = {type, references.ids_.size(), ids.Remaining() / sizeof(int32_t)};
    if (!references.lists_.Push(list) || !references.ids_.Resize(list.first + list.count)) return Error::kOutOfMemory;
    for (size_t i = 0; i < list.count; ++i) references.ids_[list.first + i] = ids.I32();
  }
  return references;
}

std::span<const int32_t> TrackReferences::Ids(FourCc type) const {
  const size_t index = IndexOf(type);
  return index < lists_.size() ? IdsIn(lists_[index]) : std::span<const int32_t>();
}

FourCc TrackReferences::NextType(FourCc type) const {
  for (size_t index = type == 0 ? 0 : IndexOf(type) + 1; index < lists_.size(); ++index) {
    // A stored track may repeat a type, which must not send the caller round in circles.
    if (IndexOf(lists_[index].type) == index) return lists_[index].type;
  }
  return 0;
}

Error TrackReferences::Set(FourCc type, size_t index, int32_t id) {
  const size_t listIndex = IndexOf(type);
  const size_t oldCount = Ids(type).size();
  const size_t added = index < oldCount ? 0 : index + 1 - oldCount;
  const size_t oldTotal = ids_.size();
  // Both buffers get their room before any list changes, so the Push below cannot fail.
  if (!lists_.Reserve(listIndex + 1) || !ids_.Resize(uint64_t{oldTotal} + added)) return Error::kOutOfMemory;
  if (listIndex == lists_.size()) static_cast<void>(lists_.Push({type, oldTotal, 0}));

  int32_t* places = ids_.data() + lists_[listIndex].first;
  // The new places at the end move to the end of this list: with counts 2 and 1, setting index 3
  // of the first list adds two places and shifts the other list's ID from place 2 to 4.
  std::rotate(places + oldCount, ids_.data() + oldTotal, ids_.end());
  places[index] = id;
  SetCount(listIndex, oldCount + added);
  return Error::kNone;
}

bool TrackReferences::Erase(FourCc type, size_t index) {
  const size_t count = Ids(type).size();
  if (index >= count) return false;
  const size_t listIndex = IndexOf(type);
  ids_.Erase(lists_[listIndex].first + index);
  SetCount(listIndex, count - 1);
  return true;
}

size_t TrackReferences::IndexOf(FourCc type) const {
  return std::ranges::find(lists_, type, &List::type) - lists_.begin();
}

void TrackReferences::SetCount(size_t listIndex, size_t count) {
  lists_[listIndex].count = count;
  for (size_t i = listIndex + 1; i < lists_.size(); ++i) lists_[i].first = lists_[i - 1].first + lists_[i - 1].count;
}

}  // namespace hvml::media

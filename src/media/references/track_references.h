// The other tracks that a track names, by their IDs.
#pragma once

#include <optional>

#include "support/byte_reader.h"
#include "support/byte_writer.h"
#include "support/result.h"

namespace hvml::media {

/// A list of track IDs for each type, in the order in which the types first came. ID 0 is a vacant place, and a list
/// that loses its last place remains. Indexes count from 0.
class TrackReferences {
 public:
  /// From the body of 'tref'. What follows a list whose size cannot be right is left out.
  static Result<TrackReferences> Read(ByteReader body);
  /// Writes the body of 'tref', with 0 for each ID that `isKnown` refuses.
  void Write(ByteWriter& body, auto isKnown) const {
    for (const List& list : lists_) {
      body.U32(kListHeaderBytes + list.count * sizeof(int32_t));
      body.FourCc(list.type);
      for (const int32_t id : IdsIn(list)) body.I32(isKnown(id) ? id : 0);
    }
  }

  /// Whether there is no list at all.
  bool empty() const { return lists_.empty(); }
  std::span<const int32_t> Ids(FourCc type) const;
  /// The first type after 0, and 0 after the last or an unknown one.
  FourCc NextType(FourCc type) const;

  /// Lengthens the list with vacant places as needed.
  Error Set(FourCc type, size_t index, int32_t id);
  /// False if there is no such place.
  bool Erase(FourCc type, size_t index);
  /// Vacates every place that holds `id`.
  void Vacate(int32_t id) { std::replace(ids_.begin(), ids_.end(), id, 0); }

 private:
  static constexpr size_t kListHeaderBytes = 8;

  struct List {
    FourCc type;
    size_t first;  ///< Its place in `ids_`.
    size_t count;
  };

  std::span<const int32_t> IdsIn(const List& list) const { return {ids_.data() + list.first, list.count}; }
  /// The number of lists if there is none of this type.
  size_t IndexOf(FourCc type) const;
  void SetCount(size_t listIndex, size_t count);

  Buffer<List> lists_;
  Buffer<int32_t> ids_;
};

}  // namespace hvml::media

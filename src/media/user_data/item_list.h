// The stored form of user data: a run of items, some of which hold texts.
//
// An item whose size is below that of its header, or reaches past the list, ends the list; likewise a text its item.
#pragma once

#include <optional>

#include "hvml/types.h"
#include "support/bytes.h"

namespace hvml::media {

inline constexpr size_t kItemHeaderBytes = 8;  ///< Size and type.
inline constexpr size_t kTextHeaderBytes = 4;  ///< Length and language.

/// Offsets count from the start of the items.
struct UserDataItem {
  size_t offset;
  FourCc type;
  ByteView data;

  size_t DataOffset() const { return offset + kItemHeaderBytes; }
  size_t End() const { return DataOffset() + data.size(); }
};

struct UserDataText {
  UserDataItem item;
  size_t offset;
  ByteView text;

  size_t Size() const { return kTextHeaderBytes + text.size(); }
};

class ItemList {
 public:
  explicit ItemList(ByteView items) : items_(items) {}

  /// `index` counts from 1.
  std::optional<UserDataItem> Find(FourCc type, int32_t index) const;
  std::optional<UserDataText> FindText(FourCc type, int32_t index, int16_t language) const;
  int32_t Count(FourCc type) const;
  /// In the order of their first items: the first type after 0, and 0 after the last or an unknown one.
  FourCc NextType(FourCc type) const;
  /// Where the last item that can be found ends.
  size_t End() const;

 private:
  std::optional<UserDataItem> At(size_t offset) const;

  ByteView items_;
};

}  // namespace hvml::media

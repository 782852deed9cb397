/*
 * Walks a packed list of user data, in which an item is found from the end of the one before. At
 * is the one place that judges whether an item is whole, and the searches step with it until it
 * answers nothing.
 */
#include "media/user_data/item_list.h"

#include "support/byte_reader.h"

namespace hvml::media {

std::optional<UserDataItem> ItemList::At(size_t offset) const {
  ByteReader reader(items_.subspan(offset));
  const uint32_t size = reader.U32();
  // The size counts the header, so 12 means 4 bytes of data; one below 8 would wrap in the
  // subtraction below. As an accepted item takes at least 8 bytes, the walks come to an end.
  if (size < kItemHeaderBytes) return std::nullopt;
  const UserDataItem item = {offset, reader.FourCc(), reader.Bytes(size - kItemHeaderBytes)};
  return reader.Ok() ? std::optional(item) : std::nullopt;
}

std::optional<UserDataItem> ItemList::Find(FourCc type, int32_t index) const {
  int32_t seen = 0;
  for (auto item = At(0); item; item = At(item->End())) {
    if (item->type == type && ++seen == index) return item;
  }
  return std::nullopt;
}

std::optional<UserDataText> ItemList::FindText(FourCc type, int32_t index, int16_t language) const {
  const std::optional<UserDataItem> item = Find(type, index);
  if (!item) return std::nullopt;
  for (ByteReader entries(item->data); entries.Remaining() > kTextHeaderBytes;) {
    const size_t offset = item->DataOffset() + entries.Position();
    const uint16_t length = entries.U16();
    const bool wanted = entries.I16() == language;
    const ByteView text = entries.Bytes(length);
    if (wanted && entries.Ok()) return UserDataText{*item, offset, text};
  }
  return std::nullopt;
}

int32_t ItemList::Count(FourCc type) const {
  int32_t count = 0;
  for (auto item = At(0); item; item = At(item->End())) count += item->type == type;
  return count;
}

FourCc ItemList::NextType(FourCc type) const {
  for (auto item = type == 0 ? At(0) : Find(type, 1); item; item = At(item->End())) {
    // An item counts where it is the first of its type. In A, B, A, C the type after B is C, as
    // the second A is passed over.
    if (type == 0 || (item->type != type && Find(item->type, 1)->offset == item->offset)) return item->type;
  }
  return 0;
}

size_t ItemList::End() const {
  size_t end = 0;
  while (const std::optional<UserDataItem> item = At(end)) end = item->End();
  return end;
}

}  // namespace hvml::media

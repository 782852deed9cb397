/*
 * Keeps a user data list in a single handle: a UserDataList header, the items back to back, then a
 * four-byte terminator. Lookups walk the stored bytes through a fresh ItemList and answer offsets,
 * counted from the first item. Adding or replacing builds the whole new item in a separate buffer,
 * and Splice then swaps it into the block; removing an item splices in nothing. After a change,
 * the movie, track or media that owns the list may have a change counted as well.
 */
#include "media/user_data/user_data.h"

#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {
namespace {

constexpr size_t kTerminatorBytes = 4;
constexpr size_t kEmptyListBytes = sizeof(UserDataList) + kTerminatorBytes;

// The address holds only while the block stays where it is, so it must be computed again after
// anything that may resize the list.
uint8_t* ItemBytes(UserData list) { return reinterpret_cast<uint8_t*>(*list + 1); }
ItemList ItemsOf(UserData list) { return ItemList(UserDataItems(list)); }

// Turns a failed search into an error, so that callers can leave through TRY.
template <typename T>
Result<T> Found(std::optional<T> found) {
  if (!found) return Error::kNoSuchUserData;
  return *found;
}

// The tag tells which record type the owner handle leads to. A tag that is none of the three
// counts nothing.
void CountUserDataOwnerChange(UserData list) {
  const Handle owner = (*list)->owner;
  switch ((*list)->ownerTag) {
    case kMovieTag: return CountMovieChange(owner.As<MovieRecord>());
    case kTrackTag: return CountTrackChange(owner.As<TrackRecord>());
    case kMediaTag: return CountMediaChange(owner.As<MediaRecord>());
  }
}

// Makes an empty list the first time an owner is asked for one. If that fails, the error is
// reported, the answer is null, and the next call tries again.
template <typename Record>
UserData UserDataOf(Record** owner) {
  OwnedUserData& list = (*owner)->userData;
  if (!list) {
    const Result<UserData> made = MakeUserData({}, owner);
    if (!Failed(Report(made.error()))) list.Reset(*made);
  }
  return list.Get();
}

/// Puts `inserted`, which must lie outside the list, in the place of `removed` bytes of its items.
Error Splice(UserData list, size_t offset, size_t removed, ByteView inserted) {
  const size_t oldSize = HandleLogicalSize(list);
  // The tail takes in the terminator, which so moves along with the later items. With 30 bytes of
  // items, replacing 12 bytes at offset 10 by 20 leaves a tail of 8 + 4 = 12 and makes the block 8
  // bytes larger.
  const size_t tail = oldSize - sizeof(UserDataList) - offset - removed;
  const int64_t newSize = int64_t{oldSize} - removed + inserted.size();

  // Growing comes before the move, to make room for the tail, and a failure here leaves the list
  // untouched. Shrinking has to wait until the tail has moved down, or its end would be cut off.
  if (inserted.size() > removed) TRY(TryResizeHandle(list, newSize));
  uint8_t* place = ItemBytes(list) + offset;
  std::memmove(place + inserted.size(), place + removed, tail);
  std::ranges::copy(inserted, place);
  return inserted.size() < removed ? TryResizeHandle(list, newSize) : Error::kNone;
}

/// Gives an item the data that `writeData` writes. Without an `item`, adds one.
Error StoreItem(UserData list, const std::optional<UserDataItem>& item, FourCc type, auto writeData) {
  ByteWriter stored;
  // Holds the place of the item's size, which is known only once the data is written. The size
  // counts its own four bytes and the type: 5 bytes of data give 13.
  stored.U32(0);
  stored.FourCc(type);
  writeData(stored);
  if (!stored.Ok()) return Error::kOutOfMemory;
  stored.Patch<uint32_t>(0, stored.Size());

  // A new item goes before whatever ends the list early, such as a stored terminator, or it would never be found.
  if (!item) return Splice(list, ItemsOf(list).End(), 0, stored.Written());
  // The old item goes with its header, and the new one takes its place in the order.
  return Splice(list, item->offset, item->End() - item->offset, stored.Written());
}

/// Writes the data of a text's item without that text.
void WriteOtherTexts(ByteWriter& data, const UserDataText& text) {
  // Both offsets count from the start of the items, so their difference is a position in the
  // item's data. For data at 18 and a text at 28, the first 10 bytes are kept, then text.Size()
  // bytes are skipped.
  const size_t before = text.offset - text.item.DataOffset();
  data.Bytes(text.item.data.first(before));
  data.Bytes(text.item.data.subspan(before + text.Size()));
}

// A null destination succeeds without copying, so callers can ask merely whether something exists.
Error CopyOut(UserData list, ByteView bytes, Handle destination) {
  if (!destination) return Error::kNone;
  // `bytes` points into the list's block, which must not move while the destination is resized.
  const HandleLock lock(list);
  TRY(TryResizeHandle(destination, bytes.size()));
  std::ranges::copy(bytes, destination.Data());
  return Error::kNone;
}

// The callers answer 0 for a null list, just as they may for a valid one. The reported
// kBadParameter tells the two apart.
bool IsGiven(UserData list) { return !Failed(Report(list ? Error::kNone : Error::kBadParameter)); }

}  // namespace

Result<UserData> MakeUserData(ByteView items, Handle owner) {
  // Keeps header, items and terminator together within INT32_MAX bytes.
  if (items.size() > INT32_MAX - kEmptyListBytes) return Error::kOutOfMemory;
  const UserData list = AllocateRecordHandle<UserDataList>(items.size() + kTerminatorBytes);
  if (!list) return Error::kOutOfMemory;
  // An owner's record begins with its tag, which CountUserDataOwnerChange later switches on.
  if (owner) **list = {owner, *owner.Data<FourCc>()};
  std::ranges::copy(items, ItemBytes(list));
  return list;
}

Result<OwnedUserData> CopyOfUserData(UserData list, Handle owner) {
  if (!list) return OwnedUserData();
  // MakeUserData allocates while it still has to read the items from this list's block.
  const HandleLock lock(list);
  return OwnedUserData(TRY(MakeUserData(UserDataItems(list), owner)));
}

ByteView UserDataItems(UserData list) {
  const ByteView bytes = BytesOf(list);
  // A block too short for header and terminator counts as empty; otherwise the subtraction below
  // would wrap around.
  if (bytes.size() < kEmptyListBytes) return {};
  return bytes.subspan(sizeof(UserDataList), bytes.size() - kEmptyListBytes);
}

UserData GetMovieUserData(Movie movie) { return UserDataOf(movie); }
UserData GetTrackUserData(Track track) { return UserDataOf(track); }
UserData GetMediaUserData(Media media) { return UserDataOf(media); }

Error NewUserData(UserData* list) { return NewUserDataFromHandle(nullptr, list); }

Error DisposeUserData(UserData list) {
  if (!list) return Error::kBadParameter;
  ReleaseHandle(list);
  return Error::kNone;
}

Error NewUserDataFromHandle(Handle items, UserData* list) {
  // Past this check the caller's variable is cleared first, so a failed call leaves null in it.
  if (!list) return Error::kBadParameter;
  *list = nullptr;
  const HandleLock lock(items);
  *list = TRY(MakeUserData(BytesOf(items), nullptr));
  return Error::kNone;
}

Error PutUserDataIntoHandle(UserData list, Handle items) {
  // Null must be refused here, since CopyOut would take a null destination for success. The copy
  // has neither header nor terminator, which is the form that NewUserDataFromHandle accepts.
  return list && items ? CopyOut(list, UserDataItems(list), items) : Error::kBadParameter;
}

int32_t CountUserDataType(UserData list, FourCc type) { return IsGiven(list) ? ItemsOf(list).Count(type) : 0; }
FourCc NextUserDataType(UserData list, FourCc type) { return IsGiven(list) ? ItemsOf(list).NextType(type) : 0; }

// Answers the address of the item's size field, not of its data. It points into the list and lasts
// until the list moves or changes.
const uint8_t* FindUserDataItem(UserData list, FourCc type, int32_t index) {
  const std::optional<UserDataItem> item = ItemsOf(list).Find(type, index);
  return item ? ItemBytes(list) + item->offset : nullptr;
}

Error AddUserDataItem(UserData list, Handle data, FourCc type) {
  if (!list || !data) return Error::kBadParameter;
  TRY(StoreItem(list, std::nullopt, type, [=](ByteWriter& item) { item.Bytes(BytesOf(data)); }));
  CountUserDataOwnerChange(list);
  return Error::kNone;
}

// A null list has no items, so it ends in kNoSuchUserData rather than kBadParameter.
Error RemoveUserDataItem(UserData list, FourCc type, int32_t index) {
  const UserDataItem item = TRY(Found(ItemsOf(list).Find(type, index)));
  TRY(Splice(list, item.offset, item.End() - item.offset, {}));
  CountUserDataOwnerChange(list);
  return Error::kNone;
}

Error GetUserDataItem(UserData list, Handle data, FourCc type, int32_t index) {
  return CopyOut(list, TRY(Found(ItemsOf(list).Find(type, index))).data, data);
}

Error GetUserDataItemBytes(UserData list, void* data, int32_t size, FourCc type, int32_t index) {
  const UserDataItem item = TRY(Found(ItemsOf(list).Find(type, index == 0 ? 1 : index)));
  if (!data) return Error::kNone;
  // The size must match exactly, and 0 is refused even for an empty item. The comparison minds the
  // sign, so a negative size matches nothing.
  if (size == 0 || std::cmp_not_equal(size, item.data.size())) return Error::kBadParameter;
  std::memcpy(data, item.data.data(), size);
  return Error::kNone;
}

Error SetUserDataItemBytes(UserData list, const void* data, int32_t size, FourCc type, int32_t index) {
  if (!list || size < 0 || (!data && size > 0)) return Error::kBadParameter;
  if (index == 0) index = 1;
  const std::optional<UserDataItem> item = ItemsOf(list).Find(type, index);
  // Only index 1 may name an item that does not exist yet; it is then added.
  if (!item && index != 1) return Error::kNoSuchUserData;

  const ByteView bytes(static_cast<const uint8_t*>(data), size);
  TRY(StoreItem(list, item, type, [=](ByteWriter& stored) { stored.Bytes(bytes); }));
  if (!item) CountUserDataOwnerChange(list);
  return Error::kNone;
}

Error AddUserDataText(UserData list, Handle text, FourCc type, int32_t index, int16_t language) {
  const ByteView characters = BytesOf(text);
  // A text's length is stored in 16 bits.
  if (!list || !text || characters.size() > UINT16_MAX) return Error::kBadParameter;
  const std::optional<UserDataItem> item = ItemsOf(list).Find(type, index);
  if (!item && index != 1) return Error::kNoSuchUserData;
  const std::optional<UserDataText> replaced = ItemsOf(list).FindText(type, index, language);

  // The new text goes first, followed by the item's other texts; one of the same type, index and
  // language is dropped. The lambda runs before Splice alters the list, so the old texts can still
  // be read from it.
  TRY(StoreItem(list, item, type, [&](ByteWriter& data) {
    data.U16(characters.size());
    data.I16(language);
    data.Bytes(characters);
    if (replaced) {
      WriteOtherTexts(data, *replaced);
    } else if (item) {
      data.Bytes(item->data);
    }
  }));
  CountUserDataOwnerChange(list);
  return Error::kNone;
}

Error RemoveUserDataText(UserData list, FourCc type, int32_t index, int16_t language) {
  const UserDataText text = TRY(Found(ItemsOf(list).FindText(type, index, language)));
  // Removing an item's last text leaves the item in the list with no data, 8 bytes long.
  TRY(StoreItem(list, text.item, type, [&](ByteWriter& data) { WriteOtherTexts(data, text); }));
  CountUserDataOwnerChange(list);
  return Error::kNone;
}

Error GetUserDataText(UserData list, Handle text, FourCc type, int32_t index, int16_t language) {
  return CopyOut(list, TRY(Found(ItemsOf(list).FindText(type, index, language))).text, text);
}

// Answers the start of the item that holds the text, and delivers the start of the text's own
// entry through `entry`. Both are null when nothing matches.
const uint8_t* FindUserDataText(UserData list, FourCc type, int32_t index, int16_t language, const uint8_t** entry) {
  const std::optional<UserDataText> text = ItemsOf(list).FindText(type, index, language);
  Deliver(entry, text ? ItemBytes(list) + text->offset : nullptr);
  return text ? ItemBytes(list) + text->item.offset : nullptr;
}

}  // namespace hvml::media

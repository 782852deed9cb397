// User data lists, as hvml/user_data.h describes them.
#pragma once

#include "hvml/user_data.h"
#include "media/records/records.h"
#include "media/user_data/item_list.h"
#include "support/result.h"

namespace hvml::media {

/// A new list of these items, which must stay in place meanwhile. `owner` is a movie, track or media, or null.
Result<UserData> MakeUserData(ByteView items, Handle owner);
/// None for a null list.
Result<OwnedUserData> CopyOfUserData(UserData list, Handle owner);
/// The items as they are stored, until the list changes; none for a null list.
ByteView UserDataItems(UserData list);

/// These three record a lack of memory.
UserData GetMovieUserData(Movie movie);
UserData GetTrackUserData(Track track);
UserData GetMediaUserData(Media media);

Error NewUserData(UserData* list);
Error DisposeUserData(UserData list);
Error NewUserDataFromHandle(Handle items, UserData* list);
Error PutUserDataIntoHandle(UserData list, Handle items);

int32_t CountUserDataType(UserData list, FourCc type);
FourCc NextUserDataType(UserData list, FourCc type);
const uint8_t* FindUserDataItem(UserData list, FourCc type, int32_t index);
Error AddUserDataItem(UserData list, Handle data, FourCc type);
Error RemoveUserDataItem(UserData list, FourCc type, int32_t index);
Error GetUserDataItem(UserData list, Handle data, FourCc type, int32_t index);
Error GetUserDataItemBytes(UserData list, void* data, int32_t size, FourCc type, int32_t index);
Error SetUserDataItemBytes(UserData list, const void* data, int32_t size, FourCc type, int32_t index);

Error AddUserDataText(UserData list, Handle text, FourCc type, int32_t index, int16_t language);
Error RemoveUserDataText(UserData list, FourCc type, int32_t index, int16_t language);
Error GetUserDataText(UserData list, Handle text, FourCc type, int32_t index, int16_t language);
const uint8_t* FindUserDataText(UserData list, FourCc type, int32_t index, int16_t language, const uint8_t** entry);

}  // namespace hvml::media

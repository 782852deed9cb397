// User data: lists of typed items that travel with a movie, a track or a media.
//
// Items are named by their type and their index among those of that type, from 1. A missing one is kNoSuchUserData.
// A text item holds one text for each of several languages.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The head of a list. The items follow as they are stored, each a big-endian size (these 8 bytes included) and type
/// and then its data. A zero word ends the list.
struct UserDataList {
  Handle owner;  ///< The movie, track or media whose changes the list's count as; null for a list of its own.
  FourCc ownerTag;
};
static_assert(OnTarget(sizeof(UserDataList) == 8));
using UserData = UserDataList**;

inline constexpr FourCc kUserDataName = 0xA96E616D;
inline constexpr FourCc kUserDataRightsNotice = 0xA9637079;
inline constexpr FourCc kUserDataInformation = 0xA9696E66;
inline constexpr FourCc kUserDataControllerType = "ctyp"_cc;

/// These lists stay their owner's.
inline constexpr Call<2, 62, UserData(Movie movie)> GetMovieUserData;
/// The track's list.
inline constexpr Call<2, 95, UserData(Track track)> GetTrackUserData;
/// The media's list.
inline constexpr Call<2, 112, UserData(Media media)> GetMediaUserData;

/// A new empty list, which is the caller's. kBadParameter for a null `list`.
inline constexpr Call<2, 303, Error(UserData* list)> NewUserData;
/// Frees a list made by NewUserData or NewUserDataFromHandle. kBadParameter for a null one.
inline constexpr Call<2, 304, Error(UserData list)> DisposeUserData;
/// The handle holds the items alone.
inline constexpr Call<2, 305, Error(Handle items, UserData* list)> NewUserDataFromHandle;
/// Makes `items` hold the list's items alone, as NewUserDataFromHandle takes them.
inline constexpr Call<2, 306, Error(UserData list, Handle items)> PutUserDataIntoHandle;

// Items.

/// The items of the type; 0 for a null list.
inline constexpr Call<2, 331, int32_t(UserData list, FourCc type)> CountUserDataType;
/// Goes through the types in the order in which they first occur: the first after 0, and 0 after the last.
inline constexpr Call<2, 421, FourCc(UserData list, FourCc type)> NextUserDataType;
/// Where the item is until the list changes, or null.
inline constexpr Call<2, 313, const uint8_t*(UserData list, FourCc type, int32_t index)> FindUserDataItem;

/// Appends a copy of the handle's bytes as the last item of the type, and counts a change of the owner.
inline constexpr Call<2, 159, Error(UserData list, Handle data, FourCc type)> AddUserDataItem;
/// Removes the item of the type at the 1-based index, and counts a change of the owner. kNoSuchUserData if none.
inline constexpr Call<2, 160, Error(UserData list, FourCc type, int32_t index)> RemoveUserDataItem;
/// Without `data`, only tells whether the item exists.
inline constexpr Call<2, 158, Error(UserData list, Handle data, FourCc type, int32_t index)> GetUserDataItem;

/// `size` must be the item's. Index 0 counts as 1. Only the second of these records its error.
inline constexpr Call<2, 523, Error(UserData list, void* data, int32_t size, FourCc type, int32_t index)>
    GetUserDataItemBytes;
/// See GetUserDataItemBytes.
inline constexpr Call<2, 294, Error(UserData list, void* data, int32_t size, FourCc type, int32_t index)>
    GetUserDataItemBytesRecorded;
/// Adds the first item of a type if it is missing. Index 0 counts as 1.
inline constexpr Call<2, 302, Error(UserData list, const void* data, int32_t size, FourCc type, int32_t index)>
    SetUserDataItemBytes;

// Texts.

/// Replaces a text of the same language, and adds the first item of a type if it is missing. At most 65,535 bytes.
inline constexpr Call<2, 332, Error(UserData list, Handle text, FourCc type, int32_t index, int16_t language)>
    AddUserDataText;
/// Removes the item's text in that language, keeping its others.
inline constexpr Call<2, 334, Error(UserData list, FourCc type, int32_t index, int16_t language)> RemoveUserDataText;
/// Only the second of these records its error.
inline constexpr Call<2, 522, Error(UserData list, Handle text, FourCc type, int32_t index, int16_t language)>
    GetUserDataText;
/// See GetUserDataText.
inline constexpr Call<2, 333, Error(UserData list, Handle text, FourCc type, int32_t index, int16_t language)>
    GetUserDataTextRecorded;
/// Answers where the item is and gives where the text's entry is: its big-endian length and language, then the text.
inline constexpr Call<
    2, 314, const uint8_t*(UserData list, FourCc type, int32_t index, int16_t language, const uint8_t** entry)>
    FindUserDataText;

}  // namespace hvml

// The scrap: data exchanged by type through the Windows clipboard, which holds one type at a time.
//
// Each type is a registered format named by its four characters; 'TEXT' is not CF_TEXT.
#pragma once

#include "hvml/call.h"

namespace hvml {

inline constexpr FourCc kTextScrap = "TEXT"_cc;
inline constexpr FourCc kStyleScrap = "styl"_cc;

/// The host's to fill: the library only ever clears it.
struct ScrapInfoRecord {
  uint32_t size;
  Handle data;
  uint16_t loadCount;
  uint16_t state;
  PString* fileName;  ///< A fixed block.
};
static_assert(OnTarget(sizeof(ScrapInfoRecord) == 16));

/// The library's one scrap record, which nothing fills: only ZeroScrapData writes it, clearing it. It stays the
/// library's.
inline constexpr Call<33, 1, ScrapInfoRecord*()> GetScrapInfoRecord;
/// Clears the record and frees its blocks. The clipboard keeps what it holds.
inline constexpr Call<33, 5, Error()> ZeroScrapData;

/// Answers the size of the data, which is 0 when there is none, or else a negative memory error. `destination` takes
/// the data unless it is null; `offset` is not written.
inline constexpr Call<33, 4, int32_t(Handle destination, FourCc type, int32_t* offset)> GetScrapData;
/// Replaces all that the clipboard holds. kFailed when it cannot be opened or the type names no format (its first
/// character is 0), kBadParameter for bytes without a source, kOutOfMemory for a count below 0 or bytes that there is
/// no room for; a put that fails so leaves the clipboard as it was.
inline constexpr Call<33, 6, Error(int32_t count, FourCc type, const void* source)> PutScrapData;

// The scrap cannot be loaded from a file or unloaded to one: both answer kFailed.

/// Loading the scrap: answers kFailed.
inline constexpr Call<33, 2, Error()> ScrapSelector2Stub;
/// Unloading the scrap: answers kFailed.
inline constexpr Call<33, 3, Error()> ScrapSelector3Stub;

}  // namespace hvml

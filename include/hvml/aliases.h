// Alias records: where a file is, kept so that it is found again, also after it has moved together with the file that
// refers to it (the "from" file). A record is a handle of big-endian bytes that may be stored as it stands.
#pragma once

#include "hvml/files.h"

namespace hvml {

/// How to search. One of these must be given; the relative search alone needs a from-file.
enum AliasSearchRules : uint32_t {
  kAliasSearchFast = 0x100,
  kAliasSearchThorough = 0x200,
  kAliasSearchRelativeFirst = 0x400,
};

/// The index at which GetFileAliasInfo gives the target's path.
inline constexpr int16_t kAliasInfoPath = 0;

/// A new record, which the caller releases. `from` may be null.
inline constexpr Call<8, 1, Error(const FileSpec* from, const FileSpec* target, Handle* alias)> MakeFileAlias;
/// A new record without a from-file.
inline constexpr Call<8, 2, Error(const FileSpec* target, Handle* alias)> MakeMinimalFileAlias;
/// A new minimal record of the host path's first `pathLength` bytes; an empty or null path gives a record of "".
inline constexpr Call<8, 3, Error(int16_t pathLength, const char* path, Word unused, Word unused2, Handle* alias)>
    MakeFileAliasFromPath;

/// Rewrites a record for `target`. Its user type, and whatever a caller appended to it, stay.
inline constexpr Call<8, 8, Error(const FileSpec* from, const FileSpec* target, Handle alias, Flag* changed)>
    RefreshFileAlias;

/// Looks for the target relative to `from`, then at its recorded path; kFileNotFound if it is in neither place.
/// A target that has moved is written into the record.
inline constexpr Call<8, 4, Error(const FileSpec* from, Handle alias, FileSpec* target, Flag* updated)>
    LocateAliasTarget;
/// The same search, leaving the record alone. `*count` is the room in `targets`, and becomes 1.
inline constexpr Call<8, 9,
                      Error(const FileSpec* from, uint32_t rules, Handle alias, int16_t* count, FileSpec* targets,
                            Flag* needsUpdate, Word unused, Word unused2)>
    LocateAliasTargetEx;

/// For kAliasInfoPath the target's host path, or kBadFileName if that is too long; for any other index "?".
inline constexpr Call<8, 5, Error(Handle alias, int16_t index, BoundedPString<63>* text)> GetFileAliasInfo;

// Calls that have no meaning on this platform.

/// Does nothing and answers kNone.
inline constexpr Call<8, 6, Error(Word, Word, Word, Word)> AliasStub6ReturnsNoError;
/// Does nothing and answers kNone.
inline constexpr Call<8, 7, Error(Word, Word, Word, Word, Word)> AliasStub7ReturnsNoError;

}  // namespace hvml

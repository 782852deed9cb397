// The routines behind hvml/aliases.h, which documents them.
#pragma once

#include "hvml/aliases.h"

namespace hvml::aliases {

Error MakeFileAlias(const FileSpec* from, const FileSpec* target, Handle* alias);
Error MakeMinimalFileAlias(const FileSpec* target, Handle* alias);
Error MakeFileAliasFromPath(int16_t pathLength, const char* path, Word, Word, Handle* alias);
// Leaves the handle alone when the new record would have the same bytes.
Error RefreshFileAlias(const FileSpec* from, const FileSpec* target, Handle alias, Flag* changed);
// `target` may be the same object as `from`, which is copied before the target is written.
Error LocateAliasTarget(const FileSpec* from, Handle alias, FileSpec* target, Flag* updated);
// `*count` must be at least 1 on entry, and is 1 on success.
Error LocateAliasTargetEx(const FileSpec* from, uint32_t rules, Handle alias, int16_t* count, FileSpec* targets,
                          Flag* needsUpdate, Word = 0, Word = 0);
Error GetFileAliasInfo(Handle alias, int16_t index, BoundedPString<63>* text);

}  // namespace hvml::aliases

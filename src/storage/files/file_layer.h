// What the file layer offers the rest of the library besides its calls; file_types.h is for all to use too.
#pragma once

#include "hvml/files.h"

namespace hvml::files {

void StartFileLayer();
/// Closes every fork that is still open.
void StopFileLayer();

/// Whether two reference numbers are equal, or name forks in one host file.
bool SameHostFile(FileRefNum a, FileRefNum b);

bool IsForkOpenForWriting(std::string_view path, bool resourceFork);

/// Adds `*count` bytes to a fork. On failure `*count` becomes 0.
Error ExtendForkByRefNum(FileRefNum refNum, int32_t* count);

/// Makes an empty file with an empty resource fork; kFileExists if there is such a file.
Error CreateFileWithResourceFork(std::string_view path);

}  // namespace hvml::files

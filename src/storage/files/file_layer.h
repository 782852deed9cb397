// What the file layer offers the rest of the library besides its calls; file_types.h is for all to use too.
#pragma once

#include "hvml/files.h"

namespace hvml::files {

void StartFileLayer();
/// Closes every fork that is still open.
void StopFileLayer();

/// Hears of each fork that anyone but the file layer itself is about to close, in a block that holds its reference
/// number, and refuses the close by leaving an error in the block's result. The layer above the files installs it,
/// so that a file that its movies still read from is not closed under them.
using CloseGuard = void(FileParamBlock* block);
/// Null removes the guard.
void InstallCloseGuard(CloseGuard* guard);
/// Error::kNone, or the guard's refusal to close the fork.
Error AskCloseGuard(FileRefNum refNum);

/// Whether two reference numbers are equal, or name forks in one host file.
bool SameHostFile(FileRefNum a, FileRefNum b);

bool IsForkOpenForWriting(std::string_view path, bool resourceFork);

/// Adds `*count` bytes to a fork. On failure `*count` becomes 0.
Error ExtendForkByRefNum(FileRefNum refNum, int32_t* count);

/// Makes an empty file with an empty resource fork; kFileExists if there is such a file.
Error CreateFileWithResourceFork(std::string_view path);

}  // namespace hvml::files

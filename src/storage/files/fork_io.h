// Reading, writing, positioning and sizing an open fork. Each of these waits for the fork's queued transfer.
#pragma once

#include "storage/files/open_files.h"

namespace hvml::files {

enum class Direction { kRead, kWrite };

/// Performs the transfer that `io` describes, and leaves in it the count moved and the new mark.
Error TransferOpenFile(OpenFileRecord& file, Direction direction, ForkTransferFields& io);

/// The same on the I/O thread. The block's completion routine runs exactly once, also when this fails at once.
Error TransferOpenFileQueued(const OpenFile& file, Direction direction, FileParamBlock& block);

Error SetOpenFileMark(OpenFileRecord& file, uint16_t mode, int32_t offset);
Error SetOpenFileEOF(OpenFileRecord& file, int64_t length);
/// Commits what was written since the last flush.
Error FlushOpenFile(OpenFileRecord& file);

}  // namespace hvml::files

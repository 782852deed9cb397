// Reading and writing the data fork of an open movie file. All but appending also work on a fork outside the table.
#pragma once

#include "hvml/movie_files.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::media {

Error GetOpenMovieFileSize(FileRefNum fork, int32_t* size);
Error SetOpenMovieFileSize(FileRefNum fork, int32_t size);
Error ReadOpenMovieFile(FileRefNum fork, int32_t* count, void* buffer, int32_t offset, FileParamBlock* block);
Error WriteOpenMovieFile(FileRefNum fork, int32_t count, const void* data, int32_t offset, FileParamBlock* block);
Error AppendToMovieFile(FileRefNum fork, int32_t* count, const void* data, int32_t* offset);
Error FlushOpenMovieFile(FileRefNum fork);

Error ReadFileAtomHeaderAt(FileRefNum fork, int32_t* offset, AtomHeader* header);

}  // namespace hvml::media

// The table of open movie files, as hvml/movie_files.h describes it.
#pragma once

#include "core/critical_section.h"
#include "core/handles.h"
#include "hvml/movie_files.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml {
namespace media {

/// An open fork that several users share.
struct SharedPath {
  FileRefNum refNum = 0;
  int32_t uses = 0;
};

struct ForkPaths {
  SharedPath reading;
  SharedPath writing;
};

/// Data that has been appended to the data fork and not yet written.
struct AppendBuffer {
  Buffer<uint8_t> bytes;
  int32_t offset = 0;  ///< Where they belong. It means nothing while there are none.

  int32_t End() const { return offset + bytes.size(); }
};

}  // namespace media

struct OpenMovieFileRecord {
  OpenMovieFileRecord* next = nullptr;
  FileSpec spec = {};
  media::ForkPaths data;
  media::ForkPaths resources;
  bool directWrites = false;  ///< Appended data bypasses the buffer.
  media::AppendBuffer appended;
};

namespace media {

/// Data handlers read on the service threads, so this guards the list, the reference numbers and the append buffers.
extern CriticalSection gOpenMovieFilesLock;

/// Null for a stranger.
OpenMovieFileRecord* OpenMovieFileOf(FileRefNum file);
OpenMovieFileRecord* OpenMovieFileOf(const FileSpec& spec);

Error AddOpenMovieFile(const FileSpec* spec, OpenMovieFileRecord** record);
Error FindOpenMovieFileBySpec(const FileSpec* spec, OpenMovieFileRecord** record);
Error FindOpenMovieFile(FileRefNum file, OpenMovieFileRecord** record);
Error RemoveOpenMovieFile(OpenMovieFileRecord* record);

Error OpenMovieFileCore(Handle alias, int8_t permission, FileRefNum* file, Word reserved);
Error OpenMovieResourcePath(Handle alias, int8_t permission, FileRefNum* file, Word reserved);
Error CloseMovieFileCore(FileRefNum file);
void CloseAllMovieFiles();

/// One use of a path of the table.
using OwnedMovieFile = Owned<FileRefNum, CloseMovieFileCore>;

bool FileSpecsEqual(const FileSpec* a, const FileSpec* b);
bool IsMovieFileAlreadyOpen(const FileSpec* spec, bool resourceFork);
bool IsDataForkRefNum(FileRefNum file);
bool IsWritableRefNum(FileRefNum file);

}  // namespace media
}  // namespace hvml

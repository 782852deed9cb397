// The two formats in which both forks share one host file, and the header by which a resource fork is recognised.
#pragma once

#include "storage/files/fork_layout.h"
#include "support/byte_writer.h"

namespace hvml::files {

/// The bytes of a host file that are a fork.
struct ForkExtent {
  int32_t start = 0;
  int32_t length = 0;

  friend bool operator==(ForkExtent, ForkExtent) = default;
};

/// How much of a file's head or tail the functions below want to see.
inline constexpr int32_t kForkDirectoryBytes = 512;

/// A trailer is a list of {kind, offset, length} and a signature, read backwards from the end of the file.
bool HasForkTrailer(ByteView tail);
Result<ForkExtent> LocateTrailerFork(ByteView tail, int32_t fileSize, ForkKind kind);

/// A container starts with a list of {id, offset, length}. Some hold a resource fork only.
bool IsTwoForkContainer(ByteView head);
/// A fork that passes the end of the file is cut there.
Result<ForkExtent> LocateContainerFork(ByteView head, int32_t fileSize, ForkKind kind);

/// The start of every resource fork. Offsets count from there.
struct ResourceForkHeader {
  uint32_t dataOffset;
  uint32_t mapOffset;
  uint32_t dataLength;
  uint32_t mapLength;
};
inline constexpr int32_t kResourceForkHeaderBytes = 16;

/// The header in `bytes`, if it describes a fork of that length; else kResourceFileNotFound.
Result<ResourceForkHeader> ValidateResourceHeader(int32_t forkLength, ByteView bytes);
void WriteResourceForkHeader(ByteWriter& writer, const ResourceForkHeader& header);

}  // namespace hvml::files

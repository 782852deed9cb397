/*
 * Gives the storage tests one fixture with shorthands that open forks, fill transfer blocks and
 * move text, stopping the test when an open fails.
 */
#pragma once

#include "harness/host.h"
#include "harness/temp_files.h"

namespace hvml {

// Bases are built from left to right and torn down in reverse, so the folder exists before Started
// begins and outlasts it.
struct Files : TempFolder, Started {
  static FileRefNum OpenData(const TempFile& file, FilePermission permission = kPermissionReadWrite) {
    FileRefNum refNum;
    REQUIRE(OpenDataForkBySpec(&file.spec, permission, &refNum) == Error::kNone);
    return refNum;
  }

  static FileRefNum OpenResources(const TempFile& file, FilePermission permission = kPermissionReadWrite) {
    FileRefNum refNum;
    REQUIRE(OpenResourceForkBySpec(&file.spec, permission, &refNum) == Error::kNone);
    return refNum;
  }

  static FileParamBlock TransferBlock(FileRefNum refNum, const void* buffer, int32_t count,
                                      uint16_t mode = kPositionAtMark, int32_t offset = 0) {
    FileParamBlock block = {.refNum = refNum};
    // The cast drops const, so a block meant for reading must be given memory that may be written.
    block.io = {.buffer = const_cast<void*>(buffer), .requestedCount = count, .mode = mode, .offset = offset};
    return block;
  }

  static Error Write(FileRefNum refNum, std::string_view text, uint16_t mode = kPositionAtMark, int32_t offset = 0) {
    FileParamBlock block = TransferBlock(refNum, text.data(), text.size(), mode, offset);
    return WriteForkByBlock(&block);
  }

  static std::string ReadRest(FileRefNum refNum) {
    std::string text(1000, '?');
    int32_t count = text.size();
    // Expects to run into the end, so the rest must be shorter than 1000 bytes.
    CHECK(ReadForkByRefNum(refNum, &count, text.data()) == Error::kEndOfFile);
    return text.substr(0, count);
  }
};

}  // namespace hvml

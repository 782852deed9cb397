// The routines behind hvml/files.h, which documents them.
#pragma once

#include <string>

#include "hvml/files.h"
#include "storage/files/fork_io.h"

namespace hvml::files {

inline std::string PathOf(const PString& name) { return std::string(name.View()); }

/// Serves a call that takes a block: stores the outcome of `kRoutine` in the block as well as answering it.
template <Error (*kRoutine)(FileParamBlock&), Error kWithoutBlock = Error::kBadParameter>
Error ByBlock(FileParamBlock* block) {
  return block ? block->result = kRoutine(*block) : kWithoutBlock;
}

// whole_files.cpp

Error MakeFileSpecChecked(int16_t volume, int32_t directory, const PString* name, FileSpec* spec);
Error CreateFileBySpec(const FileSpec* spec, FourCc creator, FourCc type, int16_t script);
Error CreateNamedFile(FileParamBlock& block);
Error DeleteFileBySpec(const FileSpec* spec);
Error DeleteFileByName(const PString* name, int16_t volume);
Error RenameFileWithForks(const PString* oldName, int16_t volume, const PString* newName);

// fork_calls.cpp

Error OpenDataForkBySpec(const FileSpec* spec, FilePermission permission, FileRefNum* refNum);
Error OpenDataForkByName(const PString* name, int16_t volume, FileRefNum* refNum);
Error OpenDataForkByPath(const char* path, int16_t volume, FileRefNum* refNum);
Error OpenResourceForkBySpec(const FileSpec* spec, FilePermission permission, FileRefNum* refNum);
Error OpenDataFork(FileParamBlock& block);
Error OpenResourceFork(FileParamBlock& block);
Error RegisterFileUnderRefNum(const FileSpec* spec, void* hostHandle, FileRefNum* refNum);
Error CloseForkByRefNum(FileRefNum refNum);
Error CloseFork(FileParamBlock& block);

Error ReadForkByRefNum(FileRefNum refNum, int32_t* count, void* buffer);
Error WriteForkByRefNum(FileRefNum refNum, int32_t* count, const void* buffer);
Error ReadFork(FileParamBlock& block);
Error WriteFork(FileParamBlock& block);
Error ReadForkByBlockQueued(FileParamBlock* block);
Error WriteForkByBlockQueued(FileParamBlock* block);

Error ForkMarkByRefNum(FileRefNum refNum, int32_t* mark);
Error SetForkMarkByRefNum(FileRefNum refNum, uint16_t mode, int32_t offset);
Error ForkLengthByRefNum(FileRefNum refNum, int32_t* length);
Error SetForkLengthByRefNum(FileRefNum refNum, int32_t length);
Error GetForkLength(FileParamBlock& block);
Error SetForkLength(FileParamBlock& block);
Error ExtendFork(FileParamBlock& block);
Error FlushFork(FileParamBlock& block);
void FlushEveryFork();

// file_info.cpp

Error DescribeFile(FileParamBlock& block);
Error DescribeOpenFork(FileParamBlock& block);
Error DescribeVolume(FileParamBlock& block);
Error FileInfoByBlock(FileParamBlock* block);
Error FileInfoByBlockNoCompletion(FileParamBlock* block);
Error FileInfoBySpec(const FileSpec* spec, FileTypeInfo* info);
Error FileTypeFromExtensionChars(const PString* name, Word unused, FourCc* type);

}  // namespace hvml::files

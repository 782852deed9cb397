// The file manager: files with a data fork and a resource fork, named by their full host path.
//
// Volume and directory numbers are carried along and never used to find a file. A call that takes a FileParamBlock
// leaves its outcome in the block as well as answering it. A reference number that is not open gives kFileNotOpen.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// Names an open fork. It is the host's file handle, so it can be given to Win32 as it stands.
using FileRefNum = int16_t;

/// The creator that every host file reports.
inline constexpr FourCc kHostFileCreator = "HVML"_cc;
/// The type of a file whose name has no extension.
inline constexpr FourCc kUnknownFileType = "????"_cc;

enum FilePermission : int8_t {
  kPermissionAny = 0,  ///< Read and write if the host allows it, else read only.
  kPermissionRead = 1,
  kPermissionWrite = 2,
  kPermissionReadWrite = 3,
  kPermissionSharedReadWrite = 4,  ///< Read and write unless the file is marked read-only.
};

/// Where an offset counts from. The mark is a fork's current position.
enum PositionMode : uint16_t {
  kPositionAtMark = 0,  ///< The offset is ignored.
  kPositionFromStart = 1,
  kPositionFromEnd = 2,
  kPositionFromMark = 3,
  kPositionModeMask = 3,
  /// Added to the mode of a synchronous transfer: stop after the character in the mode's high byte.
  kTransferUntilNewline = 0x80,
};

enum FileAttributes : uint8_t {
  kFileIsOpen = 0x80,
  kFileIsFolder = 0x10,
  kFileDataForkOpen = 0x08,
  kFileResourceForkOpen = 0x04,
};

enum OpenForkFlags : uint16_t {
  kForkIsWritable = 0x100,
  kForkIsResourceFork = 0x200,
};

/// The result of a block whose queued transfer has not completed yet.
inline constexpr Error kTransferInProgress = Error{1};

struct FileParamBlock;
/// For a queued transfer this runs on the I/O thread, without the API lock. It may start the next transfer.
using FileCompletion = void (*)(FileParamBlock* block);

#pragma pack(push, 2)

struct FileSpec {
  int16_t volume;
  int32_t directory;
  PString name;  ///< The full host path, in the host's code page.

  static constexpr FileSpec FromPath(std::string_view path) { return {0, 0, PString::From(path)}; }
};
static_assert(sizeof(FileSpec) == 262);

/// A file's type follows from the extension of its own name, after the path's last separator; nothing of this is
/// stored.
struct FileTypeInfo {
  FourCc type;
  FourCc creator;
  uint16_t flags;
  Point location;
  int16_t folder;
};
static_assert(sizeof(FileTypeInfo) == 16);

/// The part of a block that opening, transfers and the length calls use.
struct ForkTransferFields {
  uint8_t version;
  FilePermission permission;
  int32_t length;
  void* buffer;
  int32_t requestedCount;
  int32_t actualCount;
  uint16_t mode;   ///< A PositionMode.
  int32_t offset;  ///< After a transfer, the new mark.
};

/// The part of a block that describes a file.
struct FileInfoFields {
  int16_t reserved;
  int16_t index;       ///< Must be 0 or below: files are found by name only.
  uint8_t attributes;  ///< FileAttributes.
  uint8_t version;
  FileTypeInfo typeInfo;
  int32_t fileNumber;
  uint16_t dataStartBlock;
  int32_t dataLength;
  int32_t dataAllocatedLength;
  uint16_t resourceStartBlock;
  int32_t resourceLength;
  int32_t resourceAllocatedLength;
  uint32_t creationDate;  ///< Local seconds since 1 January 1904.
  uint32_t modificationDate;
};

/// The part of a block that describes an open fork.
struct OpenForkFields {
  int16_t reserved;
  int16_t index;  ///< Must be 0.
  int16_t reserved2;
  int32_t fileNumber;
  uint16_t flags;  ///< OpenForkFlags.
  uint16_t startBlock;
  int32_t length;
  int32_t hostFileSize;
  int32_t mark;
  int16_t volume;
  int32_t clumpSize;
  int32_t directory;
};

/// The part of a block that describes a drive. Its free space is the product of the two figures.
struct VolumeFields {
  uint8_t reserved[22];
  uint32_t blockSize;
  uint8_t reserved2[10];
  uint16_t freeBlocks;
};

/// The arguments and results of a call. A call touches only the fields that it names.
struct FileParamBlock {
  void* queueLink;
  int16_t queueType;
  int16_t reserved;
  void* openFork;  ///< The file manager's own, while a queued transfer runs.
  FileCompletion completion;
  Error result;
  PString* name;
  int16_t volume;
  FileRefNum refNum;
  union {
    FileInfoFields info;
    ForkTransferFields io;
    OpenForkFields fork;
    VolumeFields drive;
  };
};
static_assert(OnTarget(sizeof(FileParamBlock) == 80 && offsetof(FileParamBlock, refNum) == 24));
static_assert(OnTarget(offsetof(FileParamBlock, io.offset) == 46 && offsetof(FileParamBlock, info.dataLength) == 54));
static_assert(OnTarget(offsetof(FileParamBlock, fork.mark) == 48 && offsetof(FileParamBlock, drive.freeBlocks) == 62));

#pragma pack(pop)

// Naming, creating and deleting.

/// Fills `spec` if the file exists, or with kFileNotFound if only its folder does; otherwise kBadParameter.
inline constexpr Call<15, 226, Error(int16_t volume, int32_t directory, const PString* name, FileSpec* spec)>
    MakeFileSpecChecked;
/// Makes an empty file; kFileExists if there is one. Creator, type and script are not stored.
inline constexpr Call<15, 229, Error(const FileSpec* spec, FourCc creator, FourCc type, int16_t script)>
    CreateFileBySpec;
/// The same for the block's `name`; kBadParameter without one.
inline constexpr Call<15, 125, Error(FileParamBlock* block)> CreateFileByBlock;
/// Deletes both forks; kFileBusy while either is open. A ".hvr" sibling that another file shares stays for that file.
inline constexpr Call<15, 231, Error(const FileSpec* spec)> DeleteFileBySpec;
/// Deletes both forks of the named file; kBadParameter without a name.
inline constexpr Call<15, 77, Error(const PString* name, int16_t volume)> DeleteFileByName;
/// Moves both forks; kFileExists if the new name has either. A ".hvr" sibling that another file shares stays for that
/// file, and the renamed file takes a copy of it.
inline constexpr Call<15, 79, Error(const PString* oldName, int16_t volume, const PString* newName)>
    RenameFileWithForks;

// Opening and closing. The block forms take `name` and `io.permission`, and fill `refNum`.

/// Opens the file's data fork with `permission`. The name in `spec` is the file's full host path.
inline constexpr Call<15, 227, Error(const FileSpec* spec, FilePermission permission, FileRefNum* refNum)>
    OpenDataForkBySpec;
/// The same with a block.
inline constexpr Call<15, 119, Error(FileParamBlock* block)> OpenDataForkByBlock;
/// The same as OpenDataForkByBlock.
inline constexpr Call<15, 123, Error(FileParamBlock* block)> OpenDataForkByBlockTwin;
/// These two open with kPermissionAny.
inline constexpr Call<15, 68, Error(const PString* name, int16_t volume, FileRefNum* refNum)> OpenDataForkByName;
/// The same for a C path.
inline constexpr Call<15, 249, Error(const char* path, int16_t volume, FileRefNum* refNum)> OpenDataForkByPath;
/// A missing resource fork is created, except with kPermissionRead, which answers kEndOfFile.
inline constexpr Call<15, 228, Error(const FileSpec* spec, FilePermission permission, FileRefNum* refNum)>
    OpenResourceForkBySpec;
/// The same with a block.
inline constexpr Call<15, 121, Error(FileParamBlock* block)> OpenResourceForkByBlock;
/// Takes over a Win32 handle of the file as a data fork open for reading. Closing the fork closes the handle.
inline constexpr Call<15, 264, Error(const FileSpec* spec, void* hostHandle, FileRefNum* refNum)>
    RegisterFileUnderRefNum;

/// Waits for a queued transfer of the fork. An empty resource fork leaves no file behind. A fork that an open movie
/// file still holds (see OpenMovieFile) stays open, and the call answers kPermissionDenied.
inline constexpr Call<15, 70, Error(FileRefNum refNum)> CloseForkByRefNum;
/// Closes the block's `refNum`.
inline constexpr Call<15, 4, Error(FileParamBlock* block)> CloseForkByBlock;

// Transfers. Reading past the end delivers what there is and answers kEndOfFile; writing past it grows the fork.
// A fork that shares its host file with the other fork cannot be written: kForkLocked.

/// These two work at the mark, and leave the number of bytes moved in `*count`.
inline constexpr Call<15, 71, Error(FileRefNum refNum, int32_t* count, void* buffer)> ReadForkByRefNum;
/// Writes `*count` bytes; grows the fork past its end.
inline constexpr Call<15, 72, Error(FileRefNum refNum, int32_t* count, const void* buffer)> WriteForkByRefNum;
/// These two move `io.requestedCount` bytes as `io.mode` and `io.offset` place them, and set `io.actualCount`.
inline constexpr Call<15, 7, Error(FileParamBlock* block)> ReadForkByBlock;
/// The same for writing.
inline constexpr Call<15, 10, Error(FileParamBlock* block)> WriteForkByBlock;
/// These two answer at once. The block belongs to the file manager until its completion routine runs.
/// A queued read has its requested count cut to what the fork holds; it fails only if that leaves nothing.
inline constexpr Call<15, 8, Error(FileParamBlock* block)> ReadForkByBlockQueued;
/// The same for writing.
inline constexpr Call<15, 11, Error(FileParamBlock* block)> WriteForkByBlockQueued;

// The mark and the length.

/// The offset of the next transfer. kBadParameter without `mark`.
inline constexpr Call<15, 86, Error(FileRefNum refNum, int32_t* mark)> ForkMarkByRefNum;
/// A position outside the fork moves the mark to an end, and answers kEndOfFile or kBeforeStartOfFile.
inline constexpr Call<15, 87, Error(FileRefNum refNum, uint16_t mode, int32_t offset)> SetForkMarkByRefNum;
/// The fork's length in bytes; 0 on failure.
inline constexpr Call<15, 84, Error(FileRefNum refNum, int32_t* length)> ForkLengthByRefNum;
/// Cuts or extends the fork. kForkLocked, like a write, where the fork cannot be written.
inline constexpr Call<15, 85, Error(FileRefNum refNum, int32_t length)> SetForkLengthByRefNum;
/// The length is in `io.length`.
inline constexpr Call<15, 45, Error(FileParamBlock* block)> ForkLengthByBlock;
/// The same for `io.length`.
inline constexpr Call<15, 47, Error(FileParamBlock* block)> SetForkLengthByBlock;
/// Adds `io.requestedCount` bytes, and leaves the number granted in `io.actualCount`.
inline constexpr Call<15, 109, Error(FileParamBlock* block)> ExtendForkByBlock;

// Committing to disk. The last two ignore their arguments.

/// Commits what was written to the block's fork.
inline constexpr Call<15, 53, Error(FileParamBlock* block)> FlushForkByBlock;
/// Commits every fork open for writing.
inline constexpr Call<15, 65, Error(const PString* volumeName, int16_t volume)> FlushAllOpenForks;
/// The same.
inline constexpr Call<15, 256, Error(const char* path, int16_t volume)> FlushAllOpenForksForPath;

// Information.

/// Fills `info`, and `refNum` with an open fork of the file or 0. The first of these also calls the completion routine.
inline constexpr Call<15, 34, Error(FileParamBlock* block)> FileInfoByBlock;
/// Ignores the completion routine, which it clears.
inline constexpr Call<15, 33, Error(FileParamBlock* block)> FileInfoByBlockNoCompletion;
/// FileInfoByBlock, without the completion routine. kBadParameter for an index other than 0.
inline constexpr Call<15, 105, Error(FileParamBlock* block)> CatalogInfoByBlock;
/// The type that the name's extension gives, and the host's creator. kBadParameter if either pointer is null.
inline constexpr Call<15, 232, Error(const FileSpec* spec, FileTypeInfo* info)> FileInfoBySpec;
/// Fills `fork`, and `*name` with the file's path.
inline constexpr Call<15, 103, Error(FileParamBlock* block)> OpenForkInfoByBlock;
/// Fills `drive` for the drive letter that `name` starts with.
inline constexpr Call<15, 117, Error(FileParamBlock* block)> VolumeInfoByBlock;
/// The first four characters of the name's extension in upper case, padded with blanks; kFailed without an extension.
inline constexpr Call<15, 74, Error(const PString* name, Word unused, FourCc* type)> FileTypeFromExtensionChars;

// Calls that have no meaning on this platform.

/// These four do nothing and answer kNone.
inline constexpr Call<15, 13, Error(FileParamBlock* block)> FileStub13ReturnsNoError;
/// Does nothing.
inline constexpr Call<15, 35, Error(FileParamBlock* block)> FileStub35ReturnsNoError;
/// Does nothing.
inline constexpr Call<15, 36, Error(FileParamBlock* block)> FileStub36ReturnsNoError;
/// Does nothing.
inline constexpr Call<15, 62, Error(Word, Word)> FileStub62ReturnsNoError;
/// Stores 0, if `zero` is given, and answers kNone.
inline constexpr Call<15, 75, Error(Word value, int16_t* zero)> FileStub75ZeroOutput;
/// Answers kBadParameter.
inline constexpr Call<15, 162, Error()> FileStub162BadParameter;
/// Stores 0, if `zero` is given, and answers kNone.
inline constexpr Call<15, 252, Error(const char* path, int16_t* zero)> FileStub252ZeroOutput;

}  // namespace hvml

// The resource manager: typed, numbered, optionally named blocks of data in the resource forks of files.
//
// Open files form a chain, newest on top, with the library's own module at the bottom as the system file. A search
// "in the chain" runs from the current file down; counting and indexing run from the top. Every call leaves its outcome
// for LastResourceError: kResourceNotFound for a handle that is no resource, kResourceFileNotFound for a file that is
// not open.
//
// Data of the well-known types (the 29 that the library converts: 'CURS', 'snd ', 'DLOG', 'DITL', 'ALRT', 'CNTL',
// 'MENU', 'clut', 'thng', 'thga', 'cdci', 'MBAR', 'WIND', 'BNDL', 'FREF', 'ICN#', 'icl4', 'icl8', 'ics4', 'ics8',
// 'ICON', 'STR#', 'pnot', 'styl', 'cicn', 'crsr', 'STR ', 'TEXT', 'vers') is turned into host byte order, and its text
// into the host's code page, when it is loaded; when it is written it goes back to its stored form, big-endian with
// text in the platform's Roman characters. Such a resource is therefore added and changed in host form, and loads again
// as it was written. Text keeps every character that a load can give; the host's curly double quotes, which no load
// gives, come back as plain ones, and an address within a sound's header comes back as 0. Data of any other type,
// including a type whose converter the host registered, is written as it stands in its handle: a host converter runs
// only on loading, so the host puts such data back into its stored form itself before the resource is written.
#pragma once

#include "hvml/files.h"

namespace hvml {

/// As a reference number, the library's own module.
inline constexpr FileRefNum kSystemResourceFile = 0;
/// What a call that answers a reference number gives on failure.
inline constexpr FileRefNum kNoResourceFile = -1;

enum ResourceAttributeBits : uint8_t {
  kResourceInSystemZone = 0x40,
  kResourcePurgeable = 0x20,
  kResourceLocked = 0x10,
  kResourceProtected = 0x08,  ///< May not be changed, renamed or removed.
  kResourcePreload = 0x04,    ///< Loaded when its file is opened.
  kResourceChanged = 0x02,    ///< Its data is still to be written.
  kResourceCompressed = 0x01,
};

enum ResourceFileAttributeBits : uint8_t {
  kResourceFileReadOnly = 0x80,
  kResourceFileNeedsCompaction = 0x40,
  kResourceFileChanged = 0x20,
  kResourceFileNotClosable = 0x10,
  kResourceFileInSystemZone = 0x01,
};

/// Turns freshly loaded data into host form, in place. Nothing turns it back when it is written.
using ResourceFlipper = Error (*)(Handle resource);

/// The outcome of the last resource call.
inline constexpr Call<32, 4, Error()> LastResourceError;

// Files.

/// Gives a file, which is made if need be, an empty resource file; kFileExists if its resource fork holds anything.
inline constexpr Call<32, 48, void(const FileSpec* spec, FourCc creator, FourCc type, int16_t script)>
    CreateResourceFileBySpec;
/// The same for the file of this name; kBadParameter for a null name.
inline constexpr Call<32, 7, void(const PString* name)> CreateResourceFileByName;
/// The same; the volume and directory are not used, only the name.
inline constexpr Call<32, 46, void(int16_t volume, int32_t directory, const PString* name)>
    CreateResourceFileInDirectory;

/// Puts the file on top of the chain and makes it current; kNoResourceFile on failure.
inline constexpr Call<32, 47, FileRefNum(const FileSpec* spec, FilePermission permission)> OpenResourceFileBySpec;
/// Opens the file of this name with any permission; kNoResourceFile on failure.
inline constexpr Call<32, 8, FileRefNum(const PString* name)> OpenResourceFileByName;
/// The same with a permission; the volume is not used.
inline constexpr Call<32, 43, FileRefNum(const PString* name, int16_t volume, FilePermission permission)>
    OpenResourceFileByNameAndPermission;
/// The same; the volume and directory are not used.
inline constexpr Call<32, 45,
                      FileRefNum(int16_t volume, int32_t directory, const PString* name, FilePermission permission)>
    OpenResourceFileInDirectory;

/// Writes what has changed and releases the file's resources. kSystemResourceFile closes every file. A file that an
/// open movie file still holds stays as it is, with the resource error kPermissionDenied.
inline constexpr Call<32, 3, void(FileRefNum file)> CloseResourceFileByRefNum;
/// Writes what has changed of an open file's resources and map, and keeps the file open.
inline constexpr Call<32, 38, void(FileRefNum file)> WriteBackResourceFileByRefNum;

/// The current file, in which the current-file calls look and to which resources are added; leaves the error alone.
inline constexpr Call<32, 5, FileRefNum()> CurrentResourceFileRefNum;
/// kResourceFileNotFound for a file that is not open; kNoResourceFile is ignored.
inline constexpr Call<32, 9, void(FileRefNum file)> MakeResourceFileCurrent;
/// ResourceFileAttributeBits.
inline constexpr Call<32, 41, uint8_t(FileRefNum file)> ResourceFileAttributes;
/// Replaces the map's ResourceFileAttributeBits; a file that is not open is ignored without an error.
inline constexpr Call<32, 42, void(FileRefNum file, uint8_t attributes)> SetResourceFileAttributes;

// Finding resources. The handle stays the resource manager's until it is detached.

/// Null when there is none, which for these three is not an error.
inline constexpr Call<32, 19, Handle(FourCc type, int16_t id)> ResourceByTypeAndIdInChain;
/// Looks only in the current file.
inline constexpr Call<32, 20, Handle(FourCc type, int16_t id)> ResourceByTypeAndIdInCurrentFile;
/// The same as ResourceByTypeAndIdInChain.
inline constexpr Call<32, 44, Handle(FourCc type, int16_t id)> ResourceByTypeAndIdTwoPass;
/// Names match without regard to case.
inline constexpr Call<32, 21, Handle(FourCc type, const PString* name)> ResourceByTypeAndNameInChain;
/// Looks only in the current file.
inline constexpr Call<32, 22, Handle(FourCc type, const PString* name)> ResourceByTypeAndNameInCurrentFile;

/// An id that several files use counts once for each. Indices start at 1.
inline constexpr Call<32, 15, int16_t(FourCc type)> CountResourcesOfTypeInChain;
/// Counts only in the current file. A count of 0 leaves kResourceNotFound.
inline constexpr Call<32, 16, int16_t(FourCc type)> CountResourcesOfTypeInCurrentFile;
/// The resource of the type at a 1-based index across the chain; null with kResourceNotFound past the end.
inline constexpr Call<32, 17, Handle(FourCc type, int16_t index)> ResourceAtIndexInChain;
/// The same within the current file.
inline constexpr Call<32, 18, Handle(FourCc type, int16_t index)> ResourceAtIndexInCurrentFile;

/// Distinct types. An index out of range gives the type 0.
inline constexpr Call<32, 10, int16_t()> CountResourceTypesInChain;
/// Counts only in the current file.
inline constexpr Call<32, 11, int16_t()> CountResourceTypesInCurrentFile;
/// The type at a 1-based index across the chain; kBadParameter for a null `type`.
inline constexpr Call<32, 12, void(FourCc* type, int16_t index)> ResourceTypeAtIndexInChain;
/// The same within the current file.
inline constexpr Call<32, 13, void(FourCc* type, int16_t index)> ResourceTypeAtIndexInCurrentFile;

/// An id of 128 or more that no resource of the type has.
inline constexpr Call<32, 26, int16_t(FourCc type)> UnusedResourceIdInChain;
/// The same, looking only in the current file. kCannotAddResource when every id is taken.
inline constexpr Call<32, 27, int16_t(FourCc type)> UnusedResourceIdInCurrentFile;

// Loading and letting go.

/// While this is off, a resource that is not in memory is found as an empty handle.
inline constexpr Call<32, 14, void(bool load)> SetResourceAutoLoad;
/// Reads the data of an empty or purged resource.
inline constexpr Call<32, 23, void(Handle resource)> LoadResourceDataForHandle;
/// Releases the handle, unless the resource is marked changed.
inline constexpr Call<32, 24, void(Handle resource)> FreeResourceHandle;
/// Makes the handle the caller's; kResourceAttributeForbids if the resource is marked changed.
inline constexpr Call<32, 25, void(Handle resource)> DetachResourceHandle;
/// Adds a converter for a type that has none. Answers 1 if it has one already, 0 if there is no room.
inline constexpr Call<32, 55, int32_t(FourCc type, ResourceFlipper flipper)> RegisterResourceFlipper;

// Asking about a resource.

/// kSystemResourceFile for a resource of the system file.
inline constexpr Call<32, 6, FileRefNum(Handle resource)> OwningResourceFileOfHandle;
/// Any of the outputs may be null.
inline constexpr Call<32, 29, void(Handle resource, int16_t* id, FourCc* type, PString* name)>
    ResourceIdTypeNameOfHandle;
/// ResourceAttributeBits.
inline constexpr Call<32, 28, uint8_t(Handle resource)> ResourceAttributesOfHandle;
/// The size in memory, or in the file if it is not loaded; -1 on failure.
inline constexpr Call<32, 32, int32_t(Handle resource)> ResourceDataSize;

// Changing resources. Changes reach the file when it is written back or closed.

/// Adds to the current file, which takes the handle over; kCannotAddResource if the id is taken. `name` may be null.
inline constexpr Call<32, 31, void(Handle data, FourCc type, int16_t id, const PString* name)> AddHandleAsResource;
/// Removes a resource of the current file, and makes the handle the caller's.
inline constexpr Call<32, 37, void(Handle resource)> RemoveResourceFromFile;
/// Gives a resource a new id and name; a null name clears it. kResourceAttributeForbids for a protected one.
inline constexpr Call<32, 30, void(Handle resource, int16_t id, const PString* name)> SetResourceIdAndName;
/// Replaces the resource's ResourceAttributeBits; they reach the file with its map.
inline constexpr Call<32, 35, void(Handle resource, uint8_t attributes)> SetResourceAttributesOfHandle;
/// Marks the resource's data to be written, at its handle's present size. kResourceAttributeForbids for a protected
/// one. The handle stays purgeable if it was, but is not purged until its data has been written.
inline constexpr Call<32, 36, void(Handle resource)> MarkResourceChanged;
/// Writes a changed resource's data now. The map that leads to it is written with the file. kNullHandle, with the
/// file's data kept, when the handle was emptied after it was marked; the write-back of a file answers the same.
inline constexpr Call<32, 39, void(Handle resource)> WriteResourceDataIfChanged;

// A resource's data in its file, loaded or not, as stored: these bytes are never converted. These always answer
// kNone; ask LastResourceError.

/// What lies past the end reads as zeros.
inline constexpr Call<32, 49, Error(Handle resource, int32_t offset, void* buffer, int32_t count)> ReadResourceDataPart;
/// Grows the resource as needed.
inline constexpr Call<32, 50, Error(Handle resource, int32_t offset, const void* buffer, int32_t count)>
    WriteResourceDataPart;
/// Sets the size of the resource's data in its file.
inline constexpr Call<32, 51, Error(Handle resource, int32_t size)> SetResourceDataSize;

// Calls that have no meaning on this platform.

/// Answers -1 with kResourceNotFound.
inline constexpr Call<32, 34, int32_t(Word)> ResourceStub34NotFound;
/// Does nothing.
inline constexpr Call<32, 40, void(Word)> ResourceSetting40NoOp;

}  // namespace hvml

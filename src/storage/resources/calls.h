// The routines behind hvml/resources.h, which documents them. They answer their outcome; selectors.cpp moves it into
// the resource error.
#pragma once

#include "storage/resources/chain.h"

namespace hvml::resources {

// file_calls.cpp

Error CreateResourceFileByName(const PString* name);
Error CreateResourceFileInDirectory(int16_t volume, int32_t directory, const PString* name);
Error CreateResourceFileBySpec(const FileSpec* spec, FourCc creator, FourCc type, int16_t script);
Result<FileRefNum> OpenResourceFileByName(const PString* name);
Result<FileRefNum> OpenResourceFileByNameAndPermission(const PString* name, int16_t volume, FilePermission permission);
Result<FileRefNum> OpenResourceFileInDirectory(int16_t volume, int32_t directory, const PString* name,
                                               FilePermission permission);
Result<FileRefNum> OpenResourceFileBySpec(const FileSpec* spec, FilePermission permission);
Error CloseResourceFileByRefNum(FileRefNum refNum);
Error WriteBackResourceFileByRefNum(FileRefNum refNum);
Error MakeResourceFileCurrent(FileRefNum refNum);
Result<uint8_t> ResourceFileAttributes(FileRefNum refNum);
Error SetResourceFileAttributes(FileRefNum refNum, uint8_t attributes);

// search_calls.cpp

Result<Handle> FindResourceByTypeId(Depth depth, FourCc type, int16_t id);
Result<Handle> FindResourceByTypeName(Depth depth, FourCc type, const PString* name);
Result<Handle> FindResourceByTypeIndex(Depth depth, FourCc type, int16_t index);
Result<int16_t> CountResourcesOfType(Depth depth, FourCc type);
Result<int16_t> CountResourceTypes(Depth depth);
Error ResourceTypeAtIndex(Depth depth, FourCc* type, int16_t index);
Result<int16_t> UniqueResourceId(Depth depth, FourCc type);

// handle_calls.cpp

Error LoadResourceDataForHandle(Handle handle);
Error FreeResourceHandle(Handle handle);
Error DetachResourceHandle(Handle handle);
Result<FileRefNum> OwningResourceFileOfHandle(Handle handle);
Error ResourceIdTypeNameOfHandle(Handle handle, int16_t* id, FourCc* type, PString* name);
Result<uint8_t> ResourceAttributesOfHandle(Handle handle);
Result<int32_t> ResourceDataSize(Handle handle);
Error AddHandleAsResource(Handle data, FourCc type, int16_t id, const PString* name);
Error RemoveResourceFromFile(Handle handle);
Error SetResourceIdAndName(Handle handle, int16_t id, const PString* name);
Error SetResourceAttributesOfHandle(Handle handle, uint8_t attributes);
Error MarkResourceChanged(Handle handle);
Error WriteResourceDataIfChanged(Handle handle);
Error ReadResourceDataPart(Handle handle, int32_t offset, void* buffer, int32_t count);
Error WriteResourceDataPart(Handle handle, int32_t offset, const void* buffer, int32_t count);
Error SetResourceDataSize(Handle handle, int32_t size);

}  // namespace hvml::resources

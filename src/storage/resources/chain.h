// The open resource files, in the order in which they are searched.
#pragma once

#include <memory>
#include <span>

#include "storage/resources/resource_store.h"

namespace hvml::resources {

struct ResourceFile {
  FileRefNum refNum;
  ResourceStore store;
};

/// From the top down.
using ResourceFiles = std::span<const std::unique_ptr<ResourceFile>>;

/// Whether a call looks at the chain or at the current file alone.
enum class Depth { kChain, kCurrentFile };

ResourceFiles AllResourceFiles();
/// What counting and indexing cover: for the chain, every file.
ResourceFiles FilesToList(Depth depth);
/// What a search covers: for the chain, the current file and those below it.
ResourceFiles FilesToSearch(Depth depth);

/// Takes kSystemResourceFile too; kResourceFileNotFound for a file that is not open.
Result<ResourceFile*> FindResourceFile(FileRefNum refNum);

/// A resource, until the next one is added to or removed from its file.
struct Resource {
  ResourceFile* file;
  ResourceEntry* entry;

  ResourceStore& Store() const { return file->store; }
  bool Has(ResourceAttributeBits attribute) const { return entry->attributes & attribute; }
};

/// kResourceNotFound for a handle that is in no map.
Result<Resource> FindResourceOfHandle(Handle handle);

Error CreateResourceFile(const PString& name);
/// Puts the file on top of the chain and makes it current.
Result<FileRefNum> OpenResourceFile(const PString& name, FilePermission permission);
Error WriteBackResourceFile(ResourceFile& file);
/// The file is closed even when writing it back fails.
Error CloseResourceFile(ResourceFile& file);

}  // namespace hvml::resources

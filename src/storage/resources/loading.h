// Bringing a resource's data into its handle.
#pragma once

#include "storage/resources/chain.h"

namespace hvml::resources {

/// The resource's handle, with its data if the load flag is set.
Result<Handle> HandleOfResource(Resource resource);

/// The resource's handle with its data, in host form. After a failure a handle that it had before is empty.
Result<Handle> LoadResourceEntry(Resource resource);

/// If the load flag is set, loads the resources marked kResourcePreload. One that fails is left for later.
void PreloadResources(ResourceFile& file);

/// Nothing for an entry without a handle, or with an empty or purged one.
std::optional<ByteView> LoadedData(const ResourceEntry& entry);

/// Keeps the data of a resource marked changed from the purge pass until it has been written, and lets it go after.
void KeepWhileChanged(const ResourceEntry& entry);

}  // namespace hvml::resources

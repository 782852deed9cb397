// Small services of the media layer, as hvml/media_layer.h describes them.
#pragma once

#include "core/handles.h"
#include "hvml/files.h"
#include "hvml/media_layer.h"
#include "hvml/resources.h"
#include "storage/resources/scopes.h"
#include "support/buffer.h"
#include "support/result.h"
#include "support/scope.h"

namespace hvml::media {

Error OpenMediaLayerResourceFile(FileRefNum* file);
Error CloseMediaLayerResourceFile(FileRefNum file);
Error FileSpecFromRefNum(FileRefNum fork, FileSpec* spec);
/// Whether the file dialog is the one that Windows draws.
bool HasNativeFileDialog();

/// Keeps the library's own resource file open and current until the end of the scope.
class [[nodiscard]] OwnResources : Pinned {
 public:
  OwnResources() : outcome_(OpenMediaLayerResourceFile(&file_)) {}
  ~OwnResources() {
    if (!Failed(outcome_)) CloseMediaLayerResourceFile(file_);
  }

  Error error() const { return outcome_; }

 private:
  CurrentResourceFileScope previous_;
  FileRefNum file_ = kNoResourceFile;
  Error outcome_;
};

Handle NewTaggedHandle(int32_t size, FourCc tag);
Handle NewTaggedHandleClear(int32_t size, FourCc tag);
bool HandlesEqual(Handle a, Handle b);
bool SizedRecordsEqual(Handle a, Handle b);
Error CopyHandleContents(Handle source, Handle destination);

/// A new handle with the same bytes; none for a null one.
template <typename HandleType>
Result<Owned<HandleType, ReleaseHandle>> DuplicateOf(HandleType source) {
  Handle copy = source;
  if (copy) TRY(DuplicateHandleInPlace(&copy));
  return Owned<HandleType, ReleaseHandle>(std::bit_cast<HandleType>(copy));
}

/// These two record a lack of memory.
RegionHandle NewEmptyRegion();
RegionHandle CopyRegionToNew(RegionHandle region);
bool RegionsEqualOrBothAbsent(RegionHandle a, RegionHandle b);

/// The place of `item`, counted from 1; 0 if it is missing.
template <typename T>
int32_t OrdinalOf(T item, const Buffer<T>& items) {
  const T* place = std::find(items.begin(), items.end(), item);
  return place == items.end() ? 0 : place - items.begin() + 1;
}

}  // namespace hvml::media

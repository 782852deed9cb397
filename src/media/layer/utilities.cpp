/*
 * Gives the media layer its small helpers for resource files, tagged handles, comparisons and
 * regions. Most are thin steps over the handle, resource and region calls, and add a rule for null
 * or failed input. They share no state but the library's file spec in gMediaLayer and the recorded
 * media error.
 */
#include "media/layer/utilities.h"

#include "core/handles.h"
#include "core/memory/memory.h"
#include "hvml/features.h"
#include "hvml/regions.h"
#include "media/errors.h"
#include "media/layer/globals.h"
#include "support/byte_reader.h"

namespace hvml::media {
namespace {

/// The file dialog's feature, and its bit for a dialog drawn by Windows.
constexpr FourCc kFileDialogFeature = "stdf"_cc;
constexpr int32_t kNativeFileDialog = 1;

// A handle with too little room for the tag comes back as it is, so the caller still has to check
// for a failed allocation.
Handle Tagged(Handle handle, FourCc tag) {
  if (BytesOf(handle).size() >= sizeof tag) *handle.Data<FourCc>() = tag;
  return handle;
}

RegionHandle RegionOrReport(Handle region) {
  if (!region) SetMediaError(Error::kOutOfMemory);
  return region.As<RegionRecord>();
}

}  // namespace

Error OpenMediaLayerResourceFile(FileRefNum* file) {
  if (!file) return Error::kBadParameter;
  *file = OpenResourceFileBySpec(&gMediaLayer.libraryResourceSpec, kPermissionRead);
  return LastResourceError();
}

Error CloseMediaLayerResourceFile(FileRefNum file) {
  CloseResourceFileByRefNum(file);
  return LastResourceError();
}

bool HasNativeFileDialog() {
  int32_t value = 0;
  return !Failed(GetSelectorValue(kFileDialogFeature, &value)) && (value & kNativeFileDialog);
}

Error FileSpecFromRefNum(FileRefNum fork, FileSpec* spec) {
  // The block points at the spec's own name, so that just the volume and directory are left to
  // copy. A failure leaves those two untouched.
  FileParamBlock block = {.name = &spec->name, .refNum = fork, .fork = {}};
  TRY(OpenForkInfoByBlock(&block));
  spec->volume = block.fork.volume;
  spec->directory = block.fork.directory;
  return Error::kNone;
}

Handle NewTaggedHandle(int32_t size, FourCc tag) { return Tagged(AllocateHandle(size), tag); }
Handle NewTaggedHandleClear(int32_t size, FourCc tag) { return Tagged(AllocateClearedHandle(size), tag); }

bool HandlesEqual(Handle a, Handle b) { return std::ranges::equal(BytesOf(a), BytesOf(b)); }

bool SizedRecordsEqual(Handle a, Handle b) {
  ByteReader first(BytesOf(a));
  ByteReader second(BytesOf(b));
  // Reads the size through a copy of the reader, so `first` stays at the start and the size itself
  // is among the bytes compared. A second record of another size thus differs in its first four
  // bytes.
  const uint32_t size = ByteReader(first).Little<uint32_t>();
  return std::ranges::equal(first.Bytes(size), second.Bytes(size)) && first.Ok() && second.Ok();
}

Error CopyHandleContents(Handle source, Handle destination) {
  if (!source || !destination) return Error::kNullHandle;
  // Otherwise the handle to be resized would be the one that is locked below.
  if (source == destination) return Error::kNone;
  // The view of the source's bytes has to stay valid while the destination is resized, which can
  // move memory.
  const HandleLock lock(source);
  const ByteView bytes = BytesOf(source);
  TRY(TryResizeHandle(destination, bytes.size()));
  std::ranges::copy(bytes, destination.Data());
  return Error::kNone;
}

RegionHandle NewEmptyRegion() { return RegionOrReport(AllocEmptyRegion()); }
RegionHandle CopyRegionToNew(RegionHandle region) {
  // A null region gives null without a recorded error, unlike a copy that fails.
  return region ? RegionOrReport(memory::CopyHandle(region)) : nullptr;
}
bool RegionsEqualOrBothAbsent(RegionHandle a, RegionHandle b) { return a && b ? RegionsEqual(a, b) : a == b; }

}  // namespace hvml::media

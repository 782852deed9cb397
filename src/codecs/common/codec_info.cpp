/*
 * Copies a codec's description out of a resource that is loaded on demand and may be purged at any
 * time between calls. One form keeps the handle in a cache of the caller's, and the other borrows
 * the component's reference constant for that.
 */
#include "codecs/common/codec_info.h"

#include "core/handles.h"
#include "hvml/components.h"
#include "support/result.h"

namespace hvml::codecs {
namespace {

constexpr FourCc kCodecInfoType = "cdci"_cc;

Error Load(ComponentInstance self, int16_t resourceId, Handle& cache) {
  // A purged handle still exists without its data, so it is released here. The cache is null from
  // then on, even if the loading fails.
  if (cache) ReleaseHandle(std::exchange(cache, nullptr));
  OwnedHandle resource;
  TRY(ComponentPublicResource(self, kCodecInfoType, resourceId, resource.Out()));
  // Checked while OwnedHandle still owns the resource, so one that is too short does not reach the
  // cache.
  if (BytesOf(resource.Get()).size() < sizeof(CodecInfoRecord)) return Error::kResourceNotFound;
  cache = resource.Take();
  MarkHandlePurgeable(cache);
  return Error::kNone;
}

}  // namespace

Error ReadCodecInfo(ComponentInstance self, int16_t resourceId, Handle& cache, CodecInfoRecord* info) {
  if (!info) return Error::kBadParameter;
  if (!cache || !cache.Data()) TRY(Load(self, resourceId, cache));
  *info = *cache.Data<CodecInfoRecord>();  // The resource manager has turned it into host order.
  return Error::kNone;
}

Error ReadCodecInfo(ComponentInstance self, int16_t resourceId, CodecInfoRecord* info) {
  Handle cache = static_cast<uint8_t**>(ComponentRefconGet(self));
  const Error result = ReadCodecInfo(self, resourceId, cache, info);
  // Written back after a failure too, since Load may have released the handle that the constant
  // still holds.
  ComponentRefconPut(self, cache.As<uint8_t>());
  return result;
}

}  // namespace hvml::codecs

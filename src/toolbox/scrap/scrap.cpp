#include "toolbox/scrap/scrap.h"

#include "core/dispatch/serve.h"
#include "core/handles.h"
#include "core/host/clipboard.h"
#include "hvml/scrap.h"
#include "support/buffer.h"

namespace hvml::scrap {
namespace {

ScrapInfoRecord gInfo = {};

ScrapInfoRecord* GetScrapInfoRecord() { return &gInfo; }

Error ZeroScrapData() {
  if (gInfo.data) ReleaseHandle(gInfo.data);
  if (gInfo.fileName) ReleasePointer(gInfo.fileName);
  gInfo = {};
  return Error::kNone;
}

/// A handle that is empty, or locked where it cannot grow, gets a new block.
Error MakeRoom(Handle handle, int32_t size) {
  if (Failed(TryResizeHandle(handle, size))) ReplaceHandleBlock(handle, size);
  return GetMemoryError();
}

int32_t GetScrapData(Handle destination, FourCc type, int32_t*) {
  // Another program may change the clipboard between the two looks at it.
  Buffer<uint8_t> data;
  if (!data.Resize(host::ClipboardDataSize(type))) return Widen(Error::kOutOfMemory);
  data.Truncate(host::CopyClipboardData(data, type));
  if (!destination) return data.size();

  if (const Error error = MakeRoom(destination, data.size()); Failed(error)) return Widen(error);
  std::ranges::copy(data, destination.Data());
  return data.size();
}

Error PutScrapData(int32_t count, FourCc type, const void* source) {
  if (count < 0) return Error::kOutOfMemory;
  if (!source && count > 0) return Error::kBadParameter;
  return host::PutClipboardData({static_cast<const uint8_t*>(source), static_cast<size_t>(count)}, type);
}

constexpr Row kRows[] = {
    Serve<hvml::GetScrapInfoRecord, GetScrapInfoRecord>, Answer<ScrapSelector2Stub, Error::kFailed>,
    Answer<ScrapSelector3Stub, Error::kFailed>,          Serve<hvml::GetScrapData, GetScrapData>,
    Serve<hvml::ZeroScrapData, ZeroScrapData>,           Serve<hvml::PutScrapData, PutScrapData>,
};

}  // namespace

void ForgetScrapInfo() { gInfo = {}; }

}  // namespace hvml::scrap

namespace hvml {

extern constexpr SelectorGroup kScrapSelectors = scrap::kRows;

}  // namespace hvml

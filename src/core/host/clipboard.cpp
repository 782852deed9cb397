#include "core/host/clipboard.h"

#include <windows.h>

#include <cstring>

#include "support/allocation_faults.h"
#include "support/byte_order.h"
#include "support/scope.h"

namespace hvml::host {
namespace {

class ClipboardScope : Pinned {
 public:
  ~ClipboardScope() {
    if (open_) CloseClipboard();
  }
  explicit operator bool() const { return open_; }

 private:
  const bool open_ = OpenClipboard(nullptr);
};

/// 0 on failure.
UINT ClipboardFormatForType(FourCc type) {
  uint8_t name[sizeof type + 1] = {};
  StoreBig<FourCc>(name, type);
  return RegisterClipboardFormatA(reinterpret_cast<const char*>(name));
}

HGLOBAL DataOfType(FourCc type) { return GetClipboardData(ClipboardFormatForType(type)); }

}  // namespace

Error PutClipboardData(ByteView data, FourCc type) {
  // A type that names no format, or bytes that there is no room for, are refused before what the clipboard holds is
  // gone.
  const UINT format = ClipboardFormatForType(type);
  if (!format) return Error::kFailed;
  HGLOBAL block = nullptr;
  if (!data.empty()) {
    block = AllocationRefused() ? nullptr : GlobalAlloc(GHND, data.size());
    if (!block) return Error::kOutOfMemory;
    std::memcpy(GlobalLock(block), data.data(), data.size());
    GlobalUnlock(block);
  }
  const ClipboardScope clipboard;
  if (clipboard) {
    EmptyClipboard();
    if (!block || SetClipboardData(format, block)) return Error::kNone;
  }
  if (block) GlobalFree(block);
  return Error::kFailed;
}

int32_t ClipboardDataSize(FourCc type) {
  const ClipboardScope clipboard;
  const HGLOBAL block = clipboard ? DataOfType(type) : nullptr;
  return block ? GlobalSize(block) : 0;
}

int32_t CopyClipboardData(ByteSpan buffer, FourCc type) {
  const ClipboardScope clipboard;
  const HGLOBAL block = clipboard ? DataOfType(type) : nullptr;
  const auto* data = static_cast<const uint8_t*>(block ? GlobalLock(block) : nullptr);
  if (!data) return 0;
  const size_t count = std::min<size_t>(GlobalSize(block), buffer.size());
  std::copy_n(data, count, buffer.begin());
  GlobalUnlock(block);
  return count;
}

}  // namespace hvml::host

#include "core/text/text_handles.h"

#include <functional>

#include "core/handles.h"
#include "core/memory/memory.h"
#include "hvml/resources.h"
#include "support/buffer.h"
#include "support/byte_reader.h"

namespace hvml::core {
namespace {

constexpr int32_t kNoTarget = -1;

int32_t FindPattern(ByteView bytes, int32_t offset, const void* pattern, int32_t length) {
  const size_t found = AsText(bytes).find(static_cast<const char*>(pattern), offset, length);
  return found == std::string_view::npos ? kNoTarget : static_cast<int32_t>(found);
}

/// Puts `bytes` in the place of `count` bytes from `start` on. False, with the memory error set and the handle as it
/// was, when it cannot take its new size.
bool Splice(Handle handle, int32_t start, int32_t count, ByteView bytes) {
  const ByteView old = BytesOf(handle);
  const ByteView tail = old.subspan(start + count);
  const int64_t newSize = int64_t{start} + bytes.size() + tail.size();

  // The handle takes its new size first. Bytes taken from the handle itself would move before they were copied, and
  // those of another block may be purged as it is resized; what follows the replaced bytes would be cut off by a
  // shrink.
  Buffer<uint8_t> copy, keptTail;
  const bool fromItself =
      std::less_equal()(old.data(), bytes.data()) && std::less()(bytes.data(), old.data() + old.size());
  const bool resizes = newSize != std::ssize(old), shrinks = newSize < std::ssize(old);
  if (((resizes || fromItself) && !copy.Assign(bytes)) || (shrinks && !keptTail.Assign(tail))) {
    memory::SetMemoryError(Error::kOutOfMemory);
    return false;
  }
  if (!copy.empty()) bytes = copy;
  if (resizes && Failed(TryResizeHandle(handle, newSize))) return false;

  uint8_t* place = handle.Data() + start;
  if (shrinks) {
    std::ranges::copy(keptTail, place + bytes.size());
  } else if (!tail.empty()) {
    std::memmove(place + bytes.size(), place + count, tail.size());
  }
  std::ranges::copy(bytes, place);
  return true;
}

}  // namespace

Handle NewHandleFromString(const PString* string) {
  Handle handle = nullptr;
  return string && !Failed(HandleFromBytes(string, &handle, 1 + string->length)) ? handle : nullptr;
}

Handle GetStringResource(int16_t id) { return ResourceByTypeAndIdInChain("STR "_cc, id); }

void GetIndexedString(PString* string, int16_t listId, int16_t index) {
  string->length = 0;
  ByteReader list(BytesOf(ResourceByTypeAndIdInChain("STR#"_cc, listId)));
  const int wanted = std::max<int>(index, 1);
  if (list.Little<int16_t>() < wanted) return;
  for (int skipped = 1; skipped < wanted; ++skipped) list.PString();
  if (const std::string_view text = list.PString(); list.Ok()) string->Assign(text);
}

int32_t ReplaceBytesInHandle(Handle handle, int32_t offset, const void* pattern, int32_t patternLength,
                             const void* replacement, int32_t replacementLength) {
  const int32_t size = HandleLogicalSize(handle);
  if (offset < 0 || offset > size) return kNoTarget;

  const int32_t rest = size - offset;
  const int32_t length = patternLength < 0 || (!pattern && patternLength > rest) ? rest : patternLength;
  const int32_t target = pattern ? FindPattern(BytesOf(handle), offset, pattern, length) : offset;
  const bool edits = replacement || (!pattern && replacementLength == 0);
  if (target == kNoTarget || !edits) return target;

  if (replacementLength < 0) return kNoTarget;
  if (length == 0 && replacementLength == 0) return target;
  const ByteView bytes(static_cast<const uint8_t*>(replacement), replacementLength);
  return Splice(handle, target, length, bytes) ? target + replacementLength : target;
}

}  // namespace hvml::core

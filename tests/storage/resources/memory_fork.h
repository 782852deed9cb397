#pragma once

#include <vector>

#include "storage/resources/resource_store.h"

namespace hvml::resources {

/// A fork in memory, on a disk that can be made to fill up or to fail.
struct MemoryFork {
  std::vector<uint8_t> bytes;
  size_t capacity = 20'000'000;
  /// The write that brings this to zero stores half of its bytes and fails.
  int writesUntilFailure = -1;

  Fork AsFork() { return Fork(kRoutines, reinterpret_cast<intptr_t>(this)); }

 private:
  static MemoryFork& Of(intptr_t context) { return *reinterpret_cast<MemoryFork*>(context); }

  static Error Read(intptr_t context, int32_t position, ByteSpan buffer) {
    if (position + buffer.size() > Of(context).bytes.size()) return Error::kEndOfFile;
    std::copy_n(Of(context).bytes.begin() + position, buffer.size(), buffer.begin());
    return Error::kNone;
  }

  static Error Write(intptr_t context, int32_t position, ByteView source) {
    MemoryFork& fork = Of(context);
    TRY(SetLength(context, std::max(fork.bytes.size(), position + source.size())));
    const bool fails = --fork.writesUntilFailure == 0;
    std::copy_n(source.begin(), fails ? source.size() / 2 : source.size(), fork.bytes.begin() + position);
    return fails ? Error::kInputOutput : Error::kNone;
  }

  static Result<int32_t> Length(intptr_t context) { return static_cast<int32_t>(Of(context).bytes.size()); }

  static Error SetLength(intptr_t context, int32_t length) {
    if (static_cast<size_t>(length) > Of(context).capacity) return Error::kDiskFull;
    Of(context).bytes.resize(length);
    return Error::kNone;
  }

  static constexpr Fork::Routines kRoutines = {Read, Write, Length, SetLength};
};

/// Nothing for a block that cannot be read.
inline std::optional<std::vector<uint8_t>> StoredData(const ResourceStore& store, const ResourceEntry& entry) {
  const Result<int32_t> size = store.ReadDataSize(entry);
  if (!size) return std::nullopt;
  std::vector<uint8_t> data(*size);
  if (Failed(store.ReadData(entry, 0, data))) return std::nullopt;
  return data;
}

}  // namespace hvml::resources

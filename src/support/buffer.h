#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "support/allocation_faults.h"

namespace hvml {

/// A growable array of plain values that reports running out of memory, where a std::vector would end the process.
/// Use it for everything whose size comes from outside data or from the dimensions of an image.
template <typename T>
class Buffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Buffer() = default;
  Buffer(Buffer&& other) noexcept { Swap(other); }
  Buffer& operator=(Buffer other) noexcept {
    Swap(other);
    return *this;
  }
  ~Buffer() { std::free(items_); }

  // Each of these answers false, and changes nothing, when there is no room.

  [[nodiscard]] bool Reserve(uint64_t count) {
    if (count <= capacity_) return true;
    if (count > kMaxCount) return false;
    const size_t capacity = std::clamp<uint64_t>(capacity_ + capacity_ / 2, count, kMaxCount);
    if (AllocationRefused()) return false;
    void* items = std::realloc(items_, capacity * sizeof(T));
    if (!items) return false;
    items_ = static_cast<T*>(items);
    capacity_ = capacity;
    return true;
  }

  /// New items are all zero bits.
  [[nodiscard]] bool Resize(uint64_t count) {
    if (!Reserve(count)) return false;
    if (count > size_) std::memset(static_cast<void*>(end()), 0, static_cast<size_t>(count - size_) * sizeof(T));
    size_ = static_cast<size_t>(count);
    return true;
  }

  /// New items hold whatever the memory held, for a caller that writes every one of them: a long list read from a file
  /// is then written once rather than twice.
  [[nodiscard]] bool ResizeForOverwrite(uint64_t count) {
    if (!Reserve(count)) return false;
    size_ = static_cast<size_t>(count);
    return true;
  }

  /// Puts `items`, which must lie outside this buffer, in the place of `count` items from `index` on.
  [[nodiscard]] bool Replace(size_t index, size_t count, std::span<const T> items) {
    assert(index <= size_ && count <= size_ - index);
    if (!Reserve(uint64_t{size_} - count + items.size())) return false;
    if (const size_t tail = size_ - index - count) {
      std::memmove(static_cast<void*>(items_ + index + items.size()), items_ + index + count, tail * sizeof(T));
    }
    std::copy(items.begin(), items.end(), items_ + index);
    size_ = size_ - count + items.size();
    return true;
  }

  [[nodiscard]] bool Assign(std::span<const T> items) { return Replace(0, size_, items); }
  [[nodiscard]] bool Append(std::span<const T> items) { return Replace(size_, 0, items); }
  [[nodiscard]] bool Insert(size_t index, T item) { return Replace(index, 0, {&item, 1}); }

  [[nodiscard]] bool Push(T item) {
    if (!Reserve(uint64_t{size_} + 1)) return false;
    items_[size_++] = item;
    return true;
  }

  void Erase(size_t index, size_t count = 1) { static_cast<void>(Replace(index, count, {})); }
  void Truncate(size_t count) { size_ = std::min(size_, count); }
  /// Keeps the memory, to be filled again.
  void Clear() { size_ = 0; }

  /// Gives back the memory that is not needed for `spare` more items.
  void Trim(size_t spare) {
    if (capacity_ - size_ <= spare || size_ + spare == 0) return;
    if (void* items = std::realloc(items_, (size_ + spare) * sizeof(T))) {
      items_ = static_cast<T*>(items);
      capacity_ = size_ + spare;
    }
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T* begin() { return items_; }
  const T* begin() const { return items_; }
  T* end() { return items_ + size_; }
  const T* end() const { return items_ + size_; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  T& operator[](size_t index) {
    assert(index < size_);
    return items_[index];
  }
  const T& operator[](size_t index) const {
    assert(index < size_);
    return items_[index];
  }

 private:
  // The same limit in the 64-bit builds as in the library, so that both refuse the same input.
  static constexpr size_t kMaxCount = INT32_MAX / sizeof(T);

  void Swap(Buffer& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace hvml

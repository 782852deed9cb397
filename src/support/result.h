#pragma once

#include <cassert>
#include <optional>
#include <utility>

#include "hvml/errors.h"

namespace hvml {

/// A value, or the error that stands in its place.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(error) { assert(Failed(error)); }

  explicit operator bool() const { return value_.has_value(); }
  Error error() const { return error_; }

  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Error error_ = Error::kNone;
};

namespace detail {

constexpr Error ErrorOf(Error error) { return error; }
constexpr void ValueOf(Error) {}

template <typename T>
Error ErrorOf(const Result<T>& result) {
  return result.error();
}

template <typename T>
T ValueOf(Result<T>&& result) {
  return *std::move(result);
}

}  // namespace detail
}  // namespace hvml

/// Passes a failure up to the caller. Takes an Error, or a Result, whose value it then yields:
///
///   TRY(OpenForWriting(file));
///   const EditList edits = TRY(ReadEditList(body));
#define TRY(...)                                                                                 \
  __extension__({                                                                                \
    auto tried_ = (__VA_ARGS__);                                                                 \
    if (::hvml::Failed(::hvml::detail::ErrorOf(tried_))) return ::hvml::detail::ErrorOf(tried_); \
    ::hvml::detail::ValueOf(std::move(tried_));                                                  \
  })

// Guards that undo something when their scope ends.
#pragma once

#include <type_traits>
#include <utility>

namespace hvml {

/// A base for guards and other objects that must stay where they were made.
struct Pinned {
  Pinned() = default;
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
};

/// Runs an action at the end of the scope, unless dismissed: `ScopeExit close([&] { CloseFork(fork); });`
template <typename Action>
class [[nodiscard]] ScopeExit : Pinned {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_) action_();
  }

  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

/// Gives a variable another value until the end of the scope.
template <typename T>
class [[nodiscard]] ScopedValue : Pinned {
 public:
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};

}  // namespace hvml

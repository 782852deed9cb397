// How a call reaches the library: one export, the selector in EAX, the arguments as words on the stack.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "hvml/types.h"

#if defined(__i386__)
#define HVML_SELECTOR_IN_EAX __attribute__((regparm(1)))
#else
#define HVML_SELECTOR_IN_EAX
#endif

/// The library's one entry. The call's arguments follow the selector; the caller removes them.
extern "C" HVML_SELECTOR_IN_EAX uint64_t theHVMLDispatcher(uint32_t selector);

namespace hvml {

using Word = uint32_t;

/// What a value travels as: one word, or two (low word first) for a 64-bit value.
template <typename T>
using Widened = std::conditional_t<(sizeof(T) > sizeof(Word)), uint64_t, Word>;

template <typename T>
constexpr Widened<T> ToWords(T value) {
  if constexpr (std::is_same_v<T, Error>) {
    return static_cast<Word>(Widen(value));
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return static_cast<Widened<T>>(value);
  } else {
    return std::bit_cast<Widened<T>>(value);
  }
}

/// The reverse of ToWords. Only the low bits of a narrow value count; the rest of its word may hold anything.
template <typename T>
constexpr T FromWords(uint64_t words) {
  if constexpr (std::is_void_v<T>) {
    return;
  } else if constexpr (std::is_same_v<T, bool>) {
    return static_cast<uint8_t>(words) != 0;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return static_cast<T>(words);
  } else {
    return std::bit_cast<T>(static_cast<Widened<T>>(words));
  }
}

inline constexpr int kMediaManager = 2;
inline constexpr int kImageCompressionManager = 3;

/// Set in a selector of the media manager, this leaves the manager's last error as it is.
inline constexpr uint32_t kKeepMediaErrorBit = 0x80000000;

constexpr uint32_t MakeSelector(int manager, int number) { return manager << 16 | static_cast<uint16_t>(number); }

/// One operation of one manager. An object of this type is called like the function that it describes.
template <int kManager, int kNumber, typename Signature>
struct Call;

template <int kManager, int kNumber, typename Result, typename... Arguments>
struct Call<kManager, kNumber, Result(Arguments...)> {
  static constexpr uint32_t kSelector = MakeSelector(kManager, kNumber);

  Result operator()(Arguments... arguments) const { return Send(kSelector, arguments...); }

  /// The same call, without first clearing the media manager's last error.
  Result KeepingError(Arguments... arguments) const {
    static_assert(kManager == kMediaManager);
    return Send(kSelector | kKeepMediaErrorBit, arguments...);
  }

 private:
  static Result Send(uint32_t selector, Arguments... arguments) {
    // NOLINTNEXTLINE(modernize-use-using): an alias would drop the calling convention.
    typedef uint64_t HVML_SELECTOR_IN_EAX Entry(uint32_t, Widened<Arguments>...);
    auto* entry = reinterpret_cast<Entry*>(reinterpret_cast<void*>(&theHVMLDispatcher));
    return FromWords<Result>(entry(selector, ToWords(arguments)...));
  }
};

}  // namespace hvml

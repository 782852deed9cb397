// The receiving end of a call: from words back to a routine's typed arguments.
#pragma once

#include <array>
#include <cstring>
#include <utility>

#include "hvml/call.h"

namespace hvml {

template <typename... Arguments>
class ArgumentWords {
 public:
  /// Calls `routine` with the arguments that `words` holds and answers its widened result, or 0 if it has none.
  template <typename Routine>
  static uint64_t Apply(Routine routine, const Word* words) {
    return Apply(routine, words, std::index_sequence_for<Arguments...>{});
  }

 private:
  template <typename Routine, size_t... kIndex>
  static uint64_t Apply(Routine routine, [[maybe_unused]] const Word* words, std::index_sequence<kIndex...>) {
    if constexpr (std::is_void_v<std::invoke_result_t<Routine, Arguments...>>) {
      routine(Read<Arguments, Offset(kIndex)>(words)...);
      return 0;
    } else {
      return ToWords(routine(Read<Arguments, Offset(kIndex)>(words)...));
    }
  }

  static constexpr size_t Offset(size_t index) {
    constexpr size_t kSizes[] = {sizeof(Widened<Arguments>)..., 0};
    size_t bytes = 0;
    for (size_t i = 0; i < index; ++i) bytes += kSizes[i];
    return bytes / sizeof(Word);
  }

  template <typename T, size_t kOffset>
  static T Read(const Word* words) {
    Widened<T> value;
    std::memcpy(&value, words + kOffset, sizeof value);
    return FromWords<T>(value);
  }
};

}  // namespace hvml

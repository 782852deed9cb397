// How a subsystem fills its slots of the manager tables: an array of rows, named in manager_table.cpp.
//
//   constexpr Row kRows[] = {
//       Serve<AllocateHandle, memory::AllocateHandle>,
//       Answer<PrintError, Error::kUnimplemented>,
//   };
//   extern constexpr SelectorGroup kMemorySelectors = kRows;
#pragma once

#include <span>

#include "hvml/arguments.h"

namespace hvml {

/// What the dispatcher does about the API lock round a call.
enum class Wrapper : uint8_t {
  kLocked,
  kLockedAfterYield,  ///< For waiting calls: a thread that holds the lock already first lets the others in once.
  kUnlocked,
};

struct Row {
  uint32_t selector;
  Wrapper wrapper;
  uint64_t (*run)(const Word* arguments);
  /// Answers the routine itself. Only the image compression manager tells hosts where its routines are.
  void* (*locate)();
};

using SelectorGroup = std::span<const Row>;

namespace detail {

template <typename CallType>
struct RowMaker;

template <int kManager, int kNumber, typename Result, typename... Arguments>
struct RowMaker<Call<kManager, kNumber, Result(Arguments...)>> {
  using Routine = Result (*)(Arguments...);

  template <Routine kRoutine>
  static constexpr Row Make(Wrapper wrapper) {
    Row row = {MakeSelector(kManager, kNumber), wrapper,
               [](const Word* words) { return ArgumentWords<Arguments...>::Apply(kRoutine, words); }};
    if constexpr (kManager == kImageCompressionManager) row.locate = [] { return reinterpret_cast<void*>(kRoutine); };
    return row;
  }

  template <auto kAnswer>
  static Result Constant(Arguments...) {
    if constexpr (std::is_same_v<decltype(kAnswer), std::nullptr_t>) {
      return Result();
    } else {
      return kAnswer;
    }
  }
};

template <auto kCall>
using RowMakerFor = RowMaker<std::remove_const_t<decltype(kCall)>>;

}  // namespace detail

/// The row of a call and the routine that serves it, which must have exactly the call's signature.
template <auto kCall, typename detail::RowMakerFor<kCall>::Routine kRoutine, Wrapper kWrapper = Wrapper::kLocked>
inline constexpr Row Serve = detail::RowMakerFor<kCall>::template Make<kRoutine>(kWrapper);

/// The row of a call that needs no work on this platform. It gives a fixed answer: by default zero, or nothing.
template <auto kCall, auto kAnswer = nullptr>
inline constexpr Row Answer = Serve<kCall, detail::RowMakerFor<kCall>::template Constant<kAnswer>>;

}  // namespace hvml

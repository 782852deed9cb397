// Rows for the imaging layer's calls. The row clears the imaging error, so that the routines themselves, which call one
// another directly, only ever set it.
#pragma once

#include "core/dispatch/serve.h"
#include "imaging/error.h"
#include "imaging/ports/current_port.h"

namespace hvml::imaging {
namespace detail {

template <auto kRoutine>
struct Entry;

template <typename Result, typename... Arguments, Result (*kRoutine)(Arguments...)>
struct Entry<kRoutine> {
  static Result Clearing(Arguments... arguments) {
    SetImagingError(Error::kNone);
    return kRoutine(arguments...);
  }

  static Result InPort(Arguments... arguments) {
    if (CurrentPort()) return kRoutine(arguments...);
    SetImagingError(Error::kBadParameter);
    if constexpr (std::is_same_v<Result, Error>) {
      return Error::kBadParameter;
    } else {
      return Result();
    }
  }
};

template <auto kCall>
using RoutineOf = typename hvml::detail::RowMakerFor<kCall>::Routine;

}  // namespace detail

/// The row of a call that starts by clearing the imaging error.
template <auto kCall, detail::RoutineOf<kCall> kRoutine>
inline constexpr Row ServeImaging = Serve<kCall, detail::Entry<kRoutine>::Clearing>;

/// The same for a call that works on the current port. Its routine runs only on a thread that has one.
template <auto kCall, detail::RoutineOf<kCall> kRoutine>
inline constexpr Row ServeInPort = ServeImaging<kCall, detail::Entry<kRoutine>::InPort>;

template <auto kCall, detail::RoutineOf<kCall> kRoutine>
inline constexpr Row ServeInPortKeepingError = Serve<kCall, detail::Entry<kRoutine>::InPort>;

/// The row of a call that only clears the error and gives a fixed answer.
template <auto kCall, auto kAnswer = nullptr>
inline constexpr Row AnswerImaging = ServeImaging<kCall, hvml::detail::RowMakerFor<kCall>::template Constant<kAnswer>>;

}  // namespace hvml::imaging

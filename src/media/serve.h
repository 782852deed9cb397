// The row of a media call whose checks are made at the door, so that its routine need not repeat them.
#pragma once

#include "core/dispatch/serve.h"
#include "media/errors.h"

namespace hvml::media {
namespace checking {

template <auto kRoutine>
struct Door;

template <typename Answer, typename First, typename... Rest, Answer (*kRoutine)(First, Rest...)>
struct Door<kRoutine> {
  static Answer Enter(First first, Rest... rest) {
    constexpr bool kAnswersError = std::is_same_v<Answer, Error>;
    if constexpr (MovieObject<First>) {
      if (Failed(Require(first))) {
        if constexpr (kAnswersError) return InvalidError(first);
        return Answer();
      }
    }
    if constexpr (kAnswersError) return Report(kRoutine(first, rest...));
    return kRoutine(first, rest...);
  }
};

}  // namespace checking

/// Like Serve, with two services. If the first argument is a movie, track or media, a null one is recorded as invalid
/// and the call answers that error, or zero, without running the routine. If the routine answers an Error, it is
/// recorded.
template <auto kCall, typename detail::RowMakerFor<kCall>::Routine kRoutine>
inline constexpr Row Checked = Serve<kCall, checking::Door<kRoutine>::Enter>;

/// Serves a call that only reads a field of the movie, track or media.
template <auto kField>
auto RecordField(MovieObject auto object) {
  return (**object).*kField;
}

/// Serves a call that only reads a field of the stored header of the movie, track or media.
template <auto kField>
auto HeaderField(MovieObject auto object) {
  return (*object)->header.*kField;
}

}  // namespace hvml::media

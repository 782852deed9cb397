// Progress displays: the components that stand in for the progress routine of a caller who passes -1 in its place.
//
// The library has none of its own. Where none opens, the operation runs without reports. Whoever opened an instance
// closes it, after the message that closes the display.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kProgressComponentType = "prog"_cc;

/// How an operation on a movie reports to a display.
struct MovieProgressRecord {
  /// An answer whose high byte is not 0 stops the operation.
  Error (*routine)(Movie movie, ProgressMessage message, int16_t operation, Fixed fraction, Word refCon);
  Word refCon;
  ComponentInstance component;
};

namespace progress_display {

/// These two have the component fill in a routine of its own, for work on an image and on a movie.
inline constexpr ComponentCall<1, Error(ProgressRecord* record)> FillProgressRecord;
/// A record whose routine stays null means the display does not serve movies.
inline constexpr ComponentCall<2, Error(MovieProgressRecord* record)> FillMovieProgressRecord;

/// Shows the display, for the open message of the operation.
inline constexpr ComponentCall<3, Error()> ProgressOpen;
/// Sets `*cancel`, which the caller has cleared, when the user wants the operation stopped.
inline constexpr ComponentCall<4, Error(Fixed fraction, Flag* cancel)> ProgressUpdate;
/// Takes the display down, for the close message.
inline constexpr ComponentCall<5, Error()> ProgressClose;

/// The title the display shows; the caller keeps the string.
inline constexpr ComponentCall<6, Error(const PString* title)> SetProgressTitle;
/// The window over which the display shows, such as the dialog that started the operation.
inline constexpr ComponentCall<7, Error(DrawingPort* window)> SetProgressParentWindow;

}  // namespace progress_display
}  // namespace hvml

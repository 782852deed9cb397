// Movie controllers: the components that let the user play and edit a movie. NewMovieController opens one.
#pragma once

#include "hvml/component_call.h"

namespace hvml {

inline constexpr FourCc kMovieControllerType = "play"_cc;
inline constexpr FourCc kStandardController = "\0std"_cc;

enum class ControllerAction : int16_t {
  kSetUseBadge = 36,
  kSetFlags = 38,  ///< ControllerFlags.
  kGetFlags = 39,  ///< The address of a word for them.
};

enum ControllerFlags : uint32_t {
  kControllerNoFrame = 0x01,
  kControllerNoInvalidate = 0x10,
};

namespace movie_controller {

inline constexpr ComponentCall<0x02, Error(Movie movie, ColorDrawingPort* port, Point where)> AttachMovie;
inline constexpr ComponentCall<0x06, Error()> DetachAllMovies;
inline constexpr ComponentCall<0x09, bool(ControllerAction action, Word parameter)> PerformAction;
/// An attached controller sits below its movie.
inline constexpr ComponentCall<0x0A, Error(bool attached)> SetAttached;
inline constexpr ComponentCall<0x0E, Error(bool visible)> SetVisible;
/// `flags` are NewControllerFlags.
inline constexpr ComponentCall<0x24, Error(const Rect* movieBox, const Rect* controllerBox, uint32_t flags)>
    PositionController;

}  // namespace movie_controller

/// The component that ShowMovieInformation uses. None is built in.
inline constexpr FourCc kMovieInformationType = "nota"_cc;
inline constexpr ComponentCall<28, Error(PictureHandle poster, const PString* name, const PString* rightsNotice,
                                         const PString* information, const PString* title, void* filter, Word refCon)>
    DisplayMovieInformation;

}  // namespace hvml

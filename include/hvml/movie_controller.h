// Movie controllers: the components that let the user play and edit a movie. NewMovieController opens one.
#pragma once

#include "hvml/component_call.h"

namespace hvml {

struct MenuRecord;

inline constexpr FourCc kMovieControllerType = "play"_cc;
inline constexpr FourCc kStandardController = "\0std"_cc;

inline constexpr int kControllerBarHeight = 16;
inline constexpr Error kEditingNotEnabled{-9995};

/// Everything that a controller does is one of these, whether the host, the user or another action asks for it. Each
/// comment names the parameter. That of a Get action is the address for the answer.
enum class ControllerAction : int16_t {
  kIdle = 1,  ///< EventModifiers.
  kDraw = 2,  ///< A port.
  kActivate = 3,
  kDeactivate = 4,
  kMouseDown = 5,   ///< An InputEvent: its message is the port, its position local.
  kKeyDown = 6,     ///< An InputEvent.
  kPlay = 8,        ///< A Fixed rate, 0 to stop, or kAtPreferredRate.
  kGoToTime = 12,   ///< A TimeRecord.
  kSetVolume = 14,  ///< 16 bits.
  kGetVolume = 15,
  kStep = 18,        ///< A signed count of frames.
  kSetLooping = 21,  ///< A Flag, as with the other switches.
  kGetLooping = 22,
  kSetPalindromeLooping = 23,
  kGetPalindromeLooping = 24,
  kSetGrowLimits = 25,         ///< A Rect: least height and width, then greatest. An empty one hides the grow box.
  kLayoutChanged = 26,         ///< Only tells the filter.
  kSetSelectionStart = 29,     ///< A TimeRecord. It takes effect with the next duration.
  kSetSelectionDuration = 30,  ///< A TimeRecord, which may be negative.
  kSetKeysEnabled = 32,
  kGetKeysEnabled = 33,
  kSetPlaySelection = 34,
  kGetPlaySelection = 35,
  kSetUseBadge = 36,
  kGetUseBadge = 37,
  kSetFlags = 38,  ///< ControllerFlags.
  kGetFlags = 39,
  kSetPlayEveryFrame = 40,
  kGetPlayEveryFrame = 41,
  kGetPlayRate = 42,
  kShowHelpTip = 43,  ///< Never sent: this platform shows no help tips.
  kBadgeClick = 44,   ///< The address of a Flag that the filter clears to keep the bar hidden.
  kMovieClick = 45,   ///< An InputEvent. The filter may take the click.
  kSuspend = 46,
  kResume = 47,
  kSetKeyMode = 48,  ///< 0 passes over keys even if they are enabled.
  kGetTimeSliderRect = 49,
  kMovieEdited = 50,  ///< Only tells the filter.
  kGetDragEnabled = 51,
  kSetDragEnabled = 52,
  kGetSelectionBegin = 53,  ///< Answers a TimeRecord, as the next does.
  kGetSelectionDuration = 54,
  kPrerollAndPlay = 55,     ///< As kPlay.
  kSetColorTable = 58,      ///< A table that the controller frees, or null. Needs kControllerWindowPalette.
  kLinkToUrl = 59,          ///< A Handle of text: a URL alone, or between angle brackets.
  kCustomButtonClick = 60,  ///< An InputEvent. Only tells the filter.
  kCheckLoadedTime = 61,
  kSetPlayRangeEnd = 62,  ///< A PlayRange.
};

inline constexpr Fixed kAtPreferredRate = 1;

struct PlayRange {
  int32_t start;
  int32_t end;
};

enum ControllerFlags : uint32_t {
  kControllerNoFrame = 0x01,
  kControllerNoStepButtons = 0x02,
  kControllerNoVolume = 0x04,
  kControllerWindowPalette = 0x08,  ///< The palette of the movie's window follows the movie's colours.
  kControllerNoInvalidate = 0x10,
  kControllerCustomButton = 0x20,
};

enum ControllerInfoFlags : uint32_t {
  kControllerCanUndo = 0x001,
  kControllerCanCut = 0x002,
  kControllerCanCopy = 0x004,
  kControllerCanPaste = 0x008,
  kControllerCanClear = 0x010,
  kControllerHasSound = 0x020,
  kControllerIsPlaying = 0x040,
  kControllerIsLooping = 0x080,
  kControllerIsPalindrome = 0x100,
  kControllerIsEditing = 0x200,
};

enum EditMenuItem : int16_t { kUndoItem = 1, kCutItem = 3, kCopyItem = 4, kPasteItem = 5, kClearItem = 6 };

// A filter is offered each action first, and answers true if it has dealt with it.

/// May also replace the action.
using ActionFilter = Flag(ComponentInstance controller, ControllerAction* action, Word parameter);
using ActionFilterWithRefcon = Flag(ComponentInstance controller, ControllerAction action, Word parameter, Word refCon);

/// For GetWindowRegion: the movie's port, with only what the movie covers at present.
inline ColorDrawingPort* MovieDisplayArea() { return reinterpret_cast<ColorDrawingPort*>(1); }

namespace movie_controller {

// The movie. A controller has at most one.

/// Moves the movie to `where` in `port`. A null movie only detaches the present one.
inline constexpr ComponentCall<0x02, Error(Movie movie, ColorDrawingPort* port, Point where)> AttachMovie;
/// The same, and shows the bar below it.
inline constexpr ComponentCall<0x17, Error(Movie movie, ColorDrawingPort* port, Point where)> AttachMovieAttached;
inline constexpr ComponentCall<0x03, Error(Movie ignored)> DetachMovie;
inline constexpr ComponentCall<0x06, Error()> DetachAllMovies;
inline constexpr ComponentCall<0x04, int32_t()> CountMovies;
inline constexpr ComponentCall<0x05, Movie(int16_t ignored)> GetMovieAtIndex;
/// Call after changing the movie behind the controller's back. Null stands for the attached movie.
inline constexpr ComponentCall<0x14, Error(Movie movie)> MovieChanged;
/// The length of the slider when there is no movie.
inline constexpr ComponentCall<0x15, Error(int32_t duration)> SetDuration;
/// Not GetCurrentTime, which is a macro of windows.h.
inline constexpr ComponentCall<0x16, int32_t(int32_t* scale)> GetControllerTime;
inline constexpr ComponentCall<0x25, Error(uint32_t* infoFlags)> GetControllerInfo;

// Events and actions. A true answer means that the controller has dealt with it.

/// Give it every event, and null events in between: the movie plays on those.
inline constexpr ComponentCall<0x07, Flag(const InputEvent* event)> HandleEvent;
inline constexpr ComponentCall<0x18, Error(ColorDrawingPort* port)> Draw;
inline constexpr ComponentCall<0x19, Error(ColorDrawingPort* port, bool active)> Activate;
inline constexpr ComponentCall<0x1A, Error()> Idle;
inline constexpr ComponentCall<0x1B, Flag(uint8_t key, uint32_t modifiers)> Key;
/// Returns when the button is up.
inline constexpr ComponentCall<0x1C, Flag(ColorDrawingPort* port, Point local, uint32_t ticks, uint32_t modifiers)>
    Click;
inline constexpr ComponentCall<0x09, Flag(ControllerAction action, Word parameter)> PerformAction;
/// A filter of either form replaces one of the other.
inline constexpr ComponentCall<0x08, Error(ActionFilter* filter)> SetActionFilter;
inline constexpr ComponentCall<0x2D, Error(ActionFilterWithRefcon* filter, Word refCon)> SetActionFilterWithRefcon;

// Place and look. Regions that are answered are the caller's.

/// An attached controller sits below its movie.
inline constexpr ComponentCall<0x0A, Error(bool attached)> SetAttached;
inline constexpr ComponentCall<0x0B, bool()> IsAttached;
inline constexpr ComponentCall<0x0C, Error(ColorDrawingPort* port)> SetPort;
inline constexpr ComponentCall<0x0D, ColorDrawingPort*()> GetPort;
inline constexpr ComponentCall<0x0E, Error(bool visible)> SetVisible;
inline constexpr ComponentCall<0x0F, bool()> IsVisible;
/// The bounds of an attached controller include its movie.
inline constexpr ComponentCall<0x10, Error(Rect* bounds)> GetBoundsRect;
inline constexpr ComponentCall<0x11, Error(const Rect* bounds)> SetBoundsRect;
inline constexpr ComponentCall<0x12, RegionHandle()> GetBoundsRegion;
/// What the bar and the movie cover in a window.
inline constexpr ComponentCall<0x13, RegionHandle(ColorDrawingPort* window)> GetWindowRegion;
/// `flags` are NewControllerFlags. Either rectangle may be null.
inline constexpr ComponentCall<0x24, Error(const Rect* movieBox, const Rect* controllerBox, uint32_t flags)>
    PositionController;
/// `clip` limits the bar and the movie, `movieClip` the movie alone. Either may be null.
inline constexpr ComponentCall<0x28, Error(RegionHandle clip, RegionHandle movieClip)> SetClip;
inline constexpr ComponentCall<0x29, Error(RegionHandle* clip, RegionHandle* movieClip)> GetClip;
/// Draws into the current port, in the lower left corner of the region.
inline constexpr ComponentCall<0x2A, Error(RegionHandle movieRegion, RegionHandle* badgeRegion)> DrawBadge;
inline constexpr ComponentCall<0x2E, Error(Point point, Flag* inside)> PointInController;
/// Has the region drawn again at the next idle. A null window stands for the movie's.
inline constexpr ComponentCall<0x2F, Error(ColorDrawingPort* window, RegionHandle region)> Invalidate;

// Editing. Without a selection, the current frame is edited. The modifiers last given to the controller choose the
// variants: with option, paste adds in parallel and clear trims; with shift, paste replaces.

inline constexpr ComponentCall<0x1D, Error(bool enabled)> EnableEditing;
inline constexpr ComponentCall<0x1E, bool()> IsEditingEnabled;
inline constexpr ComponentCall<0x1F, Movie()> CopySelection;
inline constexpr ComponentCall<0x20, Movie()> CutSelection;
/// A null source stands for the scrap.
inline constexpr ComponentCall<0x21, Error(Movie source)> PasteMovie;
inline constexpr ComponentCall<0x22, Error()> ClearSelection;
/// A second call does the edit again.
inline constexpr ComponentCall<0x23, Error()> UndoEdit;
/// Names, and enables or disables, each EditMenuItem.
inline constexpr ComponentCall<0x2B, Error(uint32_t modifiers, MenuRecord** menu)> SetUpEditMenu;
inline constexpr ComponentCall<0x2C, Error(uint32_t modifiers, int16_t item, PString* text)> GetMenuString;

}  // namespace movie_controller

/// The component that ShowMovieInformation uses. None is built in.
inline constexpr FourCc kMovieInformationType = "nota"_cc;
inline constexpr ComponentCall<28, Error(PictureHandle poster, const PString* name, const PString* rightsNotice,
                                         const PString* information, const PString* title, void* filter, Word refCon)>
    DisplayMovieInformation;

}  // namespace hvml

// Movie controllers: the components that let the user play and edit a movie. NewMovieController opens one.
#pragma once

#include "hvml/component_call.h"

namespace hvml {

struct MenuRecord;

inline constexpr FourCc kMovieControllerType = "play"_cc;
inline constexpr FourCc kStandardController = " std"_cc;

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
/// Detaches the movie, whichever is named.
inline constexpr ComponentCall<0x03, Error(Movie ignored)> DetachMovie;
/// Detaches the movie, if there is one, and leaves it where it is.
inline constexpr ComponentCall<0x06, Error()> DetachAllMovies;
/// 1 with a movie attached, and otherwise 0.
inline constexpr ComponentCall<0x04, int32_t()> CountMovies;
/// The attached movie, or null, whatever the index.
inline constexpr ComponentCall<0x05, Movie(int16_t ignored)> GetMovieAtIndex;
/// Call after changing the movie behind the controller's back. Null stands for the attached movie.
inline constexpr ComponentCall<0x14, Error(Movie movie)> MovieChanged;
/// The length of the slider when there is no movie.
inline constexpr ComponentCall<0x15, Error(int32_t duration)> SetDuration;
/// Not GetCurrentTime, which is a macro of windows.h.
inline constexpr ComponentCall<0x16, int32_t(int32_t* scale)> GetControllerTime;
/// What the controller can do and is doing now, as ControllerInfoFlags.
inline constexpr ComponentCall<0x25, Error(uint32_t* infoFlags)> GetControllerInfo;

// Events and actions. A true answer means that the controller has dealt with it.

/// Give it every event, and null events in between: the movie plays on those.
inline constexpr ComponentCall<0x07, Flag(const InputEvent* event)> HandleEvent;
/// Draws the bar and the movie into a port of theirs, as kDraw does.
inline constexpr ComponentCall<0x18, Error(ColorDrawingPort* port)> Draw;
/// Activates or deactivates the controller, as the actions do, when `port` is its own; others are ignored.
inline constexpr ComponentCall<0x19, Error(ColorDrawingPort* port, bool active)> Activate;
/// Gives the movie and the bar time, as kIdle with the present modifiers does.
inline constexpr ComponentCall<0x1A, Error()> Idle;
/// A key press, as kKeyDown takes it.
inline constexpr ComponentCall<0x1B, Flag(uint8_t key, uint32_t modifiers)> Key;
/// Returns when the button is up.
inline constexpr ComponentCall<0x1C, Flag(ColorDrawingPort* port, Point local, uint32_t ticks, uint32_t modifiers)>
    Click;
/// Offers the action to the filter first, and carries it out unless the filter has dealt with it.
inline constexpr ComponentCall<0x09, Flag(ControllerAction action, Word parameter)> PerformAction;
/// A filter of either form replaces one of the other.
inline constexpr ComponentCall<0x08, Error(ActionFilter* filter)> SetActionFilter;
/// Null removes the filter.
inline constexpr ComponentCall<0x2D, Error(ActionFilterWithRefcon* filter, Word refCon)> SetActionFilterWithRefcon;

// Place and look. Regions that are answered are the caller's.

/// An attached controller sits below its movie.
inline constexpr ComponentCall<0x0A, Error(bool attached)> SetAttached;
/// Whether the controller sits below its movie.
inline constexpr ComponentCall<0x0B, bool()> IsAttached;
/// The port of the bar, and of the movie too while attached. Takes its colours.
inline constexpr ComponentCall<0x0C, Error(ColorDrawingPort* port)> SetPort;
/// The port of the bar.
inline constexpr ComponentCall<0x0D, ColorDrawingPort*()> GetPort;
/// Shows or hides the bar; with a badge, it zooms between the two.
inline constexpr ComponentCall<0x0E, Error(bool visible)> SetVisible;
/// Whether the bar is shown.
inline constexpr ComponentCall<0x0F, bool()> IsVisible;
/// The bounds of an attached controller include its movie.
inline constexpr ComponentCall<0x10, Error(Rect* bounds)> GetBoundsRect;
/// Places and sizes the bar, and an attached movie with it, scaled to fit. kBadParameter for null.
inline constexpr ComponentCall<0x11, Error(const Rect* bounds)> SetBoundsRect;
/// A new region of the bounds rectangle.
inline constexpr ComponentCall<0x12, RegionHandle()> GetBoundsRegion;
/// What the bar and the movie cover in a window.
inline constexpr ComponentCall<0x13, RegionHandle(ColorDrawingPort* window)> GetWindowRegion;
/// `flags` are NewControllerFlags. Either rectangle may be null.
inline constexpr ComponentCall<0x24, Error(const Rect* movieBox, const Rect* controllerBox, uint32_t flags)>
    PositionController;
/// `clip` limits the bar and the movie, `movieClip` the movie alone. Either may be null.
inline constexpr ComponentCall<0x28, Error(RegionHandle clip, RegionHandle movieClip)> SetClip;
/// New copies of the two clips, each null when there is none. Either result may be null.
inline constexpr ComponentCall<0x29, Error(RegionHandle* clip, RegionHandle* movieClip)> GetClip;
/// Draws into the current port, in the lower left corner of the region.
inline constexpr ComponentCall<0x2A, Error(RegionHandle movieRegion, RegionHandle* badgeRegion)> DrawBadge;
/// Whether a local point of the controller's port lies in the bar.
inline constexpr ComponentCall<0x2E, Error(Point point, Flag* inside)> PointInController;
/// Has the region drawn again at the next idle. A null window stands for the movie's.
inline constexpr ComponentCall<0x2F, Error(ColorDrawingPort* window, RegionHandle region)> Invalidate;

// Editing. Without a selection, the current frame is edited. The modifiers last given to the controller choose the
// variants: with option, paste adds in parallel and clear trims; with shift, paste replaces.

/// Shows or hides the editing parts of the bar.
inline constexpr ComponentCall<0x1D, Error(bool enabled)> EnableEditing;
/// Whether EnableEditing turned editing on.
inline constexpr ComponentCall<0x1E, bool()> IsEditingEnabled;
/// A new movie, the caller's, of the selection; null, with kEditingNotEnabled, unless editing is on.
inline constexpr ComponentCall<0x1F, Movie()> CopySelection;
/// The same, and removes the selection; Undo puts it back.
inline constexpr ComponentCall<0x20, Movie()> CutSelection;
/// A null source stands for the scrap.
inline constexpr ComponentCall<0x21, Error(Movie source)> PasteMovie;
/// Removes the selection, or with option trims to it. kEditingNotEnabled.
inline constexpr ComponentCall<0x22, Error()> ClearSelection;
/// A second call does the edit again.
inline constexpr ComponentCall<0x23, Error()> UndoEdit;
/// Names, and enables or disables, each EditMenuItem.
inline constexpr ComponentCall<0x2B, Error(uint32_t modifiers, MenuRecord** menu)> SetUpEditMenu;
/// The text of an EditMenuItem as SetUpEditMenu would name it. kBadParameter for another item while
/// editing.
inline constexpr ComponentCall<0x2C, Error(uint32_t modifiers, int16_t item, PString* text)> GetMenuString;

}  // namespace movie_controller

/// The component that ShowMovieInformation uses. None is built in.
inline constexpr FourCc kMovieInformationType = "nota"_cc;
/// Shows a movie's information in the component's own window; none is built in.
inline constexpr ComponentCall<28, Error(PictureHandle poster, const PString* name, const PString* rightsNotice,
                                         const PString* information, const PString* title, void* filter, Word refCon)>
    DisplayMovieInformation;

}  // namespace hvml

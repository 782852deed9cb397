// The control manager, and the interface of the 'ctrl' components that show its controls as Win32 child windows.
//
// A call that is given a null control does nothing, or answers 0.
#pragma once

#include "hvml/component_call.h"
#include "hvml/window_manager.h"

namespace hvml {

/// A procedure id is sixteen times a definition's number, plus a variation.
enum ControlProcedure : int16_t {
  kPushButtonControl = 0,
  kCheckBoxControl = 1,
  kRadioButtonControl = 2,
  kScrollBarControl = 16,
  kStaticTextControl = 256,  ///< Right-aligned when its maximum is 1.
  kEditTextControl = 272,
  kIconControl = 288,  ///< Its maximum is an AlertIcon.
  kUserItemControl = 304,
  kPictureControl = 320,  ///< Its maximum is the id of a 'PICT'.
  /// Made with a menu's id as minimum, the title's width as maximum and a PopupTitlePlace as value. From then on the
  /// value is the chosen item. The menu is the 'MENU' resource of that id, else the menu list's, else a new empty one;
  /// destroying the control leaves it, and the menu list, as they were.
  kPopupMenuControl = 1008,
  kOtherPopupMenuControl = 1616,
};
inline constexpr int kControlVariations = 16;

enum AlertIcon : int16_t { kNoAlertIcon = -1, kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2 };
enum PopupTitlePlace : uint8_t { kTitleOnLeft = 0, kTitleAbove = 1, kTitleOnRight = 255 };

inline constexpr uint8_t kControlActive = 0;
inline constexpr uint8_t kControlInactive = 255;
inline constexpr int16_t kInControl = 10;
/// In a component's flags: nothing needs invalidating when the control goes.
inline constexpr uint32_t kControlHasNativeWindow = 1;

struct MenuRecord;

#pragma pack(push, 2)

/// A host may put another menu here.
struct PopupMenuData {
  MenuRecord** menu;
};

struct ControlDescription {
  ControlDescription** next;
  ToolboxWindow owner;
  Rect rect;
  Flag visible;
  uint8_t highlight;  ///< 0 is active, 254 and 255 are inactive; any other value names a highlighted part.
  int16_t value;
  int16_t minimum;
  int16_t maximum;
  void* definition;
  Handle data;  ///< Of a pop-up menu, its PopupMenuData.
  void* action;
  int32_t reference;
  PString title;
  int16_t procId;
  ComponentInstance component;
  uint32_t componentFlags;
};
static_assert(OnTarget(sizeof(ControlDescription) == 306 && offsetof(ControlDescription, title) == 40));

#pragma pack(pop)

using ControlHandle = ControlDescription**;

enum ControlMessage : int16_t {
  kDrawControlMessage = 0,  ///< The parameter is 0, or kControlIndicator when only the value has changed.
  kInitControlMessage = 3,
  kTrackControlMessage = 7,
  kControlRegionMessage = 10,  ///< For these two the parameter is a region, to be set to an area that takes clicks.
  kIndicatorRegionMessage = 11,
};
inline constexpr Word kControlIndicator = 129;

/// These two are called with the owner's port current.
using ControlDefinition = int32_t(int16_t variation, ControlHandle control, int16_t message, Word parameter);
using UserItemRoutine = void(ToolboxWindow owner, int16_t item);
/// Sees a click or a character first. The control acts on it if the filter answers true and leaves its kind alone.
using ControlFilter = Flag(ControlHandle control, InputEvent* event);

/// Null on failure. The title is turned into what Windows shows: "&" is doubled and Roman punctuation made plain.
inline constexpr Call<11, 1,
                      ControlHandle(ToolboxWindow window, const Rect* rect, const PString* title, Flag visible,
                                    int16_t value, int16_t minimum, int16_t maximum, int16_t procId, int32_t reference)>
    MakeControl;
/// Tells the component, invalidates the control's area, and frees the record. Null is ignored, as by the calls that
/// follow.
inline constexpr Call<11, 3, void(ControlHandle control)> DestroyControl;
/// Destroys every control of the window.
inline constexpr Call<11, 4, void(ToolboxWindow window)> DestroyWindowControls;
/// Makes controls of this definition number run `definition`; null withdraws it.
inline constexpr Call<11, 35, ControlDefinition*(uint16_t number, ControlDefinition* definition)>
    RegisterControlDefinition;

// Showing and placing.
inline constexpr Call<11, 5, void(ControlHandle control)> RevealControl;
/// Hides a shown control and invalidates its area.
inline constexpr Call<11, 6, void(ControlHandle control)> ConcealControl;
/// Draws every control of the window.
inline constexpr Call<11, 7, void(ToolboxWindow window)> PaintWindowControls;
/// Has the control's component draw it.
inline constexpr Call<11, 8, void(ControlHandle control)> PaintOneControl;
/// Draws the controls whose rectangles meet the region's bounds.
inline constexpr Call<11, 9, void(ToolboxWindow window, RegionHandle region)> PaintControlsInRegion;
/// Sets the part shown highlighted, telling the component only of a change.
inline constexpr Call<11, 10, void(ControlHandle control, uint8_t highlight)> ChangeControlHighlight;
/// Moves the control's top-left corner to the point, keeping its size.
inline constexpr Call<11, 15, void(ControlHandle control, int16_t left, int16_t top)> RelocateControl;
/// Keeps the top-left corner; the component hears of it only when the rectangle changes.
inline constexpr Call<11, 16, void(ControlHandle control, int16_t width, int16_t height)> ResizeControl;

// Clicks, in the owner's coordinates.

/// Always 0. Only controls with a definition of the host's have anything to track.
inline constexpr Call<11, 11, int16_t(ControlHandle control, Point point, void* action)> TrackClickInControl;
/// kInControl and the first control under the point, shown or not; otherwise 0.
inline constexpr Call<11, 14, int16_t(Point point, ToolboxWindow window, ControlHandle* control)> FindControlAtPoint;

// Fields.

/// Stores the title converted for Windows, as MakeControl does: a carriage return becomes a line feed, "&" is doubled
/// so that it shows as itself, the ellipsis becomes three points, the curly quotes straight ones, and the trade mark
/// sign is dropped; cut to 255 characters.
inline constexpr Call<11, 17, void(ControlHandle control, const PString* title)> ChangeControlTitle;
/// The title as stored, that is converted as ChangeControlTitle says; empty for a null control.
inline constexpr Call<11, 18, void(ControlHandle control, PString* title)> ReadControlTitle;
/// This and the other readers answer 0 for a null control.
inline constexpr Call<11, 19, int16_t(ControlHandle control)> ReadControlValue;
/// Holds the value within the bounds: above the maximum it becomes the maximum, else below the minimum the minimum.
inline constexpr Call<11, 20, void(ControlHandle control, int16_t value)> ChangeControlValue;
/// The lowest value.
inline constexpr Call<11, 21, int16_t(ControlHandle control)> ReadControlMinimum;
/// Stores the bound as given and tells the component; a value that the new bounds leave out is then held within them
/// as ChangeControlValue does, and the component told of it.
inline constexpr Call<11, 22, void(ControlHandle control, int16_t minimum)> ChangeControlMinimum;
/// The highest value.
inline constexpr Call<11, 23, int16_t(ControlHandle control)> ReadControlMaximum;
/// The same as ChangeControlMinimum, for the highest value.
inline constexpr Call<11, 24, void(ControlHandle control, int16_t maximum)> ChangeControlMaximum;
/// Stores the routine that a click on the control runs while it is held, and answers it.
inline constexpr Call<11, 26, void*(ControlHandle control, void* action)> StoreControlAction;
/// The routine last stored.
inline constexpr Call<11, 27, void*(ControlHandle control)> ReadControlAction;
/// The instance of the component that draws the control.
inline constexpr Call<11, 32, ComponentInstance(ControlHandle control)> ReadControlComponent;
/// Stores the host's word, and answers it.
inline constexpr Call<11, 36, int32_t(ControlHandle control, int32_t reference)> StoreControlRefValue;
/// The host's word.
inline constexpr Call<11, 37, int32_t(ControlHandle control)> ReadControlRefValue;

/// `kind` is kMouseDownEvent for a click, kKeyDownEvent for an edit, or kUpdateEvent, which comes without a control.
using DialogHitRoutine = void(ToolboxWindow dialog, ControlHandle control, EventKind kind, Word, Word);

/// Stores the routine that tells the front dialog of a hit; null if the front window is not a dialog.
inline constexpr Call<11, 33, Error(DialogHitRoutine** routine)> FetchDialogHitRoutine;
/// The control that draws itself in this Win32 window, or null.
inline constexpr Call<11, 34, ControlHandle(NativeWindow native)> FindControlForHostWindow;

inline constexpr FourCc kControlComponentType = "ctrl"_cc;

/// What a control component serves. The manager changes the record first and then tells the component.
namespace control_component {

/// The Win32 window of the control, or null when it has none.
inline constexpr ComponentCall<1, Error(NativeWindow* native)> GetNativeWindow;
/// How a derived component hands the window that it has made to the base, which then owns it.
inline constexpr ComponentCall<2, Error(NativeWindow native)> SetNativeWindow;
/// The base answers kControlHasNativeWindow.
inline constexpr ComponentCall<3, Error(uint32_t* flags)> GetFlags;
/// The control's record is complete; the component makes what shows it.
inline constexpr ComponentCall<4, Error(ControlHandle control)> Create;
/// The record's title has changed; the base sets it as the window's text.
inline constexpr ComponentCall<5, Error(ControlHandle control)> TitleChanged;
/// The control is going: let go of its window and all that shows it.
inline constexpr ComponentCall<6, Error(ControlHandle control)> Dispose;
/// The control is now hidden.
inline constexpr ComponentCall<7, Error(ControlHandle control)> Hide;
/// The control is now shown.
inline constexpr ComponentCall<8, Error(ControlHandle control)> Show;
/// Brings what shows the control up to date with its record.
inline constexpr ComponentCall<9, Error(ControlHandle control)> Draw;
/// The part shown highlighted has changed.
inline constexpr ComponentCall<10, Error(ControlHandle control)> HighlightChanged;
/// The control's rectangle moved.
inline constexpr ComponentCall<11, Error(ControlHandle control)> Moved;
/// The control's rectangle changed size.
inline constexpr ComponentCall<12, Error(ControlHandle control)> Resized;
/// The value has changed.
inline constexpr ComponentCall<13, Error(ControlHandle control)> ValueChanged;
/// The lowest value has changed.
inline constexpr ComponentCall<14, Error(ControlHandle control)> MinimumChanged;
/// The highest value has changed.
inline constexpr ComponentCall<15, Error(ControlHandle control)> MaximumChanged;
/// Whether the control's window has the keyboard focus.
inline constexpr ComponentCall<16, Error(int16_t* hasFocus)> HasFocus;
/// Names the routine that sees the control's clicks and characters first; null for none.
inline constexpr ComponentCall<17, Error(ControlFilter* filter)> SetFilter;
/// The routine last set.
inline constexpr ComponentCall<18, Error(ControlFilter** filter)> GetFilter;
/// Replaces the text that a text control shows.
inline constexpr ComponentCall<19, Error(const PString* text)> SetText;
/// The text that a text control shows.
inline constexpr ComponentCall<20, Error(PString* text)> GetText;
/// Also takes the focus.
inline constexpr ComponentCall<21, Error(int16_t start, int16_t end)> SelectRange;
/// Gives a push button the look of the default button.
inline constexpr ComponentCall<22, Error()> MakeDefault;
/// The routine that draws a user item, and the item number that it is given.
inline constexpr ComponentCall<23, Error(int16_t item, UserItemRoutine* routine)> SetUserRoutine;
/// A click at the local point, in a control that the host's definition draws: asks the definition for its regions,
/// and has it track the click if the point lies in one.
inline constexpr ComponentCall<24, Error(ControlHandle control, Point point, void* action)> TrackClick;

}  // namespace control_component
}  // namespace hvml

// Toolbox windows: colour ports that are bound to Win32 windows. A call that is given a null window does nothing.
#pragma once

#include "hvml/events.h"
#include "hvml/ports.h"

struct HINSTANCE__;

namespace hvml {

struct ControlDescription;
struct WindowBinding;

enum WindowKind : int16_t { kDialogWindowKind = 2, kProgramWindowKind = 8 };

enum WindowDefinition : int16_t {
  kDocumentWindow = 0,  ///< A caption and a sizing border.
  kDialogBoxWindow = 1,
  kPlainBoxWindow = 2,
  kShadowBoxWindow = 3,
  kFixedDocumentWindow = 4,  ///< Any number that is not named here looks like this one.
  kMovableDialogWindow = 5,
  kZoomDocumentWindow = 8,
  kZoomFixedDocumentWindow = 12,
  /// Added to one of the others while there is a frame window: the window carries the menu bar in the frame's place.
  kFrameChildWindow = 666,
};

enum WindowPart : int16_t {
  kInDesktop = 0,
  kInMenuBar = 1,
  kInSystemWindow = 2,
  kInContent = 3,
  kInDragBar = 4,
  kInGrowBox = 5,
  kInCloseBox = 6,
  kInZoomIn = 7,
  kInZoomOut = 8,
};

/// For ShowHideToolboxWindow: show it as a tool window, without activating it.
inline constexpr uint8_t kShowAsToolWindow = 6;

/// Posted to every toolbox window each 60 milliseconds, so that a host's message loop keeps turning.
inline constexpr uint32_t kIdleMessage = 0x7FFF;

#pragma pack(push, 2)

struct ToolboxWindowRecord {
  ColorDrawingPort port;
  int16_t kind;  ///< A WindowKind; 0 for a window of the host's making.
  Flag visible;
  Flag hilited;
  uint8_t reserved112[2];
  RegionHandle structureRegion;  ///< This and the next two are in global coordinates.
  RegionHandle contentRegion;
  RegionHandle updateRegion;
  uint32_t reserved126;
  WindowBinding** binding;
  PString** title;  ///< Null for none.
  int16_t reserved138;
  ControlDescription** firstControl;
  ToolboxWindowRecord* next;
  uint32_t reserved148;
  int32_t reference;
};
static_assert(OnTarget(sizeof(ToolboxWindowRecord) == 156 && offsetof(ToolboxWindowRecord, binding) == 130 &&
                       offsetof(ToolboxWindowRecord, next) == 144));

#pragma pack(pop)

using ToolboxWindow = ToolboxWindowRecord*;

inline DrawingPort* AsPort(ToolboxWindow window) { return reinterpret_cast<DrawingPort*>(window); }
/// For a port that is known to be a window's.
inline ToolboxWindow AsWindow(DrawingPort* port) { return reinterpret_cast<ToolboxWindow>(port); }
/// The window that an update or activate event is about.
inline ToolboxWindow WindowOf(const InputEvent& event) {
  return reinterpret_cast<ToolboxWindow>(static_cast<uintptr_t>(event.message));
}

/// Given as `behind`, makes the new window a dialog. No other value of that argument has any effect.
inline ToolboxWindow BehindAsDialog() { return reinterpret_cast<ToolboxWindow>(-2); }

// Binding. Wherever `storage` is null the library allocates the record, and frees it again.

/// Makes a window of the host's a toolbox window; a window that is one already keeps its record.
inline constexpr Call<29, 1, ToolboxWindow(NativeWindow native, void* storage)> AdoptNativeWindow;
/// Leaves the Win32 window to its owner.
inline constexpr Call<29, 2, void(ToolboxWindow window)> ReleaseNativeWindowRecord;
/// The toolbox window bound to a Win32 window, or null.
inline constexpr Call<29, 3, ToolboxWindow(NativeWindow native)> WindowFromNativeHandle;
/// Null for anything that is not in the window list, so any port may be asked about.
inline constexpr Call<29, 4, NativeWindow(const void* windowOrPort)> NativeHandleFromWindow;

// Making windows. `bounds` gives the place of the whole window and the size of its content. Null on failure.

template <typename Title>
using WindowMaker = ToolboxWindow(void* storage, const Rect* bounds, const Title* title, bool visible,
                                  int16_t definition, ToolboxWindow behind, bool closeBox, int32_t reference);

/// A title that is a literal is read as one; a null title is empty.
inline constexpr Call<42, 4, WindowMaker<PString>> NewToolboxWindow;
/// The same call under a second selector.
inline constexpr Call<42, 2, WindowMaker<PString>> NewToolboxWindowVariant;
/// The same with a zero-terminated title. Null for a null `bounds`.
inline constexpr Call<42, 55, WindowMaker<char>> NewToolboxWindowCString;
/// From the 'WIND' resource of this id.
inline constexpr Call<42, 3, ToolboxWindow(int16_t id, void* storage, ToolboxWindow behind)>
    NewToolboxWindowFromResource;
/// The same call under a second selector.
inline constexpr Call<42, 21, ToolboxWindow(int16_t id, void* storage, ToolboxWindow behind)>
    NewToolboxWindowFromResource_Sel21;

/// Both destroy the Win32 window too.
inline constexpr Call<42, 5, void(ToolboxWindow window)> CloseToolboxWindow;
/// Also takes down the window's menu bar and releases its record.
inline constexpr Call<42, 6, void(ToolboxWindow window)> DisposeToolboxWindow;

// Attributes.

/// An empty title changes nothing.
inline constexpr Call<42, 22, void(ToolboxWindow window, const PString* title)> SetToolboxWindowTitle;
/// The same call under a second selector.
inline constexpr Call<42, 56, void(ToolboxWindow window, const PString* title)> SetToolboxWindowTitle_Sel56;
/// The window's title, or empty; a null window or title is ignored.
inline constexpr Call<42, 23, void(ToolboxWindow window, PString* title)> CopyWindowTitle;
/// A value that the window keeps for the host.
inline constexpr Call<42, 26, void(ToolboxWindow window, int32_t reference)> SetWindowReference;
/// That value; 0 for a null window.
inline constexpr Call<42, 27, int32_t(ToolboxWindow window)> GetWindowReference;
/// The window's kind; 0 for a null window.
inline constexpr Call<42, 52, int16_t(ToolboxWindow window)> WindowKindOf;

// Showing and placing.

/// Makes the Win32 window active and marks the window highlighted.
inline constexpr Call<42, 28, void(ToolboxWindow window)> ActivateToolboxWindow;
/// Hides the window; the record follows the Win32 window.
inline constexpr Call<42, 29, void(ToolboxWindow window)> HideToolboxWindow;
/// Shows the window and draws the menu bar again.
inline constexpr Call<42, 30, void(ToolboxWindow window)> ShowToolboxWindow;
/// 0 hides; any other mode shows. See kShowAsToolWindow.
inline constexpr Call<42, 31, void(ToolboxWindow window, uint8_t mode)> ShowHideToolboxWindow;
/// The record of the active Win32 window, unless that is the frame window.
inline constexpr Call<42, 35, ToolboxWindow()> FrontToolboxWindow;
/// Puts the top left corner of the whole window at a global point. The order of the windows stays.
inline constexpr Call<42, 37, void(ToolboxWindow window, int16_t h, int16_t v, bool front)> MoveToolboxWindow;
/// Sizes the content, and resets the clip to it. With `update`, a window that grows is invalidated.
inline constexpr Call<42, 38, void(ToolboxWindow window, int16_t width, int16_t height, bool update)> SizeToolboxWindow;
/// For kInGrowBox, kInZoomIn and kInZoomOut, makes the content as large as the whole window was when it was bound.
inline constexpr Call<42, 39, void(ToolboxWindow window, int16_t part, bool front)> ZoomToolboxWindow;

/// Answers a WindowPart. An adopted window's title bar and close box, which Windows draws, are kInContent; the
/// mouse-down that NativeMessageToEvent makes of its close command is at its kInCloseBox.
inline constexpr Call<42, 45, int16_t(Point global, ToolboxWindow* window)> FindWindowPartAtPoint;
/// The nearest point that the rectangle covers.
inline constexpr Call<42, 46, Point(const Rect* rect, Point point)> PinPointInRect;

// Updating. The first three work on the current port, if that is a window's, and only inside its clip.

/// Adds the rectangle, in local coordinates, to the window's update region.
inline constexpr Call<42, 7, void(const Rect* rect)> InvalidateWindowRect;
/// Adds the region to the window's update region.
inline constexpr Call<42, 8, void(RegionHandle region)> InvalidateWindowRegion;
/// Takes the rectangle out of the update region.
inline constexpr Call<42, 9, void(const Rect* rect)> ValidateWindowRect;
/// Begins an update: narrows the visible region to the update region, and empties that.
inline constexpr Call<42, 40, void(ToolboxWindow window)> RecomputeWindowRegions;
/// Ends the update.
inline constexpr Call<42, 41, void(ToolboxWindow window)> RestoreSavedVisibleRegion;

// The desktop.

/// The port that draws on the whole desktop.
inline constexpr Call<42, 24, void(DrawingPort** port)> GetDesktopPort;
/// The region of the whole desktop, which stays the library's.
inline constexpr Call<42, 54, RegionHandle()> DesktopRegionEntry;
/// Answers true.
inline constexpr Call<42, 50, bool(Word, Word)> WindowSelector50True;

// The frame window: a caption and a menu bar for a program that has no window of its own.

using DocumentOpenRoutine = void(const FileSpec* document);

struct FrameWindowDescription {
  uint32_t size;  ///< Of this record; a shorter one has no routine.
  HINSTANCE__* instance;
  int32_t withoutFrame;
  uint32_t reserved;
  int32_t showCommand;
  /// If this points to a non-zero value, the documents on the command line are opened when the frame is first painted.
  const int32_t* opensCommandLine;
  /// Is also given the files dropped on a title bar, and those of a second start of the program.
  DocumentOpenRoutine* openDocument;
};
static_assert(OnTarget(sizeof(FrameWindowDescription) == 28));

/// Answers 1, or 0 without a frame. If the program runs already, that one is handed this one's command line instead.
inline constexpr Call<29, 22, int32_t(const FrameWindowDescription* description)> CreateFrameWindow;
/// CreateFrameWindow with these fields, shown normally, and no routine for documents.
inline constexpr Call<29, 20,
                      int32_t(HINSTANCE__* instance, int32_t withoutFrame, const int32_t* opensCommandLine, Word)>
    CreateFrameWindowFromArgs;
/// Releases the frame's record and menus, and answers 1. The host destroys the Win32 window.
inline constexpr Call<29, 21, int32_t(Word)> CloseFrameWindow;
/// The same call under a second selector.
inline constexpr Call<29, 23, int32_t(Word)> CloseFrameWindowTwin;

}  // namespace hvml

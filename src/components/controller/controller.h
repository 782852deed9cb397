// The state of a movie controller, and the routine through which everything that it does passes.
#pragma once

#include <array>
#include <optional>

#include "components/controller/art.h"
#include "hvml/component_storage.h"
#include "hvml/events.h"
#include "hvml/movie_controller.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_layout.h"
#include "hvml/movie_playback.h"
#include "hvml/tracks.h"
#include "hvml/window_manager.h"
#include "support/geometry.h"

namespace hvml::controller {

using Action = ControllerAction;
using Port = ColorDrawingPort*;

/// The parts of the bar, in the order in which a click is tested against them.
enum class Part { kVolume, kPlay, kThumb, kSlider, kStepBackward, kStepForward, kGrowBox, kChapters, kCustom };
inline constexpr int kPartCount = 9;
inline constexpr int kDefaultBarWidth = 160;

struct Selection {
  TimeValue start = 0;
  TimeValue duration = 0;

  TimeValue End() const { return start + duration; }
  TimeValue Middle() const { return start + (duration >> 1); }
};

struct Playback {
  Fixed rate = 0;
  Fixed preferredRate = 0;
  int direction = 0;  ///< What the play button shows: 1, -1, or 0 for stopped.
  bool looping = false;
  bool palindrome = false;
  bool selectionOnly = false;
  bool everyFrame = false;
  bool wantsPreroll = false;
  bool resuming = false;         ///< Play starts where the movie is, even at the end of its range.
  bool directionFrozen = false;  ///< While the play button or the thumb is held.
  uint32_t nextFrameTick = 0;
  std::optional<TimeValue> selectingFrom;  ///< The fixed end of a selection that grows as the movie plays.
  Owned<TimeCallback, DisposeTimeCallback> loopCallback;
};

struct Timeline {
  static constexpr TimeValue kAllLoaded = INT32_MAX;

  TimeScale scale = 0;
  TimeValue duration = 0;
  TimeValue ownTime = 0;   ///< Stands in for the movie's when there is none.
  TimeValue idleTime = 0;  ///< The time at the last idle.
  std::optional<PlayRange> preview;
  bool loading = false;
  TimeValue loadedTime = 0;

  /// What the slider spans.
  PlayRange Shown() const { return preview.value_or(PlayRange{0, duration}); }
};

struct Bar {
  Rect rect = RectOfSize(0, kControllerBarHeight);
  Rect bounds = {};     ///< As hosts are told.
  Rect requested = {};  ///< Where a detached bar goes.
  std::array<Rect, kPartCount> parts = {};
  int defaultWidth = kDefaultBarWidth;  ///< Below a movie that has no width.
  bool defaultWidthChanged = false;
  Rect growLimits = {};

  OwnedWorld world;  ///< Where the bar is composed. Without one it is drawn straight into the port.
  std::optional<Part> pressed;
  bool sliderIsCurrent = false;  ///< Nothing but the thumb can have changed since it was drawn.
  bool redrawPending = false;
  uint32_t nextThumbTick = 0;

  Rect& operator[](Part part) { return parts[static_cast<int>(part)]; }
  const Rect& operator[](Part part) const { return parts[static_cast<int>(part)]; }
};

struct Badge {
  bool used = false;
  bool shown = false;
  Rect square = {};
  Rect bounds = {};  ///< Of what the icon covers in the square.
};

struct Chapters {
  Track track = nullptr;
  int count = 0;
  int fieldWidth = 0;
  int current = 0;  ///< From 1.
  int32_t currentSample = 0;
};

struct WindowPalette {
  static constexpr int32_t kNoSeed = -1;

  bool installed = false;
  int32_t seed = kNoSeed;
  Track track = nullptr;  ///< Its samples are colour tables.
  bool trackSearched = true;
  uint16_t sampleFlags = 0;
  PlayRange sampleTimes = {};
};

/// The texts of the edit menu, by their place in the string list. Those of the plain items are their EditMenuItem.
enum class MenuText : int16_t {
  kNone = 0,
  kUndo = 1,
  kRedo = 2,
  kCut = 3,
  kPaste = 5,
  kClear = 6,
  kNamePlacement = 7,
  kAdd = 10,
  kReplace = 11,
  kAddScaled = 12,
  kTrim = 13,
};

struct Undo {
  Owned<MovieEditState, DisposeMovieEditState> state;
  MenuText edit = MenuText::kNone;
  bool undone = false;
  Selection before;
  Selection after;
};

struct DragHandlers;
void DisposeDragHandlers(DragHandlers* handlers);

struct DragState {
  bool enabled = false;
  ToolboxWindow window = nullptr;  ///< For which the handlers are registered.
  Owned<DragHandlers*, DisposeDragHandlers> handlers;
};

struct MovieTraits {
  bool sound = false;
  bool sprites = false;
  bool links = false;
  bool noTimeline = false;
};

struct Controller : TargetedStorage {
  Art art;

  Movie movie = nullptr;
  MovieTraits has;
  Port moviePort = nullptr;
  bool moviePortIsWindow = false;
  OwnedRegion movieRegion;  ///< With the frame, if one is drawn.
  Rect movieFrame = {};
  std::optional<Rect> lastMovieBox;  ///< For which the bar was laid out.

  Port port = nullptr;
  bool portIsWindow = false;
  RgbColor portForeColor = {};
  RgbColor portBackColor = {};
  OwnedRegion clip;
  OwnedRegion movieClip;

  uint32_t flags = kControllerNoFrame;
  bool visible = false;
  bool attached = true;
  bool activated = true;
  bool suspended = false;
  bool active = true;
  bool closing = false;
  bool positioningQuietly = false;
  bool movieIsRefreshed = false;  ///< Drawing need not ask the movie to draw all of itself.

  Bar bar;
  Badge badge;
  Playback playback;
  Timeline time;
  Chapters chapters;
  WindowPalette palette;

  bool editing = false;
  bool hasSelection = false;
  TimeValue selectionAnchor = 0;
  Undo undo;

  bool keysEnabled = false;
  bool keysPassedOver = false;
  uint32_t eventModifiers = 0;
  uint32_t stepModifiers = 0;
  Point lastClick = {};
  uint32_t lastClickTicks = 0;

  DragState drag;

  ActionFilter* filter = nullptr;
  ActionFilterWithRefcon* filterWithRefcon = nullptr;
  Word filterRefcon = 0;

  bool MayInvalidate() const { return !positioningQuietly && !(flags & kControllerNoInvalidate); }
  bool DrawsFrame() const { return !(flags & kControllerNoFrame); }
  TimeValue Now() const { return movie ? GetMovieTime(movie, nullptr) : time.ownTime; }
  TimeRecord TimeAt(TimeValue value) const { return {value, movie ? time.scale : 1, nullptr}; }

  Rect MovieBox() const {
    Rect box = {};
    if (movie) GetMovieBox(movie, &box);
    return box;
  }
};

/// Offers an action to the host's filter, and carries it out unless that has. Actions send other actions through it.
Flag PerformAction(Controller& c, Action action, Word parameter = 0);

template <typename Parameter>
Flag Send(Controller& c, Action action, Parameter parameter) {
  return PerformAction(c, action, ToWords(parameter));
}

inline void SendTime(Controller& c, Action action, TimeValue value) {
  TimeRecord time = c.TimeAt(value);
  Send(c, action, &time);
}

}  // namespace hvml::controller

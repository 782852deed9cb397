// The service through which other layers hook into drawing: selectors of their own, and callbacks for the cursor.
#pragma once

#include "pixels/selector_chain.h"

namespace hvml::imaging {

/// Takes every job of its class, by storing the job's rowRoutine, unless it calls DeclineBlitJob.
using ClientBlitRoutine = void (*)(pixels::BlitJob& job);
void DeclineBlitJob(pixels::BlitJob& job);

using CursorRectRoutine = void (*)(const Rect* cursor, void* reference);

/// Asks to be told before the cursor is drawn inside a global rectangle. Here the host draws the cursor, so no routine
/// is ever called.
struct CursorRectCallback {
  CursorRectRoutine routine;
  Rect rect;
  CursorRectCallback* next;
  void* reference;
};

/// With the parameters that each reads, and after the arrow those that it stores.
enum class DrawingHookOperation : uint32_t {
  kGetVersion,         ///< -> version
  kGetDeclineRoutine,  ///< -> client
  kSetClientRoutine,   ///< client, entry.blitClass. DeclineBlitJob as the client removes all those of the class.
  kAddCursorRect,      ///< cursorRoutine, reference, rect -> callback, registeredRect
  kRemoveCursorRect,   ///< callback -> registeredRect
  kMoveCursorRect,     ///< callback, rect
  kInsertSelector,     ///< entry, but not its client word
  kRemoveSelector,     ///< entry.selector, entry.blitClass
  kEnableSelectors,    ///< enable. While they are disabled, no selector or client routine can be added or removed.
};

struct DrawingHookParameters {
  uint32_t version;
  pixels::BlitSelectorEntry entry;
  ClientBlitRoutine client;
  bool enable;

  CursorRectRoutine cursorRoutine;
  void* reference;
  Rect rect;
  Rect* registeredRect;
  CursorRectCallback* callback;
};

inline constexpr int32_t kDrawingHookRefused = -1;

/// 0, or kDrawingHookRefused.
int32_t DrawingHookService(DrawingHookOperation operation, DrawingHookParameters& parameters);

/// Drops all hooks, and the scratch memory of the pixel engine.
void ForgetDrawingHooks();

}  // namespace hvml::imaging

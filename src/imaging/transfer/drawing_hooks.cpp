/*
 * Carries out hook requests: each call goes through one switch, which works on the pixel engine's
 * selector chain or on a linked list of cursor rectangles kept here. A client routine is wrapped
 * in a selector of ours, and the shared flag gClientAccepts brings its answer back to the chain.
 */
#include "imaging/transfer/drawing_hooks.h"

#include "core/handles.h"
#include "pixels/scratch_stack.h"

namespace hvml::imaging {
namespace {

constexpr uint32_t kServiceVersion = 0x100;

CursorRectCallback* gCursorRects = nullptr;
bool gClientAccepts = false;

bool CallClientBlitSelector(pixels::BlitJob& job, void* client) {
  // Acceptance is the default, so a client that merely returns has taken the job. DeclineBlitJob
  // clears the flag while the client runs.
  const ScopedValue undecided(gClientAccepts, true);
  reinterpret_cast<ClientBlitRoutine>(client)(job);
  return gClientAccepts;
}

bool SetClientRoutine(ClientBlitRoutine client, pixels::BlitClass blitClass) {
  if (client != DeclineBlitJob) {
    return pixels::InsertBlitSelector({CallClientBlitSelector, nullptr, blitClass, reinterpret_cast<void*>(client)});
  }
  while (pixels::RemoveBlitSelector(CallClientBlitSelector, blitClass)) continue;
  return blitClass < pixels::BlitClass::kCount;
}

bool AddCursorRect(DrawingHookParameters& p) {
  // The new record goes to the head of the list. If allocation fails, the list stays as it was and
  // registeredRect becomes null.
  p.callback = NewObject<CursorRectCallback>(CursorRectCallback{p.cursorRoutine, p.rect, gCursorRects, p.reference});
  p.registeredRect = p.callback ? &p.callback->rect : nullptr;
  if (p.callback) gCursorRects = p.callback;
  return p.callback != nullptr;
}

void RemoveCursorRect(DrawingHookParameters& p) {
  for (CursorRectCallback** link = &gCursorRects; *link; link = &(*link)->next) {
    if (*link != p.callback) continue;
    // The successor is read and linked in before the record is disposed of. A callback that is not
    // in the list changes nothing.
    DisposeObject(std::exchange(*link, p.callback->next));
    p.registeredRect = nullptr;
    return;
  }
}

bool Perform(DrawingHookOperation operation, DrawingHookParameters& p) {
  using enum DrawingHookOperation;
  // Read before the switch, so that kEnableSelectors can compare the old state with the one asked
  // for: enabling what is already enabled answers kDrawingHookRefused.
  const bool enabled = pixels::ClientSelectorsEnabled();
  switch (operation) {
    case kGetVersion: p.version = kServiceVersion; return true;
    case kGetDeclineRoutine: p.client = DeclineBlitJob; return true;
    case kSetClientRoutine: return enabled && SetClientRoutine(p.client, p.entry.blitClass);
    case kAddCursorRect: return AddCursorRect(p);
    case kRemoveCursorRect: RemoveCursorRect(p); return true;
    case kMoveCursorRect: p.callback->rect = p.rect; return true;
    case kInsertSelector:
      return enabled && pixels::InsertBlitSelector({p.entry.selector, p.entry.completion, p.entry.blitClass});
    case kRemoveSelector: return enabled && pixels::RemoveBlitSelector(p.entry.selector, p.entry.blitClass);
    case kEnableSelectors: pixels::EnableClientSelectors(p.enable); return p.enable != enabled;
  }
  return false;
}

}  // namespace

void DeclineBlitJob(pixels::BlitJob&) { gClientAccepts = false; }

int32_t DrawingHookService(DrawingHookOperation operation, DrawingHookParameters& parameters) {
  return Perform(operation, parameters) ? 0 : kDrawingHookRefused;
}

void ForgetDrawingHooks() {
  gCursorRects = nullptr;
  pixels::ForgetBlitSelectors();
  pixels::ForgetScratchStack();
}

}  // namespace hvml::imaging

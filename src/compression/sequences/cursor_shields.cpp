/*
 * Keeps a list of shields, some made for callers and some embedded in sequences, and calls the
 * routine of each one that a given rectangle meets. For a sequence, that routine drains its codecs
 * if the rectangle touches what it draws. Pointers from callers are looked up in the list before
 * they are read, so a stale one is ignored.
 */
#include "compression/sequences/cursor_shields.h"

#include "compression/sequences/completion.h"
#include "compression/sequences/destination.h"
#include "compression/sequences/sequence.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

/// Where a cursor is said to be that has not been placed yet.
constexpr Rect kUnplacedCursor = {0, 0, 15, 15};

std::vector<CursorShield*> gShields;

bool IsShield(const CursorShield* shield) { return std::ranges::count(gShields, shield) != 0; }

/// The routine of a sequence's own shield.
void FinishDrawingUnder(const Rect* global, void* refCon, Word) {
  Sequence& sequence = *static_cast<SequenceId>(refCon);
  if (!sequence.state.Has(kCodecHasWork) && !HasQueuedFrames(sequence)) return;

  const Rect& portBounds = (*sequence.destination.port->pixelMap)->bounds;
  // With port bounds that start at -100, a global left edge of 150 becomes 50 in the port.
  const Rect local = Offset(*global, portBounds.left, portBounds.top);
  // Without a clip region, any rectangle counts as touching the drawing.
  if (sequence.clip.work && !DoesRectTouchRegion(&local, sequence.clip.work.Get())) return;
  DrainSequenceQueue(sequence.codecs.current, &sequence, true);
}

// Such a shield is a member of its sequence, so it must not be disposed of on its own.
bool BelongsToSequence(const CursorShield* shield) { return shield->routine == FinishDrawingUnder; }

}  // namespace

Error NewCursorShield(CursorShield** shield, ShieldRoutine routine, void* refCon) {
  if (!shield) return Error::kBadParameter;
  *shield = NewObject<CursorShield>(CursorShield{routine, refCon});
  if (!*shield) return Error::kOutOfMemory;
  gShields.push_back(*shield);
  return Error::kNone;
}

void UpdateCursorShield(CursorShield* shield, const Rect* rect) {
  if (IsShield(shield)) shield->rect = rect ? *rect : Rect{};
}

void DisposeCursorShield(CursorShield* shield) {
  if (IsShield(shield) && !BelongsToSequence(shield)) {
    std::erase(gShields, shield);
    DisposeObject(shield);
  }
}

void CheckCursorShields(const Rect* rect) {
  if (!rect) return;
  // The newest first. A routine may dispose of any shield.
  for (CursorShield* shield : std::vector(gShields.rbegin(), gShields.rend())) {
    // The loop runs over a copy of the list, so a shield may be gone by its turn.
    if (!IsShield(shield) || !shield->routine) continue;
    const Rect met = Intersection(*rect, shield->rect);
    // A shield over the whole screen meets an unplaced cursor in exactly that rectangle, and is
    // left alone.
    if (!met.IsEmpty() && met != kUnplacedCursor) shield->routine(&met, shield->refCon, 0);
  }
}

void ShieldScreenRect(Sequence& sequence, const Rect& global) {
  // The first sequence's shield stands for the whole chain.
  SequenceShield& shield = FirstOfChain(sequence).shield;
  shield.drawsOnScreen = !global.IsEmpty();
  shield.shield.rect = global;
}

void LinkSequenceShield(Sequence& sequence) {
  sequence.shield.shield = {FinishDrawingUnder, &sequence};
  // The list holds an address inside the sequence, which must be unlinked before the sequence
  // goes.
  gShields.push_back(&sequence.shield.shield);
}

void UnlinkSequenceShield(Sequence& sequence) { std::erase(gShields, &sequence.shield.shield); }

void DisposeShieldsInRange(const void* start, const void* end) {
  const auto inRange = [=](const void* address) { return address >= start && address < end; };
  // Disposal erases from the list, hence the copy.
  for (CursorShield* shield : std::vector(gShields)) {
    if (inRange(shield)) DisposeCursorShield(shield);
  }
}

void ForgetShields() { gShields = {}; }

}  // namespace hvml::compression

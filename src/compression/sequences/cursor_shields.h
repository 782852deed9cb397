// Rectangles of the screen that something draws into behind the imaging layer's back.
//
// The host draws the cursor over everything, so a shield hides nothing. It lets whoever is about to use that part of
// the screen, through CheckCursorShields, have the drawing finished first.
#pragma once

#include "hvml/codec_records.h"

namespace hvml::compression {

using ShieldRoutine = void (*)(const Rect* met, void* refCon, Word reserved);

struct CursorShield {
  ShieldRoutine routine = nullptr;
  void* refCon = nullptr;
  Rect rect{};  ///< In global coordinates; empty while the shield is not in use.
};

struct SequenceShield {
  CursorShield shield;
  bool drawsOnScreen = false;
};

Error NewCursorShield(CursorShield** shield, ShieldRoutine routine, void* refCon);
/// A null or empty rectangle takes the shield out of use.
void UpdateCursorShield(CursorShield* shield, const Rect* rect);
void DisposeCursorShield(CursorShield* shield);
/// Tells every shield that meets the rectangle where it does.
void CheckCursorShields(const Rect* rect);

/// Says where on the screen, in global coordinates, the sequence is about to draw.
void ShieldScreenRect(DecompressionSequence& sequence, const Rect& global);

// For the life cycle of sequences.
void LinkSequenceShield(DecompressionSequence& sequence);
void UnlinkSequenceShield(DecompressionSequence& sequence);
void DisposeShieldsInRange(const void* start, const void* end);
void ForgetShields();

}  // namespace hvml::compression

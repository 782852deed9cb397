/*
 * Wraps the toolbox calls for mouse, keyboard, drag support and ticks in small functions that keep
 * no state, so two calls in a row may give different answers.
 */
#include "components/controller/input.h"

#include "hvml/events.h"
#include "hvml/features.h"
#include "hvml/host_services.h"
#include "hvml/low_memory.h"
#include "imaging/scopes.h"

namespace hvml::controller {

bool ButtonIsDown() { return IsButtonDownNow(); }

// GetMousePosition takes no port and answers for the current one, so the scope must come first.
Point MouseIn(ColorDrawingPort* port) {
  const PortScope scope(port);
  Point mouse = {};
  GetMousePosition(&mouse);
  return mouse;
}

uint32_t CurrentModifiers() {
  constexpr int kModifierWord = 1;
  constexpr std::pair<int, uint32_t> kModifierOfBit[] = {
      {0, kShiftModifier}, {2, kOptionModifier}, {3, kControlModifier}, {15, kCommandModifier}};

  uint32_t keys[4] = {};
  ReadKeyboardMap(keys);
  uint32_t modifiers = 0;
  for (const auto& [bit, modifier] : kModifierOfBit) {
    // Shift binds before the mask: a word of 5 has bits 0 and 2 set, giving shift and option.
    if (keys[kModifierWord] >> bit & 1) modifiers |= modifier;
  }
  return modifiers;
}

bool HasDragService() {
  constexpr FourCc kDragFeatures = "drag"_cc;
  constexpr int32_t kDragServicePresent = 1 << 0;
  int32_t features = 0;
  return !Failed(GetSelectorValue(kDragFeatures, &features)) && (features & kDragServicePresent);
}

uint32_t Ticks() { return UpdateTickCount(); }

void Wait(int ticks) {
  uint32_t after = 0;
  WaitTicks(ticks, &after);
}

}  // namespace hvml::controller

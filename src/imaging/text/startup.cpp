/*
 * Puts the standard text routines and the font name lookup in place, then opens the measuring
 * context and builds the font table; stopping undoes these last two in reverse.
 */
#include "imaging/text/startup.h"

#include "imaging/globals.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/text/font_families.h"
#include "imaging/text/host_text.h"

namespace hvml::imaging {

void StartText() {
  StandardRoutines().text = RoutineFor<hvml::DefaultTextDrawing>;
  StandardRoutines().measureText = RoutineFor<hvml::DefaultTextMeasure>;
  gFontNumberOfName = GetFontNumberOfName;
  OpenMeasuringContext();
  BuildFontTable();
}

void StopText() {
  FreeFontFamilies();
  CloseMeasuringContext();
}

}  // namespace hvml::imaging

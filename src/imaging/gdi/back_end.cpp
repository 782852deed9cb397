/*
 * Resets the screen access choice at the start, and at the stop gives up the scratch DIBs, cursor
 * and identity palettes.
 */
#include "imaging/gdi/back_end.h"

#include "imaging/gdi/scratch_dib.h"
#include "imaging/host/cursor.h"
#include "imaging/screen/identity_palette.h"
#include "imaging/screen/main_screen.h"

namespace hvml::imaging {

void StartGdiBackEnd() { ResetScreenAccessChoice(); }

void StopGdiBackEnd() {
  gSourceDib.Release();
  gRowDib.Release();
  gWindowDib.Release();
  DestroyToolboxCursor();
  DeleteIdentityPalettes();
}

}  // namespace hvml::imaging

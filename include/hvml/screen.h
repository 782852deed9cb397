// How the screen is reached: through DirectDraw, else through DCI, else through GDI alone.
#pragma once

#include "hvml/call.h"

struct IDirectDraw;
struct IDirectDrawSurface;

namespace hvml {

/// About a primary surface that the host supplies.
enum HostSurfaceFlags : uint32_t {
  kSurfaceNeedsNoLock = 1 << 0,
  kSurfaceNeedsNoWindowCheck = 1 << 1,  ///< Locking a port does not look whether its window has changed.
};

/// The four bytes of the media preference 'disp'.
struct DisplayAccessPrefs {
  Flag hostDrawingOnly = false;
  Flag noDci = false;
  Flag noDirectDraw = false;
  Flag reserved = true;
};
inline constexpr FourCc kDisplayPreference = "disp"_cc;

/// Reads the system palette into the main device's colour table.
inline constexpr Call<29, 9, void()> ReloadSystemPaletteColors;

/// Chooses again, with the host's own objects where they are not null; they stay the host's. Answers kNone if
/// DirectDraw is in use afterwards, and otherwise kOutOfMemory.
inline constexpr Call<29, 35, Error(IDirectDraw* directDraw, IDirectDrawSurface* primary, uint32_t flags)>
    ReselectScreenAccess;

/// kNoScreenMethod, and null, unless DirectDraw is in use. No reference is added.
inline constexpr Call<29, 36, Error(IDirectDraw** directDraw)> GetScreenAccessDirectDraw;

}  // namespace hvml

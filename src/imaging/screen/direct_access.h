// The two ways of reaching the memory of the screen. Each serves one device at a time.
#pragma once

#include <windows.h>

#include "core/handles.h"
#include "hvml/devices.h"
#include "hvml/screen.h"
#include "support/result.h"

namespace hvml::imaging {

/// What a way of reaching the screen reports.
struct ScreenDescription {
  uint8_t* baseAddress;
  int rowBytes;
  PixelFormat format;
  uint32_t flags;  ///< HostAccessFlags.
  int width;
  int height;
  void* directDraw;
  void* surface;
};

struct DirectMethod {
  /// kNoScreenMethod, with nothing left open, if the method cannot serve.
  Result<ScreenDescription> (*open)();
  /// The surface's memory may be touched only between these two.
  Error (*beginAccess)();
  Error (*endAccess)();
  void (*close)();
};

extern const DirectMethod kDirectDraw;
extern const DirectMethod kDci;

/// The method that a device uses; null for GDI.
const DirectMethod* DirectMethodOf(const DeviceHostRecord& host);

/// Has DirectDraw use the host's objects, where they are not null, from when it is next opened.
void SupplyDirectDrawObjects(IDirectDraw* directDraw, IDirectDrawSurface* primary, uint32_t hostSurfaceFlags);

// For the methods themselves.

/// kNone for a layout that the library cannot draw in.
PixelFormat SurfaceFormatOf(DWORD bitCount, DWORD redMask, DWORD greenMask, DWORD blueMask);
/// Whether a pixel map can describe the surface.
bool IsDrawable(const ScreenDescription& screen);
/// Whether the surface is a banked frame buffer, whose distant parts are slow to reach in turn. Needs access to it.
bool HasSlowMemory(const ScreenDescription& screen);

inline void UnloadLibrary(HMODULE library) { FreeLibrary(library); }
using OwnedLibrary = Owned<HMODULE, UnloadLibrary>;

template <typename Routine>
bool FindEntry(const OwnedLibrary& library, const char* name, Routine*& entry) {
  entry = library ? reinterpret_cast<Routine*>(reinterpret_cast<void*>(GetProcAddress(library.Get(), name))) : nullptr;
  return entry != nullptr;
}

}  // namespace hvml::imaging

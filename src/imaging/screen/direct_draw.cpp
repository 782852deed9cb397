// The screen as the primary surface of DirectDraw.
#include "imaging/screen/direct_access.h"

#include <ddraw.h>

namespace hvml::imaging {
namespace {

// COM objects are counted, so this gives back one reference and leaves the destruction to the
// object.
void ReleaseInterface(IUnknown* object) { object->Release(); }

/// In the order of opening.
struct Connection {
  // Members are destroyed in reverse order, so the surface and the object are released while the
  // library that holds their code is still loaded.
  OwnedLibrary library;
  Owned<IDirectDraw*, ReleaseInterface> ownObject;
  Owned<IDirectDrawSurface*, ReleaseInterface> ownSurface;
  // Borrowed: these two point either at the owned objects above or at the host's, and are not
  // released through here.
  IDirectDraw* object = nullptr;
  IDirectDrawSurface* surface = nullptr;
  // Where the pixels were at opening; BeginAccess compares each later lock with it.
  const void* address = nullptr;
};

// Plain pointers without a reference of their own, so the host must keep the objects alive while
// they are in use.
struct HostObjects {
  IDirectDraw* object = nullptr;
  IDirectDrawSurface* surface = nullptr;
  uint32_t accessFlags = 0;
};

/// Never destroyed with the process, when DirectDraw may have gone already.
Connection* gOpen = nullptr;
HostObjects gSupplied;
/// The pixel maps hold one address, so a surface whose address changes from lock to lock is of no use.
bool gSurfaceMoves = false;

// On failure, whatever was already opened is given back when the caller's Connection goes out of
// scope.
bool Connect(Connection& connection) {
  decltype(DirectDrawCreate)* create;
  connection.library.Reset(LoadLibraryA("ddraw.dll"));
  // The library must load even if the host supplies both objects.
  if (!FindEntry(connection.library, "DirectDrawCreate", create)) return false;

  if (!gSupplied.object && FAILED(create(nullptr, connection.ownObject.Out(), nullptr))) return false;
  connection.object = gSupplied.object ? gSupplied.object : connection.ownObject.Get();
  connection.surface = gSupplied.surface;
  if (connection.surface) return true;

  DDSURFACEDESC primary = {.dwSize = sizeof primary, .dwFlags = DDSD_CAPS, .ddsCaps = {DDSCAPS_PRIMARYSURFACE}};
  // DirectDraw refuses to create a surface before a cooperative level has been set.
  if (FAILED(connection.object->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL))) return false;
  if (FAILED(connection.object->CreateSurface(&primary, connection.ownSurface.Out(), nullptr))) return false;
  connection.surface = connection.ownSurface.Get();
  return true;
}

// Waits while the surface is busy. Each success must be matched by an Unlock.
Result<void*> Lock(IDirectDrawSurface& surface) {
  DDSURFACEDESC locked = {.dwSize = sizeof locked};
  const HRESULT outcome = surface.Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
  if (SUCCEEDED(outcome)) return locked.lpSurface;
  return outcome == DDERR_SURFACELOST ? Error::kScreenUnavailable : Error::kScreenSurfaceLost;
}

Result<ScreenDescription> Describe(const Connection& connection) {
  IDirectDrawSurface& surface = *connection.surface;
  DDSURFACEDESC about = {.dwSize = sizeof about};
  if (FAILED(surface.GetSurfaceDesc(&about))) return Error::kNoScreenMethod;
  const Result<void*> address = Lock(surface);
  if (!address) return Error::kNoScreenMethod;
  // The surface stays locked until return, because HasSlowMemory below has to touch its pixels.
  const ScopeExit unlock([&] { surface.Unlock(nullptr); });

  const DDPIXELFORMAT& pixels = about.ddpfPixelFormat;
  // A surface of our own gets kHostSurface and is therefore locked around each access; for the
  // host's, the flags it gave decide.
  const ScreenDescription screen = {
      .baseAddress = static_cast<uint8_t*>(*address),
      .rowBytes = about.lPitch,
      .format = SurfaceFormatOf(pixels.dwRGBBitCount, pixels.dwRBitMask, pixels.dwGBitMask, pixels.dwBBitMask),
      .flags = kHostDirectDraw | (gSupplied.surface ? gSupplied.accessFlags : kHostSurface),
      .width = static_cast<int>(about.dwWidth),
      .height = static_cast<int>(about.dwHeight),
      .directDraw = connection.object,
      .surface = connection.surface,
  };
  if (!IsDrawable(screen) || HasSlowMemory(screen)) return Error::kNoScreenMethod;
  return screen;
}

Result<ScreenDescription> Open() {
  Connection connection;
  // A second connection is refused until Close has run.
  if (gOpen || gSurfaceMoves || !Connect(connection)) return Error::kNoScreenMethod;
  const ScreenDescription screen = TRY(Describe(connection));
  connection.address = screen.baseAddress;
  gOpen = new Connection(std::move(connection));
  return screen;
}

Error EndAccess() { return FAILED(gOpen->surface->Unlock(nullptr)) ? Error::kScreenUnavailable : Error::kNone; }

Error BeginAccess() {
  if (TRY(Lock(*gOpen->surface)) == gOpen->address) return Error::kNone;
  // This lock succeeded, but the caller is told of a failure and will not end it.
  EndAccess();
  // Makes the next Open fail, so that setting up the screen again moves on to another method.
  gSurfaceMoves = true;
  return Error::kScreenUnavailable;
}

// Harmless when nothing is open, as deleting null does nothing.
void Close() { delete std::exchange(gOpen, nullptr); }

}  // namespace

constexpr DirectMethod kDirectDraw = {Open, BeginAccess, EndAccess, Close};

void SupplyDirectDrawObjects(IDirectDraw* directDraw, IDirectDrawSurface* primary, uint32_t hostSurfaceFlags) {
  gSupplied = {directDraw, primary, kHostCallerStorage};
  // Without kHostSurface, LockingMethodOf finds no method, and the pixels are used without a lock.
  if (!(hostSurfaceFlags & kSurfaceNeedsNoLock)) gSupplied.accessFlags |= kHostSurface;
  if (hostSurfaceFlags & kSurfaceNeedsNoWindowCheck) gSupplied.accessFlags |= kHostNoWindowCheck;
  // The verdict was on the former surface; another one may stay in place.
  gSurfaceMoves = false;
}

}  // namespace hvml::imaging

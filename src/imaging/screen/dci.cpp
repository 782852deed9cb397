// The screen as the primary surface of the display control interface.
#include "imaging/screen/direct_access.h"

#include <dciman.h>

namespace hvml::imaging {
namespace {

// Holds the library, the provider and the primary surface together. Connect() must have succeeded
// before access is begun or the surface described, as those go through pointers that it fills in.
class Connection : Pinned {
 public:
  ~Connection() {
    // The surface goes before the provider it came from. The library is a member and so outlives
    // this body, which still calls into it. After a partial Connect(), whatever was not obtained
    // is null and skipped.
    if (surface_) destroy_(surface_);
    if (provider_) closeProvider_(provider_);
  }

  bool Connect() {
    if (!FindEntries() || !(provider_ = openProvider_())) return false;
    // Any answer but DCI_OK counts as no surface, and the null keeps the destructor from
    // destroying one.
    if (createPrimary_(provider_, &surface_) != DCI_OK) surface_ = nullptr;
    return surface_ != nullptr;
  }

  /// A positive answer of the provider only tells that something has changed.
  bool BeginAccess() const { return beginAccess_(surface_, 0, 0, surface_->dwWidth, surface_->dwHeight) >= DCI_OK; }
  void EndAccess() const { endAccess_(surface_); }

  /// The address is known only during access.
  ScreenDescription Describe() const {
    const DCISURFACEINFO& about = *surface_;
    return {.baseAddress = reinterpret_cast<uint8_t*>(about.dwOffSurface),
            .rowBytes = about.lStride,
            .format = SurfaceFormatOf(about.dwBitCount, about.dwMask[0], about.dwMask[1], about.dwMask[2]),
            .flags = kHostDci | kHostSurface,
            .width = static_cast<int>(about.dwWidth),
            .height = static_cast<int>(about.dwHeight),
            .surface = surface_};
  }

 private:
  bool FindEntries() {
    // Stops at the first entry that is missing, so Connect() fails before it calls any of them.
    return FindEntry(library_, "DCIOpenProvider", openProvider_) &&
           FindEntry(library_, "DCICloseProvider", closeProvider_) &&
           FindEntry(library_, "DCICreatePrimary", createPrimary_) && FindEntry(library_, "DCIDestroy", destroy_) &&
           FindEntry(library_, "DCIBeginAccess", beginAccess_) && FindEntry(library_, "DCIEndAccess", endAccess_);
  }

  const OwnedLibrary library_{LoadLibraryA("dciman32.dll")};
  decltype(DCIOpenProvider)* openProvider_ = nullptr;
  decltype(DCICloseProvider)* closeProvider_ = nullptr;
  decltype(DCICreatePrimary)* createPrimary_ = nullptr;
  decltype(DCIDestroy)* destroy_ = nullptr;
  decltype(DCIBeginAccess)* beginAccess_ = nullptr;
  decltype(DCIEndAccess)* endAccess_ = nullptr;
  HDC provider_ = nullptr;
  DCISURFACEINFO* surface_ = nullptr;
};

// The one connection that the functions below share, null while closed.
Connection* gOpen = nullptr;

Result<ScreenDescription> Describe(Connection& connection) {
  if (!connection.Connect() || !connection.BeginAccess()) return Error::kNoScreenMethod;
  // Access lasts until the return, since HasSlowMemory() reads the screen itself. The description
  // is a copy and outlives it.
  const ScopeExit endAccess([&] { connection.EndAccess(); });
  ScreenDescription screen = connection.Describe();
  if (!IsDrawable(screen)) return Error::kNoScreenMethod;
  if (HasSlowMemory(screen)) screen.flags |= kHostDrawn;
  return screen;
}

// Clears the pointer before deleting, and does nothing when already closed.
void Close() { delete std::exchange(gOpen, nullptr); }

Result<ScreenDescription> Open() {
  // A second Open() fails and leaves the first connection alone.
  if (gOpen) return Error::kNoScreenMethod;
  gOpen = new Connection;
  Result<ScreenDescription> screen = Describe(*gOpen);
  if (!screen) Close();
  return screen;
}

// Needs an Open() that succeeded, as does EndAccess().
Error BeginAccess() { return gOpen->BeginAccess() ? Error::kNone : Error::kScreenUnavailable; }

Error EndAccess() {
  gOpen->EndAccess();
  return Error::kNone;
}

}  // namespace

constexpr DirectMethod kDci = {Open, BeginAccess, EndAccess, Close};

}  // namespace hvml::imaging

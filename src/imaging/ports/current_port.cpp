/*
 * Keeps one current port per thread in a thread-local slot, which the first SetCurrentPort
 * allocates. CurrentPort checks the stored word and answers null if it is no port, while
 * GetCurrentPort and ExchangeCurrentPort hand it out unchecked.
 */
#include "imaging/ports/current_port.h"

#include <windows.h>

#include "core/low_memory/low_memory.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

/// Holds the complement of the port's address, so that a thread starts with the all-ones word that stands for no port.
DWORD gPortSlot = TLS_OUT_OF_INDEXES;

template <typename To>
To* Complement(const void* address) {
  return reinterpret_cast<To*>(~reinterpret_cast<uintptr_t>(address));
}

DrawingPort* StoredPort() {
  return Complement<DrawingPort>(gPortSlot == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(gPortSlot));
}

}  // namespace

DrawingPort* CurrentPort() {
  DrawingPort* port = StoredPort();
  return IsPort(port) ? port : nullptr;
}

ColorDrawingPort* CurrentColorPort() {
  DrawingPort* port = CurrentPort();
  return port ? AsColorPort(port) : nullptr;
}

Error SetCurrentPort(DrawingPort* port) {
  OwnGlobals().penFraction = kHalfPixel;
  if (gPortSlot == TLS_OUT_OF_INDEXES) gPortSlot = TlsAlloc();
  // Null selects the default port. If no slot could be allocated, this call fails and the error is
  // reported.
  const bool stored = TlsSetValue(gPortSlot, Complement<void>(port ? port : gLowMemory.defaultPort));
  return stored ? Error::kNone : Report(Error::kOutOfMemory);
}

DrawingPort* GetCurrentPort(DrawingPort** port) {
  if (port) *port = StoredPort();
  return StoredPort();
}

DrawingPort* ExchangeCurrentPort(DrawingPort* port) {
  // May be the all-ones word of a thread without a port. Passing it back to SetCurrentPort
  // restores that state.
  DrawingPort* previous = StoredPort();
  SetCurrentPort(port);
  return previous;
}

bool PortIsOnScreen(const DrawingPort& port) {
  return ResolvePortBits(&port.bits)->baseAddress == gLowMemory.screenBaseAddress;
}

void ForgetCurrentPorts() {
  // The index is reset as well, so a later SetCurrentPort allocates a new slot.
  if (gPortSlot != TLS_OUT_OF_INDEXES) TlsFree(std::exchange(gPortSlot, TLS_OUT_OF_INDEXES));
}

}  // namespace hvml::imaging

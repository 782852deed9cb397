// What the library knows of itself.
#pragma once

#include <windows.h>

#include <cstdint>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace hvml::core {

/// The module that this code is linked into.
inline HMODULE GetModuleInstance() { return reinterpret_cast<HMODULE>(&__ImageBase); }

/// Whether the host asked, at the last start-up, that the screen be reached through GDI alone.
bool GdiOnlyScreenAccess();

}  // namespace hvml::core

// Which part of a Win32 window can be seen.
#pragma once

#include "core/windows/native_objects.h"

namespace hvml::windows {

/// In client coordinates; null on failure.
GdiObject<HRGN> NativeVisibleRegion(HWND native);

/// Makes `region` the same pixels, moved by `offset`. False, with the region unchanged, if they cannot be read.
bool CopyNativeRegion(HRGN native, Point offset, RegionHandle region);

}  // namespace hvml::windows

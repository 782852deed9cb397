// What the process holds of the system's resources, for tests that look for leaks.
//
// Wine answers GetProcessHandleCount, GetGuiResources and the private bytes of GetProcessMemoryInfo with 0, so each
// figure is counted here with calls that answer truly for one object at a time: a kernel handle is one that
// GetHandleInformation knows, a GDI object one that GetObjectType knows, and a USER object a window of this process or
// a menu. Wine numbers all three from the bottom of small tables and takes a handle without its generation in the upper
// bits, so probing every value up to the table's size finds each one that is open.
//
// The library's own small allocations come from the C runtime's heap, and the system's DLLs use the others. They are
// counted apart, since Wine's sound keeps a small record of every time a device is opened, and frees none of them.
#pragma once

#include <malloc.h>
#include <windows.h>

#include <cstdio>
#include <span>
#include <string>

namespace hvml {

struct ProcessUse {
  int64_t runtimeHeapBytes = 0;  ///< In use in the C runtime's heap.
  int64_t systemHeapBytes = 0;   ///< In use in all the other heaps of the process.
  int64_t committedBytes = 0;    ///< Private memory that is committed, heaps or not.
  int kernelHandles = 0;
  int gdiObjects = 0;
  int userObjects = 0;

  static ProcessUse Now() {
    const auto runtimeHeap = reinterpret_cast<HANDLE>(_get_heap_handle());
    const int64_t runtimeHeapBytes = HeapBytesInUse(runtimeHeap);
    return {.runtimeHeapBytes = runtimeHeapBytes,
            .systemHeapBytes = HeapBytesInUse() - runtimeHeapBytes,
            .committedBytes = CommittedBytes(),
            .kernelHandles = KernelHandles(),
            .gdiObjects = GdiObjects(),
            .userObjects = UserObjects()};
  }

  static int64_t HeapBytesInUse(HANDLE heap) {
    int64_t bytes = 0;
    if (!HeapLock(heap)) return 0;
    for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heap);
    return bytes;
  }

  static int64_t HeapBytesInUse() {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(std::size(heaps), heaps);
    int64_t bytes = 0;
    for (const HANDLE heap : std::span(heaps, std::min<DWORD>(count, std::size(heaps)))) bytes += HeapBytesInUse(heap);
    return bytes;
  }

  /// Every private region that is committed, found by walking the address space.
  static int64_t CommittedBytes() {
    int64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
      if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
      if (region.RegionSize == 0) break;
    }
    return bytes;
  }

  static int KernelHandles() {
    constexpr UINT_PTR kLast = 0x10000;
    int count = 0;
    for (UINT_PTR handle = 4; handle < kLast; handle += 4) {
      DWORD flags;
      count += GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != 0;
    }
    return count;
  }

  static int GdiObjects() {
    if (const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return reported;
    constexpr UINT_PTR kLast = 0x10000;
    int count = 0;
    for (UINT_PTR handle = 1; handle < kLast; ++handle) count += GetObjectType(reinterpret_cast<HGDIOBJ>(handle)) != 0;
    return count;
  }

  static int UserObjects() {
    if (const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) return reported;
    constexpr UINT_PTR kFirst = 0x20, kLast = 0x10000;
    const DWORD process = GetCurrentProcessId();
    int count = 0;
    for (UINT_PTR value = kFirst; value < kLast; value += 2) {
      const auto window = reinterpret_cast<HWND>(value);
      DWORD owner = 0;
      if (IsWindow(window) && GetWindowThreadProcessId(window, &owner) && owner == process) ++count;
      if (IsMenu(reinterpret_cast<HMENU>(value))) ++count;
    }
    return count;
  }
};

/// How much each figure may grow between two measures.
struct UseAllowance {
  int64_t runtimeHeapBytes;
  int64_t systemHeapBytes;
  int64_t committedBytes;
  int kernelHandles = 0;
  int gdiObjects = 0;
  int userObjects = 0;
};

/// What grew between two measures by more than its allowance, one figure a line; empty when nothing did.
inline std::string GrowthBeyond(const ProcessUse& before, const ProcessUse& after, const UseAllowance& allowance) {
  std::string report;
  const auto check = [&](const char* what, int64_t was, int64_t is, int64_t allowed) {
    if (is - was <= allowed) return;
    char line[160];
    std::snprintf(line, sizeof line, "%s grew by %lld, from %lld to %lld (%lld allowed)\n", what,
                  static_cast<long long>(is - was), static_cast<long long>(was), static_cast<long long>(is),
                  static_cast<long long>(allowed));
    report += line;
  };
  check("bytes in use in the runtime's heap", before.runtimeHeapBytes, after.runtimeHeapBytes,
        allowance.runtimeHeapBytes);
  check("bytes in use in the system's heaps", before.systemHeapBytes, after.systemHeapBytes, allowance.systemHeapBytes);
  check("committed bytes", before.committedBytes, after.committedBytes, allowance.committedBytes);
  check("kernel handles", before.kernelHandles, after.kernelHandles, allowance.kernelHandles);
  check("GDI objects", before.gdiObjects, after.gdiObjects, allowance.gdiObjects);
  check("USER objects", before.userObjects, after.userObjects, allowance.userObjects);
  return report;
}

inline void PrintUse(const char* when, const ProcessUse& use) {
  std::printf(
      "%s: %lld bytes in the runtime's heap and %lld in the system's, %lld committed, %d kernel handles, "
      "%d GDI objects, %d USER objects\n",
      when, static_cast<long long>(use.runtimeHeapBytes), static_cast<long long>(use.systemHeapBytes),
      static_cast<long long>(use.committedBytes), use.kernelHandles, use.gdiObjects, use.userObjects);
}

}  // namespace hvml

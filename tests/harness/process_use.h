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
//
// The library's handles and pointers lie in a heap of its own, which it guards with its own lock and not the heap's:
// HeapLock does not hold its threads off, and a walk of it while they allocate meets blocks in the middle of a change
// (Wine then answers busy entries of 0xFFFFFFF8 bytes, or ends the walk with ERROR_INVALID_PARAMETER, or faults). While
// the library runs, that heap is not walked; what the library holds is its own count, which it takes under its lock.
#pragma once

#include <malloc.h>
#include <windows.h>

#include <cstdio>
#include <span>
#include <string>

#include "hvml/memory.h"

namespace hvml {

struct ProcessUse {
  int64_t runtimeHeapBytes = 0;   ///< In use in the C runtime's heap.
  int64_t systemHeapBytes = 0;    ///< In use in all the other heaps of the process but the library's.
  int64_t libraryBudgetLeft = 0;  ///< What is left of the library's budget, by its own count; 0 while it is stopped.
  int64_t committedBytes = 0;     ///< Private memory that is committed, heaps or not.
  int kernelHandles = 0;
  int gdiObjects = 0;
  int userObjects = 0;
  /// Why the heaps could not be measured truly, or empty.
  std::string untrue;

  /// While the library is stopped, when every heap of the process can be walked.
  static ProcessUse Now() { return Measure(nullptr); }

  /// While the library runs, with the heap that LibraryHeap found when it started.
  static ProcessUse WhileRunning(HANDLE libraryHeap) {
    ProcessUse use = Measure(libraryHeap);
    use.libraryBudgetLeft = GetFreeBytes();
    return use;
  }

  /// The same, of the heaps alone, which is quick.
  static ProcessUse HeapsWhileRunning(HANDLE libraryHeap) {
    ProcessUse use;
    MeasureHeaps(libraryHeap, use);
    use.libraryBudgetLeft = GetFreeBytes();
    return use;
  }

  /// The library's heap, found by the region of a block that it hands out, since a heap's handle is the address of its
  /// first region. Asked right after the library starts, while its heap has only that one.
  static HANDLE LibraryHeap() {
    void* const probe = AllocatePointerBlock(1);
    MEMORY_BASIC_INFORMATION region;
    const bool found = probe && VirtualQuery(probe, &region, sizeof region) == sizeof region;
    ReleasePointer(probe);
    if (!found) return nullptr;
    for (const HANDLE heap : Heaps()) {
      if (heap == region.AllocationBase) return heap;
    }
    return nullptr;
  }

 private:
  struct Heaps {
    HANDLE list[256];
    DWORD count = std::min<DWORD>(GetProcessHeaps(std::size(list), list), std::size(list));
    const HANDLE* begin() const { return list; }
    const HANDLE* end() const { return list + count; }
  };

  static ProcessUse Measure(HANDLE libraryHeap) {
    ProcessUse use = {.committedBytes = CommittedBytes(),
                      .kernelHandles = KernelHandles(),
                      .gdiObjects = GdiObjects(),
                      .userObjects = UserObjects()};
    MeasureHeaps(libraryHeap, use);
    return use;
  }

  static void MeasureHeaps(HANDLE libraryHeap, ProcessUse& use) {
    const auto runtimeHeap = reinterpret_cast<HANDLE>(_get_heap_handle());
    for (const HANDLE heap : Heaps()) {
      if (heap == libraryHeap) continue;
      const int64_t bytes = HeapBytesInUse(heap, use.untrue);
      (heap == runtimeHeap ? use.runtimeHeapBytes : use.systemHeapBytes) += bytes;
    }
  }

  /// The bytes of the heap's busy blocks, from a walk that went from its start to its end under its lock, of blocks
  /// that lie in memory that is there. A walk that goes wrong is walked again, and said to be untrue if it never goes
  /// right.
  static int64_t HeapBytesInUse(HANDLE heap, std::string& untrue) {
    // A heap that a thread of Wine's changes without its lock goes wrong only while the change is half made, so each
    // walk that goes wrong leaves that thread a moment before the next; a busy machine needs more of them.
    constexpr int kWalks = 50;
    char why[160] = "";
    for (int walk = 0; walk < kWalks; ++walk) {
      if (walk > 0) Sleep(2);
      if (!HeapLock(heap)) {
        std::snprintf(why, sizeof why, "heap %p could not be locked\n", heap);
        continue;
      }
      int64_t bytes = 0;
      const PROCESS_HEAP_ENTRY* wrong = nullptr;
      PROCESS_HEAP_ENTRY entry = {};
      Region region;
      SetLastError(ERROR_SUCCESS);
      while (HeapWalk(heap, &entry)) {
        if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
        if (!region.Holds(entry.lpData, entry.cbData)) {
          wrong = &entry;
          break;
        }
        bytes += entry.cbData;
      }
      const DWORD ended = GetLastError();
      HeapUnlock(heap);
      if (!wrong && ended == ERROR_NO_MORE_ITEMS) return bytes;
      if (wrong) {
        std::snprintf(why, sizeof why, "heap %p answered a busy block of %lu bytes at %p, which is not in memory\n",
                      heap, wrong->cbData, wrong->lpData);
      } else {
        std::snprintf(why, sizeof why, "the walk of heap %p ended with error %lu\n", heap, ended);
      }
    }
    untrue += why;
    return 0;
  }

  /// The committed region that holds the last block asked about, so that a walk asks the system once a region.
  struct Region {
    const char* base = nullptr;
    const char* end = nullptr;

    bool Holds(const void* data, DWORD size) {
      const auto* start = static_cast<const char*>(data);
      if (start < base || start >= end) {
        MEMORY_BASIC_INFORMATION found;
        if (VirtualQuery(start, &found, sizeof found) != sizeof found || found.State != MEM_COMMIT) return false;
        base = static_cast<const char*>(found.BaseAddress);
        end = base + found.RegionSize;
      }
      return size <= static_cast<size_t>(end - start);
    }
  };

 public:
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
  int64_t libraryBytes = 0;
  int64_t committedBytes;
  int kernelHandles = 0;
  int gdiObjects = 0;
  int userObjects = 0;
};

/// What grew between two measures by more than its allowance, one figure a line; empty when nothing did.
inline std::string GrowthBeyond(const ProcessUse& before, const ProcessUse& after, const UseAllowance& allowance) {
  // A figure that could not be taken truly says so, instead of a growth that was never there.
  std::string report = before.untrue + after.untrue;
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
  // The budget is fixed for a life of the library, so what is left of it falls by what the library takes.
  check("bytes that the library holds", -before.libraryBudgetLeft, -after.libraryBudgetLeft, allowance.libraryBytes);
  check("committed bytes", before.committedBytes, after.committedBytes, allowance.committedBytes);
  check("kernel handles", before.kernelHandles, after.kernelHandles, allowance.kernelHandles);
  check("GDI objects", before.gdiObjects, after.gdiObjects, allowance.gdiObjects);
  check("USER objects", before.userObjects, after.userObjects, allowance.userObjects);
  return report;
}

inline void PrintUse(const char* when, const ProcessUse& use) {
  std::printf(
      "%s: %lld bytes in the runtime's heap and %lld in the system's, %lld left of the library's budget, %lld "
      "committed, %d kernel handles, %d GDI objects, %d USER objects\n",
      when, static_cast<long long>(use.runtimeHeapBytes), static_cast<long long>(use.systemHeapBytes),
      static_cast<long long>(use.libraryBudgetLeft), static_cast<long long>(use.committedBytes), use.kernelHandles,
      use.gdiObjects, use.userObjects);
}

}  // namespace hvml

// Counts the calls that the library makes to the system, by putting a counting routine in place of the system's in
// the library's import table. Only the library's own calls are counted, not the program's.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace hvml::bench {

/// Puts `replacement` in place of every import of `dll`'s `function` by `module`; the routine that was there, or null.
inline void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  const auto base = reinterpret_cast<const uint8_t*>(module);
  const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto& nt = *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos.e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  void* original = nullptr;
  for (auto imports = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       directory.VirtualAddress && imports->Name; ++imports) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + imports->Name), dll) != 0) continue;
    auto names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + imports->OriginalFirstThunk);
    auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<uint8_t*>(base) + imports->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto& byName = *reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName.Name), function) != 0) continue;
      DWORD protection;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
    }
  }
  return original;
}

/// Counts the library's calls of one system routine. `Tag` tells apart routines of the same type.
template <typename Tag, typename Function>
struct CountedImport;

template <typename Tag, typename Result, typename... Arguments>
struct CountedImport<Tag, Result(WINAPI*)(Arguments...)> {
  static inline Result(WINAPI* original)(Arguments...) = nullptr;
  static inline long calls = 0;

  static Result WINAPI Counted(Arguments... arguments) {
    ++calls;
    return original(arguments...);
  }

  /// False when the library does not import it.
  static bool Install(const char* dll, const char* function) {
    void* replaced = ReplaceImport(GetModuleHandleA("hvml.dll"), dll, function, reinterpret_cast<void*>(&Counted));
    if (replaced) original = reinterpret_cast<Result(WINAPI*)(Arguments...)>(replaced);
    return replaced != nullptr;
  }
};

/// The calls of the C library that the library makes through its own import table use the C calling convention.
template <typename Tag, typename Result, typename... Arguments>
struct CountedImport<Tag, Result (*)(Arguments...)> {
  static inline Result (*original)(Arguments...) = nullptr;
  static inline long calls = 0;

  static Result Counted(Arguments... arguments) {
    ++calls;
    return original(arguments...);
  }

  static bool Install(const char* dll, const char* function) {
    void* replaced = ReplaceImport(GetModuleHandleA("hvml.dll"), dll, function, reinterpret_cast<void*>(&Counted));
    if (replaced) original = reinterpret_cast<Result (*)(Arguments...)>(replaced);
    return replaced != nullptr;
  }
};

struct DeviceContexts {
  using Get = CountedImport<struct GetTag, HDC(WINAPI*)(HWND)>;
  using GetEx = CountedImport<struct GetExTag, HDC(WINAPI*)(HWND, HRGN, DWORD)>;
  using GetWindow = CountedImport<struct GetWindowTag, HDC(WINAPI*)(HWND)>;

  /// Counts from here on the device contexts that the library takes of windows and of the screen.
  DeviceContexts() {
    Get::Install("user32.dll", "GetDC");
    GetEx::Install("user32.dll", "GetDCEx");
    GetWindow::Install("user32.dll", "GetWindowDC");
  }
  static long Taken() { return Get::calls + GetEx::calls + GetWindow::calls; }
};

struct Allocations {
  using Malloc = CountedImport<struct MallocTag, void* (*)(size_t)>;
  using Calloc = CountedImport<struct CallocTag, void* (*)(size_t, size_t)>;
  using Realloc = CountedImport<struct ReallocTag, void* (*)(void*, size_t)>;
  using HeapAllocation = CountedImport<struct HeapAllocTag, LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T)>;
  using HeapReallocation = CountedImport<struct HeapReAllocTag, LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T)>;

  /// Counts from here on the library's allocations: of the C library, and of the heaps that hold its handles.
  Allocations() {
    Malloc::Install("msvcrt.dll", "malloc");
    Calloc::Install("msvcrt.dll", "calloc");
    Realloc::Install("msvcrt.dll", "realloc");
    HeapAllocation::Install("kernel32.dll", "HeapAlloc");
    HeapReallocation::Install("kernel32.dll", "HeapReAlloc");
  }
  static long Made() {
    return Malloc::calls + Calloc::calls + Realloc::calls + HeapAllocation::calls + HeapReallocation::calls;
  }
};

/// Counts the bytes that the library moves to and from files, on any of its threads, from when the first is made.
struct FileTraffic {
  using Read = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  using Write = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  static inline Read read = nullptr;
  static inline Write write = nullptr;
  static inline std::atomic<long> bytesRead = 0;
  static inline std::atomic<long> bytesWritten = 0;

  static BOOL WINAPI CountedRead(HANDLE file, LPVOID buffer, DWORD size, LPDWORD moved, LPOVERLAPPED overlapped) {
    DWORD count = 0;
    const BOOL succeeded = read(file, buffer, size, moved ? moved : &count, overlapped);
    bytesRead += moved ? *moved : count;
    return succeeded;
  }
  static BOOL WINAPI CountedWrite(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD moved, LPOVERLAPPED overlapped) {
    DWORD count = 0;
    const BOOL succeeded = write(file, bytes, size, moved ? moved : &count, overlapped);
    bytesWritten += moved ? *moved : count;
    return succeeded;
  }

  // Once only: a second replacement would find the counting routine in the slot, and have it call itself.
  FileTraffic() {
    if (read) return;
    read = reinterpret_cast<Read>(
        ReplaceImport(GetModuleHandleA("hvml.dll"), "kernel32.dll", "ReadFile", reinterpret_cast<void*>(&CountedRead)));
    write = reinterpret_cast<Write>(ReplaceImport(GetModuleHandleA("hvml.dll"), "kernel32.dll", "WriteFile",
                                                  reinterpret_cast<void*>(&CountedWrite)));
  }
  /// False unless the library imports both, so that all of its traffic is counted.
  static bool Counting() { return read && write; }
  static long Moved() { return bytesRead + bytesWritten; }
};

}  // namespace hvml::bench

// A host that has none of the project's headers: it knows the library's name, one export and some numbers.
#include <doctest/doctest.h>
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

const HMODULE kLibrary = LoadLibraryA("hvml.dll");

/// Deliberately leaves the stack aligned to no more than four bytes.
int32_t Send(uint32_t selector, uint32_t argument = 0) {
  FARPROC dispatcher = GetProcAddress(kLibrary, "theHVMLDispatcher");
  asm volatile("pushl %%edx; call *%%ecx; addl $4, %%esp"
               : "+a"(selector), "+d"(argument), "+c"(dispatcher)
               :
               : "memory", "cc");
  return static_cast<int32_t>(selector);
}

constexpr uint32_t kStart = 0x001D000B, kStop = 0x001D000C, kNewHandle = 0x00150008, kHandleSize = 0x00150034;
constexpr int32_t kUnimplemented = -4;

TEST_CASE("a host starts twice, stops twice and starts again by number") {
  for (int round = 0; round < 2; ++round) {
    CHECK(static_cast<int16_t>(Send(kStart)) == 0);
    CHECK(static_cast<int16_t>(Send(kStart)) == 0);
    CHECK(Send(kHandleSize, Send(kNewHandle, 77)) == 77);
    CHECK(Send(kStop) == 1);
    CHECK(Send(kStop) == 0);
  }
}

TEST_CASE("a selector without a routine answers -4") {
  const uint32_t unknown[] = {
      0x00000001, 0x00050001, 0x002C0001, 0x00FF0001,  // No such manager.
      0x000E0000, 0x000F0001, 0x00150016,              // An empty slot.
      0x000A0016, 0x00040027, 0x0002FFFF, 0x0003FF94,  // Just outside a table.
      0x01150008, 0x80150008,                          // High bits that only the media manager allows.
  };
  for (const uint32_t selector : unknown) {
    CAPTURE(selector);
    CHECK(Send(selector) == kUnimplemented);
  }
}

TEST_CASE("the library imports only Windows' own libraries") {
  const std::set<std::string> allowed = {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
                                         "shell32.dll",  "user32.dll",   "winmm.dll", "winspool.drv"};
  const auto* base = reinterpret_cast<const char*>(kLibrary);
  const auto* headers =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;

  for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports); library->Name; ++library) {
    std::string name = base + library->Name;
    CharLowerA(name.data());
    CAPTURE(name);
    CHECK(allowed.contains(name));
  }
}

}  // namespace

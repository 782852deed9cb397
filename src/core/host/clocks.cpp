#include "core/host/clocks.h"

#include <windows.h>

#include <mmsystem.h>
#include <bit>
#include <cstring>

#include "core/low_memory/low_memory.h"

namespace hvml::host {
namespace {

constexpr uint64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr DWORD kTickMilliseconds = 16;

uint64_t FileTimeOf(const SYSTEMTIME& time) {
  FILETIME converted = {};
  SystemTimeToFileTime(&time, &converted);
  return std::bit_cast<uint64_t>(converted);
}

}  // namespace

uint64_t MicrosecondsNow(uint64_t* microseconds) {
  const uint64_t now = uint64_t{timeGetTime()} * 1000;
  // A host's record need not be aligned for a 64-bit value.
  if (microseconds) std::memcpy(static_cast<void*>(microseconds), &now, sizeof now);
  return now;
}

uint32_t SecondsSince1904() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const uint64_t epoch = FileTimeOf({.wYear = 1904, .wMonth = 1, .wDay = 1});
  return static_cast<uint32_t>((FileTimeOf(now) - epoch) / kFileTimeUnitsPerSecond);
}

uint32_t TicksSince(uint32_t start) { return core::TicksBetween(start, core::UpdateTickCount()); }

uint32_t WaitTicks(int32_t ticks, uint32_t* finalTicks) {
  const uint32_t start = core::UpdateTickCount();
  while (int64_t{TicksSince(start)} < ticks) SleepEx(kTickMilliseconds, TRUE);
  const uint32_t end = core::UpdateTickCount();
  if (finalTicks) *finalTicks = end;
  return end;
}

}  // namespace hvml::host

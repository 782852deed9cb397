/*
 * Turns local seconds counted from 1904 into calendar fields, going through UTC so that
 * std::localtime can break them down.
 */
#include "hvml/dates.h"

#include <windows.h>

#include <ctime>
#include <utility>

#include "core/dispatch/serve.h"

namespace hvml {
namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kDaylightSavingSeconds = 3600;

int64_t LocalSeconds1904ToUtc(uint32_t seconds) {
  TIME_ZONE_INFORMATION zone{};
  const bool daylightSaving = GetTimeZoneInformation(&zone) == TIME_ZONE_ID_DAYLIGHT;
  // Times before 1970 become the start of 1970; taking the larger value first also keeps the
  // unsigned subtraction from wrapping.
  const int64_t local = std::max(seconds, kSecondsFrom1904To1970) - kSecondsFrom1904To1970;
  // Bias is in minutes: 300 adds 18000 seconds, less 3600 in daylight saving, which makes 14400.
  return local + zone.Bias * kSecondsPerMinute - (daylightSaving ? kDaylightSavingSeconds : 0);
}

void BreakDownSeconds(uint32_t seconds, DateTimeRecord* record) {
  const int64_t utc = LocalSeconds1904ToUtc(seconds);
  if (utc < 0 || !std::in_range<std::time_t>(utc)) return;
  const auto time = static_cast<std::time_t>(utc);
  const std::tm* local = std::localtime(&time);
  if (!local) return;

  // The year counts from 1900 and the month from 0, as in std::tm.
  record->year = local->tm_year;
  record->month = local->tm_mon;
  record->day = local->tm_mday;
  record->hour = local->tm_hour;
  record->minute = local->tm_min;
  record->second = local->tm_sec;
  record->dayOfWeek = local->tm_wday;
}

constexpr Row kRows[] = {Serve<SecondsToDateRecord, BreakDownSeconds>};

}  // namespace

extern constexpr SelectorGroup kDateSelectors = kRows;

}  // namespace hvml

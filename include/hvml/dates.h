// Calendar dates.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The library counts local seconds from the start of 1904; this many had passed at the start of 1970.
inline constexpr uint32_t kSecondsFrom1904To1970 = 2'082'844'800;

struct DateTimeRecord {
  int16_t year;   ///< Since 1900.
  int16_t month;  ///< 0 is January.
  int16_t day;    ///< From 1.
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t dayOfWeek;  ///< 0 is Sunday.

  friend constexpr bool operator==(const DateTimeRecord&, const DateTimeRecord&) = default;
};

/// The seconds are read as daylight-saving time if that is in force now. Times before 1970 count as its start, and
/// a time that the host cannot break down leaves the record unchanged.
inline constexpr Call<24, 13, void(uint32_t seconds, DateTimeRecord* record)> SecondsToDateRecord;
/// The local time.
inline constexpr Call<24, 8, void(uint32_t* seconds)> CurrentSecondsSince1904;

}  // namespace hvml

/*
 * Works on plain text, numbers and bytes, without shared state and without touching a file. The
 * date read from an alias record suits the test for candidates: in both, 0 stands for unknown, and
 * then no candidate is hidden.
 */
#include "media/locating/lost_file_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "support/byte_reader.h"

namespace hvml::media {
namespace {

constexpr uint32_t kSecondsPerDay = 86'400;
/// Time zones lie whole half hours apart.
constexpr uint32_t kTimeZoneStep = 1'800;

/// Where an alias record keeps its target's creation date: behind the fixed names and the target's file number.
constexpr size_t kCreationDateOffset = 118;

// The table lives in memory only, in the host's byte order.
constexpr size_t kTableHeaderBytes = 6;
constexpr size_t kTableEntryBytes = 10;

// Copied byte by byte, since a word in the table need not be aligned.
uint16_t HostWord(const uint8_t* bytes) {
  uint16_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

void ReplaceParamText(PString& text, std::string_view insertion, int which) {
  std::string result(text.View());
  if (which < 0) {
    result.insert(0, insertion);
  } else if (which == 0) {
    result.append(insertion);
  } else {
    // `which` is a character code: 48 looks for "^0", not for "^" and a number.
    const char marker[] = {'^', static_cast<char>(which)};
    const size_t at = result.find(std::string_view(marker, sizeof marker));
    if (at == result.npos) return;
    result.replace(at, sizeof marker, insertion);
  }
  text.Assign(result);
}

bool HidesLostFileCandidate(uint32_t candidate, uint32_t lost) {
  if (lost == 0) return false;
  const uint32_t apart = candidate > lost ? candidate - lost : lost - candidate;
  // Copies 3600 seconds apart stay, being two whole steps; 3700 leaves a remainder of 100 and is
  // hidden, and 90000 is more than a day.
  return apart > kSecondsPerDay || apart % kTimeZoneStep != 0;
}

uint32_t AliasTargetCreationDate(ByteView record) {
  ByteReader reader(record);
  reader.Skip(kCreationDateOffset);
  const uint32_t date = reader.U32();
  // A record shorter than 122 bytes fails the read and counts as having no date.
  return reader.Ok() ? date : 0;
}

PathParts SplitHostPath(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator == path.npos) return {path, {}};
  // The separator goes to neither part, and both parts are views into the caller's path. A file
  // right under the root gets an empty folder, as does a bare name.
  return {path.substr(separator + 1), path.substr(0, separator)};
}

size_t RemoveFileReferenceEntries(std::span<uint8_t> table, uint16_t key) {
  if (table.size() < kTableHeaderBytes) return table.size();
  const uint16_t count = HostWord(table.data());
  // A count of 3 needs 36 bytes; if the table is shorter, nothing is changed.
  if (table.size() < kTableHeaderBytes + size_t{count} * kTableEntryBytes) return table.size();

  uint8_t* const entries = table.data() + kTableHeaderBytes;
  uint8_t* kept = entries;
  for (uint8_t* entry = entries; entry != entries + size_t{count} * kTableEntryBytes; entry += kTableEntryBytes) {
    // Moves the entries that stay to the front in their old order. Removing key 7 from keys 7, 9,
    // 7 puts 9 in the first slot, sets the count to 1 and answers 16.
    if (HostWord(entry) != key) kept = std::copy_n(entry, kTableEntryBytes, kept);
  }
  const auto remaining = static_cast<uint16_t>((kept - entries) / kTableEntryBytes);
  std::memcpy(table.data(), &remaining, sizeof remaining);
  // The bytes behind this size are left as they were, so the caller has to shorten the table.
  return kTableHeaderBytes + size_t{remaining} * kTableEntryBytes;
}

}  // namespace hvml::media

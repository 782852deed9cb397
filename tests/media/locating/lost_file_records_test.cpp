/*
 * Checks the helpers behind the search for a lost file on plain values: text put into a prompt,
 * creation dates compared, a path split, a date read from a record and entries dropped from a
 * table. No window or file is needed; each case passes text, numbers or bytes in and compares what
 * comes out.
 */
#include "media/locating/lost_file_records.h"

#include <cstring>

#include "harness/test.h"

namespace hvml::media {
namespace {

TEST_CASE("parameter text goes in place of its marker, in front or behind, and stops at 255 characters") {
  // A character picks the marker, of which only the first is replaced; -1 puts the insertion in
  // front and 0 behind.
  const struct {
    std::string_view text, insertion;
    int which;
    std::string_view result;
  } cases[] = {
      {"Please locate the file “^0”. ", "clip.mov", '0', "Please locate the file “clip.mov”. "},
      {"^1 and ^0 and ^0", "x", '0', "^1 and x and ^0"},
      {"no marker", "x", '1', "no marker"},
      {"tail", "head ", -1, "head tail"},
      {"head", " tail", 0, "head tail"},
  };
  for (const auto& c : cases) {
    PString text = PString::From(c.text);
    ReplaceParamText(text, c.insertion, c.which);
    CHECK(text.View() == c.result);
  }

  PString text = PString::From("“^0”");
  const std::string longName(300, 'n');
  ReplaceParamText(text, longName, '0');
  CHECK(text.length == 255);
  CHECK(text.View() == ("“" + longName).substr(0, 255));
}

TEST_CASE("a candidate is shown when it was made within a day of the lost file, in whole half hours") {
  constexpr uint32_t kLost = 3'000'000'000;
  // Seconds between the two dates. 100 is no multiple of 1800 and is hidden; 88200 is 49 half
  // hours, but more than the 86400 of a day.
  const struct {
    int64_t apart;
    bool hidden;
  } cases[] = {{0, false},      {3'600, false}, {-3'600, false},   {100, true},
               {86'400, false}, {88'200, true}, {2 * 86'400, true}};
  for (const auto& [apart, hidden] : cases) {
    CAPTURE(apart);
    CHECK(HidesLostFileCandidate(static_cast<uint32_t>(kLost + apart), kLost) == hidden);
  }
  // A lost date of 0, which a record too short for a date also gives, hides nothing here, although
  // 123 is no whole half hour.
  CHECK_FALSE(HidesLostFileCandidate(123, 0));
}

TEST_CASE("a path falls into its name and its folder") {
  CHECK(SplitHostPath("C:\\movies\\clip.mov").name == "clip.mov");
  CHECK(SplitHostPath("C:\\movies\\clip.mov").folder == "C:\\movies");
  CHECK(SplitHostPath("clip.mov").name == "clip.mov");
  CHECK(SplitHostPath("clip.mov").folder.empty());
}

TEST_CASE("the creation date is read from its place in an alias record, and is 0 for a short one") {
  std::vector<uint8_t> record(160);
  const uint8_t date[] = {0xC0, 0x01, 0x02, 0x03};
  // The date is stored with its highest byte first, in bytes 118 to 121; a view of 120 bytes holds
  // just half of it.
  std::memcpy(record.data() + 118, date, sizeof date);
  CHECK(AliasTargetCreationDate(record) == 0xC0010203);
  CHECK(AliasTargetCreationDate(ByteView(record).first(120)) == 0);
}

// Builds a count of two bytes, four zero bytes and entries of ten: a key of two bytes, then eight
// bytes that repeat the entry's position from 1, so that a moved entry can be told.
std::vector<uint8_t> Table(std::initializer_list<uint16_t> keys) {
  std::vector<uint8_t> table(6 + keys.size() * 10);
  const uint16_t count = static_cast<uint16_t>(keys.size());
  std::memcpy(table.data(), &count, 2);
  uint8_t mark = 1;
  size_t at = 6;
  for (const uint16_t key : keys) {
    std::memcpy(&table[at], &key, 2);
    std::fill_n(&table[at + 2], 8, mark++);
    at += 10;
  }
  return table;
}

TEST_CASE("forgetting a key removes each of its entries and keeps the others in order") {
  std::vector<uint8_t> table = Table({7, 3, 7, 9});
  const size_t kept = RemoveFileReferenceEntries(table, 7);
  REQUIRE(kept == 26);
  table.resize(kept);
  std::vector<uint8_t> expected = Table({3, 9});
  // The kept entries were second and fourth, so their marks must be 2 and 4 where Table wrote 1
  // and 2.
  std::fill_n(&expected[8], 8, 2);
  std::fill_n(&expected[18], 8, 4);
  CHECK(table == expected);

  std::vector<uint8_t> damaged = Table({7, 7});
  // The count still promises two entries, which need 26 bytes. Such a table must come back
  // untouched, with its whole size as the answer.
  damaged.resize(20);
  CHECK(RemoveFileReferenceEntries(damaged, 7) == 20);
  CHECK(damaged == [] {
    std::vector<uint8_t> same = Table({7, 7});
    same.resize(20);
    return same;
  }());
}

}  // namespace
}  // namespace hvml::media

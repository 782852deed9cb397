/*
 * Builds atoms and stored records byte by byte, hands them to the parsers of the movie format, and
 * checks what is kept, what is cut off and what is refused. Joined, Words, Shorts and AtomOf put
 * the bytes together in file order. A broken part ends either the list that it stands in or the
 * whole parse, and most cases set two such inputs side by side. Alternative and Check feed the
 * choice among reference movies, with SixOnly as the machine that is asked.
 */
#include "harness/movie_bytes.h"
#include "harness/test.h"
#include "hvml/image_description.h"
#include "media/format/image_atoms.h"
#include "media/format/leaf_atoms.h"
#include "media/format/reference_movies.h"
#include "support/stored_records.h"

namespace hvml::media {
namespace {

// Ends a row of a region's scan data; standing where the next row would start, it ends the region.
constexpr int kEnd = 32767;

TEST_CASE("a region or colour table must fit its atom") {
  // The leading size counts itself and the rectangle, five shorts or 10 bytes, so the trailing 99
  // is dropped.
  CHECK(ParseRegion(Shorts({10, 0, 0, 4, 4, 99}))->size() == 10);
  CHECK(ParseRegion(Shorts({20, 0, 0, 4, 4, 0, 0, 4, kEnd, kEnd})));
  // In turn: a size below the 10 bytes of a bare region, a size of 12 with 10 bytes present, a
  // size of 18 that cuts off the final end mark, and scan data with no end mark.
  for (const Bytes& bad : {Shorts({8, 0, 0, 4}), Shorts({12, 0, 0, 4, 4}),
                           Shorts({18, 0, 0, 4, 4, 0, 0, 4, kEnd, kEnd}), Shorts({16, 0, 0, 4, 4, 0, 0, 4})}) {
    CHECK(ParseRegion(bad).error() == Error::kInvalidMovieData);
  }
  // The fourth short is the last entry's index, so 0 means one entry: 8 bytes of header and 8 of
  // entry make 16.
  CHECK(ParseColorTable(Shorts({0, 0, 0, 0, 1, 2, 3, 4, 99}))->size() == 16);
  // A header cut short, an index of 1 that promises two entries where one follows, and an index of
  // -2, which would make the count -1.
  for (const Bytes& bad : {Shorts({0, 0, 0}), Shorts({0, 0, 0, 1, 1, 2, 3, 4}), Shorts({0, 0, 0, -2})}) {
    CHECK(ParseColorTable(bad).error() == Error::kInvalidMovieData);
  }
}

TEST_CASE("a matte needs its whole description and data, in either format") {
  // Four wide, two high, 8 bits deep, with 3 bytes of data claimed; the cases below supply 3 bytes
  // or fewer.
  const Bytes description = DescriptionBytes("rle "_cc, ImageDescriptionFields(4, 2, 8, 3));
  const auto current = [](const Bytes& body) { return ParseMatteImage(ByteView(body), MovieFormat::kCurrent).error(); };
  const auto old = [](const Bytes& body) { return ParseMatteImage(ByteView(body), MovieFormat::kOld).error(); };
  CHECK(current(Joined({Words({0}), description, {1, 2, 3}})) == Error::kNone);
  CHECK(old(Joined({AtomOf("mtda", {{1, 2, 3}}), AtomOf("xtra", {}), AtomOf("mtid", {description})})) == Error::kNone);

  CHECK(Failed(current(Joined({Words({0}), description, {1, 2}}))));
  // The top byte of the first word is the version, so this is version 1.
  CHECK(Failed(current(Joined({Words({1 << 24}), description, {1, 2, 3}}))));
  // The 90 bytes that follow would fill up the short description if its own size were not checked.
  CHECK(Failed(current(Joined({Words({0}), DescriptionBytes("rle "_cc), Bytes(90)}))));
  CHECK(Failed(old(AtomOf("mtid", {description}))));
  // A child of size 0 is smaller than its own header and fails the matte, unlike one that is
  // merely too long.
  CHECK(Failed(old(Joined({AtomOf("mtda", {{1, 2, 3}}), AtomOf("mtid", {description}), Words({0, 0})}))));
  // A child that runs past the matte ends its children, and those before it stay read.
  CHECK(old(Joined({AtomOf("mtda", {{1, 2, 3}}), AtomOf("mtid", {description}), Words({9, "xtra"_cc})})) ==
        Error::kNone);
}

TEST_CASE("user data loses the old format's padding, and ends before a bad item") {
  const Bytes odd = AtomOf("odd ", {{1}}), even = AtomOf("even", {{2, 3}});
  const auto items = [](const Bytes& body, MovieFormat format) {
    const Buffer<uint8_t> parsed = *ParseUserData(ByteView(body), format);
    return Bytes(parsed.begin(), parsed.end());
  };
  // The odd item takes 9 bytes, so the old format puts a pad byte, 0xEE here, before the next one.
  CHECK(items(Joined({odd, {0xEE}, even, Words({0})}), MovieFormat::kOld) == Joined({odd, even}));
  CHECK(items(Joined({odd, even, Words({-8, 0, 0})}), MovieFormat::kCurrent) == Joined({odd, even}));
  // A size of 4 cannot hold the 8-byte header, and the good item behind it is not reached.
  CHECK(items(Joined({odd, Words({4}), even}), MovieFormat::kCurrent) == odd);
}

// The counter gives the reference of each call a different second word. The third word is the
// length of the reference's data, one byte here.
Bytes Alternative(int rate, const Bytes& checks = {}) {
  static int64_t number = 0;
  return AtomOf("rmda", {AtomOf("rdrf", {Words({0, ++number, 1}), {7}}), checks, AtomOf("rmdr", {Words({0, rate})})});
}

// Type 0 asks for at least `value`; type 1 asks that the answer masked with `mask` equal `value`.
// With an answer of 6, a mask of 3 leaves 2.
Bytes Check(FourCc feature, int value, int mask, int type) {
  return AtomOf("rmvc", {Words({0, feature, value, mask}), Shorts({type})});
}

std::optional<uint32_t> SixOnly(FourCc feature) { return feature == "six "_cc ? std::optional(6u) : std::nullopt; }

TEST_CASE("the usable alternative that suits the connection is chosen") {
  const Bytes passes = Joined({Check("six "_cc, 6, 0, 0), Check("six "_cc, 2, 3, 1)});
  // Against a speed of 2800, the highest rate that does not exceed it wins, and a tie goes to the
  // later one. If all are faster, the slowest wins, so 5000 beats 9000; a rate of 0 loses to both.
  // An unknown feature, a failed check or an unknown check type rules an alternative out, yet the
  // first is still the answer when none is usable.
  const struct {
    std::vector<Bytes> alternatives;
    int chosen;
  } cases[] = {
      {{Alternative(9000, Check("none"_cc, 0, 0, 0))}, 0},
      {{Alternative(1000), Alternative(2800, passes), Alternative(5000)}, 1},
      {{Alternative(9000), Alternative(5000), Alternative(0)}, 1},
      {{Alternative(0), Alternative(0)}, 0},
      {{Alternative(1000), Alternative(1000)}, 1},
      {{Alternative(1000), Alternative(500), Alternative(2000, Check("six "_cc, 7, 0, 0))}, 0},
      {{Alternative(1, Check("six "_cc, 1, 3, 1)), Alternative(9000), Alternative(2, Check("six "_cc, 0, 0, 2))}, 1},
  };
  for (const auto& test : cases) {
    CAPTURE(&test - cases);
    Bytes body;
    for (const Bytes& alternative : test.alternatives) Extend(body, alternative);
    const Buffer<MovieAlternative> parsed = *ParseAlternatives(ByteView(body), SixOnly);
    // The choice refers to an element of `parsed`, so subtracting the addresses gives its index.
    CHECK(&ChooseAlternative(parsed, [] { return 2800; }) - parsed.data() == test.chosen);
  }

  // The reference claims 2 bytes of data and has one.
  const Bytes overlong = AtomOf("rmda", {AtomOf("rdrf", {Words({0, 1, 2}), {7}})});
  CHECK(ParseAlternatives(ByteView(overlong), SixOnly).error() == Error::kInvalidMovieData);
  // An alternative that runs past the list ends it, and those before it stay read.
  const Bytes cut = Joined({Alternative(1000), Words({20, "rmda"_cc})});
  CHECK(ParseAlternatives(ByteView(cut), SixOnly)->size() == 1);
  // A child that runs past its alternative ends that one, and the list goes on at the child's header: here it is no
  // alternative, and it covers the one after it.
  const Bytes covered = Alternative(2000);
  const Bytes reference = AtomOf("rdrf", {Words({0, 1, 1}), {7}});
  // The first alternative is 37 bytes and ends after the header of its rmdr child. That child
  // claims 53 bytes, its header and the 45 of `covered`, so the list resumes at byte 29 and ends
  // exactly at 82.
  const Bytes spilling =
      Joined({AtomOf("rmda", {reference, Words({static_cast<int>(8 + covered.size()), "rmdr"_cc})}), covered});
  const Buffer<MovieAlternative> read = *ParseAlternatives(ByteView(spilling), SixOnly);
  REQUIRE(read.size() == 1);
  CHECK(read[0].dataRate == 0);
  // One whose reference is the child that runs past it has none, which it must have.
  const Bytes unreferenced =
      Joined({AtomOf("rmda", {Words({static_cast<int>(8 + covered.size()), "rdrf"_cc})}), covered});
  CHECK(ParseAlternatives(ByteView(unreferenced), SixOnly).error() == Error::kInvalidMovieData);
}

TEST_CASE("stored records are converted whole, and never beyond their block") {
  Bytes stored =
      DescriptionBytes("rle "_cc, Joined({ImageDescriptionFields(320, 240, 8, 5), Words({9}),
                                          Shorts({0, 1, 0, 1, 2, 3, 1, 4, 5, 0x0102}), Words({8, 0x41424344})}));
  stored[84] = stored[85] = 0;  // The table follows.
  Bytes bytes = stored;
  SwapImageDescriptionToHost(bytes);
  ImageDescription header;
  std::memcpy(&header, bytes.data(), sizeof header);
  CHECK((header.codecType == "rle "_cc && header.height == 240 && header.dataSize == 5 && header.depth == 8));
  // The table's last short, 0x0102, is turned to 2, 1, while the extension behind the table keeps
  // its stored order.
  CHECK(Bytes(bytes.end() - 10, bytes.end()) == Joined({{2, 1}, Words({8, 0x41424344})}));
  SwapImageDescriptionToFile(bytes);
  CHECK(bytes == stored);

  // The size claims 0x7000 bytes but the span holds 5: two whole shorts are swapped, and the odd
  // fifth byte and the one outside stay.
  Bytes region = Shorts({0x7000, 1, 2});
  SwapRegionToHost(ByteSpan(region).first(5));
  CHECK(region == Bytes{0, 0x70, 1, 0, 0, 2});
}

}  // namespace
}  // namespace hvml::media

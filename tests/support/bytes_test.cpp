/*
 * Checks the helpers that read and write bytes, bits and buffers, with the stress on their limits.
 * One record serves as input to the reader and as the expected output of the writer, so both must
 * agree on the same layout. Readers and writers remember a failure, which lets their callers test
 * Ok() once after a series of calls.
 */
#include "harness/test.h"
#include "support/bit_rows.h"
#include "support/byte_reader.h"
#include "support/byte_writer.h"
#include "support/checked.h"
#include "support/result.h"

namespace hvml {
namespace {

const Bytes kRecord = {'m', 'o', 'o', 'v', 0xFF, 0xFE, 0x01, 0x02, 0x03, 0, 1, 0, 2, 0, 3, 0, 4, 2, 'h', 'i'};

TEST_CASE("fields are read most significant byte first") {
  ByteReader reader(kRecord);
  CHECK(reader.FourCc() == "moov"_cc);
  CHECK(reader.I16() == -2);
  CHECK(reader.U24() == 0x010203);
  CHECK(reader.Rect() == Rect{1, 2, 3, 4});
  CHECK(reader.PString() == "hi");
  CHECK((reader.Ok() && reader.AtEnd()));
}

TEST_CASE("an overrun yields zeros and sticks") {
  ByteReader reader(kRecord);
  CHECK(reader.Holds(5, 4));
  // Four times this count wraps to 4 in 64 bits, so a plain multiplication would find that it
  // fits.
  CHECK_FALSE(reader.Holds(0x4000000000000001, 4));

  ByteReader slice = reader.Slice(3);
  CHECK(slice.U32() == 0);
  // Three bytes were left for this read, but the failed U32 has already spoiled the slice. The
  // reader it came from is unaffected.
  CHECK(slice.U8() == 0);
  CHECK_FALSE(slice.Ok());
  CHECK(reader.Ok());

  // The first slice took 3 of the 20 bytes, so 17 remain.
  CHECK_FALSE(reader.Slice(18).Ok());
  // Seeking does not clear the failure: the next read gives 0 and not "m".
  reader.Seek(0);
  CHECK(reader.U8() == 0);
  CHECK_FALSE(reader.Ok());
}

TEST_CASE("a word of one-bit pixels is clear outside its row, and reads no byte past it") {
  // Twelve pixels; the last byte's low four bits lie beyond the row.
  const Bytes row = {0xA5, 0xFF};
  struct Case {
    int column;
    uint32_t word;
  };
  // A negative column puts clear pixels before the row: at -4 the word starts with four zeros, and
  // at -31 the first pixel lands in the lowest bit.
  for (const auto [column, word] : {Case{0, 0xA5F00000}, Case{4, 0x5F000000}, Case{-4, 0x0A5F0000},
                                    Case{11, 0x80000000}, Case{12, 0}, Case{-32, 0}, Case{-31, 0x1}}) {
    CAPTURE(column);
    CHECK(LoadBitWord(row.data(), 12, column) == word);
  }
}

TEST_CASE("a writer grows, or stops for good where its room ends") {
  ByteWriter growing;
  growing.U32(0);
  growing.I16(-2);
  growing.U24(0x010203);
  growing.Rect({1, 2, 3, 4});
  growing.PString("hi");
  // The zeros written first keep the place for the type, which is filled in last.
  growing.Patch<FourCc>(0, "moov"_cc);
  CHECK(Bytes(growing.Written().begin(), growing.Written().end()) == kRecord);

  uint8_t room[3] = {};
  ByteWriter bounded(room);
  bounded.U16(0x0102);
  bounded.U16(0x0304);
  // One byte of room is left, but the writer stopped at the U16 before it, which wrote no part of
  // itself.
  bounded.U8(5);
  CHECK_FALSE(bounded.Ok());
  CHECK(Bytes(room, room + 3) == Bytes{1, 2, 0});
}

TEST_CASE("a buffer splices, and refuses an impossible size without changing") {
  Buffer<uint8_t> buffer;
  REQUIRE(buffer.Assign(Bytes{1, 2, 3, 4}));
  // Two bytes give way to three, leaving 1, 7, 8, 9, 4. The size refused below would be 0 if cut
  // to 32 bits.
  REQUIRE(buffer.Replace(1, 2, Bytes{7, 8, 9}));
  buffer.Erase(0);
  REQUIRE(buffer.Resize(5));
  CHECK_FALSE(buffer.Resize(uint64_t{1} << 32));
  CHECK(Bytes(buffer.begin(), buffer.end()) == Bytes{7, 8, 9, 4, 0});
}

Result<int32_t> Area(int32_t width, int32_t height) {
  if (const auto area = CheckedMultiply<int32_t>(width, height)) return *area;
  return Error::kBadParameter;
}

// TRY returns from Volume on an error, so the outer Area does not run without a valid product. For
// 0x10000 the inner one already reaches 2^32.
Result<int32_t> Volume(int32_t side) { return Area(TRY(Area(side, side)), side); }

TEST_CASE("an overflow is passed up as an error") {
  CHECK(*Volume(10) == 1000);
  CHECK(Volume(0x10000).error() == Error::kBadParameter);
}

}  // namespace
}  // namespace hvml

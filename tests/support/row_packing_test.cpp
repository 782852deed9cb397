/*
 * Checks the packing of rows into packets. A first byte n below 0x80 is followed by n + 1 plain
 * bytes; a higher one, read as signed, by one byte to repeat 1 - n times.
 */
#include "support/row_packing.h"

#include "harness/test.h"

namespace hvml {
namespace {

Bytes Packed(const Bytes& row) {
  ByteWriter packed;
  PackRow(row, packed);
  return {packed.Written().begin(), packed.Written().end()};
}

TEST_CASE("runs of three or more are packed, and no packet passes 128 bytes") {
  CHECK(Packed({7, 7, 7, 8}) == Bytes{0xFE, 7, 0, 8});
  CHECK(Packed({7, 7}) == Bytes{1, 7, 7});
  CHECK(Packed({1, 2, 2, 3, 3, 3}) == Bytes{2, 1, 2, 2, 0xFE, 3});
  // 0x81 is -127 and stands for 128 copies; the two left over are too few for a run.
  CHECK(Packed(Bytes(130, 7)) == Bytes{0x81, 7, 1, 7, 7});

  Bytes noise(129);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = i;
  const Bytes packed = Packed(noise);
  // 129 bytes without a run need two packets, so 131 bytes.
  REQUIRE(packed.size() == MaxPackedRowSize(noise.size()));
  CHECK(packed[0] == 127);
  CHECK(packed[129] == 0);
}

TEST_CASE("unpacking fills exactly the row") {
  // 0x80 counts as 129 copies here.
  const Bytes data = {0x80, 7, 2, 1, 2, 3};
  ByteReader packed(data);
  Bytes expected(129, 7);
  SUBCASE("stopping inside a packet") {
    Bytes row(130);
    UnpackRow(packed, row);
    expected.push_back(1);
    CHECK(row == expected);
    CHECK(packed.Position() == 4);
  }
  SUBCASE("with zeros when the data run out") {
    // The fill of 0xFF shows that the two missing bytes are written as zeros.
    Bytes row(134, 0xFF);
    UnpackRow(packed, row);
    expected.insert(expected.end(), {1, 2, 3, 0, 0});
    CHECK(row == expected);
    CHECK_FALSE(packed.Ok());
  }
}

}  // namespace
}  // namespace hvml

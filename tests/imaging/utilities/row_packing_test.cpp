/*
 * Checks a round trip through the row packing calls and the conversion of hexadecimal text, mainly
 * by how far each call moves or returns its pointers.
 */
#include "hvml/row_packing.h"

#include "harness/host.h"
#include "hvml/imaging.h"
#include "hvml/low_memory.h"

namespace hvml {

TEST_CASE_FIXTURE(Started, "the packing calls move both pointers and clear the imaging error") {
  const Bytes row = {7, 7, 7, 7, 8};
  Bytes packed(6), unpacked(5);
  const uint8_t* source = row.data();
  uint8_t* destination = packed.data();
  // A stale error is planted so that the check after packing proves the call clears it.
  SetImagingErrorGlobal(Error::kFailed);
  PackRowBytes(&source, &destination, 5);
  CHECK(GetImagingError() == Error::kNone);
  CHECK((source == row.data() + 5 && destination == packed.data() + 4));

  source = packed.data();
  destination = unpacked.data();
  UnpackRowBytes(&source, &destination, 5);
  CHECK((source == packed.data() + 4 && destination == unpacked.data() + 5));
  CHECK(unpacked == row);
}

TEST_CASE_FIXTURE(Started, "hexadecimal text gives a byte for each whole pair") {
  const PString text = PString::From("1aF0C");
  Bytes bytes(3);
  // The odd last digit C has no partner and is dropped, so the third byte stays 0.
  CHECK(HexTextToBytes(bytes.data(), &text) == bytes.data() + 2);
  CHECK(bytes == Bytes{0x1A, 0xF0, 0});
}

}  // namespace hvml

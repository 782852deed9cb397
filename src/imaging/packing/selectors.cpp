/*
 * Serves the calls that pack rows, unpack rows and turn hex text into bytes.
 */
#include "hvml/row_packing.h"
#include "imaging/serve.h"
#include "support/row_packing.h"

namespace hvml {
namespace {

// Both pointers move past what was read and written, so calls can be chained row by row. A
// negative count is an empty row.
void Pack(const uint8_t** source, uint8_t** destination, int16_t count) {
  const ByteView row(*source, std::max<int>(count, 0));
  // The destination needs room for the worst case, as packing can lengthen a row.
  ByteWriter packed({*destination, MaxPackedRowSize(row.size())});
  PackRow(row, packed);
  *source += row.size();
  *destination += packed.Size();
}

void Unpack(const uint8_t** source, uint8_t** destination, int16_t count) {
  const ByteSpan row(*destination, std::max<int>(count, 0));
  // The caller vouches for the source. At worst each byte of the row has a packet to itself.
  ByteReader packed({*source, 2 * row.size()});
  UnpackRow(packed, row);
  *source += packed.Position();
  *destination += row.size();
}

// Letters of either case work: 'A' is 0x41, plus 9 is 0x4A, which leaves 10.
int DigitValue(int8_t digit) { return (digit > '9' ? digit + 9 : digit) & 0xF; }

uint8_t* ConvertHexText(uint8_t* destination, const PString* text) {
  // An odd last digit is dropped: "1F3" writes just 0x1F.
  for (std::string_view digits = text->View(); digits.size() >= 2; digits.remove_prefix(2)) {
    *destination++ = DigitValue(digits[0]) << 4 | DigitValue(digits[1]);
  }
  return destination;
}

constexpr Row kRows[] = {
    imaging::ServeImaging<PackRowBytes, Pack>,
    imaging::ServeImaging<UnpackRowBytes, Unpack>,
    imaging::ServeImaging<HexTextToBytes, ConvertHexText>,
};

}  // namespace

extern constexpr SelectorGroup kRowPackingSelectors = kRows;

}  // namespace hvml

/*
 * Feeds hand-written opcode bytes to PictureParser and checks the steps returned, the rows
 * unpacked and the bytes consumed. Parsed owns the bytes and the read position; its stream fetches
 * through Get, and the parser reads from that stream. Steps come in the order of the bytes, and an
 * image's rows or an extension's data are read between one step and the next. The tests compare
 * the final position with the length to show that nothing was left over.
 */
#include "imaging/pictures/parser.h"

#include <random>

#include "imaging/pictures/picture_bytes.h"

namespace hvml::imaging {
namespace {

/// A parser over the opcodes of a picture.
struct Parsed {
  explicit Parsed(Bytes opcodes) : bytes(std::move(opcodes)) {}
  explicit Parsed(const std::string& hex) : Parsed(Hex(hex)) {}

  // Copies from position without moving it, as the stream does that. A request past the end copies
  // nothing and gives kEndOfFile.
  static Error Get(void* context, ByteSpan wanted) {
    const Parsed& self = *static_cast<Parsed*>(context);
    if (self.position + wanted.size() > self.bytes.size()) return Error::kEndOfFile;
    std::copy_n(self.bytes.begin() + self.position, wanted.size(), wanted.begin());
    return Error::kNone;
  }

  /// The next step that is one, which must be of this type.
  template <typename Step>
  Step Next() {
    for (;;) {
      const Result<PictureStep> next = parser.Next();
      REQUIRE(next);
      if (std::holds_alternative<step::Nothing>(*next)) continue;
      REQUIRE(std::holds_alternative<Step>(*next));
      return std::get<Step>(*next);
    }
  }

  // The receiver accepts each step, so an error can only come from reading or parsing.
  Error Outcome() {
    return FeedPicture(parser, [](const auto&) { return Error::kNone; });
  }

  Bytes bytes;
  int32_t position = 0;
  // Holds the address of this object, so a Parsed must stay where it was built.
  PictureStream stream{Get, this, position};
  PictureParser parser{stream};
};

std::string Repeated(const std::string& text, int times) {
  std::string all;
  while (times-- > 0) all += text;
  return all;
}

const std::string kRectsAndMode = " 0000 0000 0001 0004 0000 0000 0001 0004 0000 ";

TEST_CASE("opcodes that draw nothing are stepped over exactly") {
  // The filler FF is also the end opcode, so a length wrong by one byte would not lead to comment
  // 1234. 0x0103 and 0x8000 stand for 259 and 32768 bytes: lengths beyond one byte, and beyond a
  // signed word, must count in full.
  const std::string cases[] = {"17",
                               "24 0002 FFFF",
                               "2D 0008 FFFFFFFF FFFFFFFF",
                               "2E 0001 FF",
                               "2C 0002 FFFF",
                               "2C 0103" + Repeated("FF", 259),
                               "35 FFFF FFFF FFFF FFFF",
                               "65 FFFF FFFF FFFF FFFF FFFF FFFF",
                               "6D FFFF FFFF",
                               "75 000B FFFF FFFF FFFF FFFF FF",
                               "78 88 B0 CF",
                               "92 0001 FF",
                               "A1 0001 8000" + Repeated("FF", 0x8000),
                               "D0 0001 FF",
                               "E0 00000003 FFFFFF"};
  for (const std::string& skipped : cases) {
    CAPTURE(skipped.substr(0, 20));
    CHECK(Parsed(skipped + "A0 1234").Next<step::Comment>().kind == 0x1234);
  }
}

TEST_CASE("version 2 aligns its opcodes, and the number of an extension tells its length") {
  // An odd number of data bytes is followed by a pad byte, as after 07. Extension 0201 has 2 * 2 =
  // 4 bytes of data, 7F00 has 0x7F * 2 = 254, 8050 has none, and 9000 carries a four-byte length.
  Parsed picture("0011 02FF 0004 07 00 0201 FFFFFFFF 8050 9000 00000001 FF 00 7F00" + Repeated("FF", 254) + "00FF");
  CHECK(picture.Next<step::SetNumber>().value == 7);
  for (const uint16_t opcode : {0x0201, 0x8050, 0x9000, 0x7F00}) {
    const auto extension = picture.Next<step::Extension>();
    CHECK(extension.opcode == opcode);
    CHECK(extension.version == 0x02FF);
    // Next leaves an extension's data unread, so it has to be skipped before the next step is
    // asked for.
    SkipExtensionData(picture.stream, opcode);
  }
  picture.Next<step::End>();
  CHECK(picture.position == std::ssize(picture.bytes));
}

TEST_CASE("short forms go on from the last line, text and rectangle") {
  // FE 03 goes from row 10, column 20 by -2 across and 3 down, to {13, 18}; 01 FF then goes 1
  // across and 1 up.
  Parsed picture("22 000A 0014 FE 03  23 01 FF  28 0005 0006 01 41  2B FF 02 02 4243  31 0001 0002 0003 0004  5B");
  CHECK(picture.Next<step::DrawLine>().to == Point{13, 18});
  const auto line = picture.Next<step::DrawLine>();
  CHECK(line.from == Point{13, 18});
  CHECK(line.to == Point{12, 19});

  picture.Next<step::DrawCharacters>();
  const auto text = picture.Next<step::DrawCharacters>();
  // Text offsets are unsigned, unlike those of lines: FF adds 255 to column 6, and 02 adds 2 to
  // row 5.
  CHECK(text.location == Point{7, 261});
  CHECK(AsText(text.text) == "BC");

  picture.Next<step::DrawInRect>();
  const auto oval = picture.Next<step::DrawInRect>();
  CHECK(oval.kind == kOpOval);
  CHECK(oval.verb == DrawingVerb::kInvert);
  CHECK(oval.rect == Rect{1, 2, 3, 4});
}

TEST_CASE("rows are unpacked by the header's rules, or skipped by them") {
  const std::string wide = "8010 0000 0000 0001 0004";
  // A count byte n of 128 or more repeats the next unit 257 - n times, so FE gives 3 and 80 gives
  // 129; a smaller one is followed by n + 1 literal units. The unit is a byte, or a word for pack
  // type 3. Rows under 8 bytes are stored plain. The packed length takes one byte for rows of 250
  // bytes and two for 251. A run is cut at the row's end, so 81 BB gives 121 bytes and not 128,
  // and what the data does not fill becomes zero.
  const struct {
    std::string header;
    std::string stored;
    std::string row;
  } cases[] = {
      {"0006 0000 0000 0001 0030", "010203040506", "010203040506"},
      {"0008 0000 0000 0001 0040", "06 FEAA 02010203", "AAAAAA 010203 0000"},
      {"00FA 0000 0000 0001 0040", "04 80AA 81BB", Repeated("AA", 129) + Repeated("BB", 121)},
      {"00FB 0000 0000 0001 0040", "0002 FFAA", "AAAA" + Repeated("00", 249)},
      {MapHeader(wide, "0000", "0010 0020 0003 0008"), "02 F1AA", Repeated("AA", 16)},
      {MapHeader(wide, "0001", "0010 0020 0003 0008"), Repeated("01020304", 4), Repeated("01020304", 4)},
      {MapHeader(wide, "0002", "0010 0020 0003 0008"), Repeated("010203", 4), Repeated("00010203", 4)},
      {MapHeader(wide, "0003", "0010 0010 0003 0005"), "08 FB1234 01 5678 9ABC", Repeated("1234", 6) + "56789ABC"},
      {MapHeader(wide, "0004", "0010 0020 0003 0008"), "06 FD01 FD02 FD03", Repeated("00010203", 4)},
      {MapHeader(wide, "0004", "0010 0020 0004 0008"), "08 FD01 FD02 FD03 FD04", Repeated("01020304", 4)},
      {MapHeader(wide, "0009", "0010 0020 0003 0008"), "03 FFFFFF", Repeated("00", 16)},
  };
  for (const auto& [header, stored, row] : cases) {
    CAPTURE(header);
    // The first copy is unpacked and the second left unread, so the end is reached only if
    // skipping arrives at the same length.
    Parsed picture(Repeated("98" + header + kRectsAndMode + stored, 2) + "FF");
    // Filled with EE so that a byte ReadRows fails to write shows up.
    Bytes unpacked(picture.Next<step::DrawImage>().image.RowBytes(), 0xEE);
    CHECK(picture.parser.ReadRows(unpacked) == Error::kNone);
    CHECK(unpacked == Hex(row));
    picture.Next<step::DrawImage>();
    picture.Next<step::End>();
    CHECK(picture.position == std::ssize(picture.bytes));
  }
}

TEST_CASE("a packed row unpacks to what it was, whatever its form and length") {
  // The seed is fixed and the C++ standard defines this generator's sequence, so a failure can be
  // repeated.
  std::minstd_rand random(1);
  for (const int16_t packType : {kPackByteRuns, kPackWithoutPadByte, kPackWordRuns, kPackPlanes}) {
    // 248 and 252 lie on either side of the point where the packed length grows from one byte to
    // two.
    for (const size_t rowBytes : {8, 248, 252, 2400}) {
      for (const unsigned variety : {1, 2, 256}) {
        const RowLayout layout = {packType, rowBytes, 3};
        Bytes row(rowBytes);
        // The first byte of each pixel stays zero because a form without the pad byte cannot bring
        // it back. Variety 1 makes the row one long run, and 256 leaves few repeats.
        for (size_t i = 0; i < rowBytes; ++i) row[i] = i % 4 == 0 ? 0 : random() / 7 % variety;

        RowPacker packer;
        const ByteView packed = packer.Pack(layout, row);
        Parsed stored(Bytes(packed.begin(), packed.end()));
        Bytes unpacked(rowBytes);
        packer.Read(stored.stream, layout, unpacked);
        CHECK(unpacked == row);
        CHECK(stored.position == std::ssize(stored.bytes));
      }
    }
  }
}

TEST_CASE("an image's header is made safe") {
  // Two row bytes at 8 bits hold two pixels, so the right edge 0x63 is drawn in to 5 + 2 = 7. The
  // last index 0x12B announces 300 colours: 256 are kept, but all 300 must be consumed to find the
  // rectangles behind them.
  Parsed picture(
      "98 8002 0000 0005 0001 0063 0002 0000 00000000 00480000 00480000 0000 0008 0001 0008 42475241"
      "11111111 22222222 00000400 0000 012B" +
      Repeated("0001 0002 0003 0004", 300) + kRectsAndMode + "0102 FF");
  const PictureImage image = picture.Next<step::DrawImage>().image;
  CHECK(image.map.bounds == Rect{0, 5, 1, 7});
  CHECK(image.map.version == kPixelsPlain);
  CHECK(image.map.pixelFormat == PixelFormat::kIndexed8);
  CHECK((!image.map.colorTable && !image.map.extension));
  CHECK(image.colors.size() == 256);
  CHECK(image.colorHeader->lastIndex == 255);
  picture.Next<step::End>();
}

TEST_CASE("records that make no sense are refused") {
  const std::string bounds = " 0000 0000 0009 0009 ";
  const std::string refused[] = {
      "71 0008 0000 0000 0000",
      "81 0012" + bounds + "0001 0002 0003 7FFF",
      "81 0012" + bounds + "0001 0002 7FFF 7FFF",
      "81 0014" + bounds + "0001 0003 0002 7FFF 7FFF",
      "01 0014" + bounds + "0002 7FFF 0001 7FFF 7FFF",
      "90 0002 0005 0000 0001 0004",
      "98" + MapHeader("C010" + bounds, "0001", "0010 0020 0003 0008"),
      "98" + MapHeader("8010" + bounds, "0001", "0010 0028 0003 0008"),
      "98" + MapHeader("8010" + bounds, "0004", "0010 0020 0005 0008"),
      "98" + MapHeader("8010" + bounds, "0000", "0000 0008 0001 0008") + "00000000 0000 FFFE",
  };
  // The 400 filler bytes rule out a shortage of data, so the refusal must come from the record's
  // own values.
  for (const std::string& record : refused) {
    CAPTURE(record);
    CHECK(Parsed(record + Repeated("FF", 400)).Outcome() == Error::kBadParameter);
  }
  // 27 bytes: 10 for size and bounds, 14 for rows and 3 left over. Neither the empty span from
  // 0x50 to 0x50 nor the leftover is refused.
  CHECK(Parsed("81 001B" + bounds + "0001 0050 0050 7FFF 0001 7FFF 7FFF 1234 56 FF").Outcome() == Error::kNone);
  CHECK(Parsed("E0 FFFFFFFF FF").Outcome() == Error::kEndOfFile);
}

}  // namespace
}  // namespace hvml::imaging

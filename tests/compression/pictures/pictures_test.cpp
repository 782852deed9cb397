// Compressed images drawn into ports, recorded in pictures and played from them.
#include "hvml/pictures.h"

#include <functional>
#include <optional>

#include "compression/manager/stand_in_codec.h"
#include "compression/pictures/paper.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "harness/unreadable.h"
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/component_table.h"
#include "hvml/components.h"
#include "hvml/geometry.h"
#include "hvml/image_compression.h"
#include "hvml/low_memory.h"
#include "hvml/matrix.h"
#include "hvml/picture_compression.h"
#include "hvml/sequences.h"
#include "hvml/shapes.h"
#include "hvml/transcoders.h"

namespace hvml {
namespace {

// The members are built in the order they are declared, so the pixels, the cleared description and
// the data buffer all exist before the constructor paints and compresses. Building the pixels also
// makes them the current port, so a test that wants the image elsewhere makes its own Paper after
// the sample.
struct Sample {
  explicit Sample(FourCc codecType = "rle "_cc) {
    pixels.Paint(ColorAt);
    // A codec of indexed colours takes its pixels in the standard 256 colours.
    const int16_t depth = codecType == "smc "_cc ? 8 : 0;
    // The whole of kBox is compressed without loss, so a drawing at the same size can be compared
    // with the painted pixels colour for colour. A failure here ends the test case, as nothing
    // after it would mean anything.
    REQUIRE(CompressImageDataFull(pixels.port->pixelMap, &kBox, depth, kQualityLossless, codecType, kFirstCodec,
                                  nullptr, 0, 0, nullptr, nullptr, description, data.data()) == Error::kNone);
  }
  ~Sample() { ReleaseHandle(description); }

  // The mapping from kBox to the target rectangle becomes a matrix, so kDoubleBox gives a scale of
  // two both ways. The image lands in the current port, although the pixel map passed is that of
  // the sample's own pixels: the tests read the result from the Paper they made last.
  Error Draw(const Rect& to, RegionHandle mask = nullptr, PixelMapHandle matte = nullptr) const {
    TransformMatrix3x3 matrix;
    ResetAndMapRect(&matrix, &kBox, &to);
    return DecompressImageDataFull(data.data(), description, pixels.port->pixelMap, &kBox, &matrix, kModeCopy, mask,
                                   matte, nullptr, kQualityNormal, kFirstCodec, 0, nullptr, nullptr);
  }

  Paper pixels;
  ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  // The largest result is not asked for first. At 32 bits a pixel kBox takes 16 * 12 * 4 = 768
  // bytes, so 8192 leave ample room for any of the codecs used here.
  std::vector<uint8_t> data = std::vector<uint8_t>(8192);
};

TEST_CASE_FIXTURE(Started, "a compressed image draws its pixels, directly and from a picture") {
  for (const FourCc codecType : {kRawCodecType, "rle "_cc}) {
    const Sample sample(codecType);
    Paper direct;
    CHECK(sample.Draw(kBox) == Error::kNone);
    CHECK(direct.Colors() == sample.pixels.Colors());
    // While this records, the image must not reach the port: Recorded checks that a pixel of its
    // paper keeps the paper's colour. The colours compared here therefore come from the playing
    // alone.
    CHECK(Played(Recorded([&] { CHECK(sample.Draw(kBox) == Error::kNone); })) == sample.pixels.Colors());
  }
}

TEST_CASE_FIXTURE(Started, "a plain image played from a picture at any scale draws as it does directly") {
  // Played, the image is drawn a few rows at a time for its progress; directly, in one go.
  const Sample sample(kRawCodecType);
  // These are one and a half times, a half and three quarters of kBox, and then 11 by 8, which
  // scales by 11/16 across and 8/12 down. Where a scale is not whole, a piece of a few rows has to
  // pick the same source rows as the drawing in one go, or seams show up as differing colours.
  for (const Rect& box : {RectOfSize(24, 18), RectOfSize(8, 6), RectOfSize(12, 9), RectOfSize(11, 8)}) {
    CAPTURE(box);
    Paper direct(box);
    REQUIRE(sample.Draw(box) == Error::kNone);
    const PictureHandle picture = Recorded([&] { CHECK(sample.Draw(kBox) == Error::kNone); });
    CHECK(Played(picture, box) == direct.Colors());
    ReleaseHandle(picture);
  }
}

struct WithFiles : TempFolder, Started {};

TEST_CASE_FIXTURE(WithFiles, "a picture keeps the mask and the matte of an image with each codec, and scales them") {
  TestWorld matte(PixelFormat::kArgb, kBox);
  // Zero is black and lets the image through, while kRgbBits is white and holds it back. Columns 0
  // to 7 therefore show the image and columns 8 to 15 leave the paper.
  matte.Paint([](int h, int) { return h < 8 ? 0 : kRgbBits; });
  const TestRegion mask{RectOf(0, 0, 4, 16), RectOf(4, 0, 8, 4)};
  // This is the other mask with each coordinate doubled. The direct drawing is made at twice the
  // size with it, whereas the picture records the small mask and has to scale it when it is played
  // into kDoubleBox.
  const TestRegion doubleMask{RectOf(0, 0, 8, 32), RectOf(8, 0, 16, 8)};

  for (const FourCc codecType : {kRawCodecType, "rle "_cc, "smc "_cc, "cvid"_cc, "yuv2"_cc}) {
    CAPTURE(codecType);
    const Sample sample(codecType);
    Paper direct(kDoubleBox);
    REQUIRE(sample.Draw(kDoubleBox, doubleMask, matte.port->pixelMap) == Error::kNone);
    // These three points tell the matte and the mask apart. Halved, (24, 4) is (12, 2), inside the
    // mask but under the white of the matte; (12, 12) is (6, 6), under the black but outside the
    // mask, which has only columns 0 to 3 in rows 4 to 7; (4, 4) is (2, 2), which both let
    // through.
    CHECK(direct.Rgb(24, 4) == kPaperColor);
    CHECK(direct.Rgb(12, 12) == kPaperColor);
    CHECK(direct.Rgb(4, 4) != kPaperColor);

    const PictureHandle picture =
        Recorded([&] { CHECK(sample.Draw(kBox, mask, matte.port->pixelMap) == Error::kNone); });
    CHECK(Played(picture, kDoubleBox) == direct.Colors());

    const TempFile file = File("picture");
    // A picture file has 512 bytes in front of the picture itself, so they are put there before
    // the same bytes that were played from memory.
    file.Write(std::string(512, 0) + std::string(TextOf(picture)));
    FileRefNum fork;
    REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
    Paper fromFile(kDoubleBox);
    CHECK(DrawPictureFromFile(fork, &kDoubleBox, nullptr) == Error::kNone);
    CHECK(fromFile.Colors() == direct.Colors());
    CloseForkByRefNum(fork);
    ReleaseHandle(picture);
  }
}

TEST_CASE_FIXTURE(Started, "each row of a matte masks its own row of the image, on every road and compressed or not") {
  // Which of the 12 rows are black in the matte, and so show the image.
  const std::string kShownRows[] = {"000000000001", "111111111110", "111111000000"};
  const Sample sample;
  for (const std::string& shown : kShownRows) {
    TestWorld plain(PixelFormat::kArgb, kBox);
    // The character at index v decides the whole row v. With "000000000001" the last row alone is
    // black, so a matte read one row too high or too low shows up at once.
    plain.Paint([&](int, int v) { return shown[v] == '1' ? 0 : kRgbBits; });
    const ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
    std::vector<uint8_t> data(8192);
    REQUIRE(CompressImageDataFull(plain.port->pixelMap, &kBox, 0, kQualityLossless, "rle "_cc, kFirstCodec, nullptr, 0,
                                  0, nullptr, nullptr, description, data.data()) == Error::kNone);
    const PixelMapHandle compressed = AllocateClearedHandle(sizeof(PixelMapRecord)).As<PixelMapRecord>();
    // The record refers to the description and the data instead of holding copies, so both have to
    // outlive every drawing that uses it as a matte. That is why the releases come after the loop
    // over the mattes.
    REQUIRE(WriteCompressedPixMapInfo(*compressed, description, data.data(), 0, nullptr, nullptr) == Error::kNone);

    for (const PixelMapHandle matte : {plain.port->pixelMap, compressed}) {
      const auto sequence = [&] {
        SequenceId id = nullptr;
        REQUIRE(OpenDecompressionSequence(&id, sample.description, AsColorPort(GetCurrentPort(nullptr)), nullptr,
                                          nullptr, nullptr, kModeCopy, nullptr, 0, kQualityNormal,
                                          Component::kNone) == Error::kNone);
        // A sequence takes the matte without complaint even when it is compressed. The refusal
        // comes with the frame, so the error handed back is that of DecompressNextFrame.
        CHECK(SetSequenceMatte(id, matte, nullptr) == Error::kNone);
        uint16_t outFlags = 0;
        const Error error = DecompressNextFrame(id, sample.data.data(), 0, &outFlags, nullptr);
        CloseSequence(id);
        return error;
      };
      const auto bottleneck = [&] {
        return DrawCompressedPixelsEntry(&sample.pixels.Map(), &kBox, nullptr, kModeCopy, nullptr, *matte, nullptr, 0);
      };
      // Three ways to the same result: a single decompression, a sequence of one frame, and the
      // entry for compressed pixels, which is given plain ones here. Each runs with the plain
      // matte and with the compressed one.
      const std::pair<std::string, std::function<Error()>> roads[] = {
          {"one image", [&] { return sample.Draw(kBox, nullptr, matte); }},
          {"sequence", sequence},
          {"bottleneck", bottleneck},
      };
      for (const auto& [road, draw] : roads) {
        CAPTURE(shown);
        CAPTURE(road);
        CAPTURE(matte == compressed);
        Paper paper;
        // Only a drawing of compressed pixels decompresses a matte.
        if (road == "sequence" && matte == compressed) {
          // Besides the error, the paper must be untouched: a frame whose matte cannot be used is
          // not drawn without it.
          CHECK(draw() == Error::kBadParameter);
          CHECK(paper.Colors() == std::vector<uint32_t>(kBox.Width() * kBox.Height(), kPaperColor));
          continue;
        }
        REQUIRE(draw() == Error::kNone);
        std::string rows;
        for (int v = 0; v < kBox.bottom; ++v) {
          // Both flags start true and are cleared by the first pixel that disagrees. They cannot
          // both survive a row, because ColorAt always ends in 0x40 and the paper's colour in
          // 0x80. A row that mixes the two gives '?', which matches no expected string.
          bool isImage = true, isPaper = true;
          for (int h = 0; h < kBox.right; ++h) {
            isImage &= paper.Rgb(h, v) == ColorAt(h, v);
            isPaper &= paper.Rgb(h, v) == kPaperColor;
          }
          rows += isImage ? '1' : isPaper ? '0' : '?';
        }
        CHECK(rows == shown);
      }
    }
    ReleaseHandle(compressed);
    ReleaseHandle(description);
  }
}

// The cause of the refusal is the turn together with the matte. The test before draws with mattes
// and no turn, and the one after draws with the same turn and no matte, and both succeed.
TEST_CASE_FIXTURE(Started, "an image turned a quarter with a matte is refused on every road, at any scale") {
  const Sample sample;
  const std::vector<uint32_t> untouched(kBox.Width() * kBox.Height(), kPaperColor);
  // The matte is tried at several depths, in colour and in grey, so that the refusal does not hang
  // on how its pixels are stored.
  for (const PixelFormat format :
       {PixelFormat::kIndexed1, PixelFormat::kIndexed8, PixelFormat::kB555, PixelFormat::kArgb, PixelFormat::kGray8}) {
    // Black on the left, which lets the image through, and white on the right.
    TestWorld matte(format, kBox);
    matte.PaintColors([](int h, int) { return h < 8 ? kBlackRgb : kWhiteRgb; });
    for (const Fixed scale : {kFixedOne, 2 * kFixedOne}) {
      CAPTURE(format);
      CAPTURE(scale);
      TransformMatrix3x3 matrix;
      ResetToIdentity(&matrix);
      ComposeRotation(&matrix, 90 * kFixedOne, 6 * kFixedOne, 6 * kFixedOne);
      ComposeScaling(&matrix, scale, scale, 0, 0);
      const auto sequence = [&] {
        SequenceId id = nullptr;
        REQUIRE(OpenDecompressionSequence(&id, sample.description, AsColorPort(GetCurrentPort(nullptr)), nullptr,
                                          nullptr, &matrix, kModeCopy, nullptr, 0, kQualityNormal,
                                          Component::kNone) == Error::kNone);
        CHECK(SetSequenceMatte(id, matte.port->pixelMap, nullptr) == Error::kNone);
        uint16_t outFlags = 0;
        const Error error = DecompressNextFrame(id, sample.data.data(), 0, &outFlags, nullptr);
        CloseSequence(id);
        return error;
      };
      // This stands for the sample's compressed data as a pixel map, so the entry for compressed
      // pixels is tried both with pixels that need a codec and with plain ones.
      PixelMapRecord compressed;
      REQUIRE(WriteCompressedPixMapInfo(&compressed, sample.description, sample.data.data(), 0, nullptr, nullptr) ==
              Error::kNone);
      const std::pair<std::string, std::function<Error()>> roads[] = {
          {"one image",
           [&] {
             return DecompressImageDataFull(sample.data.data(), sample.description, sample.pixels.port->pixelMap, &kBox,
                                            &matrix, kModeCopy, nullptr, matte.port->pixelMap, nullptr, kQualityNormal,
                                            kFirstCodec, 0, nullptr, nullptr);
           }},
          {"sequence", sequence},
          {"bottleneck, plain",
           [&] {
             return DrawCompressedPixelsEntry(&sample.pixels.Map(), &kBox, &matrix, kModeCopy, nullptr, &matte.Map(),
                                              nullptr, 0);
           }},
          {"bottleneck, compressed",
           [&] {
             return DrawCompressedPixelsEntry(&compressed, &kBox, &matrix, kModeCopy, nullptr, &matte.Map(), nullptr,
                                              0);
           }},
      };
      for (const auto& [road, draw] : roads) {
        CAPTURE(road);
        Paper paper;
        CHECK(draw() == Error::kNoCodec);
        // The refusal has to come before the first pixel is written. A drawing that started and
        // then gave up would answer the same error but leave marks on the paper.
        CHECK(paper.Colors() == untouched);
      }
    }
  }
}

TEST_CASE_FIXTURE(Started, "plain pixels turn with their matrix, directly and from a picture") {
  const Sample sample;
  TransformMatrix3x3 matrix;
  ResetToIdentity(&matrix);
  // A quarter turn about (6, 6) sends source column h to row h. ColorAt puts h * 16 in the red
  // byte, so row 3 has to show red 0x30 and row 7 red 0x70. The green part is at most 11 * 0x1400
  // = 0xDC00 and never carries into the red, so the source row does not disturb the comparison.
  ComposeRotation(&matrix, 90 * kFixedOne, 6 * kFixedOne, 6 * kFixedOne);
  const auto draw = [&] {
    CHECK(DrawCompressedPixelsEntry(&sample.pixels.Map(), &kBox, &matrix, kModeCopy, nullptr, nullptr, nullptr, 0) ==
          Error::kNone);
  };

  Paper direct;
  draw();
  // Red tells the source column, and the columns have become rows.
  for (const int v : {3, 7}) CHECK((direct.Rgb(9, v) >> 16) == (ColorAt(v, 0) >> 16));
  CHECK(Played(Recorded(draw)) == direct.Colors());
}

TEST_CASE_FIXTURE(Started, "a classic port gets the image in one bit") {
  const Sample sample;
  // Twelve rows of four bytes give 32 pixels a row, twice the width of kBox, so the row bytes have
  // to be used to find each row.
  uint8_t bits[12][4] = {};
  DrawingPort port;
  OpenDrawingPort(&port);
  const BitMapRecord map = {bits[0], sizeof bits[0], kBox};
  SetPortBitMap(&map);

  CHECK(sample.Draw(kBox) == Error::kNone);
  // The top bit of a row's first byte is its leftmost pixel, and a set bit is black. ColorAt(0, 0)
  // is 0x000040, nearly black, so that bit is set. The last row from column 8 to 15 is bright, up
  // to 0xF0DC40, so its byte cannot be all ones.
  CHECK((bits[0][0] & 0x80) != 0);
  CHECK(bits[11][1] != 0xFF);
  // Another port is made current before the classic one is closed, so that the current port is not
  // left pointing at one that is gone.
  SetCurrentWorld(sample.pixels.port, nullptr);
  CloseDrawingPort(&port);
}

TEST_CASE_FIXTURE(Started, "a picture without its codec, or cut short anywhere, answers an error") {
  const Sample sample;
  const PictureHandle picture = Recorded([&] { sample.Draw(kBox); });
  Paper paper;

  // Spoiling one letter of the codec's type, as the image description stores it, makes a type that
  // no codec serves and leaves every size in the picture intact. The player can therefore read the
  // whole record and fails only when it looks for the codec.
  Handle(picture).Data()[TextOf(picture).find("rle ")] = '?';
  PlayPicture(picture, &kBox);
  CHECK(GetImagingError() == Error::kNoCodec);

  // The same handle shrinks by 7 bytes a turn, so the cuts fall at changing places within the
  // fields. The loop stops above 10 bytes, which are the size word and the frame. The type is
  // still spoiled, yet the answer is now -50: running out of bytes is found before a codec is
  // looked for.
  for (int32_t size = HandleLogicalSize(picture) - 1; size > 10; size -= 7) {
    ResizeHandle(picture, size);
    PlayPicture(picture, &kBox);
    CHECK(GetImagingError() == Error::kBadParameter);
  }
}

/// The bytes of a picture that records the sample drawn, and where its compressed image's record starts.
std::pair<std::string, size_t> RecordedImage(const Sample& sample) {
  const PictureHandle recorded = Recorded([&] { sample.Draw(kBox); });
  std::string bytes(TextOf(recorded));
  ReleaseHandle(recorded);
  const size_t record = bytes.find("\x82\x00");
  REQUIRE(record != std::string::npos);
  return {std::move(bytes), record};
}

TEST_CASE_FIXTURE(Started, "a compressed image whose data take no bytes answers -50 and reaches no codec") {
  for (const FourCc codecType : {"rle "_cc, "raw "_cc}) {
    CAPTURE(codecType >> 24);
    const Sample sample(codecType);
    const auto [original, record] = RecordedImage(sample);
    // The record's fixed fields, no matte and no mask, then the description and its data, which are cut out.
    const uint32_t length = LoadBig<uint32_t>(original.data() + record + 2);
    // The record is a word of opcode, a long of length and then that many bytes, so it ends at
    // record + 6 + length. The fixed fields run from 6 to 74, which makes 68 bytes, and the
    // description follows them at once when there is no mask.
    const size_t description = record + 74, after = record + 6 + length;
    const uint32_t descriptionSize = LoadBig<uint32_t>(original.data() + description);
    // With a mask, its region would stand between the fixed fields and the description, and the
    // offsets used here would point into it.
    REQUIRE(LoadBig<uint32_t>(original.data() + record + 70) == 0);

    // Everything up to the end of the description is joined to everything behind the record, so
    // the data vanish and the opcodes that followed stay.
    std::string bytes = original.substr(0, description + descriptionSize) + original.substr(after);
    // The length has to match what is left, or the record would swallow the next opcodes and the
    // error would have another cause. A description of 86 bytes, for example, gives 68 + 86 = 154.
    // The description's own data size, 44 bytes into it, is set to zero to agree.
    StoreBig<uint32_t>(bytes.data() + record + 2, 68 + descriptionSize);
    StoreBig<uint32_t>(bytes.data() + description + 44, 0);
    const PictureHandle picture = PictureFromBytes(std::move(bytes));
    const Paper paper;
    PlayPicture(picture, &kBox);
    CHECK(GetImagingError() == Error::kBadParameter);
    CHECK(paper.Colors() == std::vector<uint32_t>(kBox.Width() * kBox.Height(), kPaperColor));
    ReleaseHandle(picture);
  }
}

TEST_CASE_FIXTURE(Started, "a compressed image whose sizes do not hold together answers -50") {
  using namespace std::string_view_literals;
  const Sample sample;
  const auto [original, record] = RecordedImage(sample);
  const uint32_t length = LoadBig<uint32_t>(original.data() + record + 2);
  const size_t after = record + 6 + length;

  // Unlike PictureFromBytes, this leaves the size word as it was recorded, even where the replaced
  // bytes change the real count. Each string is played exactly as the damage left it.
  const auto play = [](const std::string& bytes) {
    const PictureHandle picture = AllocateHandle(bytes.size()).As<PictureRecord>();
    std::memcpy(*picture, bytes.data(), bytes.size());
    Paper paper;
    PlayPicture(picture, &kBox);
    ReleaseHandle(picture);
    return GetImagingError();
  };

  // Offsets from the record's opcode. The version is a word and the others are longs. The data
  // size has no name of its own: it lies 44 bytes into the description, which starts at its size
  // field.
  enum Field : size_t { kLength = 2, kVersion = 6, kMatteSize = 44, kMaskSize = 70, kDescriptionSize = 74 };
  const struct {
    std::string_view what;
    size_t offset;
    uint32_t value;
    Error answer;
  } fields[] = {
      {"short record", kLength, 10, Error::kBadParameter},
      {"negative matte", kMatteSize, 0xFFFFFFF0, Error::kBadParameter},
      {"matte past the record", kMatteSize, length, Error::kBadParameter},
      {"mask below a region", kMaskSize, 4, Error::kBadParameter},
      {"short description", kDescriptionSize, 40, Error::kBadParameter},
      {"description past the record", kDescriptionSize, 0x7FFFFFFF, Error::kBadParameter},
      {"data past the record are cut", kDescriptionSize + 44, 0x7FFFFFFF, Error::kNone},
      {"a later version is skipped", kVersion, 0x00010000, Error::kNone},
  };
  // Each turn damages one field of a fresh copy. A length of 10 cannot hold the 68 bytes of fixed
  // fields, 0xFFFFFFF0 is -16 as a signed number, a matte as long as the whole record leaves no
  // room for those fields, and a region takes at least 10 bytes, so a mask of 4 is none. Two cases
  // are no errors: data that claim too much are cut to the record, and a later version is passed
  // over.
  for (const auto& each : fields) {
    CAPTURE(each.what);
    std::string damaged = original;
    if (each.offset == kVersion) {
      // The version takes two bytes, so it gets the upper half of the value, 1. Storing all four
      // bytes would also change the field behind it.
      StoreBig<uint16_t>(damaged.data() + record + each.offset, each.value >> 16);
    } else {
      StoreBig<uint32_t>(damaged.data() + record + each.offset, each.value);
    }
    CHECK(play(damaged) == each.answer);
  }

  // In place of the opcode that follows the record, fallbacks for players without the codec, which this one skips.
  const struct {
    std::string_view what;
    std::string_view opcode;
    Error answer;
  } fallbacks[] = {
      {"words and a count of bytes to skip", "\x00\x07\x00\x00\x00\x02\xAB\xCD"sv, Error::kNone},
      {"a negative count", "\x00\x07\x00\x00\xFF\xF0"sv, Error::kBadParameter},
      {"an image",
       "\x00\x98\x00\x02"
       "\0\0\0\0\0\x02\0\x10"
       "\0\0\0\0\0\x02\0\x10"
       "\0\0\0\0\0\x02\0\x10"
       "\0\0"
       "\xAA\xAA\x55\x55"sv,
       Error::kNone},
      {"an image without rows",
       "\x00\x98\x00\x02"
       "\0\0\0\0\0\0\0\x10"
       "\0\0\0\0\0\0\0\x10"
       "\0\0\0\0\0\0\0\x10"
       "\0\0"sv,
       Error::kNone},
      {"an image whose rows are too short for it",
       "\x00\x98\x00\x01"
       "\0\0\0\0\0\x02\0\x10"
       "\0\0\0\0\0\x02\0\x10"
       "\0\0\0\0\0\x02\0\x10"
       "\0\0"
       "\xAA\x55"sv,
       Error::kBadParameter},
  };
  // Opcode 7 carries a word and then a count of bytes: 2 skips the two that follow, and 0xFFF0 is
  // -16. The images are bit maps 16 pixels wide whose rows, under 8 bytes, are stored unpacked.
  // Two row bytes hold 16 pixels and two rows take 4 bytes, a height of zero takes none, and one
  // row byte holds only 8 of the 16 pixels and is refused.
  for (const auto& each : fallbacks) {
    CAPTURE(each.what);
    std::string damaged = original;
    // The two bytes of the opcode give way to the fallback, which may be longer, and the rest of
    // the picture moves along behind it.
    damaged.replace(after, 2, each.opcode);
    CHECK(play(damaged) == each.answer);
  }
}

/// The standard colours in reverse, which neither an image without a table nor one with a default table shows.
ColorTableHandle ReversedColors(uint16_t firstValue = 0) {
  // Two separate tables are needed, one to read and one to write. Reversing a single one in place
  // would spoil its second half: entry 0 takes the colour of entry 255 first, and entry 255 would
  // then only get its own colour back.
  const ColorTableHandle standard = GetColorTableById(8);
  ColorTableHandle reversed = GetColorTableById(8);
  for (int index = 0; index < 256; ++index) (*reversed)->Entries()[index].rgb = (*standard)->Entries()[255 - index].rgb;
  (*reversed)->Entries()[0].value = firstValue;
  FreeColorTableHandle(standard);
  return reversed;
}

/// An indexed image of kBox in 8 bits, its rows stored as literal runs, with the reversed colours.
Bytes ReversedImageOpcode(uint32_t storedTableWord, uint16_t firstValue, int (*paint)(int, int)) {
  // The colours are copied out so that the table can be freed before the opcode is built. The mark
  // in the first entry is not part of them; it goes to the opcode separately.
  RgbColor colors[256];
  const ColorTableHandle reversed = ReversedColors();
  for (int index = 0; index < 256; ++index) colors[index] = (*reversed)->Entries()[index].rgb;
  FreeColorTableHandle(reversed);
  // A seed from another machine, which the player replaces.
  return IndexedImageOpcode(storedTableWord, 300, colors, firstValue, paint);
}

TEST_CASE_FIXTURE(Started,
                  "a placed image's colour table without a stored handle and marked in its first entry is none") {
  // The colour indices are spread over the table so that a wrong table shows in many pixels.
  const auto paint = [](int h, int v) { return (h * 13 + v * 29) & 0xFF; };
  // The image drawn directly: with its table, whose first entry's value may change, or with no table at all.
  const auto drawn = [&](std::optional<uint16_t> firstValue) {
    const ColorTableHandle colors = ReversedColors(firstValue.value_or(0));
    TestWorld pixels(PixelFormat::kIndexed8, kBox, colors);
    FreeColorTableHandle(colors);
    pixels.Paint(paint);
    Paper paper;
    // A copy of the pixel map, so that taking its table away does not touch the one that the test
    // world owns.
    PixelMapRecord image = pixels.Map();
    if (!firstValue) image.colorTable = nullptr;
    CHECK(DrawCompressedPixelsEntry(&image, &kBox, nullptr, kModeCopy, nullptr, nullptr, nullptr, 0) == Error::kNone);
    return paper.Colors();
  };
  const std::vector<uint32_t> withoutTable = drawn(std::nullopt);
  // If the image looked the same with its table and without, the comparisons below would pass
  // whichever the player chose.
  REQUIRE(withoutTable != drawn(0));

  // A matte makes the recorder place its image; the placement is kept and the image after it replaced.
  TestWorld matte(PixelFormat::kArgb, kBox);
  TestWorld direct(PixelFormat::kArgb, kBox);
  const PictureHandle recorded = Recorded([&] {
    CHECK(DrawCompressedPixelsEntry(&direct.Map(), &kBox, nullptr, kModeCopy, nullptr, &matte.Map(), nullptr, 0) ==
          Error::kNone);
  });
  const std::string original(TextOf(recorded));
  ReleaseHandle(recorded);
  const size_t record = original.find("\x82\x01");
  REQUIRE(record != std::string::npos);
  // The placed image follows the matte's record, after its 6 bytes of opcode and length and its
  // contents. Opcodes start on even offsets, so an odd end is rounded up: 101 becomes 102. The
  // check of the opcode after it proves that the place is right before anything is cut there.
  size_t image = record + 6 + LoadBig<uint32_t>(original.data() + record + 2);
  image += image % 2;
  REQUIRE(LoadBig<uint16_t>(original.data() + image) == 0x009A);

  // The table is dropped only when both signs are there: a stored word of zero and the mark 0x4F4B
  // in the first entry's value. Each of the other cases has just one of them and keeps its table.
  const struct {
    uint32_t storedTableWord;
    uint16_t firstValue;
    bool keepsTable;
  } cases[] = {{0, 0x4F4B, false}, {0x1234, 0x4F4B, true}, {0, 0, true}};
  for (const auto& each : cases) {
    CAPTURE(each.storedTableWord);
    CAPTURE(each.firstValue);
    // Everything from the recorded image on is dropped, the picture's end with it. The opcode
    // appended next brings its own end, and PictureFromBytes then corrects the size word.
    std::string bytes = original.substr(0, image);
    const Bytes opcode = ReversedImageOpcode(each.storedTableWord, each.firstValue, +paint);
    bytes.append(reinterpret_cast<const char*>(opcode.data()), opcode.size());
    const PictureHandle picture = PictureFromBytes(std::move(bytes));
    CHECK(Played(picture) == (each.keepsTable ? drawn(each.firstValue) : withoutTable));
    ReleaseHandle(picture);
  }
}

/// The data of ChooseCodecForPicture, freed as it says.
struct Chosen : Pinned {
  // Ownership is one bit for the description and one for the data, and a block whose bit is clear
  // belongs to someone else. Pixels that were compressed already come back with both clear, and
  // freeing them here would free them a second time when their sample goes.
  ~Chosen() {
    if (image.ownership & kPictureImageOwnsDescription) ReleaseHandle(image.description);
    // The data pointer is to constant bytes, while the release takes the address of a plain
    // pointer and clears it, so a local copy is handed over.
    void* block = const_cast<uint8_t*>(image.data);
    if (image.ownership & kPictureImageOwnsData) FreePointerAndClear(&block);
  }
  const ImageDescription& Description() const { return **image.description; }
  PictureImageData image = {};
};

int32_t LosslessSize(const TestWorld& pixels, const Rect& rect, FourCc codecType, int16_t depth) {
  int32_t largest = 0;
  // The buffer is sized by the codec's own upper bound, so the compression cannot run short. The
  // real size is then read from the description, before that is released.
  REQUIRE(QueryMaxCompressedSize(pixels.port->pixelMap, &rect, depth, kQualityLossless, codecType, kFirstCodec,
                                 &largest) == Error::kNone);
  std::vector<uint8_t> data(largest);
  const ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  REQUIRE(CompressImageDataFull(pixels.port->pixelMap, &rect, depth, kQualityLossless, codecType, kFirstCodec,
                                pixels.Map().colorTable, 0, 0, nullptr, nullptr, description,
                                data.data()) == Error::kNone);
  const int32_t size = (*description)->dataSize;
  ReleaseHandle(description);
  return size;
}

TEST_CASE_FIXTURE(Started, "pixels for a picture go to whichever lossless codec makes less of them") {
  const Rect rect = RectOf(2, 3, 10, 15);
  const ColorTableHandle grays = GetColorTableById(36);
  // A depth of 36 means 32 + 4, four bits of grey. The remainder by 32 gives the bits of an
  // indexed depth, so the pattern is kept below 16 for 36, below 256 for 8 and below 2 for 1.
  const struct {
    PixelFormat format;
    ColorTableHandle colors;
    int16_t depth;
  } cases[] = {{PixelFormat::kArgb, nullptr, 32},
               {PixelFormat::kIndexed8, nullptr, 8},
               {PixelFormat::kIndexed4, grays, 36},
               {PixelFormat::kIndexed1, nullptr, 1}};
  for (const auto& each : cases) {
    CAPTURE(each.depth);
    TestWorld pixels(each.format, kBox, each.colors);
    pixels.Paint(
        [&](int h, int v) { return each.depth == 32 ? ColorAt(h, v) : (h * v + h / 3) % (1 << (each.depth % 32)); });

    const int32_t runs = LosslessSize(pixels, rect, "rle "_cc, each.depth);
    // For direct colours the block codec is not even asked, as the first condition is already
    // false. For indexed ones it wins a tie: if both make 120 bytes, it is the block codec that is
    // expected.
    const bool blocksWin = each.depth != 32 && LosslessSize(pixels, rect, "smc "_cc, each.depth) <= runs;
    Chosen chosen;
    Rect moved = rect;
    REQUIRE(ChooseCodecForPicture(&pixels.Map(), &moved, &chosen.image) == Error::kNone);
    // The rectangle passed in is changed to the bounds of the compressed image, moved to the
    // origin: columns 3 to 15 and rows 2 to 10 become 12 by 8. A copy goes in because the sizes
    // are measured with the original one below.
    CHECK(moved == RectOfSize(12, 8));
    CHECK(chosen.image.ownership == (kPictureImageOwnsData | kPictureImageOwnsDescription));
    CHECK(chosen.Description().codecType == (blocksWin ? "smc "_cc : "rle "_cc));
    CHECK(chosen.Description().dataSize == LosslessSize(pixels, rect, chosen.Description().codecType, each.depth));
  }
  FreeColorTableHandle(grays);

  // Compressed pixels are taken as they are, and an empty rect fills nothing.
  const Sample sample;
  PixelMapRecord compressed;
  REQUIRE(WriteCompressedPixMapInfo(&compressed, sample.description, sample.data.data(), 0, nullptr, nullptr) ==
          Error::kNone);
  Chosen taken;
  Rect whole = kBox;
  REQUIRE(ChooseCodecForPicture(&compressed, &whole, &taken.image) == Error::kNone);
  // The very same handle and pointer come back, with no ownership, so the sample has to outlive
  // the image taken from it.
  CHECK((taken.image.description == sample.description && taken.image.data == sample.data.data()));
  CHECK(taken.image.ownership == 0);
  Chosen none;
  // Top and bottom are both 4, so it has no height although it is five wide. The answer is an
  // error, and the description stays null.
  Rect empty = RectOf(4, 4, 4, 9);
  CHECK(ChooseCodecForPicture(&sample.pixels.Map(), &empty, &none.image) == Error::kFailed);
  CHECK(none.image.description == nullptr);
}

struct Loader {
  int calls = 0;
  int failOnCall = 0;

  /// The data are in memory already, so only the recorder moves through them.
  static Error Load(const uint8_t**, int32_t, void* self) {
    auto& loader = *static_cast<Loader*>(self);
    // The count goes up before it is compared, so the first call is number 1 and a failOnCall of 0
    // fails none of them.
    return ++loader.calls == loader.failOnCall ? Error::kInputOutput : Error::kNone;
  }
};

TEST_CASE_FIXTURE(Started, "an image recorded through a loading routine is written piece by piece, or padded") {
  const Sample sample;
  const int32_t size = (*sample.description)->dataSize;
  const auto record = [&](int32_t bufferSize, Loader& loader) {
    const DataLoadingRecord loading = {Loader::Load, &loader};
    Error answer = Error::kNone;
    const PictureHandle picture = Recorded([&] {
      // The first brings the picture's clip up to date, which the image's record does not do by itself.
      const Rect before = RectOfSize(2, 2);
      PaintRectShape(&before);
      answer = RecordCompressedImage(sample.description, kQualityNormal, kModeCopy, &kBox, nullptr, nullptr, nullptr,
                                     nullptr, sample.data.data(), bufferSize, &loading, nullptr, false);
      const Rect after = RectOf(4, 4, 6, 6);
      PaintRectShape(&after);
    });
    return std::pair(picture, answer);
  };

  for (const int32_t bufferSize : {0, 100, size}) {
    CAPTURE(bufferSize);
    Loader loader;
    const auto [picture, answer] = record(bufferSize, loader);
    CHECK(answer == Error::kNone);
    // The first buffer's worth is there without a call, and each further piece takes one. With 250
    // bytes and a buffer of 100 that is 249 / 100 = 2 calls. A buffer as large as the data needs
    // none, and the minus one is what keeps an exact fit from asking once more. A size of 0 means
    // that all of the data are in memory.
    CHECK(loader.calls == (bufferSize == 0 ? 0 : (size - 1) / bufferSize));
    std::vector<uint32_t> expected = sample.pixels.Colors();
    // The indices are row * 16 + column: 4 * 16 + 4 = 68 and 5 * 16 + 4 = 84, each with its right
    // neighbour. They are the square painted after the image. The one painted before it is covered
    // by the image and so is not expected to show.
    for (const int at : {68, 69, 84, 85}) expected[at] = 0;
    CHECK(Played(picture) == expected);
    ReleaseHandle(picture);
  }

  // The record keeps its length, so that a player without the codec goes on behind it.
  Loader failing = {.failOnCall = 2};
  const auto [picture, answer] = record(100, failing);
  CHECK(answer == Error::kInputOutput);
  // With its type spoiled the image cannot be drawn, so the two squares around it tell whether the
  // player found its way past the record. The second one, at (5, 5), appears only if the record
  // still has the length that it states, though its data stopped coming halfway.
  Handle(picture).Data()[TextOf(picture).find("rle ")] = '?';
  Paper paper;
  PlayPicture(picture, &kBox);
  CHECK(GetImagingError() == Error::kNoCodec);
  CHECK(paper.Rgb(1, 1) == 0);
  CHECK(paper.Rgb(5, 5) == 0);
  CHECK(paper.Rgb(3, 3) == kPaperColor);
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(Started, "an image whose description claims more than its buffer holds is recorded as far as it") {
  const Sample sample;
  const int32_t size = (*sample.description)->dataSize;
  // The description goes on claiming the full size while the buffer handed over is 8 bytes
  // shorter. The buffer's size has to win, since there is nothing to read behind it.
  const int32_t held = size - 8;
  const AgainstUnreadable data(ByteView(sample.data.data(), held));
  Error answer = Error::kFailed;
  const PictureHandle picture = Recorded([&] {
    answer = RecordCompressedImage(sample.description, kQualityNormal, kModeCopy, &kBox, nullptr, nullptr, nullptr,
                                   nullptr, data.Data(), held, nullptr, nullptr, false);
  });
  CHECK(answer == Error::kNone);
  const size_t codecType = TextOf(picture).find("rle ");
  REQUIRE(codecType != std::string_view::npos);
  // The data size stands 44 bytes into the description and the codec's type 4 bytes into it, so it
  // is 40 bytes behind the type. The stored description must state what was written, not what the
  // caller's claimed.
  CHECK(LoadBig<int32_t>(Handle(picture).Data() + codecType + 40) == held);
  ReleaseHandle(picture);
}

bool Mentions(PictureHandle picture, std::string_view codecType) {
  return TextOf(picture).find(codecType) != std::string_view::npos;
}

PictureHandle PlainPictureOf(const Sample& sample) {
  return Recorded([&] {
    TransferPixelsBetweenMaps(sample.pixels.Bits(), &GetCurrentPort(nullptr)->bits, &kBox, &kBox, kModeCopy, nullptr);
  });
}

TEST_CASE_FIXTURE(Started, "a picture is compressed, kept, recompressed and decompressed onto itself") {
  const Sample sample;
  const PictureHandle picture = PlainPictureOf(sample);

  // Each step works on the result of the one before, so their order matters. The first compresses
  // the plain pixels, the second asks for another codec but keeps the compressed image because it
  // may not recompress, the third may and replaces it, and a codec type of 0 turns it back into
  // plain pixels.
  const struct {
    FourCc codecType;
    bool recompress;
    bool isRunLength;
    bool isRaw;
  } steps[] = {{"rle "_cc, false, true, false},
               {"smc "_cc, false, true, false},
               {kRawCodecType, true, false, true},
               {0, false, false, false}};
  for (const auto& step : steps) {
    CAPTURE(step.codecType);
    // Source and destination are the same handle, so the new picture can replace the old one only
    // once the reading is done.
    CHECK(CompressPictureHandleFull(picture, picture, 0, nullptr, kQualityLossless, kDitherAsRecorded, step.recompress,
                                    nullptr, step.codecType, kFirstCodec) == Error::kNone);
    CHECK(Mentions(picture, "rle ") == step.isRunLength);
    CHECK(Mentions(picture, "raw ") == step.isRaw);
    CHECK(Played(picture) == sample.pixels.Colors());
  }
}

TEST_CASE_FIXTURE(Started, "a picture that fails to be compressed onto itself stays as it was") {
  const Sample sample;
  const PictureHandle picture = PlainPictureOf(sample);
  ResizeHandle(picture, HandleLogicalSize(picture) - 2);
  // A copy and not a view: the handle's block may move or be rewritten by the call whose effect is
  // compared with it.
  const std::string before(TextOf(picture));

  CHECK(CompressPictureHandle(picture, picture, kQualityLossless, "rle "_cc) == Error::kBadParameter);
  CHECK(TextOf(picture) == before);

  // Too short to hold a frame, or with an empty one.
  ResizeHandle(picture, 6);
  CHECK(CompressPictureHandle(picture, picture, kQualityLossless, "rle "_cc) == Error::kBadParameter);
  // Twelve bytes are enough for the size word and the frame, which take 10, but zeros make the
  // frame an empty rectangle. The length is checked afterwards to show that the failed call did
  // not resize the handle.
  ResizeHandle(picture, 12);
  std::memset(*picture, 0, 12);
  CHECK(CompressPictureHandle(picture, picture, kQualityLossless, "rle "_cc) == Error::kBadParameter);
  CHECK(HandleLogicalSize(picture) == 12);
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(Started, "bytes are appended to a memory buffer while they fit") {
  uint8_t block[6] = {};
  MemoryBufferRecord buffer = {0, sizeof block, block};
  CHECK(AppendToMemoryBuffer(&buffer, "abcd", 4) == Error::kNone);
  // Four of the six bytes are taken, and 4 + 3 = 7 does not fit. The piece is refused as a whole
  // and the count stays at 4, so the two bytes appended next land right behind the first four.
  CHECK(AppendToMemoryBuffer(&buffer, "efg", 3) == Error::kOutOfMemory);
  CHECK(AppendToMemoryBuffer(&buffer, "ef", 2) == Error::kNone);
  CHECK(buffer.used == 6);
  CHECK(std::string_view(reinterpret_cast<char*>(block), 6) == "abcdef");
}

/// A picture file that a routine of the host's serves, and that fails at `failAt` with `failure`.
struct ServedFile {
  std::string bytes;
  size_t position = 0;
  size_t failAt = SIZE_MAX;
  Error failure = Error::kNone;

  static Error Serve(const uint8_t** data, int32_t count, void* self) {
    auto& file = *static_cast<ServedFile*>(self);
    // A request that would cross the limit fails whole and leaves the position where it was. With
    // a limit of 600, a request for 20 bytes at 590 fails, though 10 of them are there.
    if (file.position + count > file.failAt) return file.failure;
    // The caller gets a pointer into the string itself, valid as long as the string is. A null
    // data pointer means that the bytes are only to be passed over, so the position moves and
    // nothing is handed out.
    if (data) *data = reinterpret_cast<const uint8_t*>(file.bytes.data()) + file.position;
    file.position += count;
    return Error::kNone;
  }
};

TEST_CASE_FIXTURE(Started, "a picture file served by a routine is drawn as it arrives, and its read errors answered") {
  const Sample sample;
  const PictureHandle picture = Recorded([&] { CHECK(sample.Draw(kBox) == Error::kNone); });
  const std::vector<uint32_t> expected = Played(picture);
  const std::string bytes = std::string(512, 0) + std::string(TextOf(picture));

  // A limit of 600 lies behind the frame, and the routine's own error comes through. A limit of
  // 515 leaves 3 bytes behind the 512 of the file's header, too few for the size word and the
  // frame, and the file then counts as no picture at all, so the answer is -50 instead of the
  // routine's error.
  const struct {
    size_t failAt;
    Error failure;
    Error answer;
  } cases[] = {
      {SIZE_MAX, Error::kNone, Error::kNone},
      {600, Error::kInputOutput, Error::kInputOutput},
      {600, Error::kEndOfFile, Error::kEndOfFile},
      {515, Error::kEndOfFile, Error::kBadParameter},
  };
  for (const auto& each : cases) {
    CAPTURE(each.failAt);
    ServedFile served = {bytes, 0, each.failAt, each.failure};
    const DataLoadingRecord client = {ServedFile::Serve, &served};
    Paper paper;
    CHECK(DrawPictureFileCore(nullptr, 0, &kBox, kDitherAsRecorded, nullptr, &client) == each.answer);
    if (each.failAt == SIZE_MAX) CHECK(paper.Colors() == expected);
  }
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(Started, "a picture file that ends early answers -39, and draws only what it holds") {
  const Sample sample;
  // Of the first version, whose opcodes are bytes, and of the second, whose opcodes are words.
  const auto plainOfSecondVersion = [&] {
    Paper paper;
    const PictureParameters header = {kBox, 72 << 16, 72 << 16, 0, 0, 0};
    const PictureHandle picture = StartPictureV2(&header);
    TransferPixelsBetweenMaps(sample.pixels.Bits(), &GetCurrentPort(nullptr)->bits, &kBox, &kBox, kModeCopy, nullptr);
    FinishPictureRecording();
    return picture;
  };
  for (const PictureHandle picture :
       {Recorded([&] { sample.Draw(kBox); }), PlainPictureOf(sample), plainOfSecondVersion()}) {
    const std::vector<uint32_t> whole = Played(picture);
    const std::string bytes = std::string(512, 0) + std::string(TextOf(picture));
    // The first limit is just behind the frame, so the header can be read and the end of the file
    // is met among the opcodes. The last one stays below the full size, where nothing would fail.
    // Steps of 5 let the cuts fall at odd and even places alike.
    for (size_t end = 512 + sizeof(PictureRecord); end < bytes.size(); end += 5) {
      CAPTURE(end);
      ServedFile served = {bytes, 0, end, Error::kEndOfFile};
      const DataLoadingRecord client = {ServedFile::Serve, &served};
      Paper paper;
      CHECK(DrawPictureFileCore(nullptr, 0, &kBox, kDitherAsRecorded, nullptr, &client) == Error::kEndOfFile);
      const std::vector<uint32_t> drawn = paper.Colors();
      for (size_t i = 0; i < drawn.size(); ++i) {
        // How much is drawn before the cut is left open. A pixel may still be paper or already
        // have its final colour, but a third colour would mean that bytes which never arrived were
        // drawn.
        if (drawn[i] != kPaperColor && drawn[i] != whole[i]) FAIL_CHECK("pixel ", i, " is ", drawn[i]);
      }
    }
    ReleaseHandle(picture);
  }
}

/// What a port's compressed-image routine found in the images of a picture.
struct ProgressSeen {
  static inline int images = 0;
  static inline Error beforeError = Error::kFailed, afterError = Error::kFailed;

  static void Draw(const PixelMapRecord* image, const Rect*, const TransformMatrix3x3*, int16_t, RegionHandle,
                   const PixelMapRecord*, const Rect*, uint32_t) {
    ++images;
    ProgressRecord progress = {};
    // The progress routine travels inside the pixel map that stands for the compressed image, so
    // it has to be read back out of it. The other parts are not wanted and are passed as null.
    CHECK(ReadCompressedPixMapInfo(image, nullptr, nullptr, nullptr, nullptr, &progress) == Error::kNone);
    if (!progress.routine) return;
    // The same report is made twice with only the imaging error changed in between, so a
    // difference between the two answers can come from nothing else.
    beforeError = progress.routine(ProgressMessage::kUpdate, kFixedOne / 2, progress.refCon);
    SetImagingErrorGlobal(Error::kOutOfMemory);
    afterError = progress.routine(ProgressMessage::kUpdate, kFixedOne / 2, progress.refCon);
  }
};

TEST_CASE_FIXTURE(Started, "an image played from a picture brings a progress routine that an imaging error cancels") {
  const Sample sample;
  const PictureHandle picture = Recorded([&] { CHECK(sample.Draw(kBox) == Error::kNone); });
  Paper paper;
  ColorDrawingRoutineTable routines;
  FillStandardColorDrawingRoutines(&routines);
  routines.compressedImage = reinterpret_cast<void*>(&ProgressSeen::Draw);
  paper.port->routines = &routines;
  PlayPicture(picture, &kBox);
  // The port is given back its own drawing before the routine table, a local variable, goes away.
  paper.port->routines = nullptr;

  CHECK(ProgressSeen::images == 1);
  CHECK(ProgressSeen::beforeError == Error::kNone);
  CHECK(ProgressSeen::afterError == Error::kCodecAborted);
  CHECK(GetImagingError() == Error::kOutOfMemory);
  ReleaseHandle(picture);
}

/// What a host's routines were asked to draw while a picture was trimmed.
struct Calls {
  static inline int rects = 0, lines = 0, polygons = 0, regions = 0;
  static inline Rect regionBounds = {};
  static inline Rect bitsFrom = {}, bitsTo = {};
  static inline int16_t bitsMode = -1;

  // Only the counts are cleared. The rectangles and the mode keep their last values and are
  // replaced by the next call that reports them.
  static void Forget() { rects = lines = polygons = regions = 0; }
};

TEST_CASE_FIXTURE(Started, "a trimmed picture does not ask for the shapes that miss the trim, and cuts its regions") {
  const Sample sample;
  const TestRegion partlyInside{RectOf(2, 2, 8, 8)};
  const TestRegion outside{RectOf(8, 8, 10, 12)};
  // Of these shapes only the first square and the region called partlyInside meet the trim used
  // below. The second square, the line, the polygon and the other region all lie right of column
  // 4. The image fills the lower six rows, so it meets the trim in part.
  const PictureHandle picture = Recorded([&] {
    for (const Rect rect : {RectOf(0, 0, 2, 2), RectOf(8, 8, 10, 10)}) PaintRectShape(&rect);
    PlacePenAt(10, 10);
    DrawLineToPoint(14, 11);
    const PolygonHandle polygon = StartPolygonCapture();
    PlacePenAt(9, 9);
    DrawLineToPoint(12, 9);
    DrawLineToPoint(12, 11);
    FinishPolygonCapture();
    PaintPolygonShape(polygon);
    DisposePolygonHandle(polygon);
    PaintRegionShape(outside);
    PaintRegionShape(partlyInside);
    const Rect bottom = RectOf(6, 0, 12, 16);
    TransferPixelsBetweenMaps(sample.pixels.Bits(), &GetCurrentPort(nullptr)->bits, &bottom, &bottom, kModeCopy,
                              nullptr);
  });

  Paper paper;
  ColorDrawingRoutineTable routines;
  FillStandardColorDrawingRoutines(&routines);
  // Each routine notes the call and then draws as usual, so the pixels can be checked as well. The
  // routines are plain functions without captures, which is why the notes are static members.
  routines.rect = [](DrawingVerb verb, const Rect* rect) {
    ++Calls::rects;
    DefaultRectDrawing(verb, rect);
  };
  routines.line = [](Point to) {
    ++Calls::lines;
    DefaultLineToDrawing(to);
  };
  routines.polygon = [](DrawingVerb verb, PolygonHandle polygon) {
    ++Calls::polygons;
    DefaultPolygonDrawing(verb, polygon);
  };
  routines.region = [](DrawingVerb verb, RegionHandle region) {
    ++Calls::regions;
    Calls::regionBounds = (*region)->bounds;
    DefaultRegionDrawing(verb, region);
  };
  routines.bits = [](const BitMapRecord* source, const Rect* from, const Rect* to, int16_t mode, RegionHandle mask) {
    Calls::bitsFrom = *from;
    Calls::bitsTo = *to;
    Calls::bitsMode = mode;
    DefaultBitsDrawing(source, from, to, mode, mask);
  };
  paper.port->routines = &routines;
  // Twice as large: the image's cut is mapped back to its source.
  CHECK(DrawPictureFileCore(picture, kNoPictureFile, &kDoubleBox, kDitherAlways, nullptr, nullptr) == Error::kNone);
  // Dithering was asked for, so the copy mode is recorded with the dither flag added to it. The
  // image's rows 6 to 12 have become 12 to 24 and its width of 16 has become 32.
  CHECK(Calls::bitsMode == kModeDitherFlag);
  CHECK(Calls::bitsTo == RectOf(12, 0, 24, 32));
  Calls::Forget();
  paper.Fill(kPaperColor);
  // The trim has two parts, whose common bounds run from row 0 to 14 and from column 0 to 4.
  const TestRegion trim{RectOfSize(4, 4), RectOf(10, 0, 14, 2)};
  CHECK(DrawPictureTrimmed(picture, &kBox, trim, kDitherAsRecorded, nullptr) == Error::kNone);
  paper.port->routines = nullptr;

  CHECK(Calls::bitsMode == kModeCopy);
  // The image is cut to the bounds of the trim and not to its shape: rows 6 to 12 and columns 0 to
  // 16 meet those bounds in columns 0 to 4. The box has the picture's own size, so the source is
  // cut by the same amounts.
  CHECK(Calls::bitsTo == RectOf(6, 0, 12, 4));
  CHECK(Calls::bitsFrom == RectOf(6, 0, 12, 4));

  CHECK(Calls::rects == 1);
  CHECK(Calls::lines == 0);
  CHECK(Calls::polygons == 0);
  CHECK(Calls::regions == 1);
  // The region itself is cut to the trim's shape: rows and columns 2 to 8 against 0 to 4 leave 2
  // to 4, and the trim's second part starts below it. That is why (3, 3) is black and (5, 5),
  // inside the region but outside the trim, is not.
  CHECK(Calls::regionBounds == RectOf(2, 2, 4, 4));
  CHECK(paper.Rgb(3, 3) == 0);
  CHECK(paper.Rgb(5, 5) == kPaperColor);

  // Outside a trimmed drawing the routines draw what they are given.
  const Rect square = RectOf(4, 4, 6, 6);
  // This is called directly with no trimmed drawing under way, so no trim left over from the last
  // one may hold the square back.
  ClipRectRoutine(DrawingVerb::kPaint, &square);
  CHECK(paper.Rgb(5, 5) == 0);
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(WithFiles, "a trimmed drawing of a scaled bit image shows inside the trim what the whole one does") {
  // Twelve rows of one bit that all differ, drawn larger and smaller; at two and a half times and at 11 x 8 some trims
  // start on a destination row or column whose source row or column is a tie.
  constexpr Rect kImage = RectOfSize(16, 12);
  uint8_t rows[2 * 12];
  // The factor is odd, so the twelve products differ in their low byte: 0x9D, then 0x3A, and so
  // on. A row taken from the wrong place is therefore seen in the comparison.
  for (int v = 0; v < 12; ++v) rows[2 * v] = static_cast<uint8_t>(0x9D * (v + 1)), rows[2 * v + 1] = 1 << (v % 8);
  const BitMapRecord bits = {rows, 2, kImage};
  const PictureHandle picture = Recorded(
      [&] { TransferPixelsBetweenMaps(&bits, &GetCurrentPort(nullptr)->bits, &kImage, &kImage, kModeCopy, nullptr); },
      kImage);
  const TempFile file = File("bits");
  file.Write(std::string(512, 0) + std::string(TextOf(picture)));
  FileRefNum fork;
  REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);

  const std::initializer_list<Rect> trims[] = {
      {RectOf(17, 19, 41, 45)},                       // Off the source's pixels on every side.
      {RectOf(40, 50, 90, 90)},                       // Past the world's right and bottom edges.
      {RectOf(5, 5, 13, 30), RectOf(13, 5, 39, 11)},  // An L.
      {RectOf(21, -7, 30, 6)},                        // Across the left edge.
      {RectOf(33, 35, 34, 36)},                       // One pixel.
      {RectOf(16, 8, 32, 40)},                        // On whole source pixels.
      {RectOf(5, 7, 9, 30)},                          // On whole source pixels at two and a half times too.
  };
  // At two and a half times, destination row 17 has its middle at 17.5 / 2.5 = 7, right between
  // source rows 6 and 7, and the first trim starts there. In the box of 11 by 8 that trim misses
  // the drawing wholly, which still has to answer no error and leave the paper alone.
  for (const Rect& box :
       {RectOfSize(64, 48), RectOfSize(32, 24), RectOfSize(40, 30), RectOfSize(11, 8), RectOfSize(12, 9)}) {
    // The untrimmed drawing at the same size is the standard. A trim may only hide pixels of it,
    // not shift which source pixel each one shows.
    const std::vector<uint32_t> whole = Played(picture, box);
    for (const std::initializer_list<Rect> rects : trims) {
      for (const bool fromFile : {false, true}) {
        CAPTURE(box);
        CAPTURE(*rects.begin());
        CAPTURE(fromFile);
        const TestRegion trim(rects);
        Paper paper(box);
        const Error drawn = fromFile ? DrawPictureFileTrimmed(fork, &box, trim, kDitherAsRecorded, nullptr)
                                     : DrawPictureTrimmed(picture, &box, trim, kDitherAsRecorded, nullptr);
        CHECK(drawn == Error::kNone);
        int wrongInside = 0, drawnOutside = 0;
        for (int v = 0; v < box.bottom; ++v) {
          for (int h = 0; h < box.right; ++h) {
            // A pixel counts as inside if any of the trim's rectangles holds it, which is what the
            // L of two rectangles needs.
            const bool inside = std::ranges::any_of(rects, [&](const Rect& r) { return Contains(r, PointAt(h, v)); });
            const uint32_t shown = paper.Rgb(h, v);
            // Colours are listed row by row, so the pixel at (h, v) is at v * width + h, and the
            // box's right edge is its width because it starts at 0. Errors are counted and checked
            // once per trim, which keeps one bad trim from reporting every pixel.
            wrongInside += inside && shown != whole[v * box.right + h];
            drawnOutside += !inside && shown != kPaperColor;
          }
        }
        CHECK(wrongInside == 0);
        CHECK(drawnOutside == 0);
      }
    }
  }
  CloseForkByRefNum(fork);
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(WithFiles, "a picture file is compressed onto itself, and drawn whole or trimmed") {
  const Sample sample;
  const TempFile file = File("picture");
  file.Write(std::string(512, 'x') + std::string(TextOf(PlainPictureOf(sample))));
  FileRefNum fork;
  REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
  CHECK(CompressPictureFileData(fork, fork, kQualityLossless, "rle "_cc) == Error::kNone);

  Rect frame;
  CHECK(ReadPictureFileHeader(fork, &frame, nullptr) == Error::kNone);
  CHECK(frame == kBox);

  Paper paper;
  // The trim ends at column 4, so (3, 3) is the last pixel of the image to show and (4, 3) is
  // still paper. The whole drawing after it covers both.
  CHECK(DrawPictureFileTrimmed(fork, &kBox, TestRegion{RectOfSize(4, 4)}, kDitherAlways, nullptr) == Error::kNone);
  CHECK(paper.Rgb(3, 3) == ColorAt(3, 3));
  CHECK(paper.Rgb(4, 3) == kPaperColor);
  CHECK(DrawPictureFromFile(fork, &kBox, kDefaultProgress) == Error::kNone);
  CHECK(paper.Colors() == sample.pixels.Colors());

  CloseForkByRefNum(fork);
  // The 512 bytes in front were filled with 'x' and come back as zeros, which shows that the
  // file's header was written anew and not carried over.
  CHECK(file.ReadText().starts_with(std::string(512, 0)));
  CHECK(file.ReadText().find("rle ") != std::string::npos);
}

TEST_CASE_FIXTURE(WithFiles,
                  "drawing a picture file registers none of the components that its resource fork describes") {
  static constexpr ComponentKey kOwn = {"zown"_cc, "test"_cc, "hvml"_cc};
  const Bytes alias = AliasRegistration(kOwn, kDecompressorType);
  // The picture needs at least one shape, as it is the rectangle routine that looks at the
  // components while the drawing is under way.
  const PictureHandle picture = Recorded([] {
    const Rect corner = RectOf(0, 0, 2, 2);
    PaintRectShape(&corner);
  });
  const TempFile file = File("picture with components");
  const std::string_view stored = TextOf(picture);
  Bytes data(512);
  data.insert(data.end(), stored.begin(), stored.end());
  // The picture and a resource fork describing a decompressor go into one file, so that opening it
  // for drawing has the description at hand.
  file.Write(BuildTrailerFile(data, BuildResourceFile({{"thga"_cc, 128, alias}})));
  ReleaseHandle(picture);
  FileRefNum fork;
  REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);

  Paper paper;
  ColorDrawingRoutineTable routines;
  FillStandardColorDrawingRoutines(&routines);
  // Static, because the routine is a plain function without captures. The -1 stands for not
  // called, so the later check for 0 proves both that the routine ran and that it found no such
  // component.
  static int whileDrawing = -1;
  routines.rect = [](DrawingVerb verb, const Rect* rect) {
    whileDrawing = CountMatchingComponents(&kOwn);
    DefaultRectDrawing(verb, rect);
  };
  paper.port->routines = &routines;
  CHECK(DrawPictureFromFile(fork, &kBox, nullptr) == Error::kNone);
  paper.port->routines = nullptr;
  CHECK(whileDrawing == 0);
  CHECK(CountMatchingComponents(&kOwn) == 0);
  CHECK(paper.Rgb(1, 1) == 0);
  CloseForkByRefNum(fork);
}

int FilesIn(const TempFolder& folder) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder.FolderPath() + "\\*").c_str(), &found);
  int count = 0;
  for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found)) {
    // Directories are left out, and with them the entries for the folder itself and its parent, so
    // one picture file in the folder counts as 1.
    count += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  FindClose(search);
  return count;
}

TEST_CASE_FIXTURE(WithFiles, "a picture file compressed onto itself is intact after a failure or a cancel") {
  const Sample sample;
  // Two images, each a row high, so that progress is still at its start when the second one comes.
  const PictureHandle picture = Recorded([&] {
    // Both images are needed: the tests below tell whether work stops after the first or goes on
    // to the second with the same codec.
    for (const Rect row : {RectOf(0, 0, 1, 16), RectOf(5, 0, 6, 16)})
      TransferPixelsBetweenMaps(sample.pixels.Bits(), &GetCurrentPort(nullptr)->bits, &row, &row, kModeCopy, nullptr);
  });
  const std::string contents = std::string(512, 'x') + std::string(TextOf(picture));
  const TempFile file = File("picture");
  file.Write(contents);

  StandInCodec codec(kCompressorType);
  int images = 0;
  int reports = 0;
  // The routine cancels whatever it is told, and counts each message. The opening message is thus
  // answered with a cancel at once.
  const ProgressRecord cancelling = {[](ProgressMessage, Fixed, void* count) {
                                       ++*static_cast<int*>(count);
                                       return Error::kCodecAborted;
                                     },
                                     &reports};
  const auto compressOntoItself = [&](const ProgressRecord* progress) {
    FileRefNum fork;
    REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
    const Error error = CompressPictureFileDataFull(fork, fork, 0, nullptr, kQualityNormal, kDitherAsRecorded, false,
                                                    progress, kTestCodecType, kFirstCodec);
    CloseForkByRefNum(fork);
    // The picture's own file must be the only one left, after a success as well as after a
    // failure. Any file that the work used on the way has to be gone by then.
    CHECK(FilesIn(*this) == 1);
    return error;
  };

  codec.compress = [&](CompressParams&) {
    ++images;
    return Error::kFailed;
  };
  CHECK(compressOntoItself(nullptr) == Error::kFailed);
  // The first image's failure ends the work, so the second one never reaches the codec.
  CHECK(images == 1);
  CHECK(file.ReadText() == contents);

  // The progress display opens once the work has taken two seconds, and is cancelled at once.
  codec.compress = [&](CompressParams& params) {
    // The count goes on from the run before, where it ended at 1, so the first image of this run
    // is number 2. It is held for 2.2 seconds, past the two after which the display opens. That
    // the count is still 2 afterwards shows that the second image was not compressed.
    if (++images == 2) Sleep(2200);
    return StandInCodec::FourBytes(params);
  };
  CHECK(compressOntoItself(&cancelling) == Error::kCodecAborted);
  // Only the first image was compressed; the display was opened and closed.
  CHECK(images == 2);
  CHECK(reports == 2);
  CHECK(file.ReadText() == contents);

  // The codec is opened before anything is drawn, and both images go through that instance.
  std::vector<int> openedAtImage;
  codec.compress = [&](CompressParams& params) {
    openedAtImage.push_back(codec.timesOpened);
    return StandInCodec::FourBytes(params);
  };
  const int openedBefore = codec.timesOpened;
  CHECK(compressOntoItself(nullptr) == Error::kNone);
  CHECK(openedAtImage.size() == 2);
  // A rise before the first image is done means that the codec was opened for this run by then.
  // That the count has not changed since means that it was not opened again for the second image.
  CHECK(openedAtImage.front() > openedBefore);
  CHECK(codec.timesOpened == openedAtImage.front());
  CHECK(file.ReadText().starts_with(std::string(512, 0)));
  CHECK(file.ReadText().find("test") != std::string::npos);
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(WithFiles, "an image whose output memory cannot hold goes through a file, and plays the same") {
  // Of colours that do not repeat, so that its output takes several of the windows through which it is spooled.
  constexpr Rect kLarge = RectOfSize(160, 120);
  const Paper pixels(kLarge);
  // The multiplications bind before the exclusive or, so column and row are scattered separately
  // and then mixed. Neighbouring pixels hardly ever match, which leaves a run-length codec little
  // to shorten.
  pixels.Paint([](int h, int v) { return (h * 2654435761u ^ v * 40503u) & 0xFFFFFF; });
  const PictureHandle picture = Recorded(
      [&] {
        TransferPixelsBetweenMaps(pixels.Bits(), &GetCurrentPort(nullptr)->bits, &kLarge, &kLarge, kModeCopy, nullptr);
      },
      kLarge);
  const std::string contents = std::string(512, 'x') + std::string(TextOf(picture));
  ReleaseHandle(picture);

  // Each call works on a file of its own with the same contents. The file is drawn even when the
  // compression is expected to fail, because it must still hold a picture, and its final bytes are
  // handed back along with the colours.
  const auto compressAndPlay = [&](Error expected = Error::kNone) {
    const TempFile file = File("picture");
    file.Write(contents);
    FileRefNum fork;
    REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
    CHECK(CompressPictureFileData(fork, fork, kQualityLossless, "rle "_cc) == expected);
    CHECK(FilesIn(*this) == 1);
    const Paper paper(kLarge);
    CHECK(DrawPictureFromFile(fork, &kLarge, nullptr) == Error::kNone);
    CloseForkByRefNum(fork);
    return std::pair(paper.Colors(), file.ReadText());
  };
  const std::vector<uint32_t> direct = compressAndPlay().first;
  CHECK(direct == pixels.Colors());

  // The built-in compressor, through a stand-in that asks for more room than memory has.
  const ComponentInstance builtIn = OpenFirstWorkingComponentOrZero(kCompressorType, "rle "_cc);
  REQUIRE(builtIn != ComponentId::kNone);
  {
    StandInCodec greedy(kCompressorType, 0, "rle "_cc);
    greedy.largestSize = INT32_MAX;
    int flushed = 0;
    greedy.prepare = [&](CompressParams& params) { return PrepareCompress(builtIn, &params); };
    greedy.compress = [&](CompressParams& params) {
      flushed += params.flush ? 1 : 0;
      return CompressBand(builtIn, &params);
    };
    const auto [spooled, spooledFile] = compressAndPlay();
    CHECK(flushed > 0);
    // The 512 bytes of header and two stretches of 32768 make 66048. Anything larger shows that
    // the image's output did not fit in two of them.
    CHECK(spooledFile.size() > 512 + 2 * 32768);
    CHECK(spooled == direct);

    // A failure once the output has gone through the window leaves the picture as it was.
    greedy.compress = [&](CompressParams& params) {
      // The built-in compressor does its full work first, so output has already gone to the file
      // when the failure is reported. The picture's own file must not have been touched by then.
      CompressBand(builtIn, &params);
      return Error::kFailed;
    };
    CHECK(compressAndPlay(Error::kFailed).second == contents);
  }
  CloseInstance(builtIn);
}

/// Knows that images of its type are run-length ones by another name.
struct Renamer {
  // Goes up with each frame handed out and down with each one given back, so it is 0 when every
  // frame has been disposed of.
  static inline int framesOut = 0;

  static Error Begin(ImageDescriptionHandle source, ImageDescriptionHandle* description, const uint8_t*, int32_t) {
    *description = AllocateHandle(sizeof **source).As<ImageDescription>();
    ***description = **source;
    (**description)->codecType = "rle "_cc;
    return Error::kNone;
  }

  // The frame is the source's own data under another pointer and nothing is copied, since only the
  // name of the type differs. Disposing of it therefore frees nothing.
  static Error Transcode(const uint8_t* data, int32_t size, uint8_t** frame, int32_t* frameSize) {
    *frame = const_cast<uint8_t*>(data);
    *frameSize = size;
    ++framesOut;
    return Error::kNone;
  }

  static Error Dispose(uint8_t*) {
    --framesOut;
    return Error::kNone;
  }
};

// Opening and closing just answer 0, and the three transcoding calls go to the functions above.
// The component has no state of its own for each instance.
constexpr ComponentRow<Renamer> kRenamerRows[] = {
    Answers<ComponentOpen, 0>,
    Answers<ComponentClose, 0>,
    Serves<transcoding::BeginTranscode, &Renamer::Begin>,
    Serves<transcoding::TranscodeData, &Renamer::Transcode>,
    Serves<transcoding::DisposeTranscodedData, &Renamer::Dispose>,
};

TEST_CASE_FIXTURE(Started, "an image without a decompressor is drawn through a transcoder to a type that has one") {
  const Sample sample;
  (*sample.description)->codecType = "odd "_cc;
  // The key names the type that comes in as its subtype and the type that comes out as its
  // manufacturer, so two offers for the same source differ only in their target.
  const auto offer = [](FourCc target) {
    const ComponentKey key = {kTranscoderComponentType, "odd "_cc, target};
    return RegisterComponentEntry(&key, ComponentTable<kRenamerRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  };
  Paper paper;

  // A transcoder alone does not help: its target type has no decompressor either, so the answer
  // stays the same as without it.
  offer("none"_cc);
  CHECK(sample.Draw(kBox) == Error::kNoCodec);

  const Component renamer = offer("rle "_cc);
  CHECK(sample.Draw(kBox) == Error::kNone);
  CHECK(paper.Colors() == sample.pixels.Colors());
  // The drawing has to clean up after itself: the frame that it got from the transcoder is given
  // back, and no instance of the transcoder stays open.
  CHECK(Renamer::framesOut == 0);
  CHECK(OpenInstanceCount(renamer) == 0);
}

}  // namespace
}  // namespace hvml

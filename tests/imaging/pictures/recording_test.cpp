#include "imaging/pictures/recording.h"
#include "hvml/bit_transfer.h"
#include "hvml/pictures.h"
#include "imaging/pictures/picture_bytes.h"
#include "imaging/shapes/paper.h"

namespace hvml {
namespace {

constexpr Rect kFrame = {1, 2, 30, 40};
const std::string kWideOpenClip = " 01 000A 8001 8001 7FFF 7FFF ";

struct ClassicPort : Started {
  ClassicPort() {
    OpenDrawingPort(&port);
    SetPortBitMap(&bits);
  }
  ~ClassicPort() { CloseDrawingPort(&port); }

  uint8_t pixels[2] = {};
  const BitMapRecord bits = {pixels, 2, {0, 0, 1, 16}};
  DrawingPort port;
};

Bytes Finished(PictureHandle picture) {
  FinishPictureRecording();
  const uint8_t* bytes = Handle(picture).Data();
  return {bytes, bytes + HandleLogicalSize(picture)};
}

/// What follows the version opcode of a version 1 picture.
template <typename Draw>
Bytes OpcodesOf(Draw draw) {
  const PictureHandle picture = StartPictureV1(&kFrame);
  draw();
  const Bytes bytes = Finished(picture);
  return {bytes.begin() + 12, bytes.end()};
}

TEST_CASE_FIXTURE(ClassicPort, "the port and the start call decide a picture's version and header") {
  const PictureHandle first = StartPictureV1(&kFrame);
  CHECK(StartPictureV1(&kFrame) == nullptr);
  CHECK(port.penVisibility == -1);
  CHECK(Finished(first) == Hex("000D 0001 0002 001E 0028 1101 FF"));
  CHECK(port.penVisibility == 0);
  CHECK((*first)->Frame() == kFrame);

  const PictureParameters fine = {{0, 0, 300, 400}, 144 * kFixedOne, 144 * kFixedOne, 0, 7, 7};
  CHECK(Finished(StartPictureV2(&fine)) ==
        Hex("002A 0000 0000 0096 00C8 0011 02FF 0C00 FFFE 0000 00900000 00900000 0000 0000 012C 0190 00000000 00FF"));

  const Paper paper(1, 1);
  const PictureHandle padded = StartPictureV1(&kFrame);
  const Handle data = AllocateClearedHandle(3);
  EmitPictureComment(0x1234, 3, data);
  EmitPictureComment(1, 4, data);
  CHECK(GetImagingError() == Error::kBadParameter);
  EmitPictureComment(0x5678, 0, nullptr);
  CHECK(Finished(padded) ==
        Hex("0038 0001 0002 001E 0028 0011 02FF 0C00 FFFE 0000 00480000 00480000 0001 0002 001E 0028"
            "00000000 00A1 1234 0003 000000 00 00A0 5678 00FF"));
}

TEST_CASE_FIXTURE(ClassicPort, "only what has changed, and what the verb uses, is recorded") {
  SetPenSize(3, 2);
  SetPenMode(kModeAddOver);
  const Bytes opcodes = OpcodesOf([] {
    PaintRectShape(&kFrame);
    OutlineOvalShape(&kFrame);
    OutlineRoundRectShape(&kFrame, 100, 5);
    SetForeColorValue(kRedColor);
    ChangePortOrigin(5, 6);
    FillArcShape(&kFrame, -1, 0, &kGrayPattern);
    DecrementPenVisibility();
    EraseRectShape(&kFrame);
    IncrementPenVisibility();
  });
  CHECK(opcodes == Hex(kWideOpenClip + "08 0002  31 0001 0002 001E 0028  07 0002 0003  58  0B 0005 0026  48"
                                       "0E 000000CD  0C 0005 0006  0A AA55AA55AA55AA55  6C FFFF 0000  FF"));
  CHECK(pixels[0] == 0);
}

TEST_CASE_FIXTURE(ClassicPort, "a line takes the shortest of its four forms") {
  const Bytes opcodes = OpcodesOf([] {
    DrawLine({10, 10}, {20, 300});
    DrawLineByOffset(-5, 0);
    DrawLineByOffset(127, 2);
    DrawLine({1, 2}, {4, 7});
  });
  CHECK(opcodes == Hex(kWideOpenClip + "20 000A 000A 0014 012C  21 0014 0127  23 7F 02  22 0001 0002 05 03  FF"));
}

TEST_CASE_FIXTURE(ClassicPort,
                  "a transfer is recorded untinted as planes of 32-bit pixels, and drawn if the pen shows") {
  uint8_t black[2] = {0xC0};
  const Rect area = {0, 0, 1, 4};
  const BitMapRecord source = {black, 2, area};
  const auto transfer = [&] { TransferPixelsBetweenMaps(&source, &port.bits, &area, &area, kModeOr, nullptr); };

  SetBackColorValue(kRedColor);
  const Bytes opcodes = OpcodesOf(transfer);
  CHECK(pixels[0] == 0);
  const Bytes start = Hex("0F 000000CD" + kWideOpenClip + "9A 000000FF 8010 0000 0000 0001 0004 0001 0004");
  const Bytes end = Hex("0000 0000 0001 0004 0000 0000 0001 0004 0001  0D 0B 0000FFFF 0000FFFF 0000FFFF  FF");
  CHECK(Bytes(opcodes.begin(), opcodes.begin() + start.size()) == start);
  CHECK(Bytes(opcodes.end() - end.size(), opcodes.end()) == end);

  IncrementPenVisibility();
  CHECK(OpcodesOf(transfer).size() == opcodes.size());
  CHECK(pixels[0] == 0xC0);

  // With a mask region, the region follows the mode.
  const TestRegion clip{area};
  const Bytes masked = OpcodesOf([&] { TransferPixelsBetweenMaps(&source, &port.bits, &area, &area, kModeOr, clip); });
  const Bytes maskedStart = Hex("0F 000000CD" + kWideOpenClip + "9B 000000FF 8010");
  const Bytes maskedEnd = Hex("0001 000A 0000 0000 0001 0004  0D 0B 0000FFFF 0000FFFF 0000FFFF  FF");
  CHECK(Bytes(masked.begin(), masked.begin() + maskedStart.size()) == maskedStart);
  CHECK(Bytes(masked.end() - maskedEnd.size(), masked.end()) == maskedEnd);
}

TEST_CASE_FIXTURE(ClassicPort, "a picture that cannot grow is cut to its record, and plays as nothing") {
  const PictureHandle picture = StartPictureV1(&kFrame);
  imaging::CurrentRecording()->size = INT32_MAX - 1;
  PaintRectShape(&kFrame);
  CHECK(GetImagingError() == Error::kOutOfMemory);
  PaintOvalShape(&kFrame);
  CHECK(Finished(picture) == Hex("FFFF 0000 0000 0000 0000"));
  PlayPicture(picture, &kFrame);
  CHECK(GetImagingError() == Error::kNone);
}

TEST_CASE_FIXTURE(ClassicPort, "a large recording keeps every byte, and grows its picture in a few steps") {
  constexpr int kPieces = 300;
  constexpr int16_t kPieceBytes = 32000;
  const PictureHandle picture = StartPictureV1(&kFrame);
  const int32_t start = imaging::CurrentRecording()->size;
  int growths = 0;
  for (int piece = 0; piece < kPieces; ++piece) {
    const Bytes bytes(kPieceBytes, static_cast<uint8_t>(piece));
    const int32_t room = imaging::CurrentRecording()->allocatedSize;
    DefaultPutPictureData(bytes.data(), kPieceBytes);
    growths += imaging::CurrentRecording()->allocatedSize != room;
  }
  CHECK(growths < 30);
  const Bytes recorded = Finished(picture);
  REQUIRE(std::ssize(recorded) == start + kPieces * kPieceBytes + 1);
  for (const int piece : {0, 1, 150, kPieces - 1}) {
    CAPTURE(piece);
    CHECK(recorded[start + piece * kPieceBytes] == static_cast<uint8_t>(piece));
    CHECK(recorded[start + (piece + 1) * kPieceBytes - 1] == static_cast<uint8_t>(piece));
  }
}

TEST_CASE_FIXTURE(ClassicPort, "a host's put routine gets every byte behind the picture's record") {
  static Bytes streamed;
  DrawingRoutineTable routines;
  FillStandardDrawingRoutines(&routines);
  routines.putPictureData = [](const void* bytes, int16_t count) {
    streamed.insert(streamed.end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
  };
  port.routines = &routines;
  const PictureHandle picture = StartPictureV1(&kFrame);
  InvertRegionShape(TestRegion{kFrame});
  CHECK(Finished(picture).size() == sizeof(PictureRecord));
  CHECK(streamed == Hex("1101" + kWideOpenClip + "83 000A 0001 0002 001E 0028 FF"));
}

}  // namespace
}  // namespace hvml

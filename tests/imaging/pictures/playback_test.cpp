/*
 * Checks recording and playback of pictures by the pixels drawn and by what reaches the drawing
 * routines. A test builds a PictureHandle, from hex or with Record, and plays it into the current
 * port; errors come back through GetImagingError. Recording, playback and the tests' own calls
 * share that current port, so the order in which ports are made matters. The replacement routines
 * capture nothing, which is why the bytes they use and the values they note lie in static
 * variables.
 */
#include <cstring>

#include "core/low_memory/low_memory.h"
#include "hvml/bit_transfer.h"
#include "hvml/pictures.h"
#include "imaging/pictures/opcode_hook.h"
#include "imaging/pictures/picture_bytes.h"
#include "imaging/pictures/recording.h"
#include "imaging/shapes/paper.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr Rect kFrame = {0, 0, 2, 4};
const std::string kFrameHex = " 0000 0000 0002 0004 ";
// A size word, the frame, the version and a clip to the frame. The size word is 0, so playback
// must not depend on it. The clip is needed: a picture that sets none draws nothing, as the
// damaged-picture test shows.
const std::string kVersion1 = "0000" + kFrameHex + "1101 01 000A" + kFrameHex;
const std::string kVersion2 = "0000" + kFrameHex + "0011 02FF 0001 000A" + kFrameHex;

PictureHandle PictureOf(const std::string& hex) {
  const Bytes bytes = Hex(hex);
  const Handle picture = AllocateHandle(bytes.size());
  std::ranges::copy(bytes, picture.Data());
  return picture.As<PictureRecord>();
}

Error Play(PictureHandle picture, const Rect& destination = kFrame) {
  PlayPicture(picture, &destination);
  return GetImagingError();
}

// The drawing goes to whichever port is current, so that port must be made before the call. While
// recording lasts, the port's pixels stay unmarked.
template <typename Draw>
PictureHandle Record(const Rect& frame, Draw draw) {
  const PictureHandle picture = StartPictureV1(&frame);
  draw();
  FinishPictureRecording();
  return picture;
}

/// Gives a world the standard routines in a table of its own, for a test to change.
struct OwnRoutines : ColorDrawingRoutineTable {
  // Starting from the standard routines lets a test replace just the ones it watches. The port
  // keeps this object's address, so the object must outlive the drawing done there.
  explicit OwnRoutines(const TestWorld& world) {
    FillStandardColorDrawingRoutines(this);
    world.port->routines = this;
  }
};

/// Some of everything, with all coordinates multiplied.
void DrawScene(int scale, const TestWorld& image) {
  // Takes the row before the column, as RectOf does, and turns them round for PointAt.
  const auto at = [&](int v, int h) { return PointAt(h * scale, v * scale); };
  const auto box = [&](int top, int left) {
    return RectOf(top * scale, left * scale, (top + 11) * scale, (left + 14) * scale);
  };
  const Rect boxes[] = {box(0, 0), box(2, 12), box(1, 25), box(12, 1), box(13, 14), box(11, 26)};
  const PixelPatternHandle stripes = MakeStripedPattern(8, 2, {kPureRed, kPureGreen, kPureBlue});
  const PixelPatternHandle green = AllocPixelPatternRecord();
  MakeRgbPixelPattern(green, &kPureGreen);

  ClipPortToRect(&kWideOpenRect);
  SetPenSize(2 * scale, scale);
  SetForeRgb(&kPureRed);
  SetBackRgb(&kPureBlue);
  FillRoundRectShape(&boxes[0], 6 * scale, 8 * scale, &kLightGrayPattern);
  FillOvalShapeWithPixelPattern(&boxes[1], stripes);
  FillArcShape(&boxes[1], 20, 100, &kLightGrayPattern);
  FillRegionShapeWithPixelPattern(TestRegion{boxes[2], boxes[4]}, green);
  OutlineOvalShape(&boxes[3]);
  // This flag lies in low memory and not in the port, so the picture has to carry its effect for
  // the inversion to look the same when played.
  gLowMemory.highlightModeFlags &= ~kHighlightOff;
  InvertRectShape(&boxes[0]);
  InvertOvalShape(&boxes[0]);

  SetPortClipRegion(TestRegion{boxes[3], boxes[4], boxes[5]});
  // Pixels change only where destination, clip and mask meet: at scale 1, in columns 26 to 27 and
  // 30 to 39. The image is 7 wide and the box 14, so it is also stretched.
  TransferPixelsBetweenMaps(image.Bits(), &GetCurrentPort(nullptr)->bits, &image.Bounds(), &boxes[5], kModeXor,
                            TestRegion{boxes[4], box(14, 30)});
  SetPortOpColor(&kPureGreen);
  SetPenMode(kModeBlend);
  DrawLine(at(23, 0), at(12, 39));
  SetPenMode(kModePatternCopy);
  const auto triangle = AllocateClearedHandle(sizeof(PolygonRecord) + 3 * sizeof(Point)).As<PolygonRecord>();
  **triangle = {sizeof(PolygonRecord) + 3 * sizeof(Point), boxes[4]};
  // The first corner is not repeated at the end, so erasing has to close the outline itself. The
  // corners span rows 13 to 24 and columns 14 to 28, which are the bounds set from boxes[4].
  std::ranges::copy(std::array{at(13, 14), at(15, 28), at(24, 20)}, (*triangle)->Points().begin());
  ErasePolygonShape(triangle);
}

TEST_CASE_FIXTURE(Started, "a recorded picture plays as the drawing would be, at equal and double size") {
  const TestWorld image(kIndexed8, 7, 11);
  // The pixels run up to 6 * 31 + 10 = 196, so they fit in 8 bits and no two are equal; a
  // misplaced one shows.
  image.Paint([](int h, int v) { return h * 31 + v; });
  const Paper recorder(40, 24);
  const PictureHandle picture = Record(recorder.Bounds(), [&] { DrawScene(1, image); });
  CHECK(0 == recorder.Mismatches([](int, int) { return kRgbBits; }));

  for (const int scale : {1, 2}) {
    CAPTURE(scale);
    const Paper direct(40 * scale, 24 * scale);
    DrawScene(scale, image);
    const Paper played(direct.Bounds());
    CHECK(Play(picture, played.Bounds()) == Error::kNone);
    CHECK(0 == played.Mismatches([&](int h, int v) { return direct.Rgb(h, v); }));

    // Playing while recording puts the already scaled drawing into a second picture. The paper
    // still shows the first playback and must be wiped, or a second one that drew nothing would
    // pass.
    const PictureHandle again = Record(played.Bounds(), [&] { Play(picture, played.Bounds()); });
    played.Wipe();
    CHECK(Play(again, played.Bounds()) == Error::kNone);
    CHECK(0 == played.Mismatches([&](int h, int v) { return direct.Rgb(h, v); }));
  }
}

TEST_CASE_FIXTURE(Started, "patterns of direct pixels, and single pixels, come back in their colours") {
  for (const PixelFormat format : {kB555, kL565, kRgb, kArgb, kBgra}) {
    CAPTURE(format);
    const TestWorld tile(format, 4, 2);
    tile.Paint([&](int h, int v) { return (h + v) & 1 ? 0 : DepthOf(format) == 16 ? 0x001F : 0x0000FF; });
    const PixelPatternHandle pattern = AllocPixelPatternRecord();
    CopyPixelMapFields(&tile.Map(), *(*pattern)->map);
    // Two rows are the whole tile, and the bytes are copied as they lie, padding included.
    SetHandleBytes(tile.Row(0), (*pattern)->data, 2 * tile.Map().RowBytes());

    const Paper paper(kFrame);
    const PictureHandle picture = Record(kFrame, [&] {
      FillRectShapeWithPixelPattern(&kFrame, pattern);
      SetPortPixelRgb(3, 1, &kPureRed);
    });
    CHECK(Play(picture) == Error::kNone);
    // The tile is as large as the frame, so a pixel can be compared with the tile at the same
    // place without wrapping.
    CHECK(0 == paper.Mismatches([&](int h, int v) { return h == 3 && v == 1 ? 0xFF0000 : tile.Rgb(h, v); }));
  }
}

TEST_CASE_FIXTURE(Started, "hand-built pictures play from a handle and through a host's routine") {
  const std::string rects = kFrameHex + kFrameHex + "0000";
  // The four variants differ just in how the rows are packed: four 32-bit pixels take the 0x10 =
  // 16 row bytes in each.
  const auto direct = [&](const std::string& packType, const std::string& rows) {
    return kVersion2 + "009A 000000FF" + MapHeader("8010" + kFrameHex, packType, "0010 0020 0003 0008") + rects + rows;
  };
  // The pictures vary in version, packing, origin, resolution and depth, yet each must mark
  // columns 0 and 1 of row 0 and columns 2 and 3 of row 1. In the first bit image C0 is 1100 0000,
  // hence the two left pixels. Where the header gives a source rectangle of 4 by 8, it replaces
  // the frame and the drawing is halved.
  const std::string pictures[] = {
      kVersion1 + "31 0000 0000 0001 0002  31 0001 0002 0002 0004 FF",
      kVersion1 + "90 0002" + kFrameHex + rects + "C000 3000 FF",
      // Only the middle two rows of four are drawn.
      kVersion1 + "90 0001 FFFF 0000 0003 0004" + rects + "F0 C0 30 F0 FF",
      kVersion1 + "0C 000A 0014  01 000A 0014 000A 0016 000E  31 0014 000A 0015 000C  31 0015 000C 0016 000E FF",
      kVersion2 + "0C00 FFFE 0000 00900000 00900000 0000 0000 0004 0008 00000000  0001 000A 0000 0000 0004 0008" +
          "0031 0000 0000 0002 0004  0031 0002 0004 0004 0008 00FF",
      // An empty source rect leaves the frame in force.
      kVersion2 + "0C00 FFFE 0000 00480000 00480000 0000 0000 0000 0000 00000000  0001 000A" + kFrameHex +
          "0031 0000 0000 0001 0002  0031 0001 0002 0002 0004 00FF",
      kVersion2 + "0098" + MapHeader("8008" + kFrameHex, "0000", "0000 0008 0001 0008") +
          "00001234 0000 0001 0007 000000000000 0003 FFFFFFFFFFFF" + rects + "04 FF07 FB03  04 FF03 FB07 00FF",
      direct("0000", "04 F900 F9FF  04 F9FF F900 00FF"),
      direct("0001", "00000000 00000000 00FFFFFF 00FFFFFF 00FFFFFF 00FFFFFF 00000000 00000000 00FF"),
      direct("0002", "000000 000000 FFFFFF FFFFFF FFFFFF FFFFFF 000000 000000 00FF"),
      direct("0004", "0C FF00FFFF FF00FFFF FF00FFFF  0C FFFFFF00 FFFFFF00 FFFFFF00 00FF"),
      kVersion2 + "009A 000000FF" + MapHeader("8008" + kFrameHex, "0003", "0010 0010 0003 0005") + rects +
          "06 FF0000 FF7FFF  06 FF7FFF FF0000 00FF",
  };
  const Paper paper(kFrame);
  for (const std::string& hex : pictures) {
    CAPTURE(hex);
    // The table of the round before no longer exists, so the port must not keep its address.
    paper.port->routines = nullptr;
    CHECK(paper.SketchOf([&] { CHECK(Play(PictureOf(hex)) == Error::kNone); }) == "##..\n..##\n");

    static Bytes file;
    file = Hex(hex);
    // The routine delivers only what follows the PictureRecord; the record itself comes in the
    // handle given to Play.
    file.erase(file.begin(), file.begin() + sizeof(PictureRecord));
    OwnRoutines routines(paper);
    routines.getPictureData = [](void* bytes, int16_t count) {
      // Playback must not ask for more than is left. Bytes handed over are removed, so the next
      // request goes on behind them.
      REQUIRE(count <= std::ssize(file));
      std::memcpy(bytes, file.data(), count);
      file.erase(file.begin(), file.begin() + count);
    };
    CHECK(paper.SketchOf([&] { Play(PictureOf("0000" + kFrameHex)); }) == "##..\n..##\n");
  }
}

TEST_CASE_FIXTURE(Started, "a damaged picture stops with an error and the port as it was; a good one then draws") {
  const Paper paper(kFrame);
  SetPenSize(3, 4);
  SetForeRgb(&kPureRed);
  SetPortClipRegion(TestRegion{{0, 0, 2, 3}});
  SetPortOpColor(&kPureGreen);
  const ColorDrawingPort before = *paper.port;
  // A 9 by 9 pen, a blue pattern and a region of 28 bytes. Row 0 switches on at column 1 and off
  // at 4, and row 1 repeats both, which ends the span. The port's own clip stops before column 3,
  // so columns 1 and 2 are what the sketch shows.
  const std::string good = kVersion2 + "0007 0009 0009  0014 0002 0000000000000000 0000 0000 FFFF" + "0084 001C" +
                           kFrameHex + "0000 0001 0004 7FFF 0001 0001 0004 7FFF 7FFF 00FF";

  const PictureHandle picture = PictureOf(good);
  // Steps of three make the cuts fall at odd and even places, inside the opcodes and at last
  // inside the header. The handle shrinks from round to round, so the good picture must be built
  // anew afterwards.
  for (int size = HandleLogicalSize(picture) - 1; size > 0; size -= 3) {
    ResizeHandle(picture, size);
    CHECK(Play(picture) == Error::kBadParameter);
    // Compares the port's own bytes, handles included, but not the contents the handles lead to.
    CHECK(std::memcmp(paper.port, &before, sizeof before) == 0);
  }
  CHECK(paper.SketchOf([&] { CHECK(Play(PictureOf(good)) == Error::kNone); }) == ".++.\n....\n");
  CHECK(std::memcmp(paper.port, &before, sizeof before) == 0);
  // Playback always leaves the operation colour black.
  CHECK((*paper.port->extension)->operationColor == kBlackRgb);
  CHECK(paper.SketchOf([&] { Play(PictureOf("0000" + kFrameHex + "1101 31" + kFrameHex + "FF")); }) == "....\n....\n");
}

TEST_CASE_FIXTURE(Started, "a comment routine may play another picture, and an opcode routine may defer a failure") {
  const Paper paper(kFrame);
  OwnRoutines routines(paper);
  // Plays one picture in the middle of another. The outer one must then find its own place and
  // state again to draw the second row.
  routines.comment = [](int16_t kind, int16_t size, Handle data) {
    CHECK((kind == 7 && size == 2 && data.Data()[1] == 0x34));
    Play(PictureOf(kVersion1 + "31 0000 0000 0001 0002 FF"));
  };
  // The routine reads the opcode's two bytes itself, and playback goes on from where the stream
  // then stands. The deferred error does not stop the rest from being drawn and is reported at the
  // end.
  routines.skipOpcode = [](const Rect*, const Rect*, uint16_t, int16_t) {
    CHECK(imaging::PlayedPictureStream().U16() == 0xABCD);
    imaging::DeferPictureError(Error::kNoCodec);
  };
  CHECK(Play(PictureOf(kVersion2 + "00A1 0007 0002 1234  8200 ABCD  0031 0001 0002 0002 0004 00FF")) ==
        Error::kNoCodec);
  CHECK(paper.Sketch() == "##..\n..##\n");
}

TEST_CASE_FIXTURE(Started, "text reaches the text routine in its font, at its mapped place and scale") {
  const Paper paper(kFrame);
  const PictureHandle picture = Record(kFrame, [&] {
    paper.port->textFont = 9;
    paper.port->textSize = 14;
    PlacePenAt(300, 10);
    imaging::RecordTextInPicture(AsBytes("ab"), {1, 1}, {1, 1}, 0);
    PlacePenAt(303, 11);
    paper.port->penFraction = 0x2000;
    imaging::RecordTextInPicture(AsBytes("c"), {3, 5}, {2, 2}, 0);
  });

  static std::vector<std::vector<int>> seen;
  OwnRoutines routines(paper);
  routines.text = [](int16_t count, const void* text, Point numerator, Point denominator) {
    const ColorDrawingPort& port = *AsColorPort(GetCurrentPort(nullptr));
    seen.push_back({count, *static_cast<const char*>(text), port.textFont, port.textSize, port.penLocation.h,
                    port.penFraction, port.penLocation.v, numerator.v, denominator.v, numerator.h, denominator.h});
  };
  // Twice the frame in both directions, so places and scales reach the routine doubled.
  Play(picture, {0, 0, 4, 8});
  const ScopedValue fonts(imaging::gFontNumberOfName,
                          [](std::string_view name) -> int16_t { return name == "Hi" ? 5 : 0; });
  // 2C gives font 9 the name Hi (48 69). The later choice of font 9 must therefore arrive as 5,
  // the number the lookup above has for that name.
  Play(PictureOf(kVersion1 + "2C 0005 0009 02 4869  03 0009  29 00 01 64 FF"));
  REQUIRE(seen.size() == 3);
  // The pen's fraction is one half here, so its column is 2 * 300.5 = 601 with no fraction left.
  // Row 10 becomes rows 20 and 21, and the text takes the lower. The scale is multiplied by
  // destination over frame, 4/2 down and 8/4 across.
  CHECK(seen[0] == std::vector{2, +'a', 9, 14, 601, 0, 21, 4, 2, 8, 4});
  // 0x2000 is one eighth: 2 * 303.125 = 606.25, and a quarter is 0x4000. The scale of 3/2 down and
  // 5/2 across becomes 12/4 and 40/8.
  CHECK(seen[1] == std::vector{1, +'c', 9, 14, 606, 0x4000, 23, 12, 4, 40, 8});
  CHECK(seen[2][2] == 5);
}

TEST_CASE_FIXTURE(Started, "the bits routine of a classic port is given a deep image as a bit map") {
  DrawingPort port;
  OpenDrawingPort(&port);
  DrawingRoutineTable routines;
  FillStandardDrawingRoutines(&routines);
  static int firstByte;
  routines.bits = [](const BitMapRecord* bits, const Rect*, const Rect*, int16_t, RegionHandle) {
    // Four pixels of one bit fit in 2 row bytes, while the stored image has 8 and flag bits
    // besides; another shape is noted as -1.
    firstByte = bits->rowBytes == 2 ? bits->baseAddress[0] : -1;
  };
  port.routines = &routines;
  Play(PictureOf(kVersion1 + "9A 000000FF" + MapHeader("8008" + kFrameHex, "0003", "0010 0010 0003 0005") + kFrameHex +
                 kFrameHex + "0000 06 FF0000 FF7FFF  06 FF7FFF FF0000 FF"));
  // The first row holds two words of 0000 and two of 7FFF, black and then white. Black becomes a
  // set bit, which gives 1100 0000.
  CHECK(firstByte == 0xC0);
  CloseDrawingPort(&port);
}

}  // namespace
}  // namespace hvml

// Thumbnails of pictures, picture files and pixels.
#include "compression/manager/stand_in_codec.h"
#include "compression/pictures/paper.h"
#include "harness/temp_files.h"
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/files.h"
#include "hvml/picture_compression.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

// The screen is eight times the thumbnail on both sides, 640 / 80 and 480 / 60, so the longer side
// lands exactly on the limit of 80 and no rounding enters the checks.
constexpr Rect kScreen = RectOfSize(640, 480);
constexpr Rect kThumbnail = RectOfSize(80, 60);
constexpr uint32_t kQuarterColors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// The two comparisons make an index from 0 to 3: h = 400, v = 300 gives 1 + 2 = 3, yellow. Left of
// 320 and above 240 it is 0, red.
uint32_t QuarterAt(int h, int v) { return kQuarterColors[(h >= 320) + 2 * (v >= 240)]; }

/// A picture that draws `pixels` over its whole frame.
PictureHandle PictureOf(const TestWorld& pixels) {
  const Rect frame = pixels.Bounds();
  return Recorded(
      [&] {
        // Source and destination share one frame, so the pixels are recorded unscaled. The
        // destination is whatever port is current, so this has to run inside the recording
        // callback.
        TransferPixelsBetweenMaps(pixels.Bits(), &GetCurrentPort(nullptr)->bits, &frame, &frame, kModeCopy, nullptr);
      },
      frame);
}

// Owns an empty handle for a thumbnail call to fill. The destructor releases it even when a failed
// REQUIRE leaves the test early.
struct Thumbnail : Pinned {
  Thumbnail() : picture(AllocateHandle(0).As<PictureRecord>()) {}
  ~Thumbnail() { ReleaseHandle(picture); }
  PictureHandle picture;
};

TEST_CASE_FIXTURE(Started, "a thumbnail of a large picture keeps its shape within 80 pixels, and shows its colours") {
  TestWorld screen(PixelFormat::kArgb, kScreen);
  screen.Paint(QuarterAt);
  const PictureHandle picture = PictureOf(screen);

  // Depth 0 leaves the choice to the source; the others ask for a depth outright. The four quarter
  // colours must survive at the indexed depth of 8 and at the direct ones alike.
  for (const int16_t depth : {0, 8, 16, 32}) {
    CAPTURE(depth);
    Thumbnail thumbnail;
    REQUIRE(PictureToThumbnail(picture, depth, thumbnail.picture, nullptr) == Error::kNone);
    CHECK((*thumbnail.picture)->Frame() == kThumbnail);

    Paper shown(kThumbnail);
    // PlayPicture returns nothing and names no destination, so the paper must exist before the
    // call and the error has to be fetched after it.
    PlayPicture(thumbnail.picture, &kThumbnail);
    CHECK(GetImagingError() == Error::kNone);
    // One point lies in each quarter, with v first: 45, 20 is h = 20, v = 45, which scales back to
    // h = 160, v = 360, the blue quarter.
    for (const Point at : {Point{15, 20}, Point{15, 60}, Point{45, 20}, Point{45, 60}})
      CHECK(shown.Rgb(at.h, at.v) == QuarterAt(at.h * 8, at.v * 8));
  }
  ReleaseHandle(picture);
}

// Plays the picture into a fresh world and returns its sketch, so that pictures can be compared as
// text. Red pixels show in it as '+', black as '#' and white as '.'.
std::string Shown(PictureHandle picture, const Rect& frame) {
  TestWorld shown(PixelFormat::kArgb, frame);
  shown.MakeCurrent();
  PlayPicture(picture, &frame);
  CHECK(GetImagingError() == Error::kNone);
  return shown.Sketch();
}

/// Built by hand, since the recorder keeps images at 32 bits: an image of one bit, 16 by 8, striped, and a red square.
PictureHandle OneBitPictureWithRedSquare() {
  std::vector<uint8_t> bytes;
  // Appends the low 16 bits of a value, high byte first, as picture data are stored: -2 becomes FF
  // FE.
  const auto words = [&](std::initializer_list<int> values) {
    for (const int value : values) {
      bytes.push_back(static_cast<uint8_t>(value >> 8));
      bytes.push_back(static_cast<uint8_t>(value));
    }
  };
  const std::initializer_list<int> frame = {0, 0, 8, 16};
  // A picture begins with a size word and its frame, as top, left, bottom, right: here 8 high and
  // 16 wide.
  words({0});
  words(frame);
  // The version opcode and the extended version 2 header, with 72 dots per inch as fixed-point
  // numbers and the source rectangle again.
  words({0x0011, 0x02FF, 0x0C00, -2, 0, 72, 0, 72, 0, 0, 0, 8, 16, 0, 0});
  // A rectangular clip region is 10 bytes long: two for this size and eight for the frame that
  // follows.
  words({0x0001, 10});
  words(frame);
  // The image has 2 bytes per row, which is 16 pixels of one bit. Rows shorter than 8 bytes are
  // stored unpacked, so the plain words below are valid.
  words({0x0090, 2, 0, 0, 8, 16});
  words(frame);
  words(frame);
  words({kModeCopy});
  // 0x5555 is 0101 in bits, four times over: white and black in turn, starting with white.
  for (int row = 0; row < 8; ++row) words({0x5555});
  // Sets the foreground to red, paints the rectangle from row 2 to 6 and column 4 to 12, and ends
  // the picture. The square is a drawing command, so it adds no image depth.
  words({0x001A, 0xFFFF, 0, 0, 0x0031, 2, 4, 6, 12, 0x00FF});

  const PictureHandle picture = AllocateHandle(bytes.size()).As<PictureRecord>();
  std::memcpy(*picture, bytes.data(), bytes.size());
  return picture;
}

TEST_CASE_FIXTURE(Started, "a thumbnail is made at the depth asked, or at that of the deepest image of its source") {
  // 32 by 32 pixels, under the limit of 80, and away from the origin, so a thumbnail that moved
  // its frame to 0, 0 would fail the check.
  constexpr Rect kSmall = RectOf(4, 8, 36, 40);
  TestWorld pixels(PixelFormat::kArgb, kSmall);
  // Diagonal stripes by the remainder of h + v: h = 8, v = 4 gives 12, black; the next pixel gives
  // kRgbBits, and the one after it red.
  pixels.Paint([](int h, int v) { return (h + v) % 3 == 0 ? 0 : (h + v) % 3 == 1 ? kRgbBits : 0xFF0000; });

  // Small pixels stay where they are.
  Thumbnail same;
  REQUIRE(PixelsToThumbnail(pixels.port->pixelMap, nullptr, 0, same.picture, nullptr) == Error::kNone);
  CHECK((*same.picture)->Frame() == kSmall);
  CHECK(Shown(same.picture, kSmall) == pixels.Sketch());
  Thumbnail oneBit;
  REQUIRE(PixelsToThumbnail(pixels.port->pixelMap, nullptr, 1, oneBit.picture, nullptr) == Error::kNone);
  // At one bit red has to become black or white, so no '+' may remain.
  CHECK(Shown(oneBit.picture, kSmall).find('+') == std::string::npos);

  // A red square drawn beside an image of one bit turns black in a thumbnail of depth 0, and stays red at 32.
  const PictureHandle picture = OneBitPictureWithRedSquare();
  for (const int16_t depth : {0, 32}) {
    Thumbnail thumbnail;
    REQUIRE(PictureToThumbnail(picture, depth, thumbnail.picture, nullptr) == Error::kNone);
    const std::string sketch = Shown(thumbnail.picture, RectOfSize(16, 8));
    // Compares two truths: at depth 0 there must be no '+', and at 32 there must be one.
    CHECK((sketch.find('+') == std::string::npos) == (depth == 0));
    // The first 16 characters are the top row, which the square, starting at row 2, does not
    // touch.
    CHECK(sketch.substr(0, 16) == ".#.#.#.#.#.#.#.#");
  }
  ReleaseHandle(picture);
}

TEST_CASE_FIXTURE(Started, "a thumbnail answers -50 for what is missing or cannot hold a picture") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  Thumbnail thumbnail;
  // Two opposite edges both lie at 4, so the rectangle holds no pixels.
  const Rect empty = RectOf(4, 4, 4, 10);
  // This call and the four after it spoil one argument at a time, so a failure points to the check
  // that is gone.
  CHECK(PixelsToThumbnail(pixels.port->pixelMap, nullptr, 41, thumbnail.picture, nullptr) == Error::kBadParameter);
  CHECK(PixelsToThumbnail(pixels.port->pixelMap, &empty, 0, thumbnail.picture, nullptr) == Error::kBadParameter);
  CHECK(PixelsToThumbnail(nullptr, nullptr, 0, thumbnail.picture, nullptr) == Error::kBadParameter);
  CHECK(PictureToThumbnail(nullptr, 0, thumbnail.picture, nullptr) == Error::kBadParameter);
  CHECK(PixelsToThumbnail(pixels.port->pixelMap, nullptr, 0, nullptr, nullptr) == Error::kBadParameter);
  PictureHandle made = nullptr;
  // Neither a picture, a picture file nor pixels are given. The result must stay null, since a
  // caller has nothing to release after an error.
  CHECK(MakeThumbnailCore(nullptr, nullptr, kNoPictureFile, nullptr, 0, &made, nullptr) == Error::kBadParameter);
  CHECK(made == nullptr);
}

TEST_CASE_FIXTURE(Started, "a deep thumbnail is compressed when a compressor for it is installed") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  pixels.Paint(ColorAt);
  const PictureHandle picture = PictureOf(pixels);
  StandInCodec codec(kCompressorType, 0, "rpza"_cc);
  codec.compress = StandInCodec::FourBytes;

  for (const int16_t depth : {4, 8}) {
    CAPTURE(depth);
    Thumbnail thumbnail;
    REQUIRE(PictureToThumbnail(picture, depth, thumbnail.picture, nullptr) == Error::kNone);
    // The compressor's type appears in the picture's bytes exactly when it was used: at depth 8 it
    // must be there, and at 4 it must not, although the same codec is installed.
    CHECK((TextOf(thumbnail.picture).find("rpza") != std::string_view::npos) == (depth == 8));
  }
  ReleaseHandle(picture);
}

struct WithFiles : TempFolder, Started {};

TEST_CASE_FIXTURE(WithFiles, "a picture file gives the thumbnail of its picture, and a short one answers -50") {
  TestWorld pixels(PixelFormat::kArgb, kScreen);
  pixels.Paint(QuarterAt);
  const PictureHandle picture = PictureOf(pixels);
  Thumbnail expected;
  REQUIRE(PictureToThumbnail(picture, 0, expected.picture, kDefaultProgress) == Error::kNone);

  // Writes the contents to a file, opens it, makes the thumbnail and returns its error, checking
  // on the way that the caller's mark in the fork is left where it was.
  const auto thumbnailOf = [&](std::string_view contents, Thumbnail& thumbnail) {
    const TempFile file = File("picture");
    file.Write(contents);
    FileRefNum fork;
    REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
    int32_t before = 0;
    SetForkMarkByRefNum(fork, kPositionFromStart, 3);
    // The mark is read back instead of taken to be 3, because 3 lies past the end of the empty
    // file tried below.
    ForkMarkByRefNum(fork, &before);
    const Error error = PictureFileToThumbnail(fork, 0, thumbnail.picture, kDefaultProgress);
    int32_t mark = 0;
    ForkMarkByRefNum(fork, &mark);
    CHECK(mark == before);
    CloseForkByRefNum(fork);
    return error;
  };

  Thumbnail fromFile;
  // A picture file carries 512 bytes ahead of the picture, which are zero here.
  CHECK(thumbnailOf(std::string(512, 0) + std::string(TextOf(picture)), fromFile) == Error::kNone);
  CHECK(Played(fromFile.picture, kThumbnail) == Played(expected.picture, kThumbnail));
  // The first three lengths end inside the header, 512 has no picture after it, and 515 leaves 3
  // bytes, less than the 10 of a size and frame.
  for (const size_t length : {0, 100, 511, 512, 515}) {
    CAPTURE(length);
    Thumbnail none;
    CHECK(thumbnailOf(std::string(length, 0), none) == Error::kBadParameter);
    CHECK(HandleLogicalSize(none.picture) == 0);
  }
  ReleaseHandle(picture);
}

}  // namespace
}  // namespace hvml

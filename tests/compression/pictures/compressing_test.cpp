// Compressing pictures when memory is short, with a progress routine that follows the reading, and with grey images.
#include <algorithm>

#include "compression/manager/stand_in_codec.h"
#include "compression/pictures/paper.h"
#include "core/low_memory/low_memory.h"
#include "core/memory/memory.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/bit_transfer.h"
#include "hvml/color.h"
#include "hvml/files.h"
#include "hvml/image_description.h"
#include "hvml/memory.h"
#include "hvml/picture_compression.h"
#include "hvml/shapes.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

/// Leaves at most `bytes` to be had, with nothing purgeable, until the end of the scope.
class [[nodiscard]] ShortBudget : Pinned {
 public:
  explicit ShortBudget(int32_t bytes) {
    PurgeBytes(kPurgeEverything);
    memory::LimitBudgetLeft(bytes);
  }
  ~ShortBudget() { memory::LimitBudgetLeft(INT32_MAX); }
};

/// Each reading of the tick count comes more than the two seconds after the last that a progress display waits for.
class [[nodiscard]] HastyClock : Pinned {
 public:
  HastyClock() { core::HastenTicks(200); }
  ~HastyClock() { core::HastenTicks(0); }
};

PictureHandle Empty() { return AllocateHandle(0).As<PictureRecord>(); }

void Transfer(const TestWorld& pixels, const Rect& rect) {
  TransferPixelsBetweenMaps(pixels.Bits(), &GetCurrentPort(nullptr)->bits, &rect, &rect, kModeCopy, nullptr);
}

/// Many small shapes, each an opcode that the player reads on its own.
void PaintShapes(int count) {
  for (int index = 0; index < count; ++index) {
    const Rect rect = RectOf(index % 10, index % 14, index % 10 + 2, index % 14 + 2);
    PaintRectShape(&rect);
  }
}

TEST_CASE_FIXTURE(Started, "a picture is compressed with 8 KB of memory to be had, and drawn with 1 KB") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  pixels.Paint(ColorAt);
  const PictureHandle picture = Recorded([&] { Transfer(pixels, kBox); });
  const std::vector<uint32_t> expected = Played(picture);

  const struct {
    int32_t left;
    Error compressed;
    Error drawn;
  } cases[] = {{8192, Error::kNone, Error::kNone},
               {8191, Error::kOutOfMemory, Error::kNone},
               {1024, Error::kOutOfMemory, Error::kNone},
               {1023, Error::kOutOfMemory, Error::kOutOfMemory}};
  for (const auto& each : cases) {
    CAPTURE(each.left);
    const PictureHandle compressed = Empty();
    Paper paper;
    {
      const ShortBudget budget(each.left);
      REQUIRE(memory::GetReclaimableBytes() == each.left);
      CHECK(CompressPictureHandle(picture, compressed, kQualityLossless, "rle "_cc) == each.compressed);
      CHECK(DrawPictureFileCore(picture, 0, &kBox, kDitherAsRecorded, nullptr, nullptr) == each.drawn);
    }
    CHECK(paper.Colors() == (each.drawn == Error::kNone ? expected : Paper().Colors()));
    if (each.compressed == Error::kNone) {
      CHECK(Played(compressed) == expected);
    } else {
      CHECK(HandleLogicalSize(compressed) == 0);
    }
    ReleaseHandle(compressed);
  }
  ReleaseHandle(picture);
}

/// Plays a picture that claims more than it holds, with 64 KB to be had and a purgeable block of 256 KB: it answers
/// -50, draws nothing, and leaves the block, which only memory taken for what it claims would purge.
void PlaysCutShortKeepingPurgeable(PictureHandle picture) {
  Paper paper;
  const Handle spare = AllocateHandle(256 << 10);
  REQUIRE(spare);
  {
    const ShortBudget budget(64 << 10);
    MarkHandlePurgeable(spare);
    PlayPicture(picture, &kBox);
    CHECK(GetImagingError() == Error::kBadParameter);
    CHECK(spare.Data() != nullptr);
  }
  CHECK(paper.Colors() == Paper().Colors());
  ReleaseHandle(spare);
}

TEST_CASE_FIXTURE(Started, "compressed data that a picture only promises take no memory before they arrive") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  pixels.Paint(ColorAt);
  const PictureHandle picture = Recorded([&] { Transfer(pixels, kBox); });
  const PictureHandle compressed = Empty();
  REQUIRE(CompressPictureHandle(picture, compressed, kQualityLossless, "rle "_cc) == Error::kNone);
  std::string bytes(TextOf(compressed));
  const size_t record = bytes.find("\x82\x00");
  REQUIRE(record != std::string::npos);
  // The record's length and its image's data size promise 2 GB, of which the picture holds a few hundred bytes.
  constexpr size_t kLength = 2, kDataSize = 74 + 44;
  StoreBig<uint32_t>(bytes.data() + record + kLength, 0x7FFFFF00);
  StoreBig<uint32_t>(bytes.data() + record + kDataSize, 0x7FFFF000);
  const PictureHandle promising = PictureFromBytes(bytes);

  PlaysCutShortKeepingPurgeable(promising);
  for (const PictureHandle handle : {picture, compressed, promising}) ReleaseHandle(handle);
}

TEST_CASE_FIXTURE(Started,
                  "placed pixels and pixel patterns that a picture only claims take no memory for their rows") {
  using namespace std::string_view_literals;
  RgbColor colors[256] = {};
  const Bytes image = IndexedImageOpcode(0, 0, colors, 0, [](int h, int v) { return h + v; });
  // The image's fields: its row bytes and bounds, the rest of its pixel map and its colour table, its rectangles and
  // mode, then its rows. A pattern has its type and a fallback in front, and no rectangles or mode.
  constexpr size_t kRowBytesAt = 2, kBottomAt = 8, kRightAt = 10, kTableEnd = 2104, kRowsAt = kTableEnd + 18;
  constexpr uint16_t kBackPixelPattern = 0x0012, kImagePatternType = 1;
  const Bytes pattern = BigEndian()
                            .U16(kBackPixelPattern)
                            .U16(kImagePatternType)
                            .Zeros(8)
                            .Raw(ByteView(image).subspan(2, kTableEnd - 2))
                            .Raw(ByteView(image).subspan(kRowsAt))
                            .bytes;
  const PictureParameters header = {kBox, 72 << 16, 72 << 16, 0, 0, 0};
  const PictureHandle empty = [&] {
    Paper recording;
    const PictureHandle picture = StartPictureV2(&header);
    FinishPictureRecording();
    return picture;
  }();
  const std::string start(TextOf(empty).substr(0, HandleLogicalSize(empty) - 2));
  ReleaseHandle(empty);

  // 1,000 by 30,000 in 8 bits, 30 MB, in a picture that holds the rows of kBox.
  for (const auto& [what, opcode, shift] :
       {std::tuple("an image"sv, image, 0), std::tuple("a pattern"sv, pattern, 10)}) {
    CAPTURE(what);
    Bytes claiming = opcode;
    constexpr uint16_t kPixelMapRows = 0x8000;
    StoreBig<uint16_t>(claiming.data() + kRowBytesAt + shift, kPixelMapRows | 1000);
    StoreBig<uint16_t>(claiming.data() + kBottomAt + shift, 30000);
    StoreBig<uint16_t>(claiming.data() + kRightAt + shift, 1000);
    const PictureHandle picture = PictureFromBytes(start + std::string(AsText(claiming)));
    PlaysCutShortKeepingPurgeable(picture);
    ReleaseHandle(picture);
  }
}

TEST_CASE_FIXTURE(Started, "a thumbnail is made with 8 KB of memory to be had, purgeable blocks counted") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  for (const int32_t purgeable : {8192, 8191}) {
    CAPTURE(purgeable);
    const PictureHandle thumbnail = Empty();
    const ShortBudget budget(0);
    const Handle spare = AllocateHandle(purgeable);
    REQUIRE(spare);
    MarkHandlePurgeable(spare);
    REQUIRE(memory::GetReclaimableBytes() == purgeable);
    CHECK(PixelsToThumbnail(pixels.port->pixelMap, nullptr, 0, thumbnail, nullptr) ==
          (purgeable == 8192 ? Error::kNone : Error::kOutOfMemory));
    ReleaseHandle(spare);
    ReleaseHandle(thumbnail);
  }
}

TEST_CASE_FIXTURE(Started, "the output of an image that memory cannot hold for a picture in memory is had by purging") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  pixels.Paint(ColorAt);
  const PictureHandle picture = Recorded([&] { Transfer(pixels, kBox); });
  const std::vector<uint32_t> expected = Played(picture);
  const PictureHandle compressed = Empty();
  const auto compress = [&] { return CompressPictureHandle(picture, compressed, kQualityLossless, "rle "_cc); };
  // The first compression fills caches that later ones find full.
  REQUIRE(compress() == Error::kNone);
  memory::FailAllocation(INT32_MAX);
  REQUIRE(compress() == Error::kNone);
  const int32_t allocations = INT32_MAX - memory::FailAllocation(0);

  // Only the retry after purging empties the spare handle, and only it lets that compression succeed.
  int rescued = 0;
  for (int32_t nth = 1; nth <= allocations; ++nth) {
    const Handle spare = AllocateHandle(64);
    MarkHandlePurgeable(spare);
    memory::FailAllocation(nth);
    const Error error = compress();
    CHECK(memory::FailAllocation(0) == 0);
    if (HandleLogicalSize(spare) == 0) {
      ++rescued;
      CHECK(error == Error::kNone);
      CHECK(Played(compressed) == expected);
    }
    ReleaseHandle(spare);
  }
  CHECK(rescued == 1);
  ReleaseHandle(compressed);
  ReleaseHandle(picture);
}

/// Keeps the fractions that it is told, and cancels at the one given.
struct Follower {
  std::vector<Fixed> fractions;
  size_t cancelAt = 0;

  static Error Report(ProgressMessage message, Fixed fraction, void* self) {
    auto& follower = *static_cast<Follower*>(self);
    if (message != ProgressMessage::kUpdate) return Error::kNone;
    follower.fractions.push_back(fraction);
    return follower.fractions.size() == follower.cancelAt ? Error::kCodecAborted : Error::kNone;
  }
  ProgressRecord Record() { return {Report, this}; }
};

struct WithFiles : TempFolder, Started {};

TEST_CASE_FIXTURE(WithFiles, "a picture is followed as it is read, in order, and a cancel leaves it as it was") {
  TestWorld pixels(PixelFormat::kArgb, kBox);
  pixels.Paint(ColorAt);
  const HastyClock clock;

  // Images at the start and at the end, so that the reading runs ahead of the count of images between them.
  const PictureHandle mixed = Recorded([&] {
    Transfer(pixels, RectOf(0, 0, 1, 16));
    PaintShapes(60);
    Transfer(pixels, RectOf(5, 0, 6, 16));
  });
  const std::vector<uint32_t> expected = Played(mixed);
  Follower follower;
  const ProgressRecord progress = follower.Record();
  CHECK(CompressPictureHandleFull(mixed, mixed, 0, nullptr, kQualityLossless, kDitherAsRecorded, false, &progress,
                                  "rle "_cc, kFirstCodec) == Error::kNone);
  CHECK(Played(mixed) == expected);
  CHECK(follower.fractions.size() > 20);
  CHECK(std::ranges::is_sorted(follower.fractions));
  CHECK(follower.fractions.front() == 0x10);
  CHECK(follower.fractions.back() == kFixedOne);
  ReleaseHandle(mixed);

  // Without images only the reading tells how far the work is.
  const PictureHandle shapes = Recorded([] { PaintShapes(60); });
  const std::string before(TextOf(shapes));
  const TempFile file = File("picture", std::string(512, 'x') + before);
  for (const bool isFile : {false, true}) {
    CAPTURE(isFile);
    Follower cancelling{.cancelAt = 8};
    const ProgressRecord cancel = cancelling.Record();
    FileRefNum fork = 0;
    if (isFile) REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
    const Error error = isFile ? CompressPictureFileDataFull(fork, fork, 0, nullptr, kQualityLossless,
                                                             kDitherAsRecorded, false, &cancel, "rle "_cc, kFirstCodec)
                               : CompressPictureHandleFull(shapes, shapes, 0, nullptr, kQualityLossless,
                                                           kDitherAsRecorded, false, &cancel, "rle "_cc, kFirstCodec);
    if (isFile) CloseForkByRefNum(fork);
    CHECK(error == Error::kCodecAborted);
    CHECK(cancelling.fractions.size() == 8);
    CHECK(std::ranges::is_sorted(cancelling.fractions));
    CHECK(cancelling.fractions.back() > 0x10);
    CHECK(cancelling.fractions.back() < 0xE000);
    CHECK(TextOf(shapes) == before);
    CHECK(file.ReadText() == std::string(512, 'x') + before);
  }
  ReleaseHandle(shapes);
}

/// A picture of one indexed image of kBox in 8 bits with these colours, its rows stored as literal runs.
PictureHandle IndexedImagePicture(uint32_t seed, const RgbColor (&colors)[256]) {
  const PictureHandle empty = Recorded([] {});
  // All but the end of the picture.
  std::string picture(TextOf(empty).substr(0, HandleLogicalSize(empty) - 2));
  ReleaseHandle(empty);
  const Bytes image = IndexedImageOpcode(0, seed, colors, 0, [](int h, int v) { return h * 16 + v; });
  picture.append(AsText(image));
  return PictureFromBytes(std::move(picture));
}

TEST_CASE_FIXTURE(Started, "an image whose colours are all greys is compressed as grey, whatever its table's seed") {
  StandInCodec codec(kCompressorType);
  codec.compress = StandInCodec::FourBytes;
  RgbColor grays[256];
  RgbColor colors[256];
  const ColorTableHandle standard = GetColorTableById(8);
  for (int index = 0; index < 256; ++index) {
    const auto level = static_cast<uint16_t>((255 - index) * 0x101);
    grays[index] = {level, level, level};
    colors[index] = (*standard)->Entries()[index].rgb;
  }
  FreeColorTableHandle(standard);

  // Seeds that are not those of the built-in tables of their kind.
  const struct {
    const RgbColor (&colors)[256];
    int16_t depth;
  } cases[] = {{grays, 40}, {colors, 8}};
  for (const auto& each : cases) {
    CAPTURE(each.depth);
    const PictureHandle picture = IndexedImagePicture(1234, each.colors);
    CHECK(CompressPictureHandleFull(picture, picture, 0, nullptr, kQualityNormal, kDitherAsRecorded, false, nullptr,
                                    kTestCodecType, kFirstCodec) == Error::kNone);
    // The depth of the image's description, as the picture stores it.
    const std::string_view text = TextOf(picture);
    const size_t codecType = text.find("test");
    REQUIRE(codecType != std::string_view::npos);
    constexpr size_t kDepthAfterType = offsetof(ImageDescription, depth) - offsetof(ImageDescription, codecType);
    REQUIRE(codecType + kDepthAfterType + 2 <= text.size());
    CHECK(LoadBig<int16_t>(text.data() + codecType + kDepthAfterType) == each.depth);
    ReleaseHandle(picture);
  }
}

}  // namespace
}  // namespace hvml

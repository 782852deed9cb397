/*
 * Compresses small test worlds and checks what comes back, mostly by drawing the data into a fresh
 * world and comparing pixels. Image holds the description and data that a compression fills and
 * that a later draw, measurement or recompression reads, so a compression has to come first.
 * ColorAt serves both as the paint and as the expected answer. Where the manager's own choices are
 * under test, a StandInCodec is registered for the scope and records what reaches it. Other cases
 * cover small flush buffers, sequences and a picture drawn with a progress display.
 */
#include "compression/manager/stand_in_codec.h"
#include "core/handles.h"
#include "harness/spooled_compression.h"
#include "harness/worlds.h"
#include "hvml/component_table.h"
#include "hvml/compressed_images.h"
#include "hvml/picture_compression.h"
#include "hvml/pictures.h"
#include "hvml/progress_components.h"
#include "hvml/sequences.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

using enum PixelFormat;

// Bit 0 of the column gives red, bit 1 green, and bit 0 of the row blue, so the pattern repeats
// after 4 columns and 2 rows. ColorAt(5, 3) is 0xFF00FF. Channels are either empty or full, which
// lets the colours survive the lower depths exactly.
uint32_t ColorAt(int h, int v) { return (h & 1 ? 0xFF0000 : 0) | (h & 2 ? 0x00FF00 : 0) | (v & 1 ? 0x0000FF : 0); }

// One compressed image: the description and the bytes that belong to it. The handle stays the same
// for the object's life, while a compression rewrites what it refers to.
struct Image {
  // Asks the codec for its largest size first and makes room for it, because the compression
  // writes straight into `data`. The size query and the compression have to be given the same
  // rect, depth, quality and codec, or the room may not fit.
  Error Compress(const TestWorld& source, const Rect* rect, int16_t depth) {
    int32_t room = 0;
    const PixelMapHandle map = source.port->pixelMap;
    REQUIRE(QueryMaxCompressedSize(map, rect, depth, kQualityHigh, kRawCodecType, kFirstCodec, &room) == Error::kNone);
    data.resize(room);
    return CompressImageDataFull(map, rect, depth, kQualityHigh, kRawCodecType, kFirstCodec, nullptr, 0, room, nullptr,
                                 nullptr, description, data.data());
  }

  Rect Bounds() const { return RectOfSize((*description)->width, (*description)->height); }

  // Stretches the whole image onto `to` through a matrix. The world becomes the current port
  // first, so a clip set on it earlier applies to the drawing.
  Error Draw(TestWorld& world, const Rect& to, RegionHandle mask = nullptr, BitsRoutine* custom = nullptr) const {
    world.MakeCurrent();
    const Rect from = Bounds();
    TransformMatrix3x3 matrix;
    ResetAndMapRect(&matrix, &from, &to);
    return DecompressImageWithTranscode(data.data(), description, world.port->pixelMap, &from, &matrix, kModeCopy, mask,
                                        nullptr, nullptr, kQualityNormal, kFirstCodec, (*description)->dataSize,
                                        nullptr, nullptr, custom);
  }

  /// How many pixels are not those of the pattern from `corner` on.
  int CountWrong(Point corner = {}) const {
    // The fill is a colour that ColorAt never gives, so a pixel that the drawing leaves alone
    // counts as wrong. With a corner of (5, 3), the image's pixel (0, 0) is held against
    // ColorAt(5, 3).
    TestWorld world(kArgb, Bounds());
    world.Fill(0x123456);
    CHECK(Draw(world, Bounds()) == Error::kNone);
    int wrong = 0;
    for (int v = 0; v < Bounds().bottom; ++v) {
      for (int h = 0; h < Bounds().right; ++h) wrong += world.Rgb(h, v) != ColorAt(h + corner.h, v + corner.v);
    }
    return wrong;
  }

  const ImageDescriptionHandle description = AllocateHandle(0).As<ImageDescription>();
  // Enough for the small images that are compressed here without a call to Compress, which would
  // set the size itself.
  Bytes data = Bytes(1024);
};

// The source's bounds begin at (2, 2) and the part at column 5, row 3, so an offset lost on the
// way would shift the pattern and show up as wrong pixels.
TEST_CASE_FIXTURE(Started, "part of a map is compressed at each depth, and comes back") {
  const Rect part = RectOf(3, 5, 7, 12);
  for (const PixelFormat format : {kArgb, kBgra, kBgr}) {
    TestWorld source(format, RectOf(2, 2, 10, 14));
    source.Paint(ColorAt);
    for (const int16_t depth : {8, 16, 24, 32}) {
      CAPTURE(format);
      CAPTURE(depth);
      Image image;
      REQUIRE(image.Compress(source, &part, depth) == Error::kNone);
      CHECK((*image.description)->depth == depth);
      CHECK((*image.description)->name.View() == "None");
      // Rects are given as top, left, bottom, right: rows 3 to 6 and columns 5 to 11 make an image
      // 7 wide and 4 high, with its own origin at zero.
      CHECK(image.Bounds() == RectOfSize(7, 4));
      CHECK(image.CountWrong(part.TopLeft()) == 0);

      int32_t size = 0;
      // The size worked out from the description and data has to agree with the one that the
      // compression recorded.
      CHECK(MeasureCompressedImageSize(image.description, image.data.data(), 0, nullptr, &size) == Error::kNone);
      CHECK(size == static_cast<int32_t>((*image.description)->dataSize));
    }
  }
}

TEST_CASE_FIXTURE(Started, "every compressor refuses a flush buffer too small to hand over, and writes nothing") {
  TestWorld source(kArgb, RectOfSize(21, 11));
  // Neighbouring pixels differ, so the frame has little for a codec to squeeze out. Pixel (1, 0),
  // for one, is 0x070707 ^ 0x5A3C96 = 0x5D3B91.
  source.Paint([](int h, int v) { return 0x10101 * (h * 7 + v * 31) ^ 0x5A3C96; });
  const PixelMapHandle map = source.port->pixelMap;
  for (const auto& [type, depth] : {std::pair{kRawCodecType, 32},
                                    {"rle "_cc, 32},
                                    {"rle "_cc, 8},
                                    {"smc "_cc, 8},
                                    {"yuv2"_cc, 24},
                                    {"cvid"_cc, 24}}) {
    CAPTURE(type);
    CAPTURE(depth);
    int32_t most = 0;
    REQUIRE(QueryMaxCompressedSize(map, nullptr, depth, kQualityNormal, type, kFirstCodec, &most) == Error::kNone);
    Bytes expected(most);
    const OwnedHandleTo<ImageDescription> description(AllocateHandle(0).As<ImageDescription>());
    // A compression in one piece, with the largest room asked for, gives the reference that the
    // flushed frame is compared with below.
    REQUIRE(CompressImageDataFull(map, nullptr, depth, kQualityNormal, type, kFirstCodec, nullptr, 0, most, nullptr,
                                  nullptr, description.Get(), expected.data()) == Error::kNone);
    expected.resize((*description.Get())->dataSize);

    // A buffer without a size holds nothing; only a call without a flush routine leaves the room to the codec.
    for (const Spooled::Road road : {Spooled::Road::kImage, Spooled::Road::kSequence}) {
      for (const int32_t room : {-1, 0, 1}) {
        CAPTURE(road);
        CAPTURE(room);
        const Spooled spooled(source, type, depth, room, road);
        CHECK(spooled.result == Error::kCodecDataFlow);
        CHECK(spooled.Untouched());
        CHECK(spooled.calls == 0);
      }
    }
    // The least room that the codec takes: one byte less is refused untouched, and in that room it stays.
    int32_t refused = 1, least = most;
    // Halves the gap between a room known to be refused and one taken to be enough. With `most` at
    // 100 the first try is 1 + 99 / 2 = 50. It ends when the two are neighbours, and relies on
    // more room never being refused once less has been accepted.
    while (least - refused > 1) {
      const int32_t room = refused + (least - refused) / 2;
      (Spooled(source, type, depth, room).result == Error::kNone ? least : refused) = room;
    }
    CAPTURE(least);
    // The search keeps only the result of each try, so the last refusal is repeated here to look
    // at the buffer as well.
    const Spooled short_(source, type, depth, least - 1);
    CHECK(short_.result == Error::kCodecDataFlow);
    CHECK(short_.Untouched());
    // The frame as flushed may be laid out otherwise, but it draws the same.
    const Spooled spooled(source, type, depth, least);
    CHECK(spooled.result == Error::kNone);
    CHECK(spooled.GuardsHold());
    // Draws the data into a new world and lists its pixels row by row, so that two frames are
    // compared by what they show and not by their bytes.
    const auto drawn = [&](const Bytes& data, ImageDescriptionHandle described) {
      TestWorld world(kArgb, source.Bounds());
      const Rect bounds = source.Bounds();
      CHECK(DecompressImageData(data.data(), described, world.port->pixelMap, nullptr, &bounds, kModeCopy, nullptr) ==
            Error::kNone);
      std::vector<uint32_t> pixels;
      for (int v = 0; v < bounds.bottom; ++v) {
        for (int h = 0; h < bounds.right; ++h) pixels.push_back(world.Rgb(h, v));
      }
      return pixels;
    };
    CHECK(drawn(spooled.flushed, spooled.description.Get()) == drawn(expected, description.Get()));
  }
}

TEST_CASE_FIXTURE(Started, "an indexed source keeps its colours through compression and recompression") {
  // Entries 8 to 15 keep this filler colour, which the painted pattern never uses.
  std::vector<RgbColor> colors(16, {0x1234, 0x5678, 0x9ABC});
  const auto level = [](int on) { return static_cast<uint16_t>(on ? 0xFFFF : 0); };
  // The index's bits stand for red, green and blue in turn, the same order in which ColorAt uses
  // its bits. Index 5 is thus red and blue.
  for (int i = 0; i < 8; ++i) colors[i] = {level(i & 1), level(i & 2), level(i & 4)};
  TestWorld source(kIndexed4, RectOfSize(9, 3), MakeColorTable(colors));
  // An indexed world is painted with indices. Column 3 of row 1 gets 3 | 4 = 7, which is white,
  // just as ColorAt(3, 1) is; this is why CountWrong can judge the result.
  source.Paint([](int h, int v) { return (h & 3) | (v & 1) << 2; });

  Image image;
  REQUIRE(CompressImageData(source.port->pixelMap, nullptr, kQualityNormal, kRawCodecType, image.description,
                            image.data.data()) == Error::kNone);
  // The pixels are only indices, so the source's own table has to travel with the description.
  CHECK((*image.description)->colorTableId == kColorTableFollows);
  CHECK(image.CountWrong() == 0);

  // Depth 0 keeps the depth of the image, here 4, while 16 and 24 turn the indices into direct
  // colours.
  for (const int16_t depth : {0, 16, 24}) {
    CAPTURE(depth);
    Image again;
    REQUIRE(RecompressImage(image.description, image.data.data(), depth, nullptr, kQualityNormal, kQualityNormal,
                            kRawCodecType, kFirstCodec, again.description, again.data.data()) == Error::kNone);
    CHECK((*again.description)->depth == (depth ? depth : 4));
    CHECK(again.CountWrong() == 0);
  }
}

TEST_CASE_FIXTURE(Started, "an image is drawn within its mask and the port's clip, or handed to a routine") {
  TestWorld black(kArgb, 2, 1), world(kL565, 6, 2);
  Image image;
  REQUIRE(image.Compress(black, nullptr, 0) == Error::kNone);
  world.Fill(0x7FFF);
  // Clipping acts on the current port, so the world has to be current before it.
  world.MakeCurrent();
  const Rect clip = RectOf(0, 0, 2, 4);
  ClipPortToRect(&clip);
  // The target covers columns 1 to 4 of both rows. The mask leaves row 0 and, in row 1, column 2
  // alone; the clip ends after column 3. What remains is columns 1 to 3 above and column 2 below.
  CHECK(image.Draw(world, RectOf(0, 1, 2, 5), TestRegion{RectOf(0, 0, 1, 9), RectOf(0, 2, 2, 3)}) == Error::kNone);
  // Columns 4 and 5 lie wholly outside the clip, so this succeeds without changing a pixel.
  CHECK(image.Draw(world, RectOf(0, 4, 2, 6)) == Error::kNone);
  CHECK(world.Sketch() == ".###..\n..#...\n");

  // Static, so that the lambda can reach it without a capture; only a lambda without captures
  // converts to a plain function pointer.
  static Rect handed;
  const auto routine = [](const BitMapRecord*, const Rect*, const Rect* to, int16_t, RegionHandle) { handed = *to; };
  // The routine takes the place of the drawing: it gets the target rect even though the clip
  // excludes it, and the world stays as it was.
  CHECK(image.Draw(world, RectOf(0, 4, 2, 6), nullptr, routine) == Error::kNone);
  CHECK(handed == RectOf(0, 4, 2, 6));
  CHECK(world.Sketch() == ".###..\n..#...\n");

  (*image.description)->codecType = "none"_cc;
  // The codec is looked up by the type in the description, so changing that alone makes data that
  // drew before fail.
  CHECK(image.Draw(world, clip) == Error::kNoCodec);
}

TEST_CASE_FIXTURE(Started, "only a compressor that recompresses will do for a caller who asks for one") {
  const TestWorld source(kArgb, 2, 2);
  // Registered with no flags, so it serves the type that is asked for but does not claim to
  // recompress. The search has to pass it over.
  StandInCodec plain(kCompressorType);
  Image image;
  CHECK(CompressImageDataFull(source.port->pixelMap, nullptr, 0, 0, kTestCodecType, kFirstCodec, nullptr,
                              kCallerWantsRecompression, 0, nullptr, kDefaultProgress, image.description,
                              image.data.data()) == Error::kNoCodec);
}

TEST_CASE_FIXTURE(Started, "a compressed image goes into a pixel map and comes out") {
  const TestWorld source(kArgb, 3, 2);
  Image image;
  REQUIRE(image.Compress(source, nullptr, 0) == Error::kNone);
  // The routine is only carried along and compared, and the image's address serves as a reference
  // that is easy to recognise.
  const DataLoadingRecord loading = {[](const uint8_t**, int32_t, void*) { return Error::kNone; }, &image};
  PixelMapRecord map;
  CHECK(WriteCompressedPixMapInfo(&map, image.description, image.data.data(), 77, &loading, nullptr) == Error::kNone);
  CHECK((map.bounds == source.Bounds() && map.packType == -1 && map.pixelSize == 32));
  // The map keeps the loading routine in its pixel format field. The cast compiles only where the
  // two types have the same size.
  CHECK(map.pixelFormat == std::bit_cast<PixelFormat>(loading.routine));

  ImageDescriptionHandle description = nullptr;
  int32_t size = 0;
  DataLoadingRecord read{};
  CHECK(ReadCompressedPixMapInfo(&map, &description, nullptr, &size, &read, nullptr) == Error::kNone);
  // The same handle comes back, not a copy of it, along with the size of 77 exactly as it was
  // given.
  CHECK((description == image.description && size == 77 && read.routine == loading.routine && read.refCon == &image));
  // A map that holds ordinary pixels is refused.
  CHECK(ReadCompressedPixMapInfo(&source.Map(), nullptr, nullptr, nullptr, nullptr, nullptr) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Started, "similarity halves what went before with each row, within a tolerance") {
  const struct {
    PixelFormat format;
    // In 32 bits a channel may be off by 7 either way, as 0x47 and 0x39 are from 0x40, but 0x48 is
    // off by 8 and counts as different. In the 16-bit and indexed cases a step of one is already a
    // difference.
    uint32_t pixel, alike, unlike;
  } kCases[] = {{kArgb, 0x404040, 0x473947, 0x404840}, {kB555, 0x1234, 0x1234, 0x1235}, {kIndexed8, 0, 0, 1}};

  for (const auto& c : kCases) {
    TestWorld world(c.format, 4, 2);
    world.Fill(c.pixel);
    Image image;
    REQUIRE(image.Compress(world, nullptr, 0) == Error::kNone);
    // Painted only after the compression, so the image still holds the flat colour while the map
    // has two unlike pixels at the end of row 1.
    world.Paint([&](int h, int v) { return v == 1 && h >= 2 ? c.unlike : c.alike; });

    const Rect firstRow = RectOfSize(4, 1);
    const auto similarityOf = [&](const Rect& rect) {
      // Begins at a value that none of the checks expects, so a call that writes nothing is
      // noticed.
      Fixed similarity = -1;
      CHECK(MeasureImageSimilarity(world.port->pixelMap, &rect, image.description, image.data.data(), &similarity) ==
            Error::kNone);
      return similarity;
    };
    // Each row's share of alike pixels is averaged with the result so far, which begins at zero.
    // One full row gives (0 + 1) / 2 = 0.5, or 0x8000 in 16.16 fixed point.
    CHECK(similarityOf(firstRow) == 0x8000);
    // Half of the second row is alike: (0.5 + 0.5) / 2 is 0.5 again.
    CHECK(similarityOf(world.Bounds()) == 0x8000);
    // The left two columns are alike in both rows: (0.5 + 1) / 2 = 0.75.
    CHECK(similarityOf(RectOf(0, 0, 2, 2)) == 0xC000);
  }
}

TEST_CASE_FIXTURE(Started, "trimming is left to the decompressor, which gets a real progress record or none") {
  StandInCodec codec(kDecompressorType);
  const auto description = AllocateRecordHandle<ImageDescription>();
  (*description)->codecType = kTestCodecType;
  uint8_t data[1] = {};
  Rect kept = RectOfSize(1, 1);
  CHECK(TrimCompressedImageData(description, data, 1, nullptr, data, 1, nullptr, &kept, kDefaultProgress) ==
        Error::kNone);
  CHECK(kept.IsEmpty());
  CHECK(OpenInstanceCount(codec.component) == 0);
}

TEST_CASE_FIXTURE(Started, "a compressor is asked about a depth that it takes, at normal quality unless told") {
  StandInCodec codec(kCompressorType);
  // Bit 4 alone, which stands for 16 bits, as the checks below show.
  codec.info.formatCapabilities = 1 << 4;
  const auto cost = [](int16_t depth) {
    return QueryCompressionCost(nullptr, nullptr, depth, kTestCodecType, kFirstCodec, nullptr, nullptr, nullptr);
  };
  CHECK(cost(32) == Error::kBadParameter);
  // Still zero: the refusal came before the codec was asked for an estimate.
  CHECK(codec.estimated.depth == 0);
  CHECK(cost(8) == Error::kNone);
  // Depth 8 is raised to 16, the one that the codec takes, and the qualities left null arrive as
  // 512.
  CHECK((codec.estimated.depth == 16 && codec.estimated.spatial == 512 && codec.estimated.temporal == 512));
  CHECK(OpenInstanceCount(codec.component) == 0);
}

TEST_CASE_FIXTURE(Started, "a sequence can go on with a description only if it says the same") {
  TestWorld world(kIndexed2, RectOfSize(4, 4), MakeColorTable({{1, 2, 3}, {}, {}, {4, 5, 6}}));
  Image image, other;
  REQUIRE(image.Compress(world, nullptr, 0) == Error::kNone);
  SequenceId sequence = nullptr;
  REQUIRE(OpenDecompressionSequence(&sequence, image.description, world.port, nullptr, nullptr, nullptr, kModeCopy,
                                    nullptr, 0, kQualityNormal, Component::kNone) == Error::kNone);

  const auto isEquivalentAfter = [&](auto change) {
    // Compressed afresh each time, so that one change does not carry over into the next check.
    REQUIRE(other.Compress(world, nullptr, 0) == Error::kNone);
    change(**other.description);
    // Begins as neither 0 nor 1, so the checks for a difference pass only if the call writes its
    // answer.
    Flag equivalent = 7;
    CHECK(IsDescriptionEquivalent(sequence, other.description, &equivalent) == Error::kNone);
    return equivalent != 0;
  };
  CHECK(isEquivalentAfter([](ImageDescription& changed) { changed.dataSize = 1; }));
  CHECK(!isEquivalentAfter([](ImageDescription& changed) { changed.width = 5; }));
  CHECK(!isEquivalentAfter([](ImageDescription& changed) { changed.spatialQuality = 1; }));
  // The last byte lies in the colour table behind the fixed fields, so the comparison has to cover
  // the whole handle. Only the data size, changed in the first check, makes no difference.
  CHECK(!isEquivalentAfter([&](ImageDescription&) { BytesOf(other.description).back() ^= 1; }));

  CloseSequence(sequence);
  Flag equivalent;
  // Once closed, the sequence's id is refused.
  CHECK(IsDescriptionEquivalent(sequence, other.description, &equivalent) == Error::kBadParameter);
}

/// A progress display that only counts how often it is opened and closed.
struct CountedDisplay {
  // Shared by all instances, since the routines are static and have no object to count in. Nothing
  // sets them back, so a second test that used this display would have to allow for the earlier
  // counts.
  static inline int opened = 0;
  static inline int closed = 0;

  static Error Open(ComponentInstance) {
    ++opened;
    return Error::kNone;
  }
  static Error Close(ComponentInstance) {
    ++closed;
    return Error::kNone;
  }
};

constexpr ComponentRow<CountedDisplay> kCountedDisplayRows[] = {
    Serves<ComponentOpen, &CountedDisplay::Open>,
    Serves<ComponentClose, &CountedDisplay::Close>,
};

TEST_CASE_FIXTURE(Started,
                  "a trimmed picture is drawn within its trim, with a standard progress that is closed after") {
  constexpr Rect kFrame = RectOfSize(8, 8);
  CHECK(DrawPictureTrimmed(nullptr, &kFrame, nullptr, kDitherAsRecorded, nullptr) == Error::kBadParameter);

  TestWorld world(kArgb, kFrame);
  world.MakeCurrent();
  const PictureHandle picture = StartPictureV1(&kFrame);
  PaintRectShape(&kFrame);
  FinishPictureRecording();
  // Comes after the recording, so any black found later was put there by playing the picture.
  world.Fill(kRgbBits);

  const ComponentKey key = {kProgressComponentType, "test"_cc, "test"_cc};
  // Registered last, which puts it first in the search for a standard progress display.
  const Component display =
      RegisterComponentEntry(&key, ComponentTable<kCountedDisplayRows>::Dispatch, 0, nullptr, nullptr, nullptr);
  const TestRegion trim = {RectOfSize(4, 4)};
  CHECK(DrawPictureTrimmed(picture, &kFrame, trim, kDitherAsRecorded, kDefaultProgress) == Error::kNone);
  CHECK((CountedDisplay::opened == 1 && CountedDisplay::closed == 1));
  // The trim covers columns and rows 0 to 3. This is its last pixel, and the next two are the
  // nearest neighbours outside it.
  CHECK(world.Rgb(3, 3) == 0);
  CHECK(world.Rgb(4, 3) == kRgbBits);
  CHECK(world.Rgb(3, 4) == kRgbBits);

  // The registration would otherwise outlast the test, and later searches would find this display.
  UnregisterComponentEntry(display);
  ReleaseHandle(picture);
}

}  // namespace
}  // namespace hvml

// Images in pictures that are too large for the memory at hand: placed pixels drawn in bands of rows, and compressed
// data brought to their codec through a buffer smaller than they are.
#include <optional>
#include <random>

#include "compression/pictures/files.h"
#include "compression/pictures/paper.h"
#include "core/memory/memory.h"
#include "harness/temp_files.h"
#include "hvml/bit_transfer.h"
#include "hvml/files.h"
#include "hvml/geometry.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "hvml/picture_compression.h"
#include "hvml/shapes.h"

namespace hvml {
namespace {

/// Refuses every block larger than `bytes` until the end of the scope.
class [[nodiscard]] LimitedBlocks : Pinned {
 public:
  explicit LimitedBlocks(int32_t bytes) { memory::LimitBlockSize(bytes); }
  ~LimitedBlocks() { memory::LimitBlockSize(INT32_MAX); }
};

/// The picture's pixels, played within a limit, and the imaging error that it leaves.
std::pair<std::vector<uint32_t>, Error> PlayedWithin(PictureHandle picture, const Rect& box, int32_t limit) {
  Paper paper(box);
  {
    const LimitedBlocks limited(limit);
    PlayPicture(picture, &box);
  }
  return {paper.Colors(), GetImagingError()};
}

uint32_t Noise(int, int) {
  static std::minstd_rand random(7);
  return random() & kRgbBits;
}

// Placed pixels: 1,024 by 40 in 32 bits, so that a row has 4 KB and the whole image 160 KB.
constexpr Rect kImage = RectOfSize(1024, 40);
constexpr Rect kDoubleImage = RectOfSize(2048, 80);
constexpr int32_t kRowBytes = 4096;

TEST_CASE_FIXTURE(
    Started, "placed pixels that cannot be held whole are drawn in bands, and without room for a row answer -108") {
  TestWorld pixels(PixelFormat::kArgb, kImage);
  pixels.Paint(Noise);
  // A matte is stretched onto the source a little differently in each band, so this one is the same down every column.
  TestWorld matte(PixelFormat::kArgb, kImage);
  matte.Paint([](int h, int) { return h / 8 % 3 ? kRgbBits : 0; });
  const TestRegion mask{RectOf(3, 0, 37, 800), RectOf(11, 600, 70, 2048)};
  TransformMatrix3x3 matrix;
  ResetAndMapRect(&matrix, &kImage, &kDoubleImage);
  const PictureHandle picture = Recorded(
      [&] {
        CHECK(DrawCompressedPixelsEntry(&pixels.Map(), &kImage, &matrix, kModeCopy, mask, &matte.Map(), nullptr, 0) ==
              Error::kNone);
      },
      kDoubleImage);
  REQUIRE(TextOf(picture).find("\x82\x01") != std::string_view::npos);

  const std::vector<uint32_t> whole = Played(picture, kDoubleImage);
  Paper blank(kDoubleImage);
  CHECK(whole != blank.Colors());

  // Bands of 20, 5 and 2 rows: the codec that draws the matte needs more than one row of memory for itself.
  for (const int32_t limit : {40 * kRowBytes - 1, 7 * kRowBytes, 2 * kRowBytes}) {
    CAPTURE(limit);
    const auto [banded, error] = PlayedWithin(picture, kDoubleImage, limit);
    CHECK(error == Error::kNone);
    CHECK(banded == whole);
  }
  const auto [nothing, error] = PlayedWithin(picture, kDoubleImage, kRowBytes / 2);
  CHECK(error == Error::kOutOfMemory);
  CHECK(nothing == blank.Colors());
  CHECK(Played(picture, kDoubleImage) == whole);
  ReleaseHandle(picture);
}

/// Serves a picture file from memory, as a host's routine would.
struct ServedFile {
  std::string bytes;
  size_t position = 0;

  static Error Serve(const uint8_t** data, int32_t count, void* self) {
    auto& file = *static_cast<ServedFile*>(self);
    if (file.position + count > file.bytes.size()) return Error::kEndOfFile;
    if (data) *data = reinterpret_cast<const uint8_t*>(file.bytes.data()) + file.position;
    file.position += count;
    return Error::kNone;
  }
};

struct WithFiles : TempFolder, Started {};

TEST_CASE_FIXTURE(WithFiles,
                  "compressed data larger than the buffer that memory allows are read as the codec needs them") {
  constexpr Rect kNoise = RectOfSize(256, 128);
  constexpr Rect kDoubleNoise = RectOfSize(512, 256);
  constexpr int32_t kSmallestBuffer = 32768;
  TestWorld pixels(PixelFormat::kArgb, kNoise);
  pixels.Paint(Noise);
  int32_t largest = 0;
  REQUIRE(QueryMaxCompressedSize(pixels.port->pixelMap, &kNoise, 0, kQualityLossless, "rle "_cc, kFirstCodec,
                                 &largest) == Error::kNone);
  std::vector<uint8_t> data(largest);
  const ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  REQUIRE(CompressImageDataFull(pixels.port->pixelMap, &kNoise, 0, kQualityLossless, "rle "_cc, kFirstCodec, nullptr, 0,
                                0, nullptr, nullptr, description, data.data()) == Error::kNone);
  REQUIRE((*description)->dataSize > 2 * kSmallestBuffer);

  const TestRegion mask{RectOf(0, 0, 70, 100), RectOf(30, 60, 128, 256)};
  const PictureHandle picture = Recorded(
      [&] {
        CHECK(DecompressImageDataFull(data.data(), description, pixels.port->pixelMap, &kNoise, nullptr, kModeCopy,
                                      mask, nullptr, nullptr, kQualityNormal, kFirstCodec, 0, nullptr,
                                      nullptr) == Error::kNone);
      },
      kNoise);
  const std::vector<uint32_t> whole = Played(picture, kDoubleNoise);
  Paper blank(kDoubleNoise);
  CHECK(whole != blank.Colors());

  const auto [streamed, error] = PlayedWithin(picture, kDoubleNoise, kSmallestBuffer + 100);
  CHECK(error == Error::kNone);
  CHECK(streamed == whole);

  // A host's routine serves the picture, and the data come through it piece by piece.
  ServedFile served = {std::string(512, 0) + std::string(TextOf(picture))};
  const DataLoadingRecord client = {ServedFile::Serve, &served};
  Paper fromFile(kDoubleNoise);
  {
    const LimitedBlocks limited(kSmallestBuffer + 100);
    CHECK(DrawPictureFileCore(nullptr, 0, &kDoubleNoise, kDitherAsRecorded, nullptr, &client) == Error::kNone);
  }
  CHECK(fromFile.Colors() == whole);

  // From a file, the reader moves through it when the codec passes over data.
  const TempFile file = File("picture");
  file.Write(served.bytes);
  FileRefNum fork = 0;
  REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
  Paper fromDisk(kDoubleNoise);
  {
    const LimitedBlocks limited(kSmallestBuffer + 100);
    CHECK(DrawPictureFileCore(nullptr, fork, &kDoubleNoise, kDitherAsRecorded, nullptr, nullptr) == Error::kNone);
  }
  CHECK(fromDisk.Colors() == whole);
  CloseForkByRefNum(fork);

  const auto [nothing, shortError] = PlayedWithin(picture, kDoubleNoise, kSmallestBuffer - 1);
  CHECK(shortError == Error::kOutOfMemory);
  CHECK(nothing == blank.Colors());
  ReleaseHandle(description);
  ReleaseHandle(picture);
}

/// The picture of a file, played.
std::vector<uint32_t> PlayedFile(const std::string& path, const Rect& box) {
  FileRefNum fork = 0;
  REQUIRE(OpenDataForkByPath(path.c_str(), 0, &fork) == Error::kNone);
  auto picture = compression::ReadPictureFile(fork);
  CloseForkByRefNum(fork);
  REQUIRE(picture);
  return Played(picture->Get(), box);
}

TEST_CASE_FIXTURE(WithFiles, "a picture file larger than any block that memory allows is compressed as it is read") {
  // Three images of 160 KB, each held by the player in bands of rows, and a limit of 16 rows.
  constexpr Rect kTall = RectOfSize(1024, 120);
  constexpr int32_t kLimit = 16 * kRowBytes;
  Paper pixels(kTall);
  pixels.Paint(Noise);
  const PictureHandle picture = Recorded(
      [&] {
        for (const int top : {0, 40, 80}) {
          const Rect rows = RectOf(top, 0, top + 40, 1024);
          TransferPixelsBetweenMaps(pixels.Bits(), &GetCurrentPort(nullptr)->bits, &rows, &rows, kModeCopy, nullptr);
        }
      },
      kTall);
  const std::string contents = std::string(512, 'x') + std::string(TextOf(picture));
  const std::vector<uint32_t> original = Played(picture, kTall);
  CHECK(original == pixels.Colors());
  REQUIRE(contents.size() > 3 * static_cast<size_t>(kLimit));
  ReleaseHandle(picture);

  const auto compressed = [&](const TempFile& file, int32_t limit) {
    file.Write(contents);
    FileRefNum fork = 0;
    REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
    Error error;
    {
      const LimitedBlocks limited(limit);
      error = CompressPictureFileData(fork, fork, kQualityLossless, "rle "_cc);
    }
    CloseForkByRefNum(fork);
    return error;
  };
  const TempFile whole = File("whole");
  const TempFile limited = File("limited");
  REQUIRE(compressed(whole, INT32_MAX) == Error::kNone);
  CHECK(compressed(limited, kLimit) == Error::kNone);

  const std::string made = limited.ReadText();
  CHECK(made.starts_with(std::string(512, 0)));
  CHECK(made.find("rle ") != std::string::npos);
  CHECK(LoadBig<uint16_t>(reinterpret_cast<const uint8_t*>(made.data()) + 512) ==
        static_cast<uint16_t>(made.size() - 512));
  CHECK(PlayedFile(limited.path, kTall) == original);
  CHECK(PlayedFile(whole.path, kTall) == original);
}

/// The routine behind one of the manager's calls, as the manager hands it out.
template <int kManager, int kNumber, typename Signature>
Signature* RoutineOf(Call<kManager, kNumber, Signature>) {
  void* const routine = GetImageCompressionTrapAddress(kNumber);
  REQUIRE(routine);
  return reinterpret_cast<Signature*>(routine);
}

std::string BytesAt(int16_t fork, int32_t at, int32_t count) {
  std::string bytes(count, '\0');
  REQUIRE(SetForkMarkByRefNum(fork, kPositionFromStart, at) == Error::kNone);
  CHECK(ReadForkByRefNum(fork, &count, bytes.data()) == Error::kNone);
  return bytes.substr(0, count);
}

TEST_CASE_FIXTURE(WithFiles, "a picture file's stream brings data into its buffer, writes through, and records") {
  std::string contents;
  for (int i = 0; i < 100; ++i) contents += static_cast<char>('!' + i);
  const TempFile file = File("stream", contents);
  FileRefNum fork = 0;
  REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
  compression::PictureFeed feed(fork, nullptr, 16);
  const auto view = [](const uint8_t* data, size_t count) {
    return std::string(reinterpret_cast<const char*>(data), count);
  };

  SUBCASE("loading") {
    const DataLoadingRoutine load = RoutineOf(WritePictureFileData);
    const uint8_t* data = nullptr;
    REQUIRE(load(nullptr, 10, &feed) == Error::kNone);
    REQUIRE(load(&data, 8, &feed) == Error::kNone);
    CHECK(view(data, 8) == contents.substr(10, 8));
    // Bytes that the buffer holds stay where they are; those that it lacks come after the rest, at its start.
    const uint8_t* const start = data;
    data += 6;
    REQUIRE(load(&data, 8, &feed) == Error::kNone);
    CHECK(data == start + 6);
    data += 8;
    REQUIRE(load(&data, 8, &feed) == Error::kNone);
    CHECK(data == start);
    CHECK(view(data, 16) == contents.substr(24, 16));
    // Past the end of the file the data are zeros.
    REQUIRE(load(nullptr, 96, &feed) == Error::kNone);
    data = nullptr;
    REQUIRE(load(&data, 8, &feed) == Error::kNone);
    CHECK(view(data, 8) == contents.substr(96) + std::string(4, '\0'));
    CHECK(load(&data, 17, &feed) == Error::kBadParameter);
  }

  SUBCASE("writing") {
    const FlushRoutine write = RoutineOf(PictureFileDataRoutine);
    REQUIRE(write(nullptr, 4, &feed) == Error::kNone);
    REQUIRE(write(reinterpret_cast<const uint8_t*>("WXYZ"), 4, &feed) == Error::kNone);
    CHECK(BytesAt(fork, 0, 10) == contents.substr(0, 4) + "WXYZ" + contents.substr(8, 2));
  }

  SUBCASE("spooling through a window that it is lent") {
    const FlushRoutine write = RoutineOf(PictureFileDataRoutine);
    const DataLoadingRoutine load = RoutineOf(WritePictureFileData);
    // Where a feed of a host's routine was before, as on a stack; what is spooled overruns the window by a little.
    constexpr int32_t kWindow = 16, kSpooled = kWindow + 4;
    int served = 0;
    const auto serve = [](const uint8_t**, int32_t, void* count) {
      ++*static_cast<int*>(count);
      return Error::kNone;
    };
    const DataLoadingRecord client = {serve, &served};
    std::optional<compression::PictureFeed> place;
    place.emplace(fork, &client, kWindow);
    REQUIRE(place->Load(nullptr, 0) == Error::kNone);
    REQUIRE(served == 1);
    place.reset();
    Buffer<uint8_t> window;
    REQUIRE(window.Resize(kWindow));
    compression::PictureFeed* const spool = &place.emplace(fork, std::move(window));

    const Result<ByteSpan> lent = spool->Restart();
    REQUIRE(lent);
    CHECK(lent->size() == kWindow);
    const std::string spooled = contents.substr(0, kSpooled);
    REQUIRE(write(reinterpret_cast<const uint8_t*>(spooled.data()), kSpooled, spool) == Error::kNone);
    const uint8_t* data = nullptr;
    REQUIRE(load(nullptr, 0, spool) == Error::kNone);
    REQUIRE(served == 1);
    REQUIRE(load(&data, kWindow, spool) == Error::kNone);
    CHECK(view(data, kWindow) == spooled.substr(0, kWindow));
    data += kWindow;
    REQUIRE(load(&data, kWindow, spool) == Error::kNone);
    CHECK(view(data, kWindow) == spooled.substr(kWindow) + std::string(2 * kWindow - kSpooled, '\0'));
  }

  SUBCASE("recording") {
    auto* const put = RoutineOf(ReadPictureFileChunk);
    const std::string chunk(300, 'p');
    OwnedHandleTo<PictureRecord> picture(AllocateClearedHandle(sizeof(PictureRecord)).As<PictureRecord>());
    put(chunk.data(), 10);  // Nothing is recorded into a file outside a compression.
    compression::PictureFileWriter writer = {.file = fork, .picture = picture.Get()};
    {
      const ScopedValue current(compression::PictureFileWriter::current, &writer);
      REQUIRE(SetForkLengthByRefNum(fork, 512) == Error::kNone);
      REQUIRE(SetForkMarkByRefNum(fork, kPositionFromStart, 512) == Error::kNone);
      put(chunk.data(), 200);
      put(chunk.data(), 100);
    }
    CHECK(writer.position == 300);
    CHECK(writer.error == Error::kNone);
    CHECK(LoadBig<uint16_t>((*picture.Get())->storedSize) == 300);
    CHECK(BytesAt(fork, 0, 100) == contents);
    CHECK(BytesAt(fork, 512, 300) == chunk);
    int32_t length = 0;
    CHECK(ForkLengthByRefNum(fork, &length) == Error::kNone);
    CHECK(length == 812);
  }
  CloseForkByRefNum(fork);
}

}  // namespace
}  // namespace hvml

#include "compression/pictures/image_stream.h"

#include <algorithm>
#include <vector>

#include "harness/test.h"

namespace hvml::compression {
namespace {

constexpr size_t kRecordBytes = 10'000;
constexpr size_t kBufferBytes = 1'000;

uint8_t ByteAt(size_t offset) { return static_cast<uint8_t>(offset * 7 + offset / 251); }

/// A record of data in a picture, read through a buffer as the player reads it: the first buffer's worth at once.
struct Feed {
  explicit Feed(bool canMove) : canMove(canMove) {
    for (size_t i = 0; i < record.size(); ++i) record[i] = ByteAt(i);
    std::copy_n(record.begin(), kBufferBytes, buffer.begin());
    position = kBufferBytes;
  }

  static Error Read(void* context, ByteSpan bytes) {
    Feed& feed = *static_cast<Feed*>(context);
    REQUIRE(feed.position + bytes.size() <= feed.record.size());
    std::copy_n(feed.record.begin() + feed.position, bytes.size(), bytes.begin());
    feed.position += bytes.size();
    feed.bytesRead += bytes.size();
    return Error::kNone;
  }

  static bool Move(void* context, int32_t count) {
    Feed& feed = *static_cast<Feed*>(context);
    if (!feed.canMove) return false;
    feed.position += count;
    REQUIRE(feed.position <= feed.record.size());
    return true;
  }

  /// Asks for `count` bytes from `at` on, and answers whether they are those of the record from `offset` on.
  bool Holds(size_t offset, int32_t count) {
    if (stream.Load(&at, count) != Error::kNone) return false;
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t expected = offset + i < kRecordBytes ? ByteAt(offset + i) : 0;
      if (at[i] != expected) return false;
    }
    return true;
  }

  bool canMove;
  std::vector<uint8_t> record = std::vector<uint8_t>(kRecordBytes);
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferBytes);
  size_t position = 0;
  size_t bytesRead = 0;
  ImageDataStream stream{buffer, kRecordBytes - kBufferBytes, {Read, Move, this}};
  const uint8_t* at = buffer.data();
};

TEST_CASE("a codec reads all of the data through the buffer, in pieces of any size, and zeros after them") {
  Feed feed(false);
  size_t offset = 0;
  for (int32_t piece = 1; offset < kRecordBytes; piece = piece % 900 + 89) {
    CAPTURE(offset);
    REQUIRE(feed.Holds(offset, piece));
    feed.at += piece;
    offset += piece;
  }
  CHECK(feed.stream.Left() == 0);
  CHECK(feed.bytesRead == kRecordBytes - kBufferBytes);
  CHECK(feed.Holds(offset, 100));
}

TEST_CASE("a codec that points past the buffer has the bytes in between passed over") {
  Feed feed(false);
  feed.at += kBufferBytes + 300;
  CHECK(feed.Holds(kBufferBytes + 300, 500));
  CHECK(feed.stream.Left() == kRecordBytes - kBufferBytes - 300 - kBufferBytes);
}

TEST_CASE("a request before the buffer or larger than it answers -50") {
  Feed feed(false);
  feed.at = feed.buffer.data() - 1;
  CHECK(feed.stream.Load(&feed.at, 1) == Error::kBadParameter);
  feed.at = feed.buffer.data();
  CHECK(feed.stream.Load(&feed.at, kBufferBytes + 1) == Error::kBadParameter);
  CHECK(feed.stream.Load(&feed.at, -1) == Error::kBadParameter);
}

TEST_CASE("moves go within the buffer, or through a source that can move, or else by reading") {
  // The codec has read 600 bytes and said so, and the buffer holds 400 more.
  const struct {
    int32_t move;
    bool canMove;
    Error answer;
    size_t lands;    // offset in the record
    size_t reading;  // bytes read from the source until then, after the first buffer
  } cases[] = {
      {300, false, Error::kNone, 900, 0},        {-600, false, Error::kNone, 0, 0},
      {-601, false, Error::kBadParameter, 0, 0}, {2'400, false, Error::kNone, 3'000, 2'000},
      {2'400, true, Error::kNone, 3'000, 0},     {-500, true, Error::kNone, 100, 0},
      {-601, true, Error::kBadParameter, 0, 0},
  };
  for (const auto& each : cases) {
    CAPTURE(each.move);
    CAPTURE(each.canMove);
    Feed feed(each.canMove);
    REQUIRE(feed.Holds(0, 600));
    feed.at += 600;
    REQUIRE(feed.Holds(600, 0));
    CHECK(feed.stream.Load(nullptr, each.move) == each.answer);
    if (each.answer != Error::kNone) continue;
    CHECK(feed.bytesRead == each.reading);
    // The codec's own pointer no longer counts: the next bytes are those where the move went.
    feed.at = feed.buffer.data() + 999;
    CHECK(feed.Holds(each.lands, 400));
  }
}

TEST_CASE("a move past the end of the data is carried, and a move back takes from it first") {
  for (const bool canMove : {false, true}) {
    CAPTURE(canMove);
    Feed feed(canMove);
    CHECK(feed.stream.Load(nullptr, kRecordBytes + 10) == Error::kNone);
    CHECK(feed.stream.Left() == 0);
    CHECK(feed.stream.Load(nullptr, -4) == Error::kNone);
    CHECK(feed.Holds(kRecordBytes, 8));
    if (!canMove) continue;
    // Back past what was carried: the source gives back the last bytes of the data.
    CHECK(feed.stream.Load(nullptr, -11) == Error::kNone);
    CHECK(feed.stream.Left() == 5);
    CHECK(feed.Holds(kRecordBytes - 5, 5));
  }
}

}  // namespace
}  // namespace hvml::compression

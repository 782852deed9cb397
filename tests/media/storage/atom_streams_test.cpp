/*
 * Checks atom streams in both directions: writing to a data fork and to a resource, and reading
 * from memory. The two writing tests send the same atom through WriteSample and compare the result
 * with kSample, which the reading test then takes apart again. The last test covers copies whose
 * counts or lengths do not fit.
 */
#include "hvml/resources.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

// All the bytes are available from the start and the refill routine always fails, so reading
// beyond them ends in kInvalidMovieData.
AtomReadStream StreamOf(const Bytes& bytes) {
  return {.buffer = HandleOf(bytes),
          .available = static_cast<int32_t>(bytes.size()),
          .refill = [](AtomReadStream*, int32_t) { return Error::kInvalidMovieData; }};
}

/// Writes an atom of a record and no record, and with `flushMidway` flushes the atom's header before it ends.
void WriteSample(AtomWriteStream& stream, bool flushMidway) {
  int32_t start = 0;
  CHECK(BeginAtom(&stream, &start, "test"_cc) == kOk);
  // The record's first word is its size, 8, so only the words 8 and 1 are written and the 99
  // behind them is dropped. A null record becomes a single zero word.
  CHECK(WriteSizePrefixedData(&stream, HandleOf(Words({8, 1, 99}))) == kOk);
  if (flushMidway) CHECK(FlushAtomWriteStream(&stream) == kOk);
  CHECK(WriteSizePrefixedData(&stream, nullptr) == kOk);
  CHECK(EndAtom(&stream, start) == kOk);
  CHECK(FlushAtomWriteStream(&stream) == kOk);
}

const Bytes kSample = AtomOf("test", {Words({8, 1, 0})});

TEST_CASE_FIXTURE(PlainMovies, "a file stream patches a size that it has flushed, and keeps to its limit") {
  const TempFile file = File("stream.mov", "abc");
  // The atom starts behind the three bytes of "abc" and takes 20: a header of 8, a record of 8 and
  // a zero word of 4. That uses up the limit exactly, so even one more zero word is refused.
  AtomWriteStream stream = {.baseOffset = 3, .limit = 3 + 20};
  REQUIRE(OpenMovieFile(&file.spec, &stream.fileRefNum, kPermissionReadWrite) == kOk);
  REQUIRE(OpenAtomWriteStream(&stream, false, true) == kOk);
  WriteSample(stream, true);
  CHECK(file.Read() == Joined({ToBytes("abc"), kSample}));
  CHECK(WriteSizePrefixedData(&stream, nullptr) == Error::kDiskFull);
}

TEST_CASE_FIXTURE(PlainMovies, "a resource stream writes into the file") {
  const TempFile file = File("stream.mov", "");
  CreateResourceFileBySpec(&file.spec, 0, 0, 0);
  const FileRefNum opened = OpenResourceFileBySpec(&file.spec, kPermissionReadWrite);
  const Handle resource = AllocateHandle(0);
  AddHandleAsResource(resource, "test"_cc, 1, nullptr);
  // Puts the empty resource into the file before the stream opens it.
  WriteBackResourceFileByRefNum(opened);

  AtomWriteStream stream = {.buffer = resource};
  REQUIRE(OpenAtomWriteStream(&stream, true, false) == kOk);
  WriteSample(stream, false);
  // The last flush has left the stream without a buffer, so the bytes are read back from the
  // resource itself.
  CHECK(!stream.buffer);
  Bytes written(kSample.size());
  ReadResourceDataPart(resource, 0, written.data(), written.size());
  CHECK(written == kSample);
}

TEST_CASE_FIXTURE(PlainMovies, "size-prefixed records are read back") {
  AtomReadStream stream = StreamOf(kSample);
  int32_t end = 0;
  Handle record = nullptr;
  CHECK(PeekAtomType(&stream) == "test"_cc);
  CHECK(EnterAtom(&stream, &end) == kOk);
  CHECK(ReadSizePrefixedData(&stream, &record) == kOk);
  CHECK(Contents(record) == Words({8, 1}));
  // The zero word replaces the earlier record with null and is no error.
  CHECK(ReadSizePrefixedData(&stream, &record) == kOk);
  CHECK(!record);
  CHECK(stream.position == end);
  CHECK(ReadSizePrefixedData(&stream, &record) == Error::kInvalidMovieData);
  CHECK(PeekAtomType(&stream) == 0);
}

TEST_CASE_FIXTURE(PlainMovies, "copies out of an atom stay within it and within their destination") {
  const Handle room = HandleOf(Bytes(6, 0xEE));
  const auto copy = [&](int32_t offset, int32_t count) {
    // The atom's body has 4 bytes but 20 more follow it in the stream. A count of 5 must therefore
    // fail because of the atom's end, not for want of data.
    AtomReadStream stream = StreamOf(Joined({AtomOf("leaf", {{1, 2, 3, 4}}), Bytes(20)}));
    return ReadAtomBodyIntoHandle(&stream, room, offset, count);
  };
  CHECK(copy(0, 5) == Error::kInvalidMovieData);
  CHECK(copy(0, -1) == Error::kInvalidMovieData);
  // Offset 3 plus 4 bytes makes 7, one more than the handle's 6. With 3 bytes the copy just fits.
  CHECK(copy(3, 4) == Error::kBadParameter);
  CHECK(copy(3, 3) == kOk);
  CHECK(Contents(room) == Bytes{0xEE, 0xEE, 0xEE, 1, 2, 3});

  // The name's length byte claims 200 but two letters follow, so the length is cut to 2. The
  // position afterwards is still that of the atom's start.
  AtomReadStream stream = StreamOf(AtomOf("hdlr", {Words({0, 1, 2, 3, 4, 5}), {200, 'a', 'b'}}));
  HandlerHeader header;
  Handle name = nullptr;
  CHECK(ReadHandlerAtom(&stream, &header, &name) == kOk);
  CHECK((header.flagsMask == 5 && stream.position == 0));
  CHECK(Contents(name) == Bytes{2, 'a', 'b'});
}

}  // namespace
}  // namespace hvml

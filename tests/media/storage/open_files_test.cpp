/*
 * Checks who may hold, share, write and close the fork of a movie file. Opening a file that is
 * already open as a movie file joins the existing path, and the fork goes when the last user has
 * closed it; until then the general file calls and the resource manager must leave it alone. Fork
 * numbers can be used again by Windows, so several cases open another file right after a close and
 * show that the old number has no hold on it. Append and ReadAt go through the movie file calls,
 * while TempFile reads what has really reached the disk.
 */
#include "hvml/resources.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

// Opens the data fork through an alias, with no resource fork involved. The tests do not close
// these paths themselves.
FileRefNum OpenDataPath(const TempFile& file, int8_t permission) {
  FileRefNum fork = 0;
  REQUIRE(OpenMovieFileCore(HandleOf(AliasBytes(file)), permission, &fork, 0) == kOk);
  return fork;
}

// Returns the offset at which the bytes landed, which the movie file chooses; `count` goes in as
// the wish and comes back as the number written.
int32_t Append(FileRefNum fork, const Bytes& bytes) {
  int32_t count = bytes.size(), offset = 0;
  CHECK(AppendToMovieFile(fork, &count, bytes.data(), &offset) == kOk);
  CHECK(count == std::ssize(bytes));
  return offset;
}

// `count` comes back as the number of bytes really read, so a read that meets the end gives what
// there was together with its error.
Bytes ReadAt(FileRefNum fork, int32_t offset, int32_t count, Error outcome = kOk) {
  Bytes bytes(count);
  CHECK(ReadOpenMovieFile(fork, &count, bytes.data(), offset, nullptr) == outcome);
  bytes.resize(count);
  return bytes;
}

TEST_CASE_FIXTURE(PlainMovies, "the users of a file share a path until the last one closes it") {
  const TempFile file = File("shared.mov", "data");
  // Differs in case alone, which names the same file on Windows and so must lead to the same path.
  const TempFile upper = File("SHARED.mov");
  FileRefNum first = 0, second = 0;
  REQUIRE(OpenMovieFile(&file.spec, &first, kPermissionRead) == kOk);
  REQUIRE(OpenMovieFile(&upper.spec, &second, kPermissionRead) == kOk);
  CHECK(first == second);
  CHECK((IsDataForkRefNum(first) && !IsWritableRefNum(first)));

  // Two opens need two closes, though both gave the same number. After the first the file is still
  // busy, after the second it is unknown, and a third close is an error.
  CHECK(CloseMovieFile(first) == kOk);
  CHECK(DeleteMovieFile(&file.spec) == Error::kFileBusy);
  CHECK(CloseMovieFile(first) == kOk);
  CHECK(FindOpenMovieFileBySpec(&file.spec, nullptr) == Error::kMovieFileNotOpen);
  CHECK(CloseMovieFile(first) == Error::kMovieFileNotOpen);
  CHECK(DeleteMovieFile(&file.spec) == kOk);
}

TEST_CASE_FIXTURE(PlainMovies, "a fork that the host is writing can only be read") {
  const TempFile file = File("taken.mov", "data");
  FileRefNum own = 0, shared = 0;
  REQUIRE(OpenDataForkBySpec(&file.spec, kPermissionReadWrite, &own) == kOk);
  CHECK(OpenMovieFileCore(HandleOf(AliasBytes(file)), kPermissionWrite, &shared, 0) == Error::kPermissionDenied);
  // The refused open must leave no entry behind, or the file would seem to be open as a movie
  // file.
  CHECK(FindOpenMovieFileBySpec(&file.spec, nullptr) == Error::kMovieFileNotOpen);
  // With any permission accepted, the open falls back to reading instead of failing.
  CHECK(!IsWritableRefNum(OpenDataPath(file, kPermissionAny)));
}

TEST_CASE_FIXTURE(PlainMovies, "creating a movie file keeps an existing one unless told otherwise") {
  const TempFile file = File("old.mov", "data");
  FileRefNum opened = 0;
  Movie movie = nullptr;
  REQUIRE(CreateMovieFile(&file.spec, 0, 0, kNewMovieActive, &opened, &movie) == kOk);
  // By default the movie goes to the resource fork, so the number is not a data fork's, and the
  // old data stays as it was.
  CHECK((!IsDataForkRefNum(opened) && IsWritableRefNum(opened) && GetMovieActive(movie)));
  CHECK(file.ReadText() == "data");
  CloseMovieFile(opened);

  // Deleting the existing file loses its contents, and without a resource fork the number returned
  // is that of the data fork.
  REQUIRE(CreateMovieFile(&file.spec, 0, 0, kCreateDeletingExisting | kCreateWithoutResourceFork, &opened, nullptr) ==
          kOk);
  CHECK(IsDataForkRefNum(opened));
  CHECK(file.Read().empty());
}

TEST_CASE_FIXTURE(PlainMovies, "appended data can be read at once, and reaches the file by the end of the process") {
  const TempFile file = File("growing.mov", "");
  const FileRefNum reader = OpenDataPath(file, kPermissionRead);
  const FileRefNum writer = OpenDataPath(file, kPermissionWrite);
  const Bytes header = Words({0, "mdat"_cc}), small = Pattern(0, 100), large = Pattern(100, 300'000);

  // The first append to an empty file puts an 8-byte mdat header before the data, so the samples
  // start at 8 and the next ones at 108.
  CHECK(Append(writer, small) == 8);
  CHECK(ReadAt(reader, 8, 100) == small);
  // The file ends at 108, so 10 of the 50 bytes exist; offset 98 is byte 90 of the pattern, behind
  // the header.
  CHECK(ReadAt(reader, 98, 50, Error::kEndOfFile) == Pattern(90, 10));
  CHECK(Append(writer, large) == 108);
  int32_t size = 0;
  CHECK((GetOpenMovieFileSize(reader, &size) == kOk && size == 300'108));
  CHECK(ReadAt(reader, 108, 300'000) == large);

  // Written at the very end, 8 + 100 + 300,000, these 3 bytes must count for the next append,
  // which lands at 300,111.
  CHECK(WriteOpenMovieFile(writer, 3, "xyz", 300'108, nullptr) == kOk);
  CHECK(Append(writer, small) == 300'111);
  // Leaving the process writes out what still waits and lets the file go, so the disk holds
  // everything in order and the deletion succeeds.
  UnregisterClientProcess();
  CHECK(file.Read() == Joined({header, small, large, ToBytes("xyz"), small}));
  CHECK(DeleteFileBySpec(&file.spec) == kOk);
}

TEST_CASE_FIXTURE(PlainMovies, "direct writes leave nothing waiting") {
  const TempFile file = File("direct.mov", "a");
  // The file is not empty, so no mdat header is added and the text can be compared as it is.
  const FileRefNum writer = OpenDataPath(file, kPermissionWrite);
  Append(writer, ToBytes("b"));
  // Asking for direct writes gives the same path with its behaviour changed. The waiting "b" must
  // reach the file before "c", or the text would not read "abc".
  CHECK(OpenDataPath(file, kPermissionWrite | kPermissionDirectWrites) == writer);
  Append(writer, ToBytes("c"));
  CHECK(file.ReadText() == "abc");
}

TEST_CASE_FIXTURE(PlainMovies, "a fork that a movie file holds is not closed under it, by any road") {
  const StoredMovie stored = {.tracks = {{.samples = {{Pattern(1, 40)}, {Pattern(2, 30)}}}}};
  const struct {
    const char* road;
    Error (*close)(FileRefNum fork);
  } roads[] = {
      {"by number", [](FileRefNum fork) { return CloseForkByRefNum(fork); }},
      {"by block",
       [](FileRefNum fork) {
         // The block carries the number in and the result out, and the result must agree with the
         // value returned.
         FileParamBlock block = {.refNum = fork};
         const Error answer = CloseForkByBlock(&block);
         CHECK(block.result == answer);
         return answer;
       }},
  };
  for (const auto& test : roads) {
    const std::string road = test.road;
    CAPTURE(road);
    const TempFile file = File("used.mov", stored.File()), other = File("other.mov", Pattern(100, 200));
    FileRefNum opened = 0;
    Movie movie = nullptr;
    REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
    REQUIRE(NewMovieFromFile(&movie, opened, nullptr, nullptr, 0, nullptr) == kOk);
    CHECK(test.close(opened) == Error::kPermissionDenied);

    // Had it closed, the next file opened could have its number, and the movie would read that file's bytes.
    FileRefNum next = 0;
    REQUIRE(OpenDataForkBySpec(&other.spec, kPermissionRead, &next) == kOk);
    CHECK(next != opened);
    CheckSamples(movie, stored);
    FileRefNum again = 0;
    CHECK(OpenMovieFile(&file.spec, &again, kPermissionRead) == kOk);
    // The refused close must not have used up the first user either, so this open joins it and two
    // closes are due below.
    CHECK(again == opened);

    CHECK(CloseMovieFile(again) == kOk);
    CHECK(CloseMovieFile(opened) == kOk);
    DisposeMovie(movie);
    // With both users gone and the movie disposed of, the number names no open fork, and the
    // answer changes from refusal to not open.
    CHECK(test.close(opened) == Error::kFileNotOpen);
    CHECK(CloseForkByRefNum(next) == kOk);
  }

  // The resource manager leaves the file in its chain, open.
  const TempFile file = File("resources.mov");
  FileRefNum opened = 0;
  REQUIRE(CreateMovieFile(&file.spec, 0, 0, 0, &opened, nullptr) == kOk);
  // This call returns nothing, so its refusal is read from the last resource error. That the file
  // can then be made current shows it is still in the chain.
  CloseResourceFileByRefNum(opened);
  CHECK(LastResourceError() == Error::kPermissionDenied);
  MakeResourceFileCurrent(opened);
  CHECK(LastResourceError() == kOk);
  CHECK(CloseForkByRefNum(opened) == Error::kPermissionDenied);
  // The movie file's own close is the one that ends the fork, after which the general call finds
  // nothing under the number.
  CHECK(CloseMovieFile(opened) == kOk);
  CHECK(CloseForkByRefNum(opened) == Error::kFileNotOpen);
}

TEST_CASE_FIXTURE(PlainMovies, "a number that a movie file gave up holds nothing of it, whatever file has it next") {
  const StoredMovie stored = {.tracks = {{.samples = {{Pattern(1, 40)}, {Pattern(2, 30)}}}}};
  const TempFile file = File("given.mov", stored.File()), other = File("other.mov", Pattern(100, 200));
  FileRefNum opened = 0;
  Movie movie = nullptr;
  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
  REQUIRE(NewMovieFromFile(&movie, opened, nullptr, nullptr, 0, nullptr) == kOk);
  CHECK(CloseMovieFile(opened) == kOk);

  // Windows may well give the number to the next file, which is none of the movie file's.
  FileRefNum next = 0;
  REQUIRE(OpenDataForkBySpec(&other.spec, kPermissionRead, &next) == kOk);
  // `next` may now equal `opened`. The movie file's record must be gone by then, or this call
  // would close a file that belongs to someone else.
  CHECK(CloseMovieFile(opened) == Error::kMovieFileNotOpen);
  // The movie outlives the closing of its file and still reads its own samples, even if the other
  // file has the number.
  CheckSamples(movie, stored);
  CHECK(CloseForkByRefNum(next) == kOk);

  // The resource manager's close of every file leaves a movie file's fork as it was, and closes the others.
  const TempFile held = File("held.mov"), plain = File("plain.rsrc");
  FileRefNum resources = 0;
  REQUIRE(CreateMovieFile(&held.spec, 0, 0, 0, &resources, nullptr) == kOk);
  CreateResourceFileBySpec(&plain.spec, 0, 0, 0);
  const FileRefNum closable = OpenResourceFileBySpec(&plain.spec, kPermissionReadWrite);
  REQUIRE(LastResourceError() == kOk);
  // Closing the system's resource file stands for closing them all. The error reports the one that
  // was held back, while the plain file is closed and no longer found.
  CloseResourceFileByRefNum(kSystemResourceFile);
  CHECK(LastResourceError() == Error::kPermissionDenied);
  MakeResourceFileCurrent(closable);
  CHECK(LastResourceError() == Error::kResourceFileNotFound);
  MakeResourceFileCurrent(resources);
  CHECK(LastResourceError() == kOk);
  CHECK(CloseMovieFile(resources) == kOk);
  DisposeMovie(movie);
}

// Starts from a bare folder because the test starts and stops the media layer itself.
TEST_CASE_FIXTURE(TempFolder, "a movie file left open over a stop holds nothing after the next start") {
  const TempFile file = File("kept.mov", "movie"), other = File("other.mov", Pattern(100, 200));
  REQUIRE(InitializeMediaLayer(kStartWithGdiOnly) == kOk);
  REQUIRE(RegisterClientProcess() == kOk);
  FileRefNum opened = 0;
  REQUIRE(OpenMovieFile(&file.spec, &opened, kPermissionRead) == kOk);
  // Stopped with the movie file still open and the process still registered, so the stop has to
  // clear both.
  TerminateMediaLayer();

  REQUIRE(InitializeMediaLayer(kStartWithGdiOnly) == kOk);
  REQUIRE(RegisterClientProcess() == kOk);
  FileRefNum next = 0;
  REQUIRE(OpenDataForkBySpec(&other.spec, kPermissionRead, &next) == kOk);
  // The number dates from before the stop and may now be the other file's, so it must be unknown
  // here and leave that file open.
  CHECK(CloseMovieFile(opened) == Error::kMovieFileNotOpen);
  CHECK(CloseForkByRefNum(next) == kOk);
  FileRefNum again = 0;
  CHECK(OpenMovieFile(&file.spec, &again, kPermissionRead) == kOk);
  // One close is enough to end the fork, as the next line shows, so no user was carried over from
  // before the stop.
  CHECK(CloseMovieFile(again) == kOk);
  CHECK(CloseForkByRefNum(again) == Error::kFileNotOpen);
  UnregisterClientProcess();
  TerminateMediaLayer();
}

}  // namespace
}  // namespace hvml

/*
 * Runs the file calls against real files in a temporary folder and checks both the returned errors
 * and what is left on disk. Forks opened through the fixture give reference numbers, which the
 * transfer, mark, length and close calls then take, while TempFile looks at the disk without them.
 * A resource fork may lie in an .hvr sibling, a '%' container, a hidden folder or the file itself,
 * and the cases follow it through opening, renaming and deleting. Steps build on one another: a
 * fork has to be closed before its file can be deleted.
 */
#include <functional>

#include "harness/resource_files.h"
#include "storage/files/open_forks.h"

namespace hvml {
namespace {

// The 0xFF fill ensures that a zero found in the block later was written by the call and is not a
// leftover. Callers read the outcome from block.result. The block goes on pointing at the name
// inside file, so it must not be used once file is gone.
FileParamBlock InfoOf(const TempFile& file) {
  FileParamBlock block;
  std::memset(&block, 0xFF, sizeof block);
  block.name = const_cast<PString*>(&file.spec.name);
  FileInfoByBlockNoCompletion(&block);
  return block;
}

Error Rename(const TempFile& from, const TempFile& to) {
  return RenameFileWithForks(&from.spec.name, 0, &to.spec.name);
}

TEST_CASE_FIXTURE(Files, "a file with both forks is created, appended to, renamed and deleted") {
  const TempFile file = File("a.mov");
  REQUIRE(CreateFileBySpec(&file.spec, 0, 0, 0) == Error::kNone);
  CHECK(CreateFileBySpec(&file.spec, 0, 0, 0) == Error::kFileExists);

  // Both forks are opened before the inner body first runs. The delete attempted in the second
  // inner round therefore meets an open resource fork alone, which is enough to keep the file
  // busy. A newly opened fork has its mark at 0, so the outer round with "second" must write from
  // the end to leave "first second".
  for (const char* text : {"first ", "second"}) {
    for (const FileRefNum fork : {OpenData(file), OpenResources(file)}) {
      CHECK(Write(fork, text, kPositionFromEnd) == Error::kNone);
      CHECK(DeleteFileBySpec(&file.spec) == Error::kFileBusy);
      CHECK(CloseForkByRefNum(fork) == Error::kNone);
      CHECK(CloseForkByRefNum(fork) == Error::kFileNotOpen);
    }
  }

  const TempFile renamed = File("b.mov");
  CHECK(Rename(file, renamed) == Error::kNone);
  // CHECK cannot take a bare && apart, so the inner parentheses hand it one finished bool.
  CHECK((!file.Exists() && !File("a.hvr").Exists()));
  CHECK(File("b.hvr").ReadText() == "first second");
  for (const FileRefNum fork : {OpenData(renamed), OpenResources(renamed)}) {
    CHECK(ReadRest(fork) == "first second");
    CloseForkByRefNum(fork);
  }

  CHECK(DeleteFileByName(&renamed.spec.name, 0) == Error::kNone);
  CHECK((!renamed.Exists() && !File("b.hvr").Exists()));
  CHECK(DeleteFileBySpec(&renamed.spec) == Error::kFileNotFound);
}

TEST_CASE_FIXTURE(Files, "the block forms create, open and close by the block's name, and keep their outcome in it") {
  const TempFile file = File("block.mov");
  FileParamBlock block = {.name = const_cast<PString*>(&file.spec.name)};
  CHECK(CreateFileByBlock(&block) == Error::kNone);
  CHECK(CreateFileByBlock(&block) == Error::kFileExists);
  CHECK(block.result == Error::kFileExists);

  using BlockCall = std::function<Error(FileParamBlock*)>;
  // The two data openers each append an "x" to the same file and the resource opener appends one
  // to the sibling, hence "xx" and "x" below.
  for (const BlockCall& open :
       {BlockCall(OpenDataForkByBlock), BlockCall(OpenDataForkByBlockTwin), BlockCall(OpenResourceForkByBlock)}) {
    block.io.permission = kPermissionReadWrite;
    // Cleared so that the number used in this round can only come from this round's open.
    block.refNum = 0;
    REQUIRE(open(&block) == Error::kNone);
    CHECK(block.result == Error::kNone);
    CHECK(Write(block.refNum, "x", kPositionFromEnd) == Error::kNone);
    CHECK(CloseForkByBlock(&block) == Error::kNone);
    CHECK(CloseForkByBlock(&block) == Error::kFileNotOpen);
    CHECK(block.result == Error::kFileNotOpen);
  }
  CHECK(file.ReadText() == "xx");
  CHECK(File("block.hvr").ReadText() == "x");

  FileRefNum refNum = 0;
  REQUIRE(OpenDataForkByName(&file.spec.name, 0, &refNum) == Error::kNone);
  CHECK(ReadRest(refNum) == "xx");
  CHECK(CloseForkByRefNum(refNum) == Error::kNone);

  FileParamBlock unnamed = {};
  CHECK(CreateFileByBlock(&unnamed) == Error::kBadParameter);
  CHECK(OpenDataForkByBlock(&unnamed) == Error::kBadParameter);
  // A null block is told apart from a block without a name: creating and opening report
  // kInputOutput for it instead of kBadParameter, while closing reports kBadParameter.
  for (const BlockCall& call :
       {BlockCall(CreateFileByBlock), BlockCall(OpenDataForkByBlock), BlockCall(OpenResourceForkByBlock)}) {
    CHECK(call(nullptr) == Error::kInputOutput);
  }
  CHECK(CloseForkByBlock(nullptr) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Files, "positions outside the fork end at one of its ends") {
  const FileRefNum fork = OpenData(File("a", Bytes(40)));
  // The fork is 40 bytes long and each case starts with the mark at 20. kPositionAtMark ignores
  // its offset, so 5 leaves 20. From the end, -10 gives 30, -50 would give -10 and stops at 0, and
  // INT32_MAX must stop at 40 although the sum exceeds 32 bits. From the mark, -20 reaches 0
  // exactly, but -21 ends at 40 with kEndOfFile, unlike -1 from the start, which ends at 0.
  const struct {
    uint16_t mode;
    int32_t offset;
    int32_t mark;
    Error error;
  } cases[] = {
      {kPositionAtMark, 5, 20, Error::kNone},
      {kPositionFromStart | 0x20, 40, 40, Error::kNone},
      {kPositionFromStart, 41, 40, Error::kEndOfFile},
      {kPositionFromStart, -1, 0, Error::kBeforeStartOfFile},
      {kPositionFromEnd, -10, 30, Error::kNone},
      {kPositionFromEnd, -50, 0, Error::kBeforeStartOfFile},
      {kPositionFromEnd, INT32_MAX, 40, Error::kEndOfFile},
      {kPositionFromMark, -20, 0, Error::kNone},
      {kPositionFromMark, -21, 40, Error::kEndOfFile},
  };
  for (const auto& test : cases) {
    CAPTURE(test.offset);
    // Puts the mark back, since the previous case moved it and the relative modes count from it.
    SetForkMarkByRefNum(fork, kPositionFromStart, 20);
    CHECK(SetForkMarkByRefNum(fork, test.mode, test.offset) == test.error);
    int32_t mark;
    ForkMarkByRefNum(fork, &mark);
    CHECK(mark == test.mark);
  }
}

TEST_CASE_FIXTURE(Files, "writes and length changes grow and cut the fork") {
  const TempFile file = File("a", "0123");
  const FileRefNum fork = OpenData(file);
  // Four bytes less five lies before the start, so nothing is written. "abc" then starts at 4 - 1
  // = 3 and leaves the mark at 6; "z" goes one further, to 7, and the skipped byte 6 reads as
  // zero.
  CHECK(Write(fork, "x", kPositionFromEnd, -5) == Error::kBeforeStartOfFile);
  CHECK(Write(fork, "abc", kPositionFromEnd, -1) == Error::kNone);
  CHECK(Write(fork, "z", kPositionFromMark, 1) == Error::kNone);
  // The length is passed because the literal contains a zero byte, at which the string would
  // otherwise end.
  CHECK(file.ReadText() == std::string("012abc\0z", 8));

  // The mark stood at 8 and is pulled back to the new end, 2, so "!" lands directly behind "01".
  CHECK(SetForkLengthByRefNum(fork, 2) == Error::kNone);
  CHECK(Write(fork, "!") == Error::kNone);
  // Extending takes only a count, so there is no buffer. The length becomes 2 + 1 + 2 = 5, and the
  // content of the two added bytes is left unchecked.
  FileParamBlock block = TransferBlock(fork, nullptr, 2);
  CHECK((ExtendForkByBlock(&block) == Error::kNone && block.io.actualCount == 2));
  CHECK((ForkLengthByBlock(&block) == Error::kNone && block.io.length == 5));
  CHECK(FlushForkByBlock(&block) == Error::kNone);
  CHECK(file.ReadText().starts_with("01!"));
  CHECK(Write(OpenData(file, kPermissionRead), "x") == Error::kFileLocked);
}

TEST_CASE_FIXTURE(Files, "newline mode stops behind the newline") {
  // The newline character sits in the high byte of the mode and the flags in the low byte. The
  // first write stops after the 4 bytes "one\r"; the second finds no newline and writes all of
  // "two".
  constexpr uint16_t kLines = '\r' << 8 | kTransferUntilNewline;
  const TempFile file = File("a", "");
  const FileRefNum fork = OpenData(file);
  Write(fork, "one\rlost", kLines);
  Write(fork, "two", kLines);
  CHECK(file.ReadText() == "one\rtwo");

  char line[] = "??????";
  // Six bytes are asked for and four arrive. The two '?' behind them show that the buffer is not
  // touched past the newline, and offset comes back as the new mark.
  FileParamBlock block = TransferBlock(fork, line, 6, kLines | kPositionFromStart);
  CHECK(ReadForkByBlock(&block) == Error::kNone);
  CHECK((std::string(line) == "one\r??" && block.io.actualCount == 4 && block.io.offset == 4));
}

TEST_CASE_FIXTURE(Files, "embedded forks are read within their bounds and never written") {
  const Bytes data = ToBytes("data fork");
  const Bytes resources = BuildResourceFile({});
  for (const Bytes& contents : {BuildTrailerFile(data, resources), BuildContainerFile(&data, resources)}) {
    const TempFile file = File("a.mov", contents);
    const FileParamBlock info = InfoOf(file);
    // The lengths are those of the forks within the file, not of the file: "data fork" has 9
    // bytes.
    CHECK((info.info.dataLength == 9 && info.info.resourceLength == 286));
    for (const auto& [fork, expected] : {std::pair(OpenData(file), data), std::pair(OpenResources(file), resources)}) {
      CHECK(ReadRest(fork) == AsText(expected));
      // The open with read and write permission succeeds, and only the change is refused.
      // kForkLocked marks an embedded fork, whereas a fork opened for reading gives kFileLocked.
      CHECK(Write(fork, "x") == Error::kForkLocked);
      CHECK(SetForkLengthByRefNum(fork, 0) == Error::kForkLocked);
      CloseForkByRefNum(fork);
    }
    CHECK(file.Read() == contents);
    CHECK(DeleteFileBySpec(&file.spec) == Error::kNone);
  }

  const TempFile shadowed = File("a.mov", BuildTrailerFile(data, resources));
  // The file stays on disk after this temporary TempFile is gone. Even an empty sibling takes
  // precedence over the resource fork in the trailer, but the data fork is still the embedded,
  // locked one.
  File("a.hvr", "");
  CHECK(ReadRest(OpenResources(shadowed)).empty());
  CHECK(Write(OpenData(shadowed), "x") == Error::kForkLocked);
}

TEST_CASE_FIXTURE(Files, "a '%' container moves with its file") {
  const Bytes resources = BuildResourceFile({});
  for (const bool known : {false, true}) {
    CAPTURE(known);
    const TempFile file = File("p.mov", "data");
    File("%p.mov", BuildContainerFile(nullptr, resources));
    // Whether or not the place of the fork is remembered yet.
    if (known) CloseForkByRefNum(OpenResources(file, kPermissionRead));

    const TempFile renamed = File("q.mov");
    // The container is tied to its file by name, '%' plus the file's name, so it has to be renamed
    // in the same step or the fork would be lost to q.mov.
    CHECK(Rename(file, renamed) == Error::kNone);
    CHECK((!file.Exists() && !File("%p.mov").Exists() && File("%q.mov").Exists()));
    const FileRefNum fork = OpenResources(renamed, kPermissionRead);
    CHECK(ReadRest(fork) == AsText(resources));
    CloseForkByRefNum(fork);
    // Takes the container along, which also leaves the folder empty for the second round.
    CHECK(DeleteFileBySpec(&renamed.spec) == Error::kNone);
    CHECK(!File("%q.mov").Exists());
  }
}

TEST_CASE_FIXTURE(Files, "files that share a sibling fork keep it while another of them is left") {
  // Closes the fork again before returning, as an open one would make the deletes and renames
  // below fail.
  const auto forkText = [](const TempFile& file) {
    const FileRefNum fork = OpenResources(file, kPermissionRead);
    const std::string text = ReadRest(fork);
    CloseForkByRefNum(fork);
    return text;
  };
  const std::string resources(AsText(BuildResourceFile({})));
  // clip.mov and clip.avi both lead to clip.hvr, because the sibling's name replaces the
  // extension.
  const TempFile shared = File("clip.hvr", resources);
  const TempFile movie = File("clip.mov", "movie");
  const TempFile clip = File("clip.avi", "clip");
  CHECK(forkText(movie) == resources);

  // clip.avi still needs the fork, so only the movie itself goes.
  CHECK(DeleteFileBySpec(&movie.spec) == Error::kNone);
  CHECK((!movie.Exists() && shared.Exists()));
  CHECK(forkText(clip) == resources);

  // A new name takes a copy of the fork; one that leads to the same fork takes the fork itself.
  File("clip.mov", "movie");
  const TempFile other = File("other.mov");
  CHECK(Rename(movie, other) == Error::kNone);
  CHECK((!movie.Exists() && shared.ReadText() == resources && File("other.hvr").ReadText() == resources));
  // clip.mpg leads to clip.hvr as well, so the fork can stay where it is.
  const TempFile mpeg = File("clip.mpg");
  CHECK(Rename(clip, mpeg) == Error::kNone);
  CHECK((!clip.Exists() && forkText(mpeg) == resources));

  // This is the last file that leads to clip.hvr, so the fork goes with it. other.hvr is a
  // separate copy and lasts until other.mov is deleted.
  CHECK(DeleteFileBySpec(&mpeg.spec) == Error::kNone);
  CHECK(!shared.Exists());
  CHECK(DeleteFileBySpec(&other.spec) == Error::kNone);
  CHECK(!File("other.hvr").Exists());
}

TEST_CASE_FIXTURE(Files, "a fork in a hidden folder starts behind its header, however short the file") {
  // The holder must exist before the fork is opened, since its presence decides where the fork is
  // placed. The fork starts at byte 512 of a file that is still empty, so the gap is filled with
  // zeros and the file ends up 516 bytes long.
  const TempFile holder = File(".rsrc\\a.mov", "");
  CHECK(Write(OpenResources(File("a.mov", "")), "fork") == Error::kNone);
  CHECK(holder.Read() == BigEndian().Zeros(512).Text("fork").bytes);
}

TEST_CASE_FIXTURE(Files, "an empty resource fork leaves nothing behind") {
  const TempFile file = File("a.mov", "data");
  FileRefNum fork;
  // Opening for reading creates no fork; its absence is reported as kEndOfFile. A missing file
  // gives kFileNotFound even when writing is asked for.
  CHECK(OpenResourceForkBySpec(&file.spec, kPermissionRead, &fork) == Error::kEndOfFile);
  const TempFile missing = File("missing");
  CHECK(OpenResourceForkBySpec(&missing.spec, kPermissionReadWrite, &fork) == Error::kFileNotFound);

  // Opening for writing creates the sibling at once, and closing removes it again if it is still
  // empty.
  fork = OpenResources(file);
  CHECK(File("a.hvr").Exists());
  CloseForkByRefNum(fork);
  CHECK(!File("a.hvr").Exists());
  CHECK(Rename(file, File("b.mov")) == Error::kNone);
}

TEST_CASE_FIXTURE(Files, "closing an empty fork spares what another opener wrote") {
  const TempFile file = File("a.mov", "");
  const FileRefNum idle = OpenResources(file);
  const FileRefNum writer = OpenResources(file);
  Write(writer, "kept");
  CloseForkByRefNum(writer);
  // This opener wrote nothing, but the fork now holds 4 bytes. The close has to go by the fork's
  // present length, or it would delete the other opener's text.
  CloseForkByRefNum(idle);
  CHECK(File("a.hvr").ReadText() == "kept");
}

TEST_CASE_FIXTURE(Files, "a file that cannot be renamed or deleted keeps its resource fork") {
  const TempFile file = File("a.mov", "data");
  const TempFile fork = File("a.hvr", BuildResourceFile({}));
  CHECK(Rename(file, File("taken", "")) == Error::kFileExists);

  // While this handle is open, Windows refuses to rename or delete the file.
  const HANDLE holder = file.Open(GENERIC_READ, OPEN_EXISTING);
  CHECK(Rename(file, File("b.mov")) == Error::kInputOutput);
  CHECK(DeleteFileBySpec(&file.spec) == Error::kAccessDenied);
  CloseHandle(holder);
  // The failed rename must leave neither a moved fork nor a stray copy under the new name.
  CHECK((fork.Exists() && !File("b.hvr").Exists()));
}

TEST_CASE_FIXTURE(Files, "any permission falls back to reading") {
  const TempFile file = File("a", "text");
  const HANDLE holder = file.Open(GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
  FileRefNum fork;
  // The holder shares the file for reading only. Asking for writing outright fails, while
  // permission 0 settles for a fork that can only be read.
  CHECK(OpenDataForkBySpec(&file.spec, kPermissionWrite, &fork) == Error::kInputOutput);
  REQUIRE(OpenDataForkByPath(file.path.c_str(), 0, &fork) == Error::kNone);
  CHECK(Write(fork, "x") == Error::kFileLocked);

  CHECK(RegisterFileUnderRefNum(&file.spec, reinterpret_cast<void*>(0x10004), &fork) == Error::kTooManyOpenFiles);
  // Moves the handle's own file pointer to show that it does not matter: the registered fork
  // starts with its mark at 0 and reads all of "text".
  SetFilePointer(holder, 2, nullptr, FILE_BEGIN);
  REQUIRE(RegisterFileUnderRefNum(&file.spec, holder, &fork) == Error::kNone);
  CHECK(ReadRest(fork) == "text");
}

TEST_CASE_FIXTURE(Files, "information about a file and its open forks") {
  const TempFile file = File("intro.Mov", "data");
  // The time is set as local time, one day after the start of 1970, which is the 86,400 seconds
  // added to the expected date below.
  const SYSTEMTIME newYear = {.wYear = 1970, .wMonth = 1, .wDay = 2};
  FILETIME local, time;
  SystemTimeToFileTime(&newYear, &local);
  LocalFileTimeToFileTime(&local, &time);
  const HANDLE handle = file.Open(GENERIC_WRITE, OPEN_EXISTING);
  SetFileTime(handle, nullptr, nullptr, &time);
  CloseHandle(handle);

  FileParamBlock block = InfoOf(file);
  // The zeros count as answers because InfoOf filled the block with 0xFF.
  CHECK((block.result == Error::kNone && block.refNum == 0 && block.info.attributes == 0));
  CHECK((block.info.typeInfo.type == "MooV"_cc && block.info.typeInfo.creator == kHostFileCreator));
  CHECK(block.info.modificationDate == 2'082'844'800u + 86'400);

  const FileRefNum fork = OpenResources(file);
  Write(fork, "resources");
  block = InfoOf(file);
  CHECK((block.refNum == fork && block.info.attributes == (kFileIsOpen | kFileResourceForkOpen)));
  CHECK((block.info.dataLength == 4 && block.info.resourceLength == 9));

  PString name;
  // Here the name is an output: the fork is found by its number and the path is written into the
  // buffer. It is the path of the file, even though the fork itself lies in the sibling.
  block = {.name = &name, .refNum = fork};
  CHECK(OpenForkInfoByBlock(&block) == Error::kNone);
  CHECK((name.View() == file.path && block.fork.flags == (kForkIsWritable | kForkIsResourceFork)));
  CHECK((block.fork.length == 9 && block.fork.mark == 9));

  CHECK(InfoOf(File("song.mp3", "")).info.typeInfo.type == "MP3 "_cc);
  CHECK(InfoOf(File("README", "")).info.typeInfo.type == kUnknownFileType);
  // A point in a folder's name starts no extension.
  CHECK(InfoOf(File("dot.test\\README", "")).info.typeInfo.type == kUnknownFileType);
  CHECK(InfoOf(File("dot.test\\clip.mov", "")).info.typeInfo.type == "MooV"_cc);
  CHECK(InfoOf(TempFile(FolderPath())).info.attributes == kFileIsFolder);
  CHECK(InfoOf(File("missing")).result == Error::kFileNotFound);
}

TEST_CASE_FIXTURE(Files, "specs, extensions and drives") {
  // The spec is filled in even for kFileNotFound, so that it can be used to create the file. Only
  // kBadParameter, as for a folder that does not exist, leaves its name empty.
  const auto check = [](const std::string& path) {
    const PString name = PString::From(path);
    FileSpec spec = {};
    const Error error = MakeFileSpecChecked(1, 2, &name, &spec);
    CHECK(spec.name.View() == (error == Error::kBadParameter ? "" : path));
    return error;
  };
  CHECK(check(File("there", "").path) == Error::kNone);
  CHECK(check(FolderPath() + "\\missing") == Error::kFileNotFound);
  CHECK(check("no such file") == Error::kFileNotFound);
  CHECK(check(FolderPath() + "\\no\\folder") == Error::kBadParameter);

  // The last point counts, the letters become capitals, and the type has four characters: "au" is
  // padded with blanks and "jpegs" is cut. A point at the start or end of the name starts no
  // extension. An expected 0 also stands for kFailed, with type left untouched.
  const std::pair<const char*, FourCc> names[] = {{"clip.au", "AU  "_cc},
                                                  {"a.b.jpegs", "JPEG"_cc},
                                                  {"clip", 0},
                                                  {"clip.", 0},
                                                  {".mov", 0},
                                                  {"C:\\dot.test\\README", 0},
                                                  {"C:\\dot.test\\clip.au", "AU  "_cc},
                                                  {"C:\\clips\\.mov", 0}};
  for (const auto& [text, expected] : names) {
    const PString name = PString::From(text);
    FourCc type = 0;
    CHECK(FileTypeFromExtensionChars(&name, 0, &type) == (expected ? Error::kNone : Error::kFailed));
    CHECK(type == expected);
  }

  PString drive = PString::From(FolderPath());
  FileParamBlock block = {.name = &drive};
  CHECK((VolumeInfoByBlock(&block) == Error::kNone && block.drive.blockSize > 0 && block.drive.freeBlocks > 0));
  // The block points at this string, so assigning to it changes what the next call asks for.
  drive.Assign("disk");
  CHECK(VolumeInfoByBlock(&block) == Error::kBadParameter);
}

}  // namespace
}  // namespace hvml

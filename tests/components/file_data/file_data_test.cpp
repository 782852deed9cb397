/*
 * Checks a data handler's reads, writes, references and stored movies against real temporary
 * files. The shared fixture fills a file with bytes that follow from their offsets, so a test can
 * work out what a read at a given place must return. A scheduled read lives in a record that owns
 * its buffer; the completion callback notes its outcome there, and the test services the handler
 * until something has been noted. Deadlines are counted on a time base that the fixture starts at
 * 0, and a read's place in the file relative to the last one decides whether it may come early.
 */
#include <algorithm>
#include <deque>
#include <random>

#include "core/handles.h"
#include "harness/handle_bytes.h"
#include "harness/movies.h"
#include "harness/temp_files.h"
#include "hvml/aliases.h"
#include "hvml/data_handlers.h"
#include "hvml/movie_files.h"
#include "hvml/movie_playback.h"
#include "hvml/movies.h"
#include "hvml/time_bases.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

using namespace data_handler;

constexpr int32_t kFileBytes = 400'000;
// Buffers are filled with this beforehand, so a byte that a read did not write can be told from
// file data.
constexpr uint8_t kUntouched = 0xEE;

// Past the end of the file the bytes stay kUntouched, so the result is also what a short read must
// leave in a prefilled buffer: Pattern(399'990, 20) is ten file bytes and ten of 0xEE.
Bytes Pattern(int32_t offset, int32_t size) {
  Bytes bytes(size, kUntouched);
  // The product wraps at 32 bits and its top byte is kept: offsets 0, 1 and 2 give 0x00, 0x9E and
  // 0x3C. Neighbours differ widely, so data from a slightly wrong offset does not match.
  for (int32_t i = 0; i < size && offset + i < kFileBytes; ++i) bytes[i] = (offset + i) * 2654435761u >> 24;
  return bytes;
}

// Also serves for targets that CreateTarget has yet to make.
Handle AliasOf(const TempFile& file) {
  Handle alias = nullptr;
  REQUIRE(MakeMinimalFileAlias(&file.spec, &alias) == Error::kNone);
  return alias;
}

Handle UrlOf(const TempFile& file) {
  // The closing zero becomes part of the handle's data, and GetReference is later expected to give
  // it back.
  std::string url = "file:///" + file.path + '\0';
  std::ranges::replace(url, '\\', '/');
  return HandleOf(AsBytes(url));
}

// The instance is returned even when SetReference is expected to fail, because a writer needs a
// handler on a target that does not exist yet.
ComponentInstance OpenOn(Handle reference, FourCc type = kAliasDataReference, Error expected = Error::kNone) {
  const ComponentInstance handler = OpenFirstWorkingComponentOrZero(kDataHandlerType, type);
  REQUIRE(SetReference(handler, reference) == expected);
  return handler;
}

// With neither schedule nor completion the read is over when ScheduleRead returns, so the local
// buffer can be compared, and moved out, at once.
Bytes ReadBytes(ComponentInstance handler, int32_t offset, int32_t size, Error expected = Error::kNone) {
  Bytes bytes(size, kUntouched);
  CHECK(ScheduleRead(handler, bytes.data(), offset, size, nullptr, nullptr, nullptr) == expected);
  return bytes;
}

/// What a read of the patterned file answers: there is no success for bytes that it does not hold.
Error OutcomeOfReading(int32_t offset, int32_t size) {
  // The sum is taken in 64 bits so that it cannot overflow. A read that stops exactly at 400'000
  // succeeds; one byte more makes it kEndOfFile.
  return int64_t{offset} + size > kFileBytes ? Error::kEndOfFile : Error::kNone;
}

// The handler holds pointers to this record and to its buffer until the read completes or is
// cancelled, so neither may move in the meantime.
struct Read {
  int32_t offset;
  Bytes bytes;
  // One for a success with the right buffer, 100 for a failure or a wrong buffer. A single number
  // thus tells one success (1) from a repeated one (2) and from one failure (100).
  int completions = 0;
  DWORD thread = 0;

  // Demands exactly one successful completion, on the thread that asks, so a callback run on a
  // background thread fails the test even if the bytes are right.
  bool Arrived() const {
    return completions == 1 && thread == GetCurrentThreadId() && bytes == Pattern(offset, bytes.size());
  }
};

/// A patterned file, and a running time base on a clock that stands still. The handlers are left for the library's
/// shut-down to close.
struct PatternedFile : TempFolder {
  PatternedFile() {
    SetTimeBaseMasterClock(base, ManualClock::Register(), nullptr);
    SetTimeBaseValue(base, 0, 1);
    SetTimeBaseRate(base, kFixedOne);
  }

  /// A negative time, or kHoldRead as the scale, holds the read.
  Read& Schedule(int32_t offset, int32_t size, int64_t seconds, int32_t scale = 1) {
    // The reference stays good while further reads are added, since a deque does not move its
    // elements when it grows at the end.
    Read& read = reads.emplace_back(offset, Bytes(size, kUntouched));
    const ReadScheduleRecord schedule = {.time = seconds, .scale = scale, .timeBase = base};
    const auto completed = [](void* data, void* refCon, Error outcome) {
      Read& done = *static_cast<Read*>(refCon);
      // The conditional covers the whole conjunction: both the buffer address and the outcome must
      // be right for the count to go up by 1.
      done.completions += data == done.bytes.data() && !Failed(outcome) ? 1 : 100;
      done.thread = GetCurrentThreadId();
    };
    CHECK(ScheduleRead(handler, read.bytes.data(), offset, size, &read, &schedule, completed) == Error::kNone);
    return read;
  }

  // An error from ServiceRequests ends the wait as well. If the read has not completed by then,
  // Arrived is false and the caller's check fails instead of waiting on.
  bool ServiceUntil(const Read& read) const {
    return Eventually([&] { return ServiceRequests(handler) != Error::kNone || read.completions > 0; }) &&
           read.Arrived();
  }

  // The order of the members matters. They are destroyed from the last to the first, so the
  // library shuts down, closing the handlers, while the buffers in reads and the file still exist.
  TempFile file = File("media data.mov", Pattern(0, kFileBytes));
  std::deque<Read> reads;
  MoviesStarted library;
  TimeBase base = MakeTimeBase();
  ComponentInstance handler = OpenOn(AliasOf(file));
};

// In seconds, as Schedule's default scale is 1: an hour, far beyond what a test waits for.
constexpr int kFarOff = 3600;

TEST_CASE_FIXTURE(PatternedFile, "immediate reads by alias and by URL agree with the file, with or without a cache") {
  const ComponentInstance byUrl = OpenOn(UrlOf(file), kUrlDataReference);
  std::minstd_rand random;
  // The budget is set on the alias handler alone; the URL handler keeps its default in both
  // rounds.
  for (const int32_t budget : {0, 1 << 20}) {
    CHECK(SetReadBudget(handler, budget) == Error::kNone);
    int32_t next = 0;
    for (int i = 0; i < 120; ++i) {
      // Two reads in three go on where the previous one ended, through the other handler; the
      // third jumps, to at most 99 bytes past the end of the file. The generator has its default
      // seed, so each run makes the same reads.
      const int32_t offset = i % 3 ? next : random() % (kFileBytes + 100);
      const int32_t size = random() % (i % 5 ? 3000 : 50'000);
      CHECK(ReadBytes(i % 2 ? handler : byUrl, offset, size, OutcomeOfReading(offset, size)) == Pattern(offset, size));
      next = offset + size;
    }
    // The second round and the ReadAt calls below must work after this without an explicit
    // reopening.
    CloseForReading(handler);
    CloseForReading(byUrl);
  }

  const OwnedHandle into(AllocateClearedHandle(10));
  // Four bytes in front and six read fill the handle's ten exactly; starting at 5 would need
  // eleven, which is refused.
  CHECK(ReadAt(handler, into.Get(), 4, 77, 6) == Error::kNone);
  CHECK(std::ranges::equal(BytesOf(into.Get()).subspan(4), Pattern(77, 6)));
  CHECK(ReadAt(handler, into.Get(), 5, 77, 6) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(PatternedFile, "a read that the file cannot fill answers that it ended, and leaves the rest alone") {
  for (const int32_t budget : {0, 1 << 20}) {
    CHECK(SetReadBudget(handler, budget) == Error::kNone);
    // A read that straddles the end, a long one of which 100'000 bytes exist, and one that starts
    // right at the end and gets nothing.
    for (const auto& [offset, size] :
         {std::pair{kFileBytes - 10, 20}, {kFileBytes - 100'000, 150'000}, {kFileBytes, 1}}) {
      CAPTURE(offset);
      CHECK(ReadBytes(handler, offset, size, Error::kEndOfFile) == Pattern(offset, size));
    }
    const OwnedHandle into(AllocateHandle(8));
    std::ranges::fill(BytesOf(into.Get()), kUntouched);
    // Three bytes come from the file, and the last five of the handle must keep their filling.
    CHECK(ReadAt(handler, into.Get(), 0, kFileBytes - 3, 8) == Error::kEndOfFile);
    CHECK(Contents(into.Get()) == Pattern(kFileBytes - 3, 8));
    CloseForReading(handler);
  }

  // Scheduled, the read is done ahead in the background, and the rest again when it is due.
  ReadBytes(handler, kFileBytes - 45'000, 10);
  // The read before it left the position at 355'010, so this one lies ahead. Of its 60'000 bytes
  // the file holds 40'000.
  Read& late = Schedule(kFileBytes - 40'000, 60'000, 1);
  // ServiceUntil would not do here, as it asks for a success. A count of 100 is one completion
  // that reports failure.
  CHECK(Eventually([&] { return ServiceRequests(handler) != Error::kNone || late.completions > 0; }));
  CHECK((late.completions == 100 && late.bytes == Pattern(late.offset, late.bytes.size())));
}

TEST_CASE_FIXTURE(PatternedFile, "a negative offset or size is refused, and no completion is heard of") {
  const OwnedHandle into(AllocateClearedHandle(10));
  Bytes bytes(10, kUntouched);
  int completions = 0;
  const auto completed = [](void*, void* refCon, Error) { ++*static_cast<int*>(refCon); };
  const ReadScheduleRecord schedule = {.time = kFarOff, .scale = 1, .timeBase = base};
  // The last pair has a size of 0, so there the offset alone must cause the refusal.
  for (const auto& [offset, size] : {std::pair{-1, 4}, {8, -4}, {INT32_MIN, 0}}) {
    CHECK(ScheduleRead(handler, bytes.data(), offset, size, &completions, nullptr, completed) == Error::kBadParameter);
    CHECK(ScheduleRead(handler, bytes.data(), offset, size, &completions, &schedule, completed) ==
          Error::kBadParameter);
    CHECK(ReadAt(handler, into.Get(), 4, offset, size) == Error::kBadParameter);
  }
  // Gives a read that had been queued despite the error its chance to complete before the count is
  // checked.
  ServiceRequests(handler);
  CHECK((completions == 0 && bytes == Bytes(10, kUntouched)));
  CHECK(BytesOf(into.Get()).size() == 10);
  CHECK(std::ranges::all_of(BytesOf(into.Get()), [](uint8_t byte) { return byte == 0; }));
}

TEST_CASE_FIXTURE(PatternedFile, "a late read is done at once, and those ahead arrive long before their time") {
  // The time base now stands past second 9, so the read below must have arrived when Schedule
  // returns, with no servicing in between.
  ManualClock::now = 10 * ManualClock::kScale;
  CHECK(Schedule(5, 100, 9).Arrived());

  // The offset moves on by the old size, before the size changes, so each read overlaps the
  // previous one by 300 bytes: 700 bytes at 9000, 5300 at 9400, then 37'500 at 14'400. A size is
  // at least 400, so the offset keeps growing.
  for (int32_t offset = 9000, size = 700; offset + size < kFileBytes;
       offset += size - 300, size = size * 7 % 41'000 + 400) {
    Schedule(offset, size, kFarOff);
  }
  for (const Read& read : reads) CHECK(ServiceUntil(read));
}

TEST_CASE_FIXTURE(PatternedFile, "a read behind the position waits for its deadline, or for FinishRead") {
  // Moves the position to 300'010, which puts the three reads below behind it. Without this they
  // would lie ahead and could be read early.
  ReadBytes(handler, 300'000, 10);
  Read& distant = Schedule(10, 20'000, kFarOff);
  Read& other = Schedule(100'000, 500, kFarOff);
  Read& soon = Schedule(200'000, 500, 1);
  CHECK(ServiceUntil(soon));
  CHECK((distant.completions == 0 && other.completions == 0));

  // A read is named by its buffer's address; a null address, as used below, finishes whatever is
  // still waiting.
  CHECK(FinishRead(handler, other.bytes.data(), false) == Error::kNone);
  CHECK((other.Arrived() && distant.completions == 0));
  CHECK(FinishRead(handler, nullptr, false) == Error::kNone);
  CHECK(distant.Arrived());
  // The read has completed, so its buffer no longer names one.
  CHECK(FinishRead(handler, other.bytes.data(), false) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(PatternedFile,
                  "finishing a held read takes along those before it; a cancelled one is never heard of") {
  Read& beyond = Schedule(300'000, 100, 0, kHoldRead);
  // Held by its negative time, where the others are held by the scale.
  Read& wanted = Schedule(100'000, 100, -5);
  // "Before" is meant by place in the file: this read was scheduled after the wanted one but lies
  // at offset 0, while the one at 300'000 was scheduled first and stays held.
  Read& before = Schedule(0, 100, 0, kHoldRead);
  Read& cancelled = Schedule(50'000, 100, 0, kHoldRead);
  CHECK(FinishRead(handler, cancelled.bytes.data(), true) == Error::kNone);
  // The cancelled read still counts 0, so cancelling did not call its completion. At 50'000 it
  // lies before the wanted read, which must not take it along either.
  CHECK(std::ranges::count(reads, 0, &Read::completions) == 4);

  CHECK(FinishRead(handler, wanted.bytes.data(), false) == Error::kNone);
  CHECK((wanted.Arrived() && before.Arrived() && beyond.completions == 0));
  // Closing drops the read that is still held, again without a completion.
  CHECK(CloseInstance(handler) == Error::kNone);
  CHECK((beyond.completions == 0 && cancelled.completions == 0 && cancelled.bytes == Bytes(100, kUntouched)));
}

TEST_CASE_FIXTURE(PatternedFile, "a read waits while its time base stands still, and is due again once it runs") {
  ReadBytes(handler, 300'000, 10);
  Read& waiting = Schedule(100'000, 500, 1);
  // The handler hears of a rate change in the movie task, as a host that plays movies runs it.
  SetTimeBaseRate(base, 0);
  // Runs for longer than the one second after which the read would be due. The unsigned difference
  // stays right if the tick count wraps.
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 1500; Sleep(5)) {
    MovieServiceTask(nullptr, 0);
    ServiceRequests(handler);
  }
  CHECK(waiting.completions == 0);
  SetTimeBaseRate(base, kFixedOne);
  // Must come before ServiceUntil, which services the handler alone and would not pass on the new
  // rate.
  MovieServiceTask(nullptr, 0);
  CHECK(ServiceUntil(waiting));
}

TEST_CASE_FIXTURE(PatternedFile, "a handler opened on a file URL schedules, holds and cancels reads as by alias") {
  // Replaces the fixture's handler, so that Schedule and ServiceUntil work on this one from here
  // on.
  handler = OpenOn(UrlOf(file), kUrlDataReference);
  Read& ahead = Schedule(123'456, 30'000, kFarOff);
  Read& held = Schedule(7, 900, 0, kHoldRead);
  Read& cancelled = Schedule(50'000, 100, 0, kHoldRead);
  Read& soon = Schedule(399'950, 50, 1);
  CHECK(FinishRead(handler, cancelled.bytes.data(), true) == Error::kNone);
  // Arrives despite its distant deadline because it lies ahead; the held read at offset 7 does not
  // follow it.
  CHECK(ServiceUntil(ahead));
  CHECK(ServiceUntil(soon));
  CHECK(held.completions == 0);
  CHECK(FinishRead(handler, held.bytes.data(), false) == Error::kNone);
  CHECK(held.Arrived());
  CHECK(ReadBytes(handler, 399'990, 20, Error::kEndOfFile) == Pattern(399'990, 20));
  CHECK(CloseInstance(handler) == Error::kNone);
  CHECK((cancelled.completions == 0 && cancelled.bytes == Bytes(100, kUntouched)));
}

TEST_CASE_FIXTURE(PatternedFile, "references compare by the file that they name, and come back in their own kind") {
  const ComponentInstance byUrl = OpenOn(UrlOf(file), kUrlDataReference);
  OwnedHandle url;
  REQUIRE(GetReference(byUrl, url.Out()) == Error::kNone);
  // The length of 16 takes in the terminating zero after the 15 visible characters.
  CHECK(AsText(BytesOf(url.Get())).ends_with(std::string_view("/media data.mov", 16)));

  Flag equal = false;
  CompareReference(byUrl, url.Get(), &equal);
  CHECK(equal);
  // The name differs from the fixture's file in case alone, which on Windows still means the same
  // file.
  CompareReference(handler, AliasOf(File("MEDIA DATA.MOV")), &equal);
  CHECK(equal);
  CompareReference(handler, AliasOf(File("other.mov", "")), &equal);
  CHECK_FALSE(equal);

  const Handle web = HandleOf(AsBytes("http://example/a.mov"));
  // Starts as 1 so that the 0 must come from the handler.
  uint32_t capabilities = 1;
  RateReference(byUrl, web, &capabilities);
  CHECK(capabilities == 0);
  CHECK(SetReference(byUrl, web) == Error::kBadParameter);
  // The refused reference has not displaced the earlier one: the handler still reads the patterned
  // file.
  CHECK(ReadBytes(byUrl, 0, 4) == Pattern(0, 4));
}

TEST_CASE_FIXTURE(PatternedFile, "a reader sees what another handler appends, overwrites and cuts off") {
  const TempFile target = File("a folder with a name that is longer than sixty-three characters\\new.mov");
  const ComponentInstance writer = OpenOn(AliasOf(target), kAliasDataReference, Error::kUnresolvedDataReference);
  const Handle text = HandleOf(AsBytes("0123456789"));
  int32_t offset = 0, size = 0;
  CHECK(AppendData(writer, text, 0, &offset, 4) == Error::kDataNotOpenForWriting);
  REQUIRE(CreateTarget(writer, 0, true) == Error::kNone);
  REQUIRE(OpenForWriting(writer) == Error::kNone);
  CHECK(OpenForWriting(writer) == Error::kDataAlreadyOpenForWriting);

  const ComponentInstance reader = OpenOn(AliasOf(target));
  // Answers where the data went. Later places are counted from this offset, since appended data
  // need not begin at the start of the file.
  CHECK(AppendData(writer, text, 0, &offset, 4) == Error::kNone);
  CHECK(ReadBytes(reader, offset, 4) == ToBytes("0123"));
  CHECK(AppendData(writer, text, 6, nullptr, 4) == Error::kNone);
  CHECK(ReadBytes(reader, offset, 8) == ToBytes("01236789"));
  // Turns 01236789 into 0ab36789; the new size below then leaves 0ab36. The reader has already
  // read these bytes, so an outdated copy would show.
  CHECK(WriteAt(writer, "ab", offset + 1, 2, nullptr, nullptr) == Error::kNone);
  CHECK(SetDataSize(writer, offset + 5) == Error::kNone);
  CHECK(ReadBytes(reader, offset, 6, Error::kEndOfFile) == ToBytes("0ab36\xEE"));
  // The size counts from the start of the file, hence offset + 5 and not 5.
  CHECK((GetDataSize(reader, &size) == Error::kNone && size == offset + 5));

  CHECK(CloseForWriting(writer) == Error::kNone);
  CHECK(target.ReadText().ends_with("0ab36"));
  // This handler was opened for writing alone, so once that is closed it has no size to give.
  CHECK(GetDataSize(writer, &size) == Error::kBadParameter);
}

constexpr ComponentRow<TargetedStorage> kPreferencesRows[] = {
    Answers<ComponentOpen>,
    Answers<ComponentClose>,
};

TEST_CASE_FIXTURE(PatternedFile, "a target's MIME type is not known, even with a preferences component to ask") {
  PString type = PString::From("kept");
  CHECK(GetMimeType(handler, &type) == Widen(Error::kNoSuchHandler));
  const Component preferences = RegisterTestComponent<kPreferencesRows>("PREF"_cc, "ICAp"_cc);
  CHECK(GetMimeType(handler, &type) == static_cast<int32_t>(0xFFFF8002));
  // GetMimeType must not leave an instance of the component open.
  CHECK(OpenInstanceCount(preferences) == 0);
  CHECK(type.View() == "kept");
}

TEST_CASE_FIXTURE(PatternedFile, "a movie goes into the target's data fork, or else into its resource fork") {
  const TempFile target = File("target.mov");
  const ComponentInstance writer = OpenOn(AliasOf(target), kAliasDataReference, Error::kUnresolvedDataReference);
  REQUIRE(CreateTarget(writer, 0, true) == Error::kNone);
  const Movie movie = NewEmptyMovie(0);
  int16_t id = 0;
  REQUIRE(AddMovieToTarget(writer, movie, &id) == Error::kNone);
  CHECK(id == kMovieInDataFork);
  const Bytes stored = target.Read();
  REQUIRE(stored.size() >= 8);
  // The movie is the fork's sole content: a big-endian size that spans the whole file, then the
  // type.
  CHECK((LoadBig<uint32_t>(&stored[0]) == stored.size() && LoadBig<uint32_t>(&stored[4]) == "moov"_cc));
  Movie copy = nullptr;
  CHECK(NewMovieFromDataFork(&copy, &target.spec, 0, nullptr) == Error::kNone);
  DisposeMovie(copy);

  // Appended media data begins with a head whose size is patched only later, so the fork's atoms cannot be walked.
  REQUIRE(CreateTarget(writer, 0, true) == Error::kNone);
  REQUIRE(OpenForWriting(writer) == Error::kNone);
  int32_t offset = 0;
  REQUIRE(AppendData(writer, HandleOf(AsBytes("media")), 0, &offset, 5) == Error::kNone);
  REQUIRE(CloseForWriting(writer) == Error::kNone);
  // Cleared so that the ID seen below must come from this call and not from the first one.
  id = 0;
  REQUIRE(AddMovieToTarget(writer, movie, &id) == Error::kNone);
  CHECK(id == 128);
  FileRefNum file = 0;
  REQUIRE(OpenMovieFile(&target.spec, &file, kPermissionRead) == Error::kNone);
  id = 0;
  CHECK(NewMovieFromFile(&copy, file, &id, nullptr, 0, nullptr) == Error::kNone);
  CHECK(id == 128);
  CloseMovieFile(file);
  DisposeMovie(copy);
  DisposeMovie(movie);
}

}  // namespace
}  // namespace hvml

/*
 * Tests queued transfers, whose completion routines may run on another thread while the test goes
 * on. Each Request carries its closure and a counter; the tests wait on that counter, or close the
 * fork, before they look at results. Atomic flags hold a routine at a chosen point so that the
 * order of events is fixed. A request and its buffer must stay in place until it completes.
 */
#include <atomic>
#include <deque>

#include "storage/files/open_forks.h"

namespace hvml {
namespace {

/// A block whose completion routine is a closure.
struct Request : FileParamBlock {
  Request(
      const FileParamBlock& block, std::function<void(Request&)> routine = [](Request&) {})
      : FileParamBlock(block), then(std::move(routine)) {
    // The cast is valid only because the queued block is the base part of a Request.
    completion = [](FileParamBlock* self) {
      auto& request = static_cast<Request&>(*self);
      request.then(request);
      // Counted after the closure has returned, so whoever sees the count can also read what the
      // closure wrote.
      ++request.completions;
    };
  }

  bool Completes(int times = 1) const {
    return Eventually([&] { return completions == times; });
  }

  std::function<void(Request&)> then;
  std::atomic<int> completions = 0;
};

TEST_CASE_FIXTURE(Files, "chained queued reads deliver a whole file") {
  std::string contents;
  while (contents.size() < 1050) contents += std::to_string(contents.size());
  char piece[100];
  std::string delivered;
  // The contents come to 1052 bytes: ten full pieces, one of 52, and a twelfth read that finds
  // nothing and ends the chain. The piece must be copied out before queuing again, as the next
  // read fills the same buffer.
  Request read(TransferBlock(OpenData(File("a", contents)), piece, sizeof piece), [&](Request& self) {
    delivered.append(piece, self.io.actualCount);
    if (!Failed(self.result)) ReadForkByBlockQueued(&self);
  });

  CHECK(ReadForkByBlockQueued(&read) == Error::kNone);
  REQUIRE(read.Completes(12));
  CHECK(read.result == Error::kEndOfFile);
  CHECK(delivered == contents);
}

TEST_CASE_FIXTURE(Files, "a queued write appends, and a refused one completes at once") {
  const TempFile file = File("a", "old ");
  Request append(TransferBlock(OpenData(file), "new", 3, kPositionFromEnd));
  CHECK(WriteForkByBlockQueued(&append) == Error::kNone);
  // Closing waits for the write, so the checks need no waiting of their own.
  CloseForkByRefNum(append.refNum);
  CHECK((append.completions == 1 && append.result == Error::kNone && append.io.offset == 7));
  CHECK(file.ReadText() == "old new");

  Request refused(TransferBlock(OpenData(file, kPermissionRead), "x", 1));
  CHECK(WriteForkByBlockQueued(&refused) == Error::kFileLocked);
  CHECK((refused.completions == 1 && refused.result == Error::kFileLocked));
}

TEST_CASE_FIXTURE(Files, "with every slot taken a request is performed on the caller's thread") {
  const TempFile file = File("a", "x");
  std::atomic<bool> proceed = false;
  char bytes[33];
  // A deque leaves its elements in place as it grows, which the queued blocks rely on.
  std::deque<Request> requests;
  for (char& byte : bytes) {
    Request& request = requests.emplace_back(TransferBlock(OpenData(file), &byte, 1));
    // The first routine blocks until proceed is set, so 32 requests stay unfinished and the 33rd
    // finds no slot.
    if (requests.size() == 1) request.then = [&](Request&) { Eventually([&] { return proceed.load(); }); };
    ReadForkByBlockQueued(&request);
  }
  CHECK(requests[31].result == kTransferInProgress);
  CHECK(requests[32].completions == 1);

  proceed = true;
  for (const Request& request : requests) REQUIRE(request.Completes());
  CHECK(std::string(bytes, 33) == std::string(33, 'x'));
}

TEST_CASE_FIXTURE(Files, "a completion routine may use a fork whose own transfer is still waiting, and close its own") {
  const TempFile file = File("a", "xyz");
  char bytes[3] = {};
  std::atomic<bool> secondIsQueued = false;
  Request second(TransferBlock(OpenData(file), &bytes[1], 1));
  Request first(TransferBlock(OpenData(file), &bytes[0], 1), [&](Request& self) {
    Eventually([&] { return secondIsQueued.load(); });
    int32_t count = 1;
    // The transfer already waiting on this fork goes first and gets 'x', so this read gets 'y'.
    ReadForkByRefNum(second.refNum, &count, &bytes[2]);
    // Must not wait for the very routine it is called from.
    CloseForkByRefNum(self.refNum);
  });
  ReadForkByBlockQueued(&first);
  ReadForkByBlockQueued(&second);
  secondIsQueued = true;
  REQUIRE(first.Completes());
  CHECK(std::string(bytes, 3) == "xxy");
  CHECK(CloseForkByRefNum(first.refNum) == Error::kFileNotOpen);
}

TEST_CASE_FIXTURE(Files, "closing waits for the completion routine, and ends its chain") {
  char byte;
  std::atomic<bool> entered = false;
  Error next = Error::kNone;
  Request read(TransferBlock(OpenData(File("a", "x")), &byte, 1, kPositionFromStart), [&](Request& self) {
    entered = true;
    int32_t length;
    // The length call fails once closing has begun, so the read below is certain to meet a closed
    // number. It is refused without completing again, which keeps the count at 1.
    Eventually([&] { return Failed(ForkLengthByRefNum(self.refNum, &length)); });
    next = ReadForkByBlockQueued(&self);
  });
  ReadForkByBlockQueued(&read);
  REQUIRE(Eventually([&] { return entered.load(); }));
  CHECK(CloseForkByRefNum(read.refNum) == Error::kNone);
  CHECK((read.completions == 1 && next == Error::kFileNotOpen));
}

}  // namespace
}  // namespace hvml

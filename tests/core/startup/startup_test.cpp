/*
 * Checks that starts and stops of the library are counted, and that its crash filter asks the
 * host's filter before it runs its own callbacks, with the crash played by calling the installed
 * filter directly.
 */
#include <string>

#include "harness/host.h"
#include "hvml/media_layer.h"

namespace hvml {
namespace {

TEST_CASE("start-up and shut-down are counted, and a shut-down too many does nothing") {
  CHECK(TerminateMediaLayer() == 0);
  for (int round = 0; round < 2; ++round) {
    // The media layer's version is known only while it runs.
    CHECK(GetLibraryVersion() == 0);
    CHECK(InitializeMediaLayer(0) == Error::kNone);
    CHECK(GetLibraryVersion() != 0);
    CHECK(InitializeMediaLayer(0) == Error::kNone);
    // The answer is the number of starts still open.
    CHECK(TerminateMediaLayer() == 1);
    CHECK(TerminateMediaLayer() == 0);
    CHECK(TerminateMediaLayer() == 0);
  }
  CHECK(GetLibraryVersion() == 0);
}

std::string gCalls;
LONG gHostVerdict;

LONG WINAPI HostFilter(EXCEPTION_POINTERS*) {
  gCalls += "host ";
  return gHostVerdict;
}

void Older() { gCalls += "older "; }

void RemovesItself() {
  gCalls += "newer ";
  // Takes itself off the list that is being run, which must not disturb the callbacks after it.
  RemoveCrashCallback(RemovesItself);
}

LPTOP_LEVEL_EXCEPTION_FILTER InstalledFilter() {
  // Setting a filter is what hands back the current one, so it is put back at once.
  const LPTOP_LEVEL_EXCEPTION_FILTER filter = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(filter);
  return filter;
}

/// What is called when this thread crashes.
std::string Crash(LONG hostVerdict) {
  gCalls.clear();
  gHostVerdict = hostVerdict;
  EXCEPTION_POINTERS exception = {};
  InstalledFilter()(&exception);
  return gCalls;
}

TEST_CASE("crash callbacks run once, newest first, when the starting thread crashes") {
  const LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(HostFilter);
  {
    Started library;
    for (CrashCallback* routine : {Older, RemovesItself, Older}) AddCrashCallback(routine);
    // A callback added twice is held twice. This takes off the newer one, which leaves Older to
    // run after RemovesItself.
    RemoveCrashCallback(Older);

    std::string elsewhere;
    TestThread([&] { elsewhere = Crash(EXCEPTION_CONTINUE_SEARCH); });
    CHECK(elsewhere == "host ");
    // The host dealt with the crash, so the callbacks do not run and are still there for the next
    // one.
    CHECK(Crash(EXCEPTION_CONTINUE_EXECUTION) == "host ");
    CHECK(Crash(EXCEPTION_CONTINUE_SEARCH) == "host newer older ");
    CHECK(Crash(EXCEPTION_CONTINUE_SEARCH) == "host ");
    // Still registered at shut-down, and the next start must not know it.
    AddCrashCallback(Older);
  }
  CHECK((InstalledFilter() == HostFilter));
  {
    Started again;
    CHECK(Crash(EXCEPTION_CONTINUE_SEARCH) == "host ");
  }
  SetUnhandledExceptionFilter(original);
}

}  // namespace
}  // namespace hvml

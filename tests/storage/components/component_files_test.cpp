/*
 * Tests components that come from files: how they are registered from resources, loaded when an
 * instance opens and freed after the last one closes. Tests on the Started fixture use what the
 * library has registered already, while those on Unscanned open one more file and register chosen
 * resources of it by number. Whether code is in memory is judged by asking Windows for the module.
 * Cases that need a process of their own are marked to be skipped, and an ordinary test runs them
 * in a child program and checks its exit code.
 */
#include <atomic>
#include <string>

#include "core/handles.h"
#include "harness/host.h"
#include "harness/timer_side.h"
#include "hvml/resources.h"
#include "storage/components/code.h"

namespace hvml {
namespace {

constexpr Component kNone = Component::kNone;

Component Find(FourCc type, FourCc subtype = 0) {
  const ComponentKey key = {type, subtype};
  return NextMatchingComponent(kNone, &key);
}

int Count(FourCc type, FourCc subtype = 0) {
  const ComponentKey key = {type, subtype};
  return CountMatchingComponents(&key);
}

// Gives the raw bytes, so a Pascal string keeps its length byte: a name that NameOf gives as New
// reads here as \3New.
std::string TextOf(const OwnedHandle& handle) { return std::string(AsText(BytesOf(handle.Get()))); }

std::string NameOf(Component component) {
  const OwnedHandle name(AllocateHandle(0));
  DescribeComponent(component, nullptr, name.Get(), nullptr, nullptr);
  return name.Get().Data() ? std::string(name.Get().Data<PString>()->View()) : "";
}

// GetModuleFileNameA returns the length it wrote, which bounds the string. Adding one to the
// position keeps the backslash, so C:\t\a.exe and x.dll give C:\t\x.dll.
std::string BesideProgram(const char* name) {
  char path[MAX_PATH];
  const std::string program(path, GetModuleFileNameA(nullptr, path, sizeof path));
  return program.substr(0, program.rfind('\\') + 1) + name;
}

// GetModuleHandleA takes no reference to the module, so asking does not itself keep the file
// loaded.
bool NewFileIsLoaded() { return GetModuleHandleA("sample_new.HVX"); }

/// A file of registrations that the scan passes over, open and current.
struct Unscanned : Started {
  static Component Register(int16_t id, FourCc type = "thng"_cc, uint8_t flags = 0) {
    return RegisterComponentFromThngResource(ResourceByTypeAndIdInCurrentFile(type, id), flags);
  }

  // Must stay ahead of the file, since members are initialised in the order of their declaration
  // and the opening reads it.
  const FileSpec spec = FileSpec::FromPath(BesideProgram("sample_unscanned.dll"));
  const FileRefNum file = OpenResourceFileBySpec(&spec, kPermissionRead);
};

TEST_CASE_FIXTURE(Started, "every built-in component is registered, and its entry is exported") {
  MakeResourceFileCurrent(kSystemResourceFile);
  const int16_t count = CountResourcesOfTypeInCurrentFile("thng"_cc);
  REQUIRE(count > 0);
  for (int16_t index = 1; index <= count; ++index) {
    ComponentKey key;
    REQUIRE(ChoosePlatformCodeEntry(ResourceAtIndexInCurrentFile("thng"_cc, index), &key, nullptr) == 4);
    CAPTURE(index);
    const Component component = NextMatchingComponent(kNone, &key);
    // One that is asked first may decline, for want of a device.
    if (component == kNone && (key.flags & kComponentWantsRegisterCall)) continue;
    CHECK(LoadComponentCode(component, nullptr, nullptr, nullptr) == Error::kNone);
  }
}

TEST_CASE_FIXTURE(Started, "of two component files the newer is found, loaded while in use, and registered once") {
  RegisterComponentFilesNearProgram();
  CHECK(Count("tVer"_cc, "auto"_cc) == 1);
  CHECK(Count("tVer"_cc, "twin"_cc) == 1);
  const Component component = Find("tVer"_cc, "auto"_cc);
  CHECK(NameOf(component) == "New");

  for (int round = 0; round < 2; ++round) {
    CHECK(!NewFileIsLoaded());
    const ComponentInstance first = OpenInstanceOrZero(component);
    const ComponentInstance second = OpenInstanceOrZero(component);
    CloseInstance(first);
    CHECK(NewFileIsLoaded());
    CHECK(ComponentVersion(second) == 0x30000);
    CHECK(InstanceSecondWordGet(second) == 0);
    CloseInstance(second);
  }
  CHECK(!NewFileIsLoaded());
}

// The scan registers a file once in a process, so this runs in a process of its own.
TEST_CASE_FIXTURE(Started, "unregistering" * doctest::skip()) {
  const Component component = Find("tVer"_cc, "auto"_cc);
  OpenInstanceOrZero(component);
  CloseInstancesThenUnregister(component);
  // With no buffer the call returns the size it would need, terminator included: 2 for the value
  // 1, and 0 while the variable does not exist. The component sets it from its own answer to the
  // unregistration.
  CHECK(GetEnvironmentVariableA("HVML_SAMPLE_UNREGISTERED", nullptr, 0) != 0);
  RegisterComponentFilesNearProgram();
  CHECK(Count("tVer"_cc, "auto"_cc) == 0);
}

TEST_CASE("a component that asks to hear of its unregistration hears of it, and a known file is not scanned again") {
  // A child inherits the environment, so a variable already set here would let its check pass
  // without the component having been told.
  CHECK(GetEnvironmentVariableA("HVML_SAMPLE_UNREGISTERED", nullptr, 0) == 0);
  // The -ns switch makes doctest run the case in spite of its skip decorator, and -tc picks it by
  // name. A failed check gives a nonzero exit code.
  CHECK(ChildProgram("unregistering -m -nv -ns -tc=unregistering").ExitCode() == 0);
}

TEST_CASE_FIXTURE(Started, "a component's code can be loaded and asked while its file is being scanned") {
  CHECK(Count("tAsk"_cc, "scan"_cc) == 1);
}

TEST_CASE("a damaged component file is passed over, and stopping frees the code in use") {
  const std::string damaged = BesideProgram("damaged.HVX");
  FILE* file = std::fopen(damaged.c_str(), "wb");
  std::fputs("rsrc\x7F\xFF\xFF\xFF\x7F\xFF\xFF\xFFmkHalvorine\xAA", file);
  std::fclose(file);
  {
    Started library;
    // The instance is not kept, so nothing here closes it, and the code loaded on the next line is
    // not released either. Both are left for the library to free at the closing brace.
    CHECK(OpenFirstWorkingComponentOrZero("tVer"_cc, 0) != kNone);
    CHECK(LoadComponentCode(Find("tVer"_cc, "twin"_cc), nullptr, nullptr, nullptr) == Error::kNone);
  }
  CHECK(!NewFileIsLoaded());
  CHECK(DeleteFileA(damaged.c_str()));
  CHECK(!DeleteFileA(BesideProgram("damaged.hvr").c_str()));
}

TEST_CASE_FIXTURE(Started, "names, information and icons load on demand, and again after a purge") {
  const FileRefNum current = CurrentResourceFileRefNum();
  const OwnedHandle name(AllocateHandle(0)), info(AllocateHandle(0)), icon(AllocateHandle(0));
  for (int round = 0; round < 2; ++round) {
    ComponentKey key;
    CHECK(DescribeComponent(Find("tVer"_cc, "auto"_cc), &key, name.Get(), info.Get(), icon.Get()) == Error::kNone);
    CHECK(key.flags == 0x30);
    CHECK(TextOf(name) == "\3New");
    CHECK(TextOf(info) == "\4Caf\xE9");
    CHECK(TextOf(icon) == std::string(128, 0x5A));

    // The same handles are filled again. This component has no information and no icon, so those
    // two must come back without data and not with the bytes of the first.
    CopyComponentNameInfoIcon(Find("tVer"_cc, "twin"_cc), name.Get(), info.Get(), icon.Get());
    CHECK(TextOf(name) == "\4Twin");
    CHECK(!info.Get().Data());
    CHECK(!icon.Get().Data());
    PurgeBytes(kPurgeEverything);
  }
  CHECK(CurrentResourceFileRefNum() == current);
}

TEST_CASE_FIXTURE(Started, "public resources are the caller's own copies") {
  const Component component = Find("tVer"_cc);
  // Round 0 spoils the first byte of its copy. Round 1 asks again with nothing purged, which would
  // show the ! if the copy were shared, and then purges, so that round 2 gets bytes read anew.
  for (int round = 0; round < 3; ++round) {
    OwnedHandle data;
    REQUIRE(ComponentPublicResource(component, "data"_cc, 1, data.Out()) == Error::kNone);
    CHECK(TextOf(data) == "public");
    CHECK(GetHandleState(data.Get()) == 0);
    data.Get().Data()[0] = '!';
    if (round == 1) PurgeBytes(kPurgeEverything);
  }
  OwnedHandle missing;
  CHECK(ComponentPublicResource(component, "data"_cc, 2, missing.Out()) == Error::kResourceNotFound);
  CHECK(ComponentPublicResource(component, 0, 1, missing.Out()) == Error::kBadParameter);

  // Index 0 and an index past the end are not errors: in list 1, 0 gives one, 2 gives two and 3
  // gives an empty string.
  const struct {
    int16_t list, index;
    std::string_view text;
  } kStrings[] = {{1, 0, "one"}, {1, 2, "two"}, {1, 3, ""}, {2, 1, "whole"}, {2, 2, ""}};
  for (const auto& [list, index, expected] : kStrings) {
    PString text = PString::From("stale");
    CHECK(ComponentPublicIndexedString(component, &text, list, index) == Error::kNone);
    CHECK(text.View() == expected);
  }

  const FileRefNum file = OpenResourceFileOfComponent(component);
  CHECK(ResourceByTypeAndIdInCurrentFile("data"_cc, 1) != nullptr);
  CHECK(CloseResourceFileOfComponent(file) == Error::kNone);
  CHECK(ResourceByTypeAndIdInChain("data"_cc, 1) == nullptr);
}

TEST_CASE_FIXTURE(Started, "an alias has its own name and runs the code of its target") {
  const Component alias = Find("tAka"_cc);
  const Component target = Find("tVer"_cc);
  CHECK(NameOf(alias) == "Alias");
  CHECK(TargetOfAliasComponent(alias) == target);
  CHECK(TargetOfAliasComponent(target) == kNone);

  const ComponentInstance direct = OpenInstanceOrZero(target);
  const ComponentInstance aliased = OpenInstanceOrZero(alias);
  // An instance opened through the alias counts for both: the alias has that one, and the target
  // has it and the direct one, which makes 2.
  CHECK(OpenInstanceCount(alias) == 1);
  CHECK(OpenInstanceCount(target) == 2);
  // While an instance is open, the alias has to keep its target, although the capture hides that
  // target from searches and the entry array grows.
  HideComponentForCapture(target, alias);
  GrowComponentEntryArray(1000);
  CHECK(TargetOfAliasComponent(alias) == target);
  CHECK(ComponentVersion(aliased) == 0x30000);

  // With no instance left, the alias looks for its target anew. The captured component is still
  // hidden, so the search now arrives at the twin.
  CloseInstance(aliased);
  CHECK(ComponentVersion(direct) == 0x30000);
  CHECK(TargetOfAliasComponent(alias) == Find("tVer"_cc, "twin"_cc));
  CloseInstance(direct);
  CHECK(!NewFileIsLoaded());
  UnhideCapturedComponent(target);
}

TEST_CASE_FIXTURE(Started, "an alias of an alias does not open, even while that one is in use") {
  REQUIRE(OpenFirstWorkingComponentOrZero("tAka"_cc, "file"_cc) != kNone);
  ComponentInstance instance;
  CHECK(OpenFirstWorkingComponentOfType("tAk2"_cc, 0, &instance) == Error::kBadInstance);
}

TEST_CASE_FIXTURE(Unscanned, "an alias needs a target, which may be the host's") {
  const Component alias = Register(30, "thga"_cc);
  ComponentInstance instance;
  CHECK(OpenInstanceOfComponent(alias, &instance) == Error::kNoSuchHandler);

  const ComponentKey key = {"tHst"_cc};
  // Captures nothing and so converts to a plain routine. It answers 4 to the version call and 0 to
  // the rest, the open call included.
  const auto answerSelector = [](const ComponentCallBlock* block, void*) {
    return block->selector == ComponentVersion.kSelector ? 4 : 0;
  };
  const Component target = RegisterComponentEntry(&key, answerSelector, 0, nullptr, nullptr, nullptr);
  CHECK(ComponentVersion(alias) == 4);
  CHECK(ComponentVersion(target) == 4);
}

TEST_CASE_FIXTURE(Unscanned, "a file registers its sound components in its own order, and no duplicates if asked") {
  CHECK(RegisterResourceFileComponents(file, kRegisterNoDuplicates) == 9);
  CHECK(NameOf(Find("tOrd"_cc)) == "twenty");
  CHECK(Count("tAsk"_cc, "yes "_cc) == 1);
  CHECK(Count("tAsk"_cc, "no  "_cc) == 0);
  CHECK(Count("tBad"_cc) == 0);
  CHECK(RegisterResourceFileComponents(file, kRegisterNoDuplicates) == 0);
  CHECK(RegisterResourceFileComponents(0x7001, 0) == 0);
  CHECK(CurrentResourceFileRefNum() == file);
}

TEST_CASE_FIXTURE(Unscanned, "a newer version closes and replaces an older one, which wins a tie") {
  const ComponentInstance oldest = OpenInstanceOrZero(Register(10));
  CHECK(Register(11) == kNone);
  CHECK(ComponentVersion(oldest) == 0x30000);

  const Component asked = Register(12);
  CHECK(CloseInstance(oldest) == Error::kInvalidComponent);
  CHECK(Register(10) == kNone);
  CHECK(Find("tRiv"_cc) == asked);

  CHECK(Register(13) != kNone);                                // It competes only with equal flags,
  CHECK(Register(10, "thng"_cc, kRegisterGlobally) != kNone);  // and this one only with other global ones.
  // What remains is 12, 13 and the global 10: the first entry of 10 was replaced, and 11 and the
  // second try at 10 were refused.
  CHECK(Count("tRiv"_cc) == 3);
}

TEST_CASE_FIXTURE(Unscanned, "damaged registrations are refused, and missing code fails the open") {
  // Some refusals come back as an error widened into a Component, so an answer other than kNone
  // does not by itself mean success.
  const auto noPlatform = static_cast<Component>(Widen(Error::kComponentNotRegistered));
  CHECK(Register(100) == kNone);
  CHECK(Register(100, "thga"_cc) == kNone);
  CHECK(Register(101) == noPlatform);
  CHECK(Register(102) == noPlatform);
  CHECK(Register(103) == kNone);
  CHECK(Register(104) == kNone);
  CHECK(RegisterComponentFromThngResource(OwnedHandle(AllocateClearedHandle(70)).Get(), 0) == kNone);
  CHECK(Count("tBad"_cc) == 0);

  ComponentInstance instance;
  // Registration succeeds without the entry, and its absence comes to light when an instance is
  // opened. The failed open must leave no instance counted and no library loaded.
  const Component lost = Register(105);
  CHECK(OpenInstanceOfComponent(lost, &instance) == registry::kCodeEntryNotFound);
  CHECK(OpenInstanceCount(lost) == 0);
  CHECK(!GetModuleHandleA("sample_unscanned.dll"));
  CHECK(OpenInstanceOfComponent(Register(20, "thng"_cc, kRegisterWithoutFile), &instance) ==
        registry::kCodeLibraryNotLoaded);
}

/// Has the component pass the instance that it opened last to the routine.
constexpr ComponentCall<1, int32_t(int32_t (*routine)(ComponentInstance))> CallBack;

int32_t Close(ComponentInstance instance) { return Widen(CloseInstance(instance)); }

bool UnscannedFileIsLoaded() { return GetModuleHandleA("sample_unscanned.dll"); }

TEST_CASE_FIXTURE(Unscanned, "self-closing" * doctest::skip()) {
  const Component component = Register(40);
  const ComponentInstance instance = OpenInstanceOrZero(component);
  REQUIRE(instance != kNone);
  // CallingBackDispatch runs more of its own code after the routine has closed the instance, and
  // answers -1 if that gives an unexpected result. A 0 therefore means that the close succeeded
  // and that the code was still there afterwards.
  CHECK(CallBack(instance, Close) == 0);
  CHECK(!UnscannedFileIsLoaded());
  CHECK(CloseInstance(instance) == Error::kInvalidComponent);

  // Called by its component's identifier, it closes the instance that was opened for the call.
  CHECK(CallBack(component, Close) == 0);
  CHECK(!UnscannedFileIsLoaded());
  CHECK(OpenInstanceCount(component) == 0);
}

TEST_CASE("a component that closes its own last instance keeps its code until the call has returned") {
  CHECK(ChildProgram("self-closing -m -nv -ns -tc=self-closing").ExitCode() == 0);
}

/// Opens whatever component of the type it finds, and notes an answer that no order of the calls gives: while the host
/// registers and unregisters it, the component either opens whole or is gone.
std::atomic<Error> gHalfRegistered = Error::kNone;
std::atomic<bool> gRegistering = true;

// Runs on the timer task. The component may be unregistered between the search and the open, so
// kInvalidComponent is an expected answer; another error is kept for the host to see.
void OpenWhatIsFound(int) {
  const Component found = gRegistering ? Find("tOrd"_cc) : kNone;
  ComponentInstance instance = kNone;
  const Error answer = found == kNone ? Error::kNone : OpenInstanceOfComponent(found, &instance);
  if (answer != Error::kNone && answer != Error::kInvalidComponent) gHalfRegistered = answer;
  if (instance != kNone) CloseInstance(instance);
}

TEST_CASE_FIXTURE(Unscanned, "registering-while-found" * doctest::skip()) {
  {
    const TimerSide timer(1'000'000, OpenWhatIsFound);
    for (int round = 0; round < 2000 && gHalfRegistered == Error::kNone; ++round) {
      const Component component = Register(20);
      REQUIRE(component != kNone);
      // Unregistering can be refused while the task holds an instance open, so it is tried until
      // it succeeds.
      REQUIRE(Eventually([&] { return UnregisterComponentEntry(component) == Error::kNone; }));
    }
    // Comes before the timer side ends, so that the steps it still has to take open nothing.
    gRegistering = false;
  }
  const Error seen = gHalfRegistered;
  CHECK(seen == Error::kNone);
  CHECK(Count("tOrd"_cc) == 0);
}

TEST_CASE("a component registered from a file while a task searches is found whole or not at all") {
  CHECK(ChildProgram("registering -m -nv -ns -tc=registering-while-found").ExitCode() == 0);
}

TEST_CASE("a library's identify routine gives its entries by index") {
  const std::string path = BesideProgram("sample_new.HVX");
  // The sample's table has two entries, 0 and 1, so -1 and 2 lie just outside it. They give no
  // entry, but the library is loaded all the same and has to be freed in each pass.
  for (const int index : {-1, 1, 2}) {
    const registry::LoadedCode code = registry::LookupIdentifiedEntry(path.c_str(), index);
    REQUIRE(code.library);
    const FARPROC expected = index == 1 ? GetProcAddress(code.library, "SampleDispatch") : nullptr;
    CHECK(ToWords(code.entry) == ToWords(expected));
    FreeLibrary(code.library);
  }
  CHECK(!registry::LookupIdentifiedEntry(BesideProgram("absent.HVX").c_str(), 0).library);
}

}  // namespace
}  // namespace hvml

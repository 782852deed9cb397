// Calls, selector tables, delegation and instances, with components that the host registers.
#include <numeric>
#include <string>

#include "harness/host.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"

namespace hvml {
namespace {

constexpr Component kNone = Component::kNone;
constexpr auto kBadInstance = static_cast<int32_t>(0x80008001);
constexpr auto kBadSelector = static_cast<int32_t>(0x80008002);

constexpr ComponentCall<1, int32_t(int16_t narrow, bool truth, Point point, int64_t wide)> Mix;
constexpr ComponentCall<2, int32_t()> WhoServes;
constexpr ComponentCall<3, int32_t()> AskTarget;
constexpr ComponentCall<4, int32_t()> Forbidden;
constexpr ComponentCall<5, void()> Bump;
constexpr ComponentCall<0x601, int32_t()> ReadShared;
constexpr ComponentCall<0x700, int32_t()> Unknown;

std::string gLog;
int32_t gOpenAnswer;

struct Tally {
  int32_t bumps;
  ~Tally() { gLog += "tally "; }
};

struct Base : TargetedStorage {
  SharedRecordUse<Tally> tally;

  static Error Open(ComponentInstance self) { return NewStorage<Base>(self)->tally.Acquire(self); }
  ~Base() { gLog += "base "; }

  int32_t AskTarget() const { return WhoServes(target); }
  void Bump() { ++tally->bumps; }
};

int32_t MixArguments(int16_t narrow, bool truth, Point point, int64_t wide) {
  return narrow == -2 && truth && point == Point{3, -4} && wide == 0x500000006;
}

int32_t ReadTally(const Base& base) { return base.tally->bumps; }

constexpr ComponentRow<Base> kBaseRows[] = {
    Serves<ComponentOpen, Base::Open>,
    Serves<ComponentClose, CloseStorage<Base>>,
    Serves<ComponentSetTarget, &Base::SetTarget>,
    Answers<ComponentVersion, 0x10002>,
    Serves<ReadShared, ReadTally>,
    Serves<Mix, MixArguments>,
    Answers<WhoServes, 1>,
    Serves<AskTarget, &Base::AskTarget>,
    Answers<Forbidden>,
    Serves<Bump, &Base::Bump>,
};

template <FourCc kBaseSubtype, int32_t kLevel>
struct Derived : DerivedStorage {
  static Error Open(ComponentInstance self) { return NewStorage<Derived>(self)->OpenDelegate("tCmp"_cc, kBaseSubtype); }
  ~Derived() { gLog += "derived "; }

  static constexpr ComponentRow<Derived> kRows[] = {
      Serves<ComponentOpen, Open>,
      Serves<ComponentClose, CloseStorage<Derived>>,
      Serves<ComponentSetTarget, &DerivedStorage::SetTarget>,
      Answers<WhoServes, kLevel>,
      Refuses<Forbidden>,
  };
};

/// A component without a table.
int32_t LoggingDispatch(const ComponentCallBlock* block, void*) {
  gLog += std::to_string(block->selector) + " ";
  return block->selector == ComponentOpen.kSelector ? gOpenAnswer : 0;
}

Component Register(FourCc subtype, ComponentEntryRoutine* entry) {
  const ComponentKey key = {"tCmp"_cc, subtype};
  return RegisterComponentEntry(&key, entry, 0, nullptr, nullptr, nullptr);
}

struct Components : Started {
  Components() {
    gLog.clear();
    gOpenAnswer = 0;
  }

  const Component base = Register("base"_cc, ComponentTable<kBaseRows>::Dispatch);
  const Component middle = Register("midl"_cc, ComponentTable<Derived<"base"_cc, 2>::kRows>::Dispatch);
  const Component outer = Register("outr"_cc, ComponentTable<Derived<"midl"_cc, 3>::kRows>::Dispatch);
  const Component logging = Register("alog"_cc, LoggingDispatch);
};

std::vector<Word> gReceived;

/// Its storage word says how many words to take.
int32_t ReceiveWords(size_t count, ...) {
  va_list words;
  va_start(words, count);
  gReceived.resize(count);
  for (Word& word : gReceived) word = va_arg(words, Word);
  va_end(words);
  return 77;
}

TEST_CASE_FIXTURE(Components, "calls of 0 to 16 words reach their routine in order, through a derived component") {
  const auto entry = [](const ComponentCallBlock* block, void*) {
    if (block->selector < 0) return 0;
    const auto count = reinterpret_cast<void*>(block->parameterBytes / sizeof(Word));
    return _CallComponentFunctionWithStorage(count, block, reinterpret_cast<void*>(ReceiveWords));
  };
  Register("base"_cc, entry);
  const ComponentInstance instance = OpenInstanceOrZero(outer);

  struct {
    ComponentCallBlock head = {.selector = 9};
    Word words[17];
  } block;
  std::iota(std::begin(block.words), std::end(block.words), 1000);
  for (int count = 0; count <= 16; ++count) {
    block.head.parameterBytes = count * sizeof(Word);
    CHECK(_CallComponent(instance, &block.head) == 77);
    CHECK(gReceived == std::vector<Word>(block.words, block.words + count));
  }
  block.head.parameterBytes = sizeof block.words;
  CHECK(CallComponent(instance, &block.head) == Widen(Error::kBadParameter));
}

TEST_CASE_FIXTURE(Components, "a chain serves, refuses or passes on, and calls back through its outermost instance") {
  const ComponentInstance chain = OpenInstanceOrZero(outer);
  const ComponentInstance alone = OpenInstanceOrZero(base);
  CHECK(Mix(chain, -2, true, {3, -4}, 0x500000006) == 1);
  CHECK(ComponentVersion(chain) == 0x10002);
  CHECK(AskTarget(chain) == 3);
  CHECK(AskTarget(alone) == 1);
  CHECK(Forbidden(chain) == kBadSelector);
  CHECK(Forbidden(alone) == 0);
  CHECK(Unknown(chain) == kBadSelector);
  CHECK(ComponentUnregister(chain) == kBadSelector);

  for (const int16_t served : {-3, -4, 2, 4, 0x601}) CHECK(ComponentCanDo(chain, served) == 1);
  for (const int16_t unserved : {-0x8000, -7, -5, 0, 0x600, 0x602}) CHECK(ComponentCanDo(chain, unserved) == 0);

  Bump(chain);
  CHECK(CloseInstance(chain) == Error::kNone);
  CHECK(gLog == "derived derived base ");
  CHECK(ReadShared(alone) == 1);
  CloseInstance(alone);
  CHECK(gLog.ends_with("base tally "));
  CHECK(ReadShared(base) == 0);
  CHECK(OpenInstanceCount(base) == 0);
}

TEST_CASE_FIXTURE(Components, "a derived component without its base does not open") {
  UnregisterComponentEntry(base);
  ComponentInstance instance = outer;
  CHECK(OpenInstanceOfComponent(outer, &instance) == Error::kCannotOpenHandler);
  CHECK(instance == kNone);
  CHECK(gLog == "derived derived ");
}

TEST_CASE_FIXTURE(Components, "stale and forged identifiers are refused") {
  const ComponentInstance closed = OpenInstanceOrZero(base);
  CHECK(ComponentVersion(ComponentId{ToWords(closed) | 0x5A000000}) == 0x10002);
  CloseInstance(closed);
  const ComponentInstance successor = OpenInstanceOrZero(base);
  CHECK(static_cast<uint16_t>(successor) == static_cast<uint16_t>(closed));
  UnregisterComponentEntry(logging);

  const ComponentId freeSlot{0x0081001F};
  const ComponentId freeRecord{ToWords(logging) + 0x10000};
  for (const ComponentId id : {kNone, closed, logging, freeSlot, freeRecord, ComponentId{0xFFFFFFFF}}) {
    CAPTURE(id);
    CHECK(ComponentVersion(id) == kBadInstance);
    CHECK(CloseInstance(id) == Error::kInvalidComponent);
    CHECK(UnregisterComponentEntry(id) == Error::kInvalidComponent);
    CHECK(InstanceErrorTake(id) == Error::kInvalidComponent);
    InstanceStoragePut(id, &gLog);
    ComponentRefconPut(id, &gLog);
    CHECK(!InstanceStorageGet(id));
    CHECK(!ComponentRefconGet(id));
  }
}

TEST_CASE_FIXTURE(Components, "a refused open is closed, gives its use back once, and lets the next component try") {
  OpenInstanceOrZero(logging);
  gLog.clear();
  ComponentInstance instance;
  for (const auto& [answer, error] : {std::pair{-50, Error::kBadParameter}, {0x10000, Error::kCannotOpenHandler}}) {
    gOpenAnswer = answer;
    CHECK(OpenFirstWorkingComponentOfType("tCmp"_cc, "alog"_cc, &instance) == error);
    CHECK(instance == kNone);
  }
  CHECK(gLog == "-1 -2 -1 -2 ");
  CHECK(OpenInstanceCount(logging) == 1);
  CHECK(WhoServes(OpenFirstWorkingComponentOrZero("tCmp"_cc, 0)) == 1);
  CHECK(OpenFirstWorkingComponentOfType("tCmp"_cc, "none"_cc, &instance) == Error::kNoSuchHandler);

  ReleaseComponentCode(middle);
  CHECK(OpenInstanceCount(middle) == 0);
}

TEST_CASE_FIXTURE(Components, "instances keep their words while the table grows, and hold their component") {
  std::vector<ComponentInstance> instances(300);
  for (size_t i = 0; i < instances.size(); ++i) {
    instances[i] = OpenInstanceOrZero(logging);
    InstanceStoragePut(instances[i], &instances[i]);
    InstanceErrorPut(instances[i], Error::kCancelled);
  }
  CHECK(std::ranges::all_of(instances, [](auto& instance) { return InstanceStorageGet(instance) == &instance; }));
  CHECK(InstanceErrorTake(instances[0]) == Error::kCancelled);
  CHECK(InstanceErrorTake(instances[0]) == Error::kNone);
  CHECK(InstanceSecondWordGet(instances[0]) != 0);

  CHECK(UnregisterComponentEntry(logging) == Error::kComponentInUse);
  CHECK(CloseInstancesThenUnregister(instances[7]) == Error::kNone);
  CHECK(!InstanceStorageGet(instances.back()));
}

TEST_CASE_FIXTURE(Components, "stopping the library closes what is still open") {
  OpenInstanceOrZero(middle);
  OpenInstanceOrZero(logging);
  CHECK(TerminateMediaLayer() == 0);
  CHECK(gLog == "-1 derived base tally -2 ");
  REQUIRE(InitializeMediaLayer(0) == Error::kNone);
}

}  // namespace
}  // namespace hvml

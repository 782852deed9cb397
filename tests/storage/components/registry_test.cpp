/*
 * Tests the registry mostly with components whose routine lives in the host, so that no component
 * file is involved. Helpers register such a component and list what a search finds, and the cases
 * compare those lists with an expected order. They follow entries through moves, capture, repeated
 * registration and a restart of the library, and check which identifiers, labels and seeds hold.
 */
#include "core/handles.h"
#include "harness/host.h"
#include "hvml/components.h"
#include "hvml/features.h"

namespace hvml {
namespace {

using List = std::vector<Component>;

constexpr FourCc kType = "tReg"_cc;

int32_t Accept(const ComponentCallBlock*, void*) { return 0; }

Component Register(ComponentKey key, uint16_t flags = 0) {
  return RegisterComponentEntry(&key, Accept, flags, nullptr, nullptr, nullptr);
}

// Walks the matches by passing each answer back as the place to go on from, starting and ending
// with zero. The separate count has to agree with the walk, so each use of this helper checks
// both.
List Search(const ComponentKey& key = {kType}) {
  List found;
  for (Component next = {}; (next = NextMatchingComponent(next, &key)) != Component::kNone;) found.push_back(next);
  CHECK(CountMatchingComponents(&key) == static_cast<int32_t>(found.size()));
  return found;
}

TEST_CASE_FIXTURE(Started, "searches run by description, newest first among equals, until one is moved") {
  const Component high = Register({kType, 0xF0000000, 1, 0x11});
  const Component older = Register({kType, 2, 2, 0x01});
  const Component newer = Register({kType, 2, 2, 0x03});
  const Component maker = Register({kType, 2, 1});
  // Subtype 1 would come first by description, but the flag places this one behind the others of
  // its type. High comes after subtype 2 because subtypes compare as unsigned numbers.
  const Component last = Register({kType, 1, 1}, kRegisterAfterSameType);
  CHECK(Search() == List{maker, newer, older, high, last});
  CHECK(Search({kType, 2}) == List{maker, newer, older});
  CHECK(Search({kType, 0, 1}) == List{maker, high, last});
  // Only the bits in the mask are compared: 0xF1 & 0x0F is 1, which fits the 0x01 of older and the
  // 0x11 of high, but not the 0x03 of newer. The 0xF0 in the key plays no part.
  CHECK(Search({.type = kType, .flags = 0xF1, .flagsMask = 0x0F}) == List{older, high});

  const int32_t seed = ComponentListSeed();
  // Without flags a component moves ahead of its equals alone, so older passes newer but stays
  // behind maker. The flags on the next two moves widen that to other manufacturers and then to
  // other subtypes.
  MoveComponentAheadInSearchOrder(older, 0);
  CHECK(Search() == List{maker, older, newer, high, last});
  MoveComponentAheadInSearchOrder(newer, kMoveAheadOfAnyManufacturer);
  MoveComponentAheadInSearchOrder(high, kMoveAheadOfAnySubtype);
  CHECK(Search() == List{high, newer, maker, older, last});
  CHECK(ComponentListSeed() == seed);

  const ComponentKey key = {kType};
  UnregisterComponentEntry(older);
  // The starting point is no longer registered, so the search begins again at the head, which is
  // now high.
  CHECK(NextMatchingComponent(older, &key) == high);
}

TEST_CASE_FIXTURE(Started, "a captured component is hidden but usable, and every change moves the seeds") {
  const int32_t listSeed = ComponentListSeed();
  const int32_t typeSeed = ComponentTypeSeed(kType);
  CHECK(ComponentTypeSeed("tNvr"_cc) == 0);
  const Component captured = Register({kType, 1});
  const Component capturer = Register({kType, 2});

  CHECK(HideComponentForCapture(captured, Component::kNone) == static_cast<Component>(Widen(Error::kInvalidComponent)));
  CHECK(HideComponentForCapture(captured, capturer) == captured);
  CHECK(HideComponentForCapture(captured, capturer) == Component::kNone);
  CHECK(Search() == List{capturer});
  CHECK(OpenInstanceOrZero(captured) != Component::kNone);
  CHECK(UnhideCapturedComponent(captured) == Error::kNone);
  CHECK(UnhideCapturedComponent(captured) == Error::kComponentNotCaptured);
  UnregisterComponentEntry(capturer);
  CHECK(Search() == List{captured});

  Register({"tOth"_cc});
  // The five are two registrations, one capture, one release and one unregistration; the refused
  // attempts and the open add nothing. The list seed also counts the component of the other type,
  // which makes six.
  CHECK(ComponentTypeSeed(kType) == typeSeed + 5);
  CHECK(ComponentListSeed() == listSeed + 6);
}

TEST_CASE_FIXTURE(Started, "generations go round without meeting zero or each other") {
  for (uint32_t round = 0; round < 130; ++round) {
    const Component component = Register({kType});
    const ComponentInstance instance = OpenInstanceOrZero(component);
    // Set in the first round and kept, as the registry may have handed out generations before.
    // Components use 1 to 127 and instances 0x81 to 0xFF, so the two never meet. If the first
    // component had 127, this is 126, and round 1 expects (126 + 1) % 127 + 1, which is 1. The 130
    // rounds are enough to pass the turn.
    static const uint32_t kFirstOfComponent = (ToWords(component) >> 16) - 1;
    static const uint32_t kFirstOfInstance = (ToWords(instance) >> 16) - 0x81;
    CHECK((ToWords(component) >> 16) == (kFirstOfComponent + round) % 127 + 1);
    CHECK((ToWords(instance) >> 16) == (kFirstOfInstance + round) % 127 + 0x81);
    CloseInstancesThenUnregister(component);
  }
}

TEST_CASE_FIXTURE(Started, "a description has the component's identifier and copies of its labels") {
  OwnedHandle name, info, icon(AllocateHandle(5));
  // The first byte, p, claims 112 characters where 4 follow. The description below gives the name
  // back with a length of 4, cut to what the handle holds.
  HandleFromBytes("pName", name.Out(), 5);
  HandleFromBytes("\2Hi", info.Out(), 3);
  ComponentKey key = {kType, 1, 2, 3, 4};
  const Component component = RegisterComponentEntry(&key, Accept, 0, name.Get(), info.Get(), FromWords<Handle>(1));
  name.Reset(AllocateHandle(0));
  info.Reset(AllocateEmptyHandle());
  PurgeBytes(kPurgeEverything);

  key = {};
  CHECK(DescribeComponent(OpenInstanceOrZero(component), &key, name.Get(), info.Get(), icon.Get()) == Error::kNone);
  // An instance was asked about, yet the last word is the identifier of its component, in place of
  // the 4 that was registered there.
  CHECK(std::bit_cast<std::array<Word, 5>>(key) == std::array<Word, 5>{kType, 1, 2, 3, ToWords(component)});
  CHECK(AsText(BytesOf(name.Get())) == "\4Name");
  CHECK(AsText(BytesOf(info.Get())) == "\2Hi");
  CHECK(!icon.Get().Data());

  int16_t file = 0;
  CHECK(OpenResourceFileOfComponentFromTable(component, &file) == Error::kBadParameter);
  CHECK(file == -1);
}

TEST_CASE_FIXTURE(Started, "the library finds its components, and their names, in the resources appended to it") {
  const List own = Search({"sdec"_cc, "ulaw"_cc, kOwnManufacturer});
  REQUIRE(own.size() == 1);
  const OwnedHandle name(AllocateHandle(0));
  DescribeComponent(own[0], nullptr, name.Get(), nullptr, nullptr);
  CHECK(AsText(BytesOf(name.Get())) == "\x08\xB5Law 2:1");
  CHECK(OpenInstanceOrZero(own[0]) != Component::kNone);
}

TEST_CASE("the host's components outlive a restart, and no identifier is handed out again") {
  constexpr ComponentKey kKept = {"tKep"_cc};
  void* const kMarker = reinterpret_cast<void*>(0x5A5A5A5A);
  OwnedHandle name;
  Component kept, dropped;
  ComponentInstance closed, leftOpen;
  {
    REQUIRE(InitializeMediaLayer(kStartWithGdiOnly) == Error::kNone);
    HandleFromBytes("\4Kept", name.Out(), 5);
    kept = RegisterComponentEntry(&kKept, Accept, 0, name.Get(), nullptr, nullptr);
    dropped = Register({kType});
    closed = OpenInstanceOrZero(kept);
    CloseInstance(closed);
    leftOpen = OpenInstanceOrZero(dropped);
    CHECK(CloseInstancesThenUnregister(dropped) == Error::kNone);
    leftOpen = OpenInstanceOrZero(kept);
    REQUIRE(leftOpen != Component::kNone);
    ComponentRefconPut(kept, kMarker);
    ComponentRefconPut(Search({"sdec"_cc, "ulaw"_cc, kOwnManufacturer}).at(0), kMarker);
    // Released before the stop, because the heap that holds it goes with the library.
    name.Reset();
    TerminateMediaLayer();
  }
  Started library;
  CHECK(Search(kKept) == List{kept});
  CHECK(OpenInstanceCount(kept) == 0);
  CHECK(ComponentRefconGet(kept) == kMarker);
  // What the library's own components kept there may have been in the heap, which went with the stop.
  CHECK(!ComponentRefconGet(Search({"sdec"_cc, "ulaw"_cc, kOwnManufacturer}).at(0)));
  // The sound manager's stop unregisters the output devices, and the start registers them again.
  CHECK(Search({"sdev"_cc, "wavo"_cc, kOwnManufacturer}).size() == 1);
  const OwnedHandle described(AllocateHandle(0));
  CHECK(DescribeComponent(kept, nullptr, described.Get(), nullptr, nullptr) == Error::kNone);
  CHECK(AsText(BytesOf(described.Get())) == "\4Kept");

  const Component added = Register({kType});
  const ComponentInstance opened = OpenInstanceOrZero(kept);
  REQUIRE(opened != Component::kNone);
  for (const ComponentId old : {kept, dropped, closed, leftOpen}) {
    CAPTURE(old);
    CHECK(added != old);
    CHECK(opened != old);
  }
  for (const ComponentId stale : {dropped, closed, leftOpen}) {
    CAPTURE(stale);
    CHECK(CloseInstance(stale) == Error::kInvalidComponent);
    CHECK(UnregisterComponentEntry(stale) == Error::kInvalidComponent);
  }
  // The host's components outlive the library's stop, so they are unregistered here by hand.
  CHECK(CloseInstancesThenUnregister(kept) == Error::kNone);
  CHECK(UnregisterComponentEntry(added) == Error::kNone);
}

TEST_CASE_FIXTURE(Started, "starting the registry again keeps what it holds") {
  const Component component = Register({kType});
  CHECK(InitComponentRegistry(nullptr));
  CHECK(Search() == List{component});
  int32_t version = 0;
  GetSelectorValue("cpnt"_cc, &version);
  CHECK(version == 7);
}

}  // namespace
}  // namespace hvml

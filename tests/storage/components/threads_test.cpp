// The registry used by a timer task and by the host at once.
#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "harness/host.h"
#include "harness/timer_side.h"
#include "hvml/component_storage.h"
#include "hvml/components.h"

namespace hvml {
namespace {

constexpr Component kNone = Component::kNone;
constexpr int kSteps = 3000;

/// Each side has a type of its own, whose order it can foresee, and both use a shared one. The types that follow
/// theirs are nobody's, so that a component placed after its own type stays last.
constexpr FourCc kOwnTypes[] = {"tThA"_cc, "tThC"_cc};
constexpr FourCc kSharedType = "tThE"_cc;

constexpr ComponentCall<1, void*()> StorageSeen;

// On opening, an instance gets its own identifier as its storage. StorageSeen then returns the
// storage that the registry passed in, so a call that arrived with another instance's storage
// would show at once.
int32_t Serve(const ComponentCallBlock* block, void* storage) {
  switch (block->selector) {
    case ComponentOpen.kSelector: {
      const auto self = FromWords<ComponentInstance>(block->Parameters()[0]);
      InstanceStoragePut(self, reinterpret_cast<void*>(ToWords(self)));
      return 0;
    }
    case StorageSeen.kSelector: return static_cast<int32_t>(reinterpret_cast<uintptr_t>(storage));
    default: return 0;
  }
}

struct Kept {
  Component id;
  ComponentKey key;
};

using SortKey = std::pair<uint64_t, FourCc>;

/// One thread's components and what it expects of them.
struct Side {
  int number;
  uint32_t random;
  std::vector<Kept> own;     ///< In search order.
  std::vector<Kept> shared;  ///< In no particular order.
  int changes = 0;           ///< Those that move the list seed.
  int ownTypeChanges = 0;
  Mismatches* mismatches;

  // A linear congruential generator. The low bits of such a sequence repeat after a few steps, so
  // the lowest eight are dropped before the callers take remainders.
  uint32_t Next() { return random = random * 1103515245 + 12345, random >> 8; }
  FourCc OwnType() const { return kOwnTypes[number]; }

  // Notes a failure instead of checking it on the spot, since this runs on the timer task as well
  // as on the host. The host checks the notes when both sides are done.
  void Expect(bool holds, const char* what, int step) {
    if (!holds) mismatches->Note("side " + std::to_string(number) + ", step " + std::to_string(step) + ": " + what);
  }

  /// Where the registry puts a record, as a plain list would.
  void Place(const Kept& kept, SortKey place) {
    // Stops at the first record that is not below the place, so a new one goes ahead of its
    // equals: among subtypes 1, 2, 2, 3 a new 2 lands at index 1. The comparison uses the stored
    // keys and not the places given earlier, so a record that was put last counts with its own
    // subtype.
    auto at = own.begin();
    while (at != own.end() && SortKey{at->key.type, at->key.subtype} < place) ++at;
    own.insert(at, kept);
  }

  std::vector<Component> OwnOrder() const {
    std::vector<Component> order;
    for (const Kept& kept : own) order.push_back(kept.id);
    return order;
  }

  void Register(int step, bool inShared) {
    // Four subtypes are few enough for equal ones to be common. None is zero, which the walk over
    // the shared type uses to mark a component that is already gone.
    ComponentKey key = {inShared ? kSharedType : OwnType(), 1 + Next() % 4};
    const bool last = !inShared && Next() % 5 == 0;
    const Component id =
        RegisterComponentEntry(&key, Serve, last ? kRegisterAfterSameType : 0, nullptr, nullptr, nullptr);
    Expect(id != kNone && (ToWords(id) >> 16) >= 1 && (ToWords(id) >> 16) <= 127, "a new identifier", step);
    for (const auto* kept : {&own, &shared}) {
      for (const Kept& other : *kept) Expect(other.id != id, "an identifier in use handed out again", step);
    }
    ++changes;
    if (inShared) {
      shared.push_back({id, key});
      return;
    }
    ++ownTypeChanges;
    // For a component placed last the type is one higher, tThB for tThA, which puts it behind all
    // that this side holds, whatever its subtype.
    Place({id, key}, {uint64_t{key.type} + last, key.subtype});
  }

  // Returns a copy, because erasing shifts the later elements. A reference into the list, such as
  // the one that Step holds, must not be used for this component afterwards.
  Kept TakeOwn(size_t index) {
    const Kept kept = own[index];
    own.erase(own.begin() + index);
    return kept;
  }

  void Step(int step) {
    // Of twelve choices, 0 and 1 register an own component, 2 registers a shared one, and 3 to 11
    // are the cases below. Cases 3 and 10 remove as often as 0 and 1 add. An empty list forces a
    // registration, so the remainder by its size and the use of its front below are valid.
    const uint32_t choice = Next() % 12;
    if (own.empty() || choice < 2) return Register(step, false);
    if (choice == 2) return Register(step, true);
    const size_t index = Next() % own.size();
    const Kept& kept = own[index];
    switch (choice) {
      case 3: {
        Expect(UnregisterComponentEntry(TakeOwn(index).id) == Error::kNone, "unregistered", step);
        ++changes, ++ownTypeChanges;
        break;
      }
      case 4: {
        const ComponentInstance instance = OpenInstanceOrZero(kept.id);
        Expect(instance != kNone, "opened", step);
        Expect(StorageSeen(instance) == reinterpret_cast<void*>(ToWords(instance)), "its own storage", step);
        Expect(OpenInstanceCount(kept.id) == 1, "open once", step);
        Expect(CloseInstance(instance) == Error::kNone, "closed", step);
        Expect(OpenInstanceCount(kept.id) == 0, "closed once", step);
        break;
      }
      // The other side never touches this type, so the order must match exactly, whatever it does
      // meanwhile.
      case 5: {
        const ComponentKey key = {OwnType()};
        std::vector<Component> found;
        for (Component next = kNone; (next = NextMatchingComponent(next, &key)) != kNone;) found.push_back(next);
        Expect(found == OwnOrder(), "its own type in order", step);
        Expect(CountMatchingComponents(&key) == static_cast<int32_t>(own.size()), "its own type counted", step);
        break;
      }
      case 6: {
        // A walk begins again from the head when the other side unregisters the component that it has reached.
        const ComponentKey key = {kSharedType};
        std::vector<std::pair<Component, FourCc>> found;
        for (Component next = kNone; (next = NextMatchingComponent(next, &key)) != kNone;) {
          ComponentKey described = {};
          // One that is gone already has no order to keep.
          if (DescribeComponent(next, &described, nullptr, nullptr, nullptr) != Error::kNone) described.subtype = 0;
          found.push_back({next, described.subtype});
        }
        const auto stale = [](Component id) {
          return DescribeComponent(id, nullptr, nullptr, nullptr, nullptr) != Error::kNone;
        };
        // The subtype may fall, say from 3 to 1, when the walk has begun again from the head. That
        // is accepted only if the component before the fall is gone by now, or if this one was
        // gone when it was described.
        for (size_t i = 1; i < found.size(); ++i) {
          const bool ordered = found[i].second == 0 || found[i].second >= found[i - 1].second;
          Expect(ordered || stale(found[i - 1].first), "the shared type in order", step);
        }
        // Only this side unregisters these, so they must turn up however the other side changes
        // the list.
        for (const Kept& mine : shared) {
          Expect(std::ranges::find(found, mine.id, &std::pair<Component, FourCc>::first) != found.end(),
                 "its own among the shared type", step);
        }
        break;
      }
      case 7: {
        ComponentKey described = {};
        Expect(DescribeComponent(kept.id, &described, nullptr, nullptr, nullptr) == Error::kNone, "described", step);
        Expect(described.type == kept.key.type && described.subtype == kept.key.subtype &&
                   described.flagsMask == ToWords(kept.id),
               "its description", step);
        ComponentRefconPut(kept.id, reinterpret_cast<void*>(static_cast<uintptr_t>(step)));
        Expect(ComponentRefconGet(kept.id) == reinterpret_cast<void*>(static_cast<uintptr_t>(step)), "its refcon",
               step);
        break;
      }
      case 8: {
        const ComponentKey key = {OwnType(), kept.key.subtype};
        const int32_t before = CountMatchingComponents(&key);
        // The front may be the component itself, which then captures itself. Hiding and releasing
        // each move both seeds, hence the two added below.
        Expect(HideComponentForCapture(kept.id, own.front().id) == kept.id, "captured", step);
        Expect(CountMatchingComponents(&key) == before - 1, "hidden while captured", step);
        Expect(UnhideCapturedComponent(kept.id) == Error::kNone, "released", step);
        changes += 2, ownTypeChanges += 2;
        break;
      }
      case 9: {
        const uint16_t flags = Next() % 2 ? kMoveAheadOfAnySubtype : 0;
        Expect(MoveComponentAheadInSearchOrder(kept.id, flags) == Error::kNone, "moved ahead", step);
        const Kept moved = TakeOwn(index);
        // Subtype 0 is below the 1 to 4 in use, so the component goes to the front of its type.
        // Without the flag it goes ahead of its equals. Neither is counted, as a move leaves the
        // seeds alone.
        Place(moved, {moved.key.type, flags ? 0 : moved.key.subtype});
        break;
      }
      case 10: {
        // The instance is left open, so the next call has one to close.
        Expect(OpenInstanceOrZero(kept.id) != kNone, "opened before unregistering", step);
        Expect(CloseInstancesThenUnregister(TakeOwn(index).id) == Error::kNone, "closed and unregistered", step);
        ++changes, ++ownTypeChanges;
        break;
      }
      default: {
        // A type that was never registered has a seed of 0, so the seed equals this side's own
        // count. The shared type has no such check, since neither side knows the other's changes.
        Expect(ComponentTypeSeed(OwnType()) == ownTypeChanges, "the seed of its own type", step);
        if (!shared.empty()) {
          const size_t which = Next() % shared.size();
          Expect(UnregisterComponentEntry(shared[which].id) == Error::kNone, "unregistered a shared one", step);
          shared.erase(shared.begin() + which);
          ++changes;
        }
      }
    }
  }
};

Mismatches gMismatches;
Side gSides[] = {{.number = 0, .random = 1, .mismatches = &gMismatches},
                 {.number = 1, .random = 2, .mismatches = &gMismatches}};

TEST_CASE_FIXTURE(Started, "registry-on-two-threads" * doctest::skip()) {
  const ComponentKey anything = {};
  const int32_t components = CountMatchingComponents(&anything);
  const int32_t seed = ComponentListSeed();
  {
    // The second side belongs to the timer task until this block ends. Its lists and counts are
    // read only after that.
    const TimerSide timer(kSteps, [](int step) { gSides[1].Step(step); });
    for (int step = 0; step < kSteps; ++step) gSides[0].Step(step);
  }
  CHECK_MESSAGE(gMismatches.Count() == 0, std::string(gMismatches.First()));
  CHECK(ComponentListSeed() == seed + gSides[0].changes + gSides[1].changes);

  // An identifier held by both sides would go into the set once, and the set would then be smaller
  // than it should be against the registry's count.
  std::set<Component> shared;
  for (const Side& side : gSides) {
    const ComponentKey key = {side.OwnType()};
    std::vector<Component> found;
    for (Component next = kNone; (next = NextMatchingComponent(next, &key)) != kNone;) found.push_back(next);
    CHECK(found == side.OwnOrder());
    CHECK(ComponentTypeSeed(side.OwnType()) == side.ownTypeChanges);
    for (const Kept& kept : side.own) CHECK(UnregisterComponentEntry(kept.id) == Error::kNone);
    for (const Kept& kept : side.shared) shared.insert(kept.id);
  }
  const ComponentKey sharedKey = {kSharedType};
  CHECK(CountMatchingComponents(&sharedKey) == static_cast<int32_t>(shared.size()));
  for (const Component id : shared) CHECK(UnregisterComponentEntry(id) == Error::kNone);
  CHECK(CountMatchingComponents(&anything) == components);
}

TEST_CASE("a timer task and the host register, find, open and unregister components at once") {
  CHECK(ChildProgram("threads -m -nv -ns -tc=registry-on-two-threads").ExitCode() == 0);
}

/// While the host unregisters a component, a timer task keeps opening and closing instances of whatever component of
/// the type it finds.
constexpr FourCc kBusyType = "tThU"_cc;
std::atomic<bool> gHostDone = false;

// The component can go between the search and the open, in which case the open gives zero and
// there is nothing to close.
void UseBusy(int) {
  const ComponentKey key = {kBusyType};
  const Component found = gHostDone ? kNone : NextMatchingComponent(kNone, &key);
  const ComponentInstance instance = found == kNone ? kNone : OpenInstanceOrZero(found);
  if (instance != kNone) CloseInstance(instance);
}

TEST_CASE_FIXTURE(Started, "unregistering-while-in-use" * doctest::skip()) {
  constexpr int kRounds = 300;
  const ComponentKey key = {kBusyType};
  int refused = 0;
  Error refusal = Error::kNone;
  {
    const TimerSide timer(1'000'000, UseBusy);
    for (int round = 0; round < kRounds; ++round) {
      const Component component = RegisterComponentEntry(&key, Serve, 0, nullptr, nullptr, nullptr);
      // Until the task has had its turn with it.
      Eventually([&] { return OpenInstanceCount(component) != 0; });
      if (const Error answer = CloseInstancesThenUnregister(component); answer != Error::kNone) {
        ++refused, refusal = answer;
        break;
      }
    }
    // Set before the timer side ends, so that its remaining steps neither search nor open.
    gHostDone = true;
  }
  // Whatever the task was doing with it, the component goes: its open instances are closed first, and none opens
  // meanwhile.
  CHECK(refused == 0);
  CHECK(refusal == Error::kNone);
  CHECK(CountMatchingComponents(&key) == 0);
}

TEST_CASE("a component in use on a timer task is closed and unregistered whole") {
  CHECK(ChildProgram("threads -m -nv -ns -tc=unregistering-while-in-use").ExitCode() == 0);
}

}  // namespace
}  // namespace hvml

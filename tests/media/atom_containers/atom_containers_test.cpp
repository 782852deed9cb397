/*
 * Checks the atom container calls against the exact bytes they should leave behind. Small helpers
 * build the stored form by hand, so expected contents do not come from the code under test. Most
 * cases start from one sample tree, whose atoms are addressed by their byte offsets, and compare
 * the whole container after each change. Because offsets move when an earlier atom grows or
 * shrinks, the order of edits within a case matters.
 */
#include "hvml/atom_containers.h"

#include <string>

#include "core/handles.h"
#include "harness/host.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

using std::string;

constexpr FourCc kA = "aaaa"_cc;
constexpr FourCc kB = "bbbb"_cc;

// The stored form, built by hand.

string Big(uint32_t value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// An atom is a header of five big-endian 32-bit fields, 20 bytes, followed by its data or its
// children. The size counts the header too, so a leaf holding "two" has size 23.
string Stored(FourCc type, AtomId id, int children, const string& body, AtomRef link = 0) {
  return Big(20 + body.size()) + Big(type) + Big(id) + Big(children) + Big(link) + body;
}

string Leaf(FourCc type, AtomId id, const string& data) { return Stored(type, id, 0, data); }
// Twelve bytes stand before the root atom, so the root lies at offset 12 and its first child at
// 32.
string Root(int children, const string& body) { return string(12, '\0') + Stored("zorq"_cc, 1, children, body); }

string Contents(Handle handle) { return string(AsText(BytesOf(handle))); }

// Makes a container straight from bytes, without the insertion calls.
AtomContainer Load(const string& stored) {
  Handle container;
  HandleFromBytes(stored.data(), &container, stored.size());
  return container;
}

Error Insert(AtomContainer container, AtomRef parent, FourCc type, AtomId id, int index, const string& data) {
  return InsertChildAtom(container, parent, type, id, index, data.size(), data.data(), nullptr);
}

/// The root holds a parent of two leaves, and two more leaves.
struct Sample : Started {
  const string inner = Leaf(kB, 7, "seven") + Leaf(kA, 9, "nine");
  const string rest = Leaf(kA, 2, "two") + Leaf(kB, 1, "");
  const string stored = Root(3, Stored(kA, 5, 2, inner) + rest);
  // Each offset follows from the sizes before it: 32 + 20 = 52 for the first inner leaf, 52 + 25 =
  // 77, 77 + 24 = 101 and 101 + 23 = 124.
  static constexpr AtomRef kParent = 32, kSeven = 52, kNine = 77, kTwo = 101, kEmpty = 124;
  const AtomContainer container = Load(stored);
};

TEST_CASE_FIXTURE(Started, "insertion keeps types together and gives out the lowest free IDs") {
  AtomContainer container;
  REQUIRE(AtomContainerCreate(&container) == Error::kNone);
  CHECK(Contents(container) == Root(0, ""));
  // A root without children may hold data. The first child inserted replaces it, as the final
  // contents show.
  CHECK(SetAtomData(container, kRootAtom, 4, "data") == Error::kNone);
  CHECK(Contents(container) == Root(0, "data"));

  Insert(container, kRootAtom, kA, 2, 0, "x");
  Insert(container, kRootAtom, kB, 0, 0, "replaced");
  // ID 0 asks for the lowest free ID of that type, here 1, though a kB atom has ID 1 too. Index 0
  // puts the atom after the last of its type, so it lands before the kB atom.
  Insert(container, kRootAtom, kA, 0, 0, "y");
  // IDs 1 and 2 are taken, so this one gets 3, and index 1 puts it in front of the other kA atoms.
  Insert(container, kRootAtom, kA, 0, 1, "z");
  AtomRef child = 0;
  InsertChildAtom(container, FindChildAtomByID(container, kRootAtom, kB, 1, nullptr), kA, -4, 1, 0, nullptr, &child);
  // Three leaves of 21 bytes follow offset 32, so the kB atom lies at 95 and its child at 95 + 20
  // = 115. The child also replaces the parent's data.
  CHECK(child == 115);

  CHECK(Insert(container, kRootAtom, kA, 2, 0, "") == Error::kDuplicateAtomId);
  // With one kB atom present, index 3 would leave a gap.
  CHECK(Insert(container, kRootAtom, kB, 0, 3, "") == Error::kBadAtomIndex);
  CHECK(Insert(container, kRootAtom, kB, 0, -1, "") == Error::kBadParameter);
  CHECK(Insert(container, kRootAtom, 0, 0, 0, "") == Error::kBadAtomType);
  CHECK(InsertChildAtom(container, kRootAtom, kA, 0, 0, 4, nullptr, nullptr) == Error::kBadParameter);
  // The comparison also proves that none of the refused insertions changed a byte.
  CHECK(Contents(container) ==
        Root(4, Leaf(kA, 3, "z") + Leaf(kA, 2, "x") + Leaf(kA, 1, "y") + Stored(kB, 1, 1, Leaf(kA, -4, ""))));
  CHECK(AtomContainerDispose(container) == Error::kNone);
}

TEST_CASE_FIXTURE(Sample, "children are found, counted and walked") {
  AtomId id = 0;
  int16_t index = 0;
  CHECK(FindChildAtomByIndex(container, kRootAtom, kA, 2, &id) == kTwo);
  // An index counts atoms of the same type only: this leaf comes second in its parent but is the
  // first kA.
  CHECK(FindChildAtomByID(container, kParent, kA, 9, &index) == kNine);
  CHECK((id == 2 && index == 1));
  CHECK(FindChildAtomByIndex(container, kRootAtom, kA, 3, nullptr) == 0);
  CHECK(FindChildAtomByIndexLocal(container, kRootAtom, kA, 0, nullptr) == 0);

  CHECK(CountChildAtoms(container, kRootAtom, 0) == 3);
  // The root may also be named by its real offset, 12.
  CHECK(CountChildAtoms(container, 12, kA) == 2);
  CHECK(NextChildAtomType(container, kRootAtom, 0) == kA);
  CHECK(NextChildAtomType(container, kRootAtom, kA) == kB);
  CHECK(NextChildAtomType(container, kRootAtom, kB) == 0);
  AtomRef child = 0;
  // The walk starts from child 0 and ends with 0 and no error.
  for (const AtomRef expected : {kParent, kTwo, kEmpty, 0}) {
    CHECK(NextChildAtom(container, kRootAtom, child, &child) == Error::kNone);
    CHECK(child == expected);
  }
  CHECK(GetAtomSize(container, kWholeAtomContainer) == 144);
  CHECK(GetAtomSize(container, kSeven) == 25);

  // The links run from the empty leaf to the parent, on to the leaf "two" and back to the parent,
  // so they form a loop.
  SetAtomSearchLink(container, kEmpty, kParent);
  SetAtomSearchLink(container, kParent, kTwo);
  SetAtomSearchLink(container, kTwo, kParent);
  // The empty leaf has no children, so the search follows its link and finds the match in the
  // parent. The Local form below does not follow links.
  CHECK(FindChildAtomByIndex(container, kEmpty, kB, 1, nullptr) == kSeven);
  CHECK(FindChildAtomByIDLocal(container, kEmpty, kB, 7, nullptr) == 0);
  // No linked atom has this ID, so the search must end in spite of the loop.
  CHECK(FindChildAtomByID(container, kEmpty, kB, 8, nullptr) == 0);
}

TEST_CASE_FIXTURE(Sample, "a leaf's data is read and replaced, even by bytes of the container") {
  char buffer[8] = {};
  int32_t size = -1;
  // Five bytes do not fit into four. Even where a shorter atom is allowed this is refused, and the
  // size is set to 0.
  CHECK(CopyAtomDataToBuffer(container, kSeven, true, 4, buffer, &size) == Error::kBadParameter);
  CHECK(size == 0);
  // Without permission for a shorter atom, the size must match exactly, and "two" has 3 bytes.
  CHECK(CopyAtomDataToBuffer(container, kTwo, false, 4, buffer, &size) == Error::kBadParameter);
  CHECK(CopyAtomDataToBuffer(container, kTwo, true, 4, buffer, &size) == Error::kNone);
  CHECK(string(buffer, size) == "two");
  const Handle copy = AllocateHandle(0);
  CHECK(CopyAtomDataToHandle(container, kParent, copy) == Error::kAtomNotLeaf);
  CHECK(CopyAtomDataToHandle(container, kNine, copy) == Error::kNone);
  CHECK(Contents(copy) == "nine");

  uint8_t* data = nullptr;
  // The pointer leads into the container itself, which the later SetAtomData has to allow for.
  GetAtomDataPointer(container, kTwo, &size, &data);
  CHECK(SetAtomData(container, kParent, size, data) == Error::kAtomNotLeaf);
  // Replacing "seven" with three bytes moves everything behind it down by two, including the
  // source bytes.
  CHECK(SetAtomData(container, kSeven, size, data) == Error::kNone);
  CHECK(Contents(container) == Root(3, Stored(kA, 5, 2, Leaf(kB, 7, "two") + Leaf(kA, 9, "nine")) + rest));
}

TEST_CASE_FIXTURE(Sample, "removing corrects every ancestor") {
  CHECK(RemoveAtom(container, kRootAtom) == Error::kBadParameter);
  CHECK(RemoveAtom(container, kSeven) == Error::kNone);
  // The parent's child count falls to 1, and the sizes of both the parent and the root shrink by
  // 25.
  CHECK(Contents(container) == Root(3, Stored(kA, 5, 1, Leaf(kA, 9, "nine")) + rest));
  CHECK(RemoveChildAtoms(container, kParent) == Error::kNone);
  CHECK(Contents(container) == Root(3, Leaf(kA, 5, "") + rest));
  CHECK(SetAtomID(container, kParent, 2) == Error::kDuplicateAtomId);
  // An atom's own present ID counts as taken as well.
  CHECK(SetAtomID(container, kParent, 5) == Error::kDuplicateAtomId);
  // The empty leaf has ID 1 too, but its type is kB, and IDs need to differ only within a type.
  CHECK(SetAtomID(container, kParent, 1) == Error::kNone);
  CHECK(Contents(container) == Root(3, Leaf(kA, 1, "") + rest));

  SetAtomContainerUserWord(container, 0x0102);
  CHECK(RemoveChildAtoms(container, kRootAtom) == Error::kNone);
  // The user word fills bytes 8 and 9, ahead of the root, and survives the removal of the
  // children.
  CHECK(Contents(container) == Root(0, "").replace(8, 2, "\1\2"));
  CHECK(GetAtomContainerUserWord(container) == 0x0102);
}

TEST_CASE_FIXTURE(Sample, "subtrees are copied between containers and within one") {
  AtomContainer whole, part;
  // Copying out only reads the source, so it must work while the source is locked.
  LockAtomContainer(container);
  CopyAtomToNewContainer(container, kRootAtom, &whole);
  CopyAtomToNewContainer(container, kParent, &part);
  UnlockAtomContainer(container);
  CHECK(Contents(whole) == stored);
  CHECK(Contents(part) == Root(1, Stored(kA, 5, 2, inner)));

  CHECK(InsertChildAtoms(whole, kRootAtom, part) == Error::kDuplicateAtomId);
  // The later atom is filled first, so that kParent keeps its offset for the next insertion.
  CHECK(InsertChildAtoms(whole, kEmpty, part) == Error::kNone);
  CHECK(InsertChildAtoms(whole, kParent, part) == Error::kNone);
  const string copied = Stored(kA, 5, 2, inner);
  CHECK(Contents(whole) == Root(3, Stored(kA, 5, 3, inner + copied) + Leaf(kA, 2, "two") + Stored(kB, 1, 1, copied)));

  CHECK(CopyAtomContents(container, kSeven, container, kTwo) == Error::kAtomTypesDiffer);
  // The target lies inside the source. It must receive the parent's contents as they were before
  // the copy, and it keeps its own ID 9.
  CHECK(CopyAtomContents(container, kNine, container, kParent) == Error::kNone);
  CHECK(Contents(container) == Root(3, Stored(kA, 5, 2, Leaf(kB, 7, "seven") + Stored(kA, 9, 2, inner)) + rest));
}

TEST_CASE_FIXTURE(Sample, "swapping works whichever atom grows") {
  CHECK(SwapAtomContents(container, kParent, kTwo) == Error::kNone);
  // Only contents change places; types and IDs stay. The first atom now takes 23 bytes, so the
  // second lies at kParent + 23.
  CHECK(Contents(container) == Root(3, Leaf(kA, 5, "two") + Stored(kA, 2, 2, inner) + Leaf(kB, 1, "")));
  CHECK(SwapAtomContents(container, kParent, kParent + 23) == Error::kNone);
  CHECK(Contents(container) == stored);
  CHECK(SwapAtomContents(container, kSeven, kNine) == Error::kAtomTypesDiffer);
}

TEST_CASE_FIXTURE(Sample, "a locked container refuses every change and stays whole") {
  // An unlock with no lock before it must not count. If it did, the two locks and one unlock below
  // would leave the container open.
  UnlockAtomContainer(container);
  LockAtomContainer(container);
  LockAtomContainer(container);
  UnlockAtomContainer(container);
  // The list is evaluated in full before the loop body runs, so each call meets the container
  // still locked.
  for (const Error error :
       {Insert(container, kParent, kA, 0, 0, "x"), RemoveAtom(container, kNine), RemoveChildAtoms(container, kRootAtom),
        SetAtomData(container, kTwo, 0, nullptr), CopyAtomContents(container, kTwo, container, kParent),
        SwapAtomContents(container, kTwo, kNine)}) {
    CHECK(error == Error::kContainerLocked);
  }
  UnlockAtomContainer(container);
  CHECK(Contents(container) == stored);
  CHECK(RemoveAtom(container, kNine) == Error::kNone);
}

TEST_CASE_FIXTURE(Sample, "a damaged atom ends searches and refuses changes") {
  // The sizes 0 and 19 are less than a header. From offset 101 to the end at 144 there are 43
  // bytes, so 44 reaches one byte too far, and the last value is -20 as a signed number.
  for (const uint32_t size : {0u, 19u, 44u, 0x7FFFFFFFu, 0xFFFFFFECu}) {
    CAPTURE(size);
    StoreBig<uint32_t>(container.Data() + kTwo, size);
    const string damaged = Contents(container);
    // Only the parent, which lies before the damaged atom, can still be reached.
    CHECK(CountChildAtoms(container, kRootAtom, 0) == 1);
    CHECK(FindChildAtomByID(container, kRootAtom, kB, 1, nullptr) == 0);
    AtomRef next;
    CHECK(NextChildAtom(container, kRootAtom, kParent, &next) == Error::kInvalidAtom);
    CHECK(GetAtomDataPointer(container, kTwo, nullptr, nullptr) == Error::kInvalidAtom);
    CHECK(Insert(container, kRootAtom, kB, 0, 0, "") == Error::kInvalidAtom);
    // The atom to be removed is sound, but a damaged sibling lies before it, so the change is
    // refused.
    CHECK(RemoveAtom(container, kEmpty) == Error::kInvalidAtom);
    CHECK(Contents(container) == damaged);
  }
  // These offsets lie before the container, in the bytes ahead of the root, within the last 20
  // bytes and far past the end.
  for (const AtomRef place : {-20, 4, 130, INT32_MAX}) {
    CHECK(GetAtomTypeAndID(container, place, nullptr, nullptr) == Error::kInvalidAtom);
    CHECK(RemoveAtom(container, place) == Error::kInvalidAtom);
  }
  CHECK(RemoveChildAtoms(nullptr, kRootAtom) == Error::kInvalidAtom);
  CHECK(CountChildAtoms(nullptr, kRootAtom, 0) == 0);
  CHECK(LockAtomContainer(nullptr) == Error::kInvalidAtomContainer);
}

}  // namespace
}  // namespace hvml

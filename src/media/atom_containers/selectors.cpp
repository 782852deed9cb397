// The calls on atom containers: handles in, the tree and the editor underneath. A null handle has no bytes, and so
// answers as a container without a root does.
#include "core/dispatch/serve.h"
#include "core/handles.h"
#include "media/atom_containers/atom_editor.h"
#include "support/byte_order.h"

namespace hvml {
namespace atom_containers {
namespace {

// A null handle counts as unlocked, so a call on one fails for want of a root and not because of a
// lock.
bool IsLocked(Handle handle) { return handle && (GetHandleState(handle) & kHandleLocked); }

AtomTree TreeOf(AtomContainer container) { return AtomTree(BytesOf(container)); }

// The bytes and the lock state are taken once, when the editor is made. Each call therefore makes
// its own editor, and makes it after any lock that the editor has to notice.
AtomEditor EditorOf(AtomContainer container) {
  // Captures nothing, so that it converts to the plain function pointer in AtomStorage; the handle
  // comes back in through `owner`. The address is asked for again after the resize because the
  // block may have moved.
  const auto resize = [](void* owner, int32_t size) -> Result<ByteSpan> {
    const Handle handle = static_cast<uint8_t**>(owner);
    TRY(TryResizeHandle(handle, size));
    return ByteSpan(handle.Data(), size);
  };
  return AtomEditor({BytesOf(container), IsLocked(container), resize, container.As<uint8_t>()});
}

// Null for a container of fewer than 12 bytes, a null handle included, so callers need this one
// test before they touch the header.
ContainerHeader* HeaderOf(AtomContainer container) {
  return BytesOf(container).size() >= sizeof(ContainerHeader) ? container.Data<ContainerHeader>() : nullptr;
}

// A null pointer is accepted with size 0 and gives an empty view. A negative size is refused
// before it could turn into a huge unsigned length.
Result<ByteView> CallerBytes(const void* data, int32_t size) {
  if (size < 0 || (size > 0 && !data)) return Error::kBadParameter;
  return ByteView(static_cast<const uint8_t*>(data), size);
}

// T is deduced from the output pointer alone, so a value of another type, such as a size_t length
// for an int32_t output, converts instead of failing to compile.
template <typename T>
void StoreIfWanted(T* output, std::type_identity_t<T> value) {
  if (output) *output = value;
}

// Containers

Error AtomContainerCreate(AtomContainer* container) {
  if (!container) return Error::kBadParameter;
  *container = AllocateClearedHandle(kEmptyContainerBytes);
  // The cleared block already holds a zero user word and lock count, so only the root is left to
  // be written.
  return *container ? EditorOf(*container).Reset() : Error::kOutOfMemory;
}

Error AtomContainerDispose(AtomContainer container) {
  // The lock count is not consulted, so a container can be disposed of while its count is above
  // zero.
  if (!container) return Error::kInvalidAtomContainer;
  ReleaseHandle(container);
  return Error::kNone;
}

Error LockAtomContainer(AtomContainer container) {
  ContainerHeader* header = HeaderOf(container);
  if (!header) return Error::kInvalidAtomContainer;
  // Whatever the count says: one that was stored with the container would otherwise leave the handle unlocked.
  LockHandle(container);
  // The count is kept in the container's own bytes and allows nesting: after two locks, the first
  // unlock takes it from 2 to 1 and leaves the handle locked.
  ++header->lockCount;
  return Error::kNone;
}

Error UnlockAtomContainer(AtomContainer container) {
  ContainerHeader* header = HeaderOf(container);
  if (!header) return Error::kInvalidAtomContainer;
  // Only the step from 1 to 0 releases the handle. An unlock too many finds 0, leaves the handle
  // as it is, and the floor below keeps the count from going negative.
  if (header->lockCount == 1) UnlockHandle(container);
  header->lockCount = static_cast<int16_t>(std::max(header->lockCount - 1, 0));
  return Error::kNone;
}

int16_t GetAtomContainerUserWord(AtomContainer container) {
  const ContainerHeader* header = HeaderOf(container);
  // A container without a header answers 0 as well, so 0 does not prove that a word was stored.
  return header ? ByteSwapped(header->userWord) : 0;
}

Error SetAtomContainerUserWord(AtomContainer container, int16_t value) {
  ContainerHeader* header = HeaderOf(container);
  if (!header) return Error::kInvalidAtom;
  header->userWord = ByteSwapped(value);
  return Error::kNone;
}

// Finding

template <auto kFind>
AtomRef FindByIndex(AtomContainer container, AtomRef parent, FourCc type, int32_t index, AtomId* id) {
  const auto found = (TreeOf(container).*kFind)(parent, {.type = type, .index = index});
  // Find takes index 0 to mean a search by ID, here for ID 0, so a hit for index 0 is not what the
  // caller asked for and is dropped.
  if (!found || index == 0) return 0;
  StoreIfWanted(id, found->atom.id);
  return found->atom.offset;
}

template <auto kFind>
AtomRef FindById(AtomContainer container, AtomRef parent, FourCc type, AtomId id, int16_t* index) {
  // The index keeps its default of 0, which is what makes the search go by ID.
  const auto found = (TreeOf(container).*kFind)(parent, {.type = type, .id = id});
  if (!found) return 0;
  StoreIfWanted(index, static_cast<int16_t>(found->index));
  return found->atom.offset;
}

int32_t CountChildAtoms(AtomContainer container, AtomRef parent, FourCc type) {
  return TreeOf(container).Count(parent, type);
}

FourCc NextChildAtomType(AtomContainer container, AtomRef parent, FourCc type) {
  return TreeOf(container).NextType(parent, type);
}

Error NextChildAtom(AtomContainer container, AtomRef parent, AtomRef child, AtomRef* next) {
  // The output is cleared before the search, so it is 0 after a failure too, and only the error
  // tells that from the end of the children. A walk starts with child 0 and passes each answer
  // back in.
  if (!next) return Error::kBadParameter;
  *next = 0;
  *next = TRY(TreeOf(container).NextChild(parent, child));
  return Error::kNone;
}

Error GetAtomTypeAndID(AtomContainer container, AtomRef place, FourCc* type, AtomId* id) {
  const Atom atom = TRY(TreeOf(container).At(place));
  StoreIfWanted(type, atom.type);
  StoreIfWanted(id, atom.id);
  return Error::kNone;
}

int32_t GetAtomSize(AtomContainer container, AtomRef place) {
  const bool whole = place == kWholeAtomContainer;
  const Result<Atom> atom = TreeOf(container).At(whole ? kRootAtom : place);
  if (!atom) return 0;
  // For the whole container this is where the root ends, counted from the first byte: an empty
  // container answers 12 + 20 = 32, and its root alone 20. Bytes behind the root are not counted.
  return whole ? atom->End() : atom->size;
}

// Data

Error GetAtomDataPointer(AtomContainer container, AtomRef atom, int32_t* size, uint8_t** data) {
  const ByteView bytes = TRY(TreeOf(container).Data(atom));
  StoreIfWanted(size, bytes.size());
  StoreIfWanted(data, const_cast<uint8_t*>(bytes.data()));
  return Error::kNone;
}

Error CopyAtomDataToHandle(AtomContainer container, AtomRef atom, Handle destination) {
  if (!destination) return Error::kBadParameter;
  // Comes before the test of the destination, so that copying into the container's own handle
  // finds it locked and is refused. It also keeps the data in place while the destination is
  // resized.
  const HandleLock lock(container);
  if (IsLocked(destination)) return Error::kContainerLocked;
  const ByteView data = TRY(TreeOf(container).Data(atom));
  return SetHandleBytes(data.data(), destination, data.size());
}

Error CopyAtomDataToBuffer(AtomContainer container, AtomRef atom, bool allowSmaller, int32_t bufferSize, void* buffer,
                           int32_t* actualSize) {
  // Cleared first, so that every failure below reports a size of 0.
  StoreIfWanted(actualSize, 0);
  if (!container) return Error::kInvalidAtom;
  if (bufferSize <= 0 || !buffer) return Error::kBadParameter;
  const ByteView data = TRY(TreeOf(container).Data(atom));
  const auto size = static_cast<int32_t>(data.size());
  // Data is never cut to fit: 8 bytes are refused for a buffer of 6, and go into a buffer of 10
  // only with allowSmaller.
  if (size > bufferSize || (size < bufferSize && !allowSmaller)) return Error::kBadParameter;
  // The buffer may overlap the container, which memcpy would not allow.
  std::memmove(buffer, data.data(), size);
  StoreIfWanted(actualSize, size);
  return Error::kNone;
}

Error SetAtomData(AtomContainer container, AtomRef atom, int32_t size, const void* data) {
  AtomEditor editor = EditorOf(container);
  // Run only for its errors: a missing atom, or one with children, fails here ahead of a bad size
  // or pointer.
  TRY(editor.Tree().Data(atom));
  return editor.SetData(atom, TRY(CallerBytes(data, size)));
}

// Changing the tree

Error InsertChildAtom(AtomContainer container, AtomRef parent, FourCc type, AtomId id, int32_t index, int32_t dataSize,
                      const void* data, AtomRef* inserted) {
  if (!container) return Error::kInvalidAtom;
  // The child count stays 0, so the new atom is a leaf. The bytes may lie in this same container,
  // which the editor allows for.
  const AtomContents contents = {TRY(CallerBytes(data, dataSize))};
  StoreIfWanted(inserted, TRY(EditorOf(container).Insert(parent, type, id, index, contents)));
  return Error::kNone;
}

/// Keeps a source from being purged while another container grows.
HandleLock LockSource(AtomContainer source, AtomContainer destination) {
  // When both are the same container nothing is locked, since the editor would then find its own
  // storage locked. Callers take this lock before EditorOf reads the state.
  return HandleLock(source == destination ? nullptr : source);
}

Error InsertChildAtoms(AtomContainer container, AtomRef parent, AtomContainer source) {
  if (!container) return Error::kInvalidAtom;
  if (!source) return Error::kInvalidAtomContainer;
  const HandleLock lock = LockSource(source, container);
  return EditorOf(container).InsertChildrenOf(parent, TreeOf(source));
}

Error RemoveAtom(AtomContainer container, AtomRef atom) {
  return container ? EditorOf(container).Remove(atom) : Error::kInvalidAtom;
}

Error RemoveChildAtoms(AtomContainer container, AtomRef parent) { return EditorOf(container).RemoveChildren(parent); }

Error SetAtomID(AtomContainer container, AtomRef atom, AtomId id) { return EditorOf(container).SetId(atom, id); }

Error SetAtomSearchLink(AtomContainer container, AtomRef atom, AtomRef linked) {
  return container ? EditorOf(container).SetSearchLink(atom, linked) : Error::kBadParameter;
}

Error CopyAtomToNewContainer(AtomContainer container, AtomRef place, AtomContainer* copy) {
  if (!copy) return Error::kBadParameter;
  *copy = nullptr;
  // The tree looks straight into the block, which must stay put while the new handle is allocated.
  const HandleLock lock(container);
  const AtomTree tree = TreeOf(container);
  const Atom atom = TRY(tree.At(place));

  // A root brings its own header along and goes to offset 12. Another atom goes to 32, beneath a
  // new root: one of 28 bytes makes a handle of 60 bytes with a root of 48.
  const AtomRef offsetInCopy = IsRoot(place) ? kRootOffset : kEmptyContainerBytes;
  const Handle handle = AllocateClearedHandle(offsetInCopy + atom.size);
  if (!handle) return Error::kOutOfMemory;
  std::ranges::copy(tree.Bytes().subspan(atom.offset, atom.size), handle.Data() + offsetInCopy);
  if (!IsRoot(place)) WriteAtomHeader(BytesOf(handle), NewRoot(atom.size, 1));
  *copy = handle;
  return Error::kNone;
}

Error CopyAtomContents(AtomContainer destination, AtomRef destinationAtom, AtomContainer source, AtomRef sourceAtom) {
  const HandleLock lock = LockSource(source, destination);
  return EditorOf(destination).CopyContents(destinationAtom, TreeOf(source), sourceAtom);
}

Error SwapAtomContents(AtomContainer container, AtomRef a, AtomRef b) {
  return container ? EditorOf(container).SwapContents(a, b) : Error::kInvalidAtom;
}

// Pairs each public call with its implementation here. The four finders share two templates: the
// Local ones search just the given parent, the others go on through its search links.
constexpr Row kRows[] = {
    Serve<hvml::AtomContainerCreate, AtomContainerCreate>,
    Serve<hvml::AtomContainerDispose, AtomContainerDispose>,
    Serve<hvml::LockAtomContainer, LockAtomContainer>,
    Serve<hvml::UnlockAtomContainer, UnlockAtomContainer>,
    Serve<hvml::GetAtomContainerUserWord, GetAtomContainerUserWord>,
    Serve<hvml::SetAtomContainerUserWord, SetAtomContainerUserWord>,

    Serve<FindChildAtomByIndex, FindByIndex<&AtomTree::FindFollowingLinks>>,
    Serve<FindChildAtomByID, FindById<&AtomTree::FindFollowingLinks>>,
    Serve<FindChildAtomByIndexLocal, FindByIndex<&AtomTree::Find>>,
    Serve<FindChildAtomByIDLocal, FindById<&AtomTree::Find>>,
    Serve<hvml::SetAtomSearchLink, SetAtomSearchLink>,
    Serve<hvml::CountChildAtoms, CountChildAtoms>,
    Serve<hvml::NextChildAtomType, NextChildAtomType>,
    Serve<hvml::NextChildAtom, NextChildAtom>,
    Serve<hvml::GetAtomTypeAndID, GetAtomTypeAndID>,
    Serve<hvml::GetAtomSize, GetAtomSize>,

    Serve<hvml::GetAtomDataPointer, GetAtomDataPointer>,
    Serve<hvml::CopyAtomDataToHandle, CopyAtomDataToHandle>,
    Serve<hvml::CopyAtomDataToBuffer, CopyAtomDataToBuffer>,
    Serve<hvml::SetAtomData, SetAtomData>,

    Serve<hvml::InsertChildAtom, InsertChildAtom>,
    Serve<hvml::InsertChildAtoms, InsertChildAtoms>,
    Serve<hvml::RemoveAtom, RemoveAtom>,
    Serve<hvml::RemoveChildAtoms, RemoveChildAtoms>,
    Serve<hvml::SetAtomID, SetAtomID>,
    Serve<hvml::CopyAtomToNewContainer, CopyAtomToNewContainer>,
    Serve<hvml::CopyAtomContents, CopyAtomContents>,
    Serve<hvml::SwapAtomContents, SwapAtomContents>,
};

}  // namespace
}  // namespace atom_containers

// A constexpr variable has internal linkage by default; extern lets other source files refer to
// this one.
extern constexpr SelectorGroup kAtomContainerSelectors = atom_containers::kRows;

}  // namespace hvml

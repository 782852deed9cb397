// The input is a run of operations and then a stored container. No operation may leave the bytes, a failed one may
// change none of them, and a sound tree must stay sound.
#include <vector>

#include "media/atom_containers/atom_editor.h"
#include "support/byte_reader.h"

namespace hvml::atom_containers {
namespace {

using Block = std::vector<uint8_t>;

constexpr int32_t kRoom = 4096;

/// Always moves the bytes, so that the sanitizer sees any use of their old place.
Result<ByteSpan> Resize(void* owner, int32_t size) {
  Block& block = *static_cast<Block*>(owner);
  if (size > kRoom && static_cast<size_t>(size) > block.size()) return Error::kOutOfMemory;
  Block moved(size);
  std::copy_n(block.begin(), std::min(block.size(), moved.size()), moved.begin());
  block = std::move(moved);
  return ByteSpan(block);
}

/// Lists the atoms from `atom` down, and answers whether each parent is filled exactly by its children.
bool Survey(AtomTree tree, const Atom& atom, std::vector<AtomRef>& places) {
  places.push_back(atom.offset);
  bool sound = !Failed(tree.CheckChildren(atom));
  AtomRef end = atom.End();
  for (const Atom& child : tree.ChildrenOf(atom)) {
    sound &= Survey(tree, child, places);
    end = child.End();
  }
  return sound && end == atom.End();
}

bool SurveyAll(AtomTree tree, std::vector<AtomRef>& places) {
  const Result<Atom> root = tree.At(kRootAtom);
  return root && Survey(tree, *root, places);
}

void Search(AtomTree tree, AtomRef a, AtomRef b, FourCc type) {
  tree.FindFollowingLinks(a, {.type = type, .index = b % 3, .id = 1});
  tree.NextType(a, type);
  tree.Count(a, type);
  static_cast<void>(tree.NextChild(a, b));
}

void Operate(ByteReader& program, Block& block) {
  AtomEditor editor({block, false, Resize, &block});
  const AtomTree tree = editor.Tree();
  std::vector<AtomRef> places;
  const bool wasSound = SurveyAll(tree, places);
  const auto readPlace = [&] {
    const size_t choice = program.U8();
    return choice < places.size() ? places[choice] : program.I16();
  };
  const AtomRef a = readPlace();
  const AtomRef b = readPlace();
  const FourCc type = program.U8() % 3;
  Search(tree, a, b, type);
  const Result<ByteView> leaf = tree.Data(b);
  const ByteView data = leaf ? *leaf : AsBytes("data");

  const Block before = block;
  Error error = Error::kNone;
  switch (program.U8() % 9) {
    case 0: error = editor.Insert(a, type, program.U8() % 4, program.U8() % 4, {data}).error(); break;
    case 1: error = editor.Remove(a); break;
    case 2: error = editor.RemoveChildren(a); break;
    case 3: error = editor.SetData(a, data); break;
    case 4: error = editor.SwapContents(a, b); break;
    case 5: error = editor.SetId(a, b); break;
    case 6: error = editor.SetSearchLink(a, b); break;
    case 7: editor.InsertChildrenOf(a, tree); break;  // May succeed in part.
    case 8:
      if (std::ranges::count(places, b)) error = editor.CopyContents(a, tree, b);
      break;
  }
  if (Failed(error) && block != before) __builtin_trap();
  if (wasSound && !SurveyAll(editor.Tree(), places)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input({data, size});
  ByteReader program = input.Slice(input.U8());
  Block block(input.Rest().begin(), input.Rest().end());
  while (!program.AtEnd()) Operate(program, block);
  return 0;
}

}  // namespace hvml::atom_containers

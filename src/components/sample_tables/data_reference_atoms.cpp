/*
 * Converts data references between their stored bytes and a list of StoredReference. Reading takes
 * the first 'dref' child, tells from its bytes which of two forms it has and passes it to the
 * reader for that form; writing produces only the form with a counted list of entries.
 */
#include "components/sample_tables/data_reference_atoms.h"

#include "hvml/data_handlers.h"
#include "hvml/samples.h"
#include "support/atoms.h"

namespace hvml::samples {
namespace {

constexpr FourCc kDataReferencesAtom = "dref"_cc;
constexpr size_t kVersionAndFlagsBytes = 4;
constexpr size_t kEntryHeaderBytes = kAtomHeaderBytes + kVersionAndFlagsBytes;

/// The old form has zeros where the first entry's size and type would be.
bool IsOldForm(ByteReader body) {
  // The final Ok() matters for a body that ends before those eight bytes. A list with a count of 0
  // and nothing after it is such a body, and it goes to ReadEntries.
  body.Skip(kVersionAndFlagsBytes + sizeof(uint32_t));
  return body.U64() == 0 && body.Ok();
}

/// The old form holds its attributes in the place of the count, and one alias record, which states its own length.
Result<Buffer<StoredReference>> ReadOldForm(ByteReader body) {
  body.Skip(kVersionAndFlagsBytes);
  const uint32_t attributes = body.U32() & kDataReferenceIsSelf;
  body.Skip(kEntryHeaderBytes);

  // Peeks at the length through a copy, because the length counts from the record's first byte,
  // where `body` must still stand when the alias is taken.
  ByteReader aliasHeader = body;
  aliasHeader.Skip(sizeof(FourCc));
  const ByteView alias = body.Bytes(aliasHeader.U16());
  if (!aliasHeader.Ok() || !body.Ok()) return Error::kInvalidMovieData;

  Buffer<StoredReference> references;
  if (!references.Push({kAliasDataReference, attributes, alias})) return Error::kOutOfMemory;
  return references;
}

Result<Buffer<StoredReference>> ReadEntries(ByteReader body) {
  body.Skip(kVersionAndFlagsBytes);
  const uint32_t count = body.U32();
  // Checked before the list is sized, so that a damaged count cannot ask for more entries than the
  // body has bytes for.
  if (count > kMaxDataReferences || !body.Holds(count, kEntryHeaderBytes)) return Error::kInvalidMovieData;

  Buffer<StoredReference> references;
  if (!references.Resize(count)) return Error::kOutOfMemory;
  for (StoredReference& reference : references) {
    const std::optional<Atom> atom = NextAtom(body);
    if (!atom || atom->body.size() < kVersionAndFlagsBytes) return Error::kInvalidMovieData;
    ByteReader entry(atom->body);
    reference = {.type = atom->type, .attributes = entry.U32(), .data = entry.Rest()};
  }
  return references;
}

}  // namespace

Result<Buffer<StoredReference>> ReadDataInformation(ByteView body) {
  ByteReader children(body);
  while (const std::optional<Atom> atom = NextAtom(children)) {
    if (atom->type == kDataReferencesAtom)
      return IsOldForm(atom->body) ? ReadOldForm(atom->body) : ReadEntries(atom->body);
  }
  return Error::kInvalidMovieData;
}

void WriteDataInformation(ByteWriter& out, std::span<const StoredReference> references) {
  const AtomScope information(out, kDataInformationAtom);
  const AtomScope list(out, kDataReferencesAtom);
  out.Zeros(kVersionAndFlagsBytes);
  out.U32(static_cast<uint32_t>(references.size()));
  for (const StoredReference& reference : references) {
    const AtomScope entry(out, reference.type);
    // The transient bit is meant for memory only and is cleared on the way out.
    out.U32(reference.attributes & ~kDataReferenceTransient);
    if (!(reference.attributes & kDataReferenceIsSelf)) out.Bytes(reference.data);
  }
}

}  // namespace hvml::samples

/*
 * Keeps a media's table of data references: adds, replaces, compares and copies them, and brings
 * aliases up to date. The table owns the data handle and the handler instance of each entry, so
 * callers get copies and hand in data that is copied or taken over. A replacement goes through
 * ReplaceReference, which closes the entry, swaps its data and opens it again as it was. Some
 * calls go out through handler.target instead of straight to the functions here. ExtentOf fills
 * the sample table's extents on demand.
 */
#include "components/standard_handler/data_references.h"

#include "components/sample_tables/data_reference_atoms.h"
#include "core/memory/memory.h"
#include "hvml/aliases.h"
#include "hvml/data_handlers.h"
#include "hvml/files.h"
#include "hvml/movie_files.h"
#include "support/byte_reader.h"

namespace hvml {

// The handler is closed first, while the reference it was given still exists.
DataReferenceTable::~DataReferenceTable() {
  for (const DataReference& entry : entries) {
    if (entry.HasHandler()) CloseInstance(entry.handler);
    ReleaseHandle(entry.data);
  }
}

Error DataReferenceTable::Add(FourCc type, uint32_t attributes, ByteView data) {
  if (entries.size() >= samples::kMaxDataReferences) return Error::kBadDataReferenceIndex;
  // Room for the entry is reserved before the copy is allocated, so that the Push below has its
  // place and the new handle does not end up without an owner.
  if (!entries.Reserve(entries.size() + 1)) return Error::kOutOfMemory;
  const Handle copy = AllocateHandle(static_cast<int32_t>(data.size()));
  if (!copy) return Error::kOutOfMemory;
  std::ranges::copy(data, copy.Data());
  return entries.Push({.type = type, .attributes = attributes, .data = copy}) ? Error::kNone : Error::kOutOfMemory;
}

namespace standard_handler {
namespace {

/// A handler of the right type is kept, and opened again on the new data for whatever it was open for.
Error ReplaceReference(Handler& handler, int16_t index, OwnedHandle data, FourCc type, uint32_t attributes) {
  DataReference& entry = EntryAt(handler, index);
  // A handler serves one type of reference. Clearing the entry also clears its open marks, so
  // nothing is opened again below, but the data stays in it to be released there.
  if (entry.HasHandler() && entry.type != type) {
    CloseInstance(entry.handler);
    entry = {.data = entry.data};
  }
  // Copied before the closes, which clear the open marks that ReopenReference needs.
  const DataReference before = entry;
  CloseReference(entry, Access::kReading);
  CloseReference(entry, Access::kWriting);
  ReleaseHandle(entry.data);
  // The given mark is not carried over, so a kept handler is given the new data when the reference
  // is next opened.
  entry = {.type = type, .attributes = attributes, .data = data.Take(), .handler = before.handler};

  TRY(media_handler::RecordDataHandler(handler.target, index, before.handler));
  return ReopenReference(handler, index, before);
}

bool IsSameReference(Handler& handler, int16_t index, Handle reference, FourCc type) {
  const DataReference& entry = EntryAt(handler, index);
  if (entry.type != type) return false;
  // Equal bytes settle it without a handler. Different bytes do not: two aliases can differ and
  // still lead to one file, so the data handler is asked. If it cannot say, the references count
  // as different.
  if (std::ranges::equal(BytesOf(entry.data), BytesOf(reference))) return true;
  Flag equal = false;
  return !Failed(CompareDataReference(handler, index, reference, type, &equal)) && equal;
}

Result<int16_t> FindOrAddReference(Handler& handler, Handle reference, FourCc type) {
  if (!handler.references) return Error::kNoDataReferenceTable;
  if (!reference) return Error::kInvalidDataReference;
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    if (IsSameReference(handler, index, reference, type)) return static_cast<int16_t>(index);
  }
  // Add allocates memory while it holds a view of these bytes, and an unlocked block could move
  // then.
  const HandleLock lock(reference);
  TRY(handler.references.Get()->Add(type, 0, BytesOf(reference)));
  // The new entry is the last and indexes start at 1, so the count is its index: added to three
  // references, it is 4.
  return ReferenceCount(handler);
}

Error ResolveFile(Handle alias, Handle base, FileSpec& file) {
  Flag changed = false;
  return ResolveAliasRelative(alias, base, kResolveMovieFile, &file, &changed, nullptr, 0);
}

/// Makes an alias a reference to the movie's own file, or one that is relative to that file.
Error UpdateAlias(Handler& handler, int16_t index, Handle movieFile) {
  DataReference& entry = EntryAt(handler, index);
  const uint32_t attributes = entry.attributes & ~(kDataReferenceIsSelf | kDataReferenceUnresolved);
  // With no movie file there is nothing to compare with, so the data stays and the two marks are
  // cleared.
  if (!movieFile) return SetDataReferenceAttributes(handler, index, attributes);

  Flag isMovieFile = false;
  // A handler that cannot compare leaves the reference wholly as it was, attributes included.
  if (Failed(data_handler::CompareReference(entry.handler, movieFile, &isMovieFile))) return Error::kNone;
  FileSpec from;
  TRY(ResolveFile(movieFile, nullptr, from));

  OwnedHandle alias;
  if (isMovieFile) {
    TRY(MakeMinimalFileAlias(&from, alias.Out()));
    return ReplaceReference(handler, index, std::move(alias), kAliasDataReference, attributes | kDataReferenceIsSelf);
  }
  // Works on a copy, which the refresh below may change and ReplaceReference then takes over,
  // while the entry keeps its own data until the swap.
  TRY(media_handler::GetDataReference(handler.target, index, alias.Out(), nullptr, nullptr));
  FileSpec file;
  // An alias whose file cannot be found keeps its data, so it may still be resolved later.
  if (Failed(ResolveFile(alias.Get(), movieFile, file))) return SetDataReferenceAttributes(handler, index, attributes);
  Flag changed = false;
  TRY(RefreshFileAlias(&from, &file, alias.Get(), &changed));
  return ReplaceReference(handler, index, std::move(alias), kAliasDataReference, attributes);
}

/// A handle reference that names no handle lets its data handler make one. Once it has, the entry names that handle,
/// so that a copy of the reference reaches the same data rather than an empty handle of its own.
Error NameMadeHandle(DataReference& entry) {
  if (entry.type != kHandleDataReference || !entry.given || !entry.data) return Error::kNone;
  ByteReader stored(BytesOf(entry.data));
  // A first word that is not zero already names a handle, and data too short to hold a word is
  // left alone.
  if (stored.Little<Word>() != 0 || !stored.Ok()) return Error::kNone;

  OwnedHandle made;
  if (Failed(data_handler::GetReference(entry.handler, made.Out())) || !made) return Error::kNone;
  const ByteView named = BytesOf(made.Get());
  if (named.size() < sizeof(Word)) return Error::kNone;
  // Overwrites the first word in place; whatever follows it in the stored reference is kept.
  std::ranges::copy(named.first(sizeof(Word)), entry.data.Data());
  return Error::kNone;
}

}  // namespace

Result<DataReference*> FindEntry(const Handler& handler, int16_t index) {
  if (!handler.references) return Error::kNoDataReferenceTable;
  if (!HasReference(handler, index)) return Error::kBadDataReferenceIndex;
  return &EntryAt(handler, index);
}

Error CountDataReferences(const Handler& handler, int16_t* count) {
  Deliver(count, ReferenceCount(handler));
  return handler.references ? Error::kNone : Error::kNoDataReferenceTable;
}

Error GetDataReference(const Handler& handler, int16_t index, Handle* reference, FourCc* type, uint32_t* attributes) {
  // Cleared first, so that the caller holds no stale handle if the index is bad.
  Deliver(reference, nullptr);
  DataReference* entry = TRY(FindEntry(handler, index));
  if (reference) TRY(NameMadeHandle(*entry));
  Deliver(type, entry->type);
  Deliver(attributes, entry->attributes);
  Deliver(reference, entry->data);
  // Until this call the caller's variable holds the entry's own handle; it is replaced by a
  // duplicate that belongs to the caller.
  return reference ? DuplicateHandleInPlace(reference) : Error::kNone;
}

Error SetDataReference(Handler& handler, int16_t index, Handle reference, FourCc type) {
  TRY(FindEntry(handler, index));
  if (!reference) return Error::kInvalidDataReference;
  OwnedHandle copy(memory::CopyHandle(reference));
  if (!copy) return Error::kOutOfMemory;
  // From here on the new reference is in the table with its attributes at 0, even if an error is
  // returned below.
  TRY(ReplaceReference(handler, index, std::move(copy), type, 0));

  if (DataHandlerOf(handler, index) == ComponentId::kNone) return Error::kNoDataHandler;
  DataReference& entry = EntryAt(handler, index);
  // A handler just chosen already has the reference; one that was kept and not opened again still
  // needs it.
  return entry.given ? Error::kNone : GiveReference(entry);
}

Error SetDataReferenceAttributes(Handler& handler, int16_t index, uint32_t attributes) {
  TRY(FindEntry(handler, index))->attributes = attributes;
  return Error::kNone;
}

// While newMedia is set, reference 1 is overwritten instead of a new one being added. The flag is
// cleared after that has succeeded, so a failed attempt can be repeated.
Error FindOrSetDataReference(Handler& handler, int16_t* index, Handle reference, FourCc type) {
  if (!handler.newMedia) return DeliverResult(index, FindOrAddReference(handler, reference, type));
  TRY(media_handler::SetDataReference(handler.target, 1, reference, type));
  handler.newMedia = false;
  Deliver(index, 1);
  return Error::kNone;
}

Error CompareDataReference(Handler& handler, int16_t index, Handle reference, FourCc type, Flag* equal) {
  Deliver(equal, false);
  const ComponentInstance dataHandler = DataHandlerOf(handler, index);
  if (dataHandler == ComponentId::kNone) return Error::kNoDataHandler;
  // DataHandlerOf takes index 0 as 1, but EntryAt would reach before the first entry, hence the
  // max. A different type is an answer of "not equal", not an error.
  if (!equal || EntryAt(handler, std::max<int16_t>(index, 1)).type != type) return Error::kNone;
  return data_handler::CompareReference(dataHandler, reference, equal);
}

Error LocateDataReference(Handler& handler, int16_t index, Handle alias, int16_t* found) {
  Deliver(found, true);
  TRY(ExtentOf(handler, index != 0 ? index : 1));
  Deliver(found, false);
  FileSpec file;
  Flag updated = false;
  TRY(LocateAliasTarget(nullptr, alias, &file, &updated));
  return Error::kUnimplemented;  // There is no way to tell whether the file holds the media's data.
}

Error UpdateAliasReferences(Handler& handler, Handle movieFile) {
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    // UpdateAlias needs the entry's handler to compare files, so a reference without one is passed
    // over.
    if (DataHandlerOf(handler, index) == ComponentId::kNone) continue;
    FourCc type = 0;
    TRY(media_handler::GetDataReference(handler.target, index, nullptr, &type, nullptr));
    if (type == kAliasDataReference) TRY(UpdateAlias(handler, index, movieFile));
  }
  return Error::kNone;
}

Result<samples::DataExtent> ExtentOf(Handler& handler, int16_t index) {
  SampleTable* table = TRY(handler.Table());
  if (index < 1) return Error::kBadDataReferenceIndex;
  if (std::cmp_less_equal(index, table->extents.size()) && table->extents[index - 1]) return *table->extents[index - 1];

  samples::DataExtent extent;
  // A failed scan is stored as an empty extent, so the chunks are not scanned again at the next
  // call.
  if (Failed(media_handler::ScanChunks(handler.target, index, &extent.start, &extent.end))) extent = {};
  TRY(SetExtent(*table, index, extent));
  return extent;
}

// The index must be at least 1. Gaps are filled with nullopt, which ExtentOf takes as not yet
// scanned: with one extent held and index 4, three are pushed, the last is set, and references 2
// and 3 stay open.
Error SetExtent(SampleTable& table, int16_t index, samples::DataExtent extent) {
  while (std::cmp_less(table.extents.size(), index)) {
    if (!table.extents.Push(std::nullopt)) return Error::kOutOfMemory;
  }
  table.extents[index - 1] = extent;
  return Error::kNone;
}

}  // namespace standard_handler
}  // namespace hvml

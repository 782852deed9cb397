/*
 * Keeps the descriptions of a sample table and hands out indices into them that count from 1.
 * Registering looks for an equal stored description, adds a copy if there is none, and stamps the
 * caller's handle with the table's serial and the index, so that registering the same handle again
 * can skip the search. Dropping the descriptions takes a new serial, so earlier stamps no longer
 * match. The calls that copy a description to or from a caller's handle go through the handler's
 * target, which ends in the table operations here unless a derived handler replaces them.
 */
#include "components/standard_handler/descriptions.h"

#include "core/memory/memory.h"

namespace hvml {
namespace {

// Outlives a restart of the library, as a host's stamped descriptions may.
uint32_t gLastTableSerial = 0;

/// A description stamped 0 was never stamped, so the count passes over 0 when it wraps.
uint32_t NextTableSerial() {
  if (++gLastTableSerial == 0) ++gLastTableSerial;
  return gLastTableSerial;
}

}  // namespace

SampleTable::SampleTable() : serial(NextTableSerial()) {}
SampleTable::~SampleTable() { DropDescriptions(); }

void SampleTable::DropDescriptions() {
  for (const Handle description : descriptions) ReleaseHandle(description);
  descriptions.Clear();
  // The extents depend on which data reference each description names, so they go with the
  // descriptions.
  extents.Clear();
  // Callers' handles still carry the old serial, and their indices may soon be in range again for
  // other descriptions. The new serial makes HasValidStamp refuse them.
  serial = NextTableSerial();
}

namespace standard_handler {
namespace {

/// Checks a caller's description, gives it its size if it states none, and wipes its stamp.
Error Normalize(Handle description) {
  // This test comes first because HeaderOf reads the handle's bytes without checking that they are
  // there.
  if (!HasHeader(description)) return Error::kInvalidDescription;
  SampleDescriptionHeader& header = HeaderOf(description);
  const int32_t room = HandleLogicalSize(description);
  if (header.size == 0) header.size = room;
  // The size is signed and sizeof is not, so a plain comparison would turn a negative size into a
  // huge one and let it through. A size below the handle's own is accepted, and the bytes beyond
  // it take no part in comparisons.
  if (std::cmp_less(header.size, sizeof header) || header.size > room) return Error::kInvalidDescription;
  header.ownerStamp = 0;
  header.indexStamp = 0;
  return Error::kNone;
}

ByteView BodyOf(Handle description) {
  // Needs a description that Normalize has accepted, since subspan requires the stated size to
  // cover the header.
  return ByteView(description.Data(), HeaderOf(description).size).subspan(sizeof(SampleDescriptionHeader));
}

// The stamps lie in the header and are left out, so a stored copy can equal a stamped description.
// Data references 0 and 1 count as the same.
bool AreEqual(Handle a, Handle b) {
  return HeaderOf(a).format == HeaderOf(b).format && DataReferenceOf(a) == DataReferenceOf(b) &&
         std::ranges::equal(BodyOf(a), BodyOf(b));
}

/// A description that has since been pointed at other data must be registered again, or its samples would be lost.
bool HasValidStamp(const SampleTable& table, Handle description) {
  const SampleDescriptionHeader& header = HeaderOf(description);
  // The index is checked before it is used to reach into the table. An index stamp of 0 fails that
  // check.
  return header.ownerStamp == table.serial && table.HasDescription(header.indexStamp) &&
         DataReferenceOf(table.descriptions[header.indexStamp - 1]) == DataReferenceOf(description);
}

Result<int32_t> Register(SampleTable& table, Handle description) {
  // HasHeader has to come first, as the stamp is part of the header.
  if (HasHeader(description) && HasValidStamp(table, description)) return HeaderOf(description).indexStamp;
  TRY(Normalize(description));

  Buffer<Handle>& known = table.descriptions;
  const Handle* equal = std::ranges::find_if(known, [&](Handle other) { return AreEqual(description, other); });
  // Without a match the search ends at the end of the list, so this is already the index that the
  // copy will get: with three stored descriptions it is 4. It is worked out before Push, which may
  // move the elements.
  const auto index = static_cast<int32_t>(equal - known.begin() + 1);
  if (equal == known.end()) {
    OwnedHandle copy(memory::CopyHandle(description));
    if (!copy || !known.Push(copy.Get())) return Error::kOutOfMemory;
    // Until here a failed Push frees the copy. From now on the table owns it.
    static_cast<void>(copy.Take());
  }
  HeaderOf(description).ownerStamp = table.serial;
  // The stamp has 16 bits. Index 70000 is stamped as 0, which HasValidStamp refuses, so such a
  // description is found by comparison at each registration.
  HeaderOf(description).indexStamp = static_cast<uint16_t>(index <= UINT16_MAX ? index : 0);
  return index;
}

Result<Handle> TargetDescription(const Handler& handler, int32_t index) {
  Handle description = nullptr;
  TRY(media_handler::GetDescriptionHandle(handler.target, index, &description));
  return description;
}

}  // namespace

Result<int16_t> DataReferenceOfDescription(const Handler& handler, int32_t index) {
  return DataReferenceOf(TRY(TargetDescription(handler, index)));
}

Error DescriptionCountInTable(const Handler& handler, int32_t* count) {
  Deliver(count, static_cast<int32_t>(TRY(handler.Table())->descriptions.size()));
  return Error::kNone;
}

Error GetDescriptionHandle(const Handler& handler, int32_t index, Handle* description) {
  const SampleTable* table = TRY(handler.Table());
  if (!table->HasDescription(index)) return Error::kBadDescriptionIndex;
  // This is the stored handle and not a copy, so the table goes on owning it.
  Deliver(description, table->descriptions[index - 1]);
  return Error::kNone;
}

Error FindOrAddDescription(Handler& handler, Handle description, int32_t* index, int16_t* dataReferenceIndex) {
  SampleTable* table = TRY(handler.Table());
  TRY(DeliverResult(index, Register(*table, description)));
  // Register has succeeded by now, so the description is known to have a header to read.
  Deliver(dataReferenceIndex, DataReferenceOf(description));
  return Error::kNone;
}

Error ReplaceDescription(Handler& handler, int32_t index, Handle description) {
  SampleTable* table = TRY(handler.Table());
  if (!table->HasDescription(index)) return Error::kBadDescriptionIndex;
  // Done before the exchange, so a refused description leaves the table as it was.
  TRY(Normalize(description));
  const Handle old = std::exchange(table->descriptions[index - 1], description);
  // A caller may hand back the very handle that is stored, and that one must not be freed.
  if (old != description) ReleaseHandle(old);
  table->extents.Clear();  // The samples may now lie in other data.
  return Error::kNone;
}

Error GetSampleDescription(const Handler& handler, int32_t index, Handle description) {
  const ByteView stored = BytesOf(TRY(TargetDescription(handler, index)));
  // A null handle merely tests whether the index exists.
  return description ? SetHandleBytes(stored.data(), description, static_cast<int32_t>(stored.size())) : Error::kNone;
}

Error SetSampleDescription(const Handler& handler, int32_t index, Handle description) {
  if (!description) return Error::kInvalidDescription;
  // Points the parameter at a copy, so from here on the caller's own handle is left alone.
  TRY(DuplicateHandleInPlace(&description));
  const Error error = media_handler::ReplaceDescription(handler.target, index, description);
  // The table takes the copy over only when the replacement succeeds.
  if (Failed(error)) ReleaseHandle(description);
  return error;
}

}  // namespace standard_handler
}  // namespace hvml

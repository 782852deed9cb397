/*
 * Reads and writes the children of a media information atom that the standard handler keeps: the
 * data handler's header, the data references, the sample table and the properties. For reading,
 * each child type gets a dispatch entry whose routine is called back with the handler, next to
 * entries that a derived handler adds. The sample table calls and the adoption of the references
 * go through the target. Descriptions are held in host order in the table, and the chain converts
 * what follows their header on the way in and out.
 */
#include "components/standard_handler/media_information.h"

#include "components/common/media_information_atom.h"
#include "components/sample_tables/data_reference_atoms.h"
#include "components/sample_tables/table_atoms.h"
#include "components/standard_handler/data_references.h"
#include "components/standard_handler/descriptions.h"
#include "core/memory/memory.h"
#include "hvml/atom_streams.h"
#include "hvml/movie_files.h"

namespace hvml::standard_handler {
namespace {

constexpr FourCc kHandlerAtom = "hdlr"_cc;
constexpr FourCc kPropertiesAtom = "code"_cc;

/// Steps over the atom at the read position and answers its body, which stays in the stream's buffer.
Result<ByteView> TakeAtomBody(AtomReadStream* stream) {
  int32_t end = 0;
  TRY(EnterAtom.KeepingError(stream, &end));
  // EnterAtom has left the position at the start of the body. Moving it to the end at once means
  // that callers need not skip the atom themselves.
  const int32_t start = stream->position;
  stream->position = end;
  return ByteView(stream->buffer.Data() + start, end - start);
}

/// The same for a container whose children are read from its body: they end at a child that reaches past it, and the
/// read position is left at that child's header, where the enclosing container goes on.
Result<ByteView> TakeContainerBody(AtomReadStream* stream) {
  const ByteView body = TRY(TakeAtomBody(stream));
  const size_t children = EndOfChildren(body);
  // The position stood at the end of the body. If the children of a 100-byte body end at 80, it
  // goes back by 20 and the first 80 bytes are answered.
  stream->position -= static_cast<int32_t>(body.size() - children);
  return body.first(children);
}

/// A chain that does not convert descriptions has nothing in them that needs it.
Error UnlessUnserved(Error conversion) { return conversion == Error::kBadSelector ? Error::kNone : conversion; }

Error LoadDescription(const Handler& handler, SampleTable& table, ByteView stored) {
  OwnedHandle description(memory::MakeHandleFromBytes(stored.data(), static_cast<int32_t>(stored.size())));
  if (!description) return Error::kOutOfMemory;
  // The header is swapped before the chain is called, so that derived handlers find it in host
  // order. StoreDescription keeps to this by swapping it last.
  samples::SwapDescriptionHeader(HeaderOf(description.Get()));
  TRY(UnlessUnserved(media_handler::DescriptionToHostOrder(handler.target, description.Get())));
  if (!table.descriptions.Push(description.Get())) return Error::kOutOfMemory;
  // A failed conversion or Push frees the handle on return. Once the table holds it, it has to be
  // let go here.
  static_cast<void>(description.Take());
  return Error::kNone;
}

Error StoreDescription(const Handler& handler, Handle description, ByteWriter& out) {
  // The conversion works in place, and the table's description must stay in host order, so a copy
  // is converted.
  const OwnedHandle copy(memory::CopyHandle(description));
  if (!copy) return Error::kOutOfMemory;
  TRY(UnlessUnserved(media_handler::DescriptionToFileOrder(handler.target, copy.Get())));
  // Read before the header is swapped, because afterwards the field is in file order.
  const int32_t size = HeaderOf(copy.Get()).size;
  // The chain may have changed the copy, so the size is checked again. A size beyond the handle
  // would make the view below run past its bytes.
  if (std::cmp_greater(size, BytesOf(copy.Get()).size())) return Error::kInvalidDescription;
  samples::SwapDescriptionHeader(HeaderOf(copy.Get()));
  out.Bytes(BytesOf(copy.Get()).first(size));
  return Error::kNone;
}

Error ReadDataHandler(Handler& handler, AtomReadStream* stream) {
  // ReadHandlerAtom gets the address of the handle and may put another one there. The handle is
  // therefore taken from its owner and put back afterwards, on failure as well, so that it is
  // still freed.
  Handle name = handler.dataHandlerName.Take();
  const Error error = ReadHandlerAtom.KeepingError(stream, &handler.dataHandlerHeader, &name);
  handler.dataHandlerName.Reset(name);
  return Failed(error) ? error : SkipAtom.KeepingError(stream);
}

Error ReadDataReferences(Handler& handler, AtomReadStream* stream) {
  OwnedHandle movieFile;
  FourCc movieFileType = 0;
  // A failure is ignored. The handle then stays empty, and references marked as the movie's own
  // file are kept as they are stored.
  if (handler.movie) GetMovieDefaultDataRef.KeepingError(handler.movie, movieFile.Out(), &movieFileType);

  const ByteView body = TRY(TakeAtomBody(stream));
  // The body is a view into the stream's handle, and the allocations below could move the block,
  // so it is locked for as long as the view is used.
  const HandleLock lock(stream->buffer);
  OwnedObject<DataReferenceTable> table(NewObject<DataReferenceTable>());
  if (!table) return Error::kOutOfMemory;
  const Buffer<samples::StoredReference> references = TRY(samples::ReadDataInformation(body));
  for (const samples::StoredReference& stored : references) {
    // A reference marked as the movie's own file takes the type and data of the movie's default
    // reference in place of the stored ones. Its stored attributes are kept.
    const bool namesMovieFile = movieFile && stored.attributes & kDataReferenceIsSelf;
    TRY(namesMovieFile ? table.Get()->Add(movieFileType, stored.attributes, BytesOf(movieFile.Get()))
                       : table.Get()->Add(stored.type, stored.attributes, stored.data));
  }
  // The entries now come from the file, so the next reference to be set must not take the place of
  // one.
  handler.newMedia = false;
  // The new table is complete before it is adopted, so a read that fails above leaves the former
  // one in use.
  return media_handler::AdoptDataReferenceTable(handler.target, table.Take());
}

Error WriteDataReferences(const Handler& handler, AtomWriteStream* stream) {
  if (!handler.references) return Error::kNoDataReferenceTable;
  Buffer<samples::StoredReference> stored;
  for (const DataReference& entry : handler.references.Get()->entries) {
    if (!stored.Push({entry.type, entry.attributes, BytesOf(entry.data)})) return Error::kOutOfMemory;
  }
  ByteWriter atom;
  samples::WriteDataInformation(atom, stored);
  return WriteAtomBytes(stream, atom);
}

Error ReadSamples(Handler& handler, AtomReadStream* stream) {
  TRY(media_handler::ReadSampleTableAtoms(handler.target, stream, 0));
  // What the cache holds belongs to the chunks of the former sample table, so a new cache is made
  // once the new table has been read.
  TRY(media_handler::DisposeChunkCache(handler.target));
  return media_handler::CreateChunkCache(handler.target);
}

Error ReadProperties(Handler& handler, AtomReadStream* stream) {
  return ReadAtomBodyToHandle.KeepingError(stream, handler.properties.Out());
}

template <Error (*kRead)(Handler&, AtomReadStream*)>
AtomDispatchEntry Child(FourCc type, Handler& handler) {
  // The dispatcher calls a plain function with a pointer of the caller's choice. The lambda
  // captures nothing, so it converts to such a function, and the handler travels as that pointer.
  const auto read = [](AtomReadStream* stream, void* refCon) { return kRead(*static_cast<Handler*>(refCon), stream); };
  return {type, kAtomAtMostOnce, read, &handler};
}

}  // namespace

Error ReadMediaInformation(Handler& handler, AtomReadStream* stream, Media media) {
  return MediaInformationWithExtras(handler, stream, media, 0, nullptr);
}

Error MediaInformationWithExtras(Handler& handler, AtomReadStream* stream, Media /*media*/, int32_t extraCount,
                                 const AtomDispatchEntry* extras) {
  // A negative count would become a huge size_t in the Append below.
  if (extraCount < 0) return Error::kBadParameter;
  const AtomDispatchEntry own[] = {
      Child<ReadDataHandler>(kHandlerAtom, handler),
      Child<ReadDataReferences>(samples::kDataInformationAtom, handler),
      Child<ReadSamples>(samples::kSampleTableAtom, handler),
      Child<ReadProperties>(kPropertiesAtom, handler),
  };
  Buffer<AtomDispatchEntry> children;
  if (!children.Append(own) || !children.Append({extras, static_cast<size_t>(extraCount)})) return Error::kOutOfMemory;
  return DispatchChildAtoms.KeepingError(stream, static_cast<int32_t>(children.size()), children.data());
}

Error WriteMediaInformation(Handler& handler, AtomWriteStream* stream) {
  // The children are written in a fixed order, and the first failure ends the writing.
  TRY(WriteHandlerAtom.KeepingError(stream, &handler.dataHandlerHeader, handler.dataHandlerName.Get()));
  TRY(WriteDataReferences(handler, stream));
  // The table may be null here. WriteSampleTableAtoms refuses that with kNoSampleTable.
  TRY(media_handler::WriteSampleTableAtoms(handler.target, stream, handler.table.Get()));
  return handler.properties ? WriteAtomFromHandle.KeepingError(stream, handler.properties.Get(), kPropertiesAtom)
                            : Error::kNone;
}

Error ReadSampleTableAtoms(Handler& handler, AtomReadStream* stream, Word /*unused*/) {
  SampleTable& table = *TRY(handler.Table());
  const ByteView body = TRY(TakeContainerBody(stream));
  // The parsed descriptions are views into this buffer, so the lock has to last until the loop
  // below has copied them.
  const HandleLock lock(stream->buffer);
  const bool old = stream->formatMarker == kOldMovieFormat;
  // The whole atom is parsed before the table is touched, so one that cannot be parsed leaves the
  // table as it was.
  samples::StoredTable stored =
      TRY(samples::ReadSampleTable(body, old ? samples::TableFormat::kOld : samples::TableFormat::kCurrent));

  table.layout = std::move(stored.layout);
  // Besides freeing the old descriptions, this clears the extents and changes the serial, so
  // stamps from before the read no longer match.
  table.DropDescriptions();
  for (const ByteView description : stored.descriptions) TRY(LoadDescription(handler, table, description));
  return Error::kNone;
}

Error WriteSampleTableAtoms(Handler& handler, AtomWriteStream* stream, SampleTable* table) {
  // The table comes from the caller and need not be the handler's own.
  if (!table) return Error::kNoSampleTable;
  ByteWriter descriptions;
  // The descriptions go to a writer of their own, because WriteSampleTable takes their bytes in
  // one piece, together with their count.
  for (const Handle description : table->descriptions) TRY(StoreDescription(handler, description, descriptions));
  if (!descriptions.Ok()) return Error::kOutOfMemory;

  ByteWriter atom;
  samples::WriteSampleTable(atom, table->layout, table->descriptions.size(), descriptions.Written());
  return WriteAtomBytes(stream, atom);
}

}  // namespace hvml::standard_handler

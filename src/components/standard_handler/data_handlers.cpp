/*
 * Finds a data handler for each data reference when it is needed, gives it the reference, and
 * opens or closes it for reading and writing. For one reference the order is fixed: choose, give,
 * open. The entry remembers how far this has got, in its handler, its given mark and one open mark
 * per access, so a step already done is skipped. DataHandlerOf starts this on demand, while
 * SetActive and BeginEditing ask for the opening directly.
 */
#include "components/common/ask_target.h"
#include "components/standard_handler/data_references.h"
#include "components/standard_handler/descriptions.h"
#include "hvml/movie_files.h"
#include "support/byte_reader.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

ComponentInstance OpenBestHandler(const DataReference& entry, uint32_t capabilities) {
  const Component best = FindBestDataHandler.KeepingError(entry.data, entry.type, capabilities);
  return best != ComponentId::kNone ? OpenInstanceOrZero(best) : ComponentId::kNone;
}

/// Notes the handler for the 'hdlr' atom of the media information.
void DescribeHandler(Handler& handler, ComponentInstance dataHandler) {
  ComponentKey key;
  if (Failed(DescribeComponent(dataHandler, &key, handler.dataHandlerName.Get(), nullptr, nullptr))) return;
  handler.dataHandlerHeader = {0, key.type, key.subtype, key.manufacturer, key.flags, key.flagsMask};
}

// A handler that can also write is preferred, and one that can just read is the second choice, so
// a reference to read-only data still gets a handler.
Error ChooseHandler(Handler& handler, int16_t index) {
  DataReference& entry = EntryAt(handler, index);
  ComponentInstance chosen = OpenBestHandler(entry, kDataCanRead | kDataCanWrite);
  if (chosen == ComponentId::kNone) chosen = OpenBestHandler(entry, kDataCanRead);
  if (chosen == ComponentId::kNone) return Error::kNoDataHandler;

  // The entry's handler is not assigned here but through this call, so it has to come before
  // GiveReference, which uses entry.handler.
  media_handler::RecordDataHandler(handler.target, index, chosen);
  // A second reference of the type already described leaves the header and name as they are.
  if (handler.dataHandlerHeader.subtype != entry.type) DescribeHandler(handler, chosen);
  return GiveReference(entry);
}

// The product is taken in 64 bits: 5,000,000 bytes at a time scale of 600 make 3,000,000,000, too
// much for int32_t, yet over a duration of 6,000 the answer is 500,000. An empty media gives 0,
// which also avoids dividing by zero.
int32_t BytesPerSecond(const Handler& handler) {
  int32_t size = 0;
  if (handler.duration <= 0) return 0;
  if (Failed(media_handler::DataSizeOfRange(handler.target, 0, handler.duration, &size))) return 0;
  return Saturate<int32_t>(int64_t{size} * handler.timeScale / handler.duration);
}

// The entry must have its handler by now. If the extent cannot be had, no hints are sent and the
// caller goes on.
void SendPlaybackHints(Handler& handler, int16_t index) {
  if (const Result<samples::DataExtent> extent = ExtentOf(handler, index)) {
    const ComponentInstance dataHandler = EntryAt(handler, index).handler;
    data_handler::SetPlaybackHints(dataHandler, 0, extent->start, extent->end, BytesPerSecond(handler));
  }
}

void KeepFirstError(Error& first, Error error) {
  if (!Failed(first)) first = error;
}

// A close that fails does not keep the later references open; the first error is what the caller
// sees. References that are not open pass through CloseReference without effect.
Error CloseAll(Handler& handler, Access access) {
  Error first = Error::kNone;
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    KeepFirstError(first, CloseReference(EntryAt(handler, index), access));
  }
  return first;
}

}  // namespace

ComponentInstance DataHandlerOf(Handler& handler, int16_t index) {
  if (index == 0) index = 1;
  if (!HasReference(handler, index)) return ComponentId::kNone;
  if (!EntryAt(handler, index).HasHandler()) {
    // A handler that cannot reach its data is kept all the same; the fault shows when the data is wanted.
    handler.active ? OpenReference(handler, index, Access::kReading) : ChooseHandler(handler, index);
  }
  // Read again from the entry, since the call above stores the handler there. It is still kNone if
  // no handler could be chosen.
  return EntryAt(handler, index).handler;
}

// Goes from the chunk to its sample description, from that to the data reference, and from that to
// the handler.
Result<ComponentInstance> DataHandlerOfChunk(Handler& handler, int32_t chunk) {
  const int32_t descriptionIndex = TRY(ask::Chunk(handler, chunk)).descriptionIndex;
  const int16_t index = TRY(DataReferenceOfDescription(handler, descriptionIndex));
  const ComponentInstance dataHandler = DataHandlerOf(handler, index);
  if (dataHandler == ComponentId::kNone) return Error::kBadParameter;
  // DataHandlerOf does not open anything while the media is inactive, or when the entry already
  // has a handler, so the opening is asked for here.
  TRY(OpenReference(handler, index, Access::kReading));
  return dataHandler;
}

Error CheckSizeAgainstData(ComponentInstance dataHandler, int64_t size) {
  int32_t dataSize = 0;
  // A handler that cannot tell leaves it to the read.
  if (Failed(data_handler::GetDataSize(dataHandler, &dataSize))) return Error::kNone;
  // Exactly all of the data is allowed: with 500 bytes of data a size of 500 passes and 501 is
  // kEndOfFile.
  return size > dataSize ? Error::kEndOfFile : Error::kNone;
}

Error CheckPlaceInData(ComponentInstance dataHandler, int32_t offset) {
  int32_t dataSize = 0;
  if (Failed(data_handler::GetDataSize(dataHandler, &dataSize))) return Error::kNone;
  return offset > dataSize ? Error::kEndOfFile : Error::kNone;
}

Error OpenReference(Handler& handler, int16_t index, Access access) {
  DataReference& entry = *TRY(FindEntry(handler, index));
  if (!entry.HasHandler()) TRY(ChooseHandler(handler, index));
  // ChooseHandler has already given the reference to a handler it chose. This serves a handler
  // kept or put in by other means, and one that refused the reference earlier.
  if (!entry.given) TRY(GiveReference(entry));
  if (entry.OpenFor(access)) return Error::kNone;

  if (access == Access::kReading) {
    // The hints go out before the data is opened, and for reading alone.
    SendPlaybackHints(handler, index);
    TRY(data_handler::OpenForReading(entry.handler));
  } else {
    TRY(data_handler::OpenForWriting(entry.handler));
  }
  // Marked after the open has succeeded, so a failed open is tried again the next time.
  entry.OpenFor(access) = true;
  return Error::kNone;
}

Error CloseReference(DataReference& entry, Access access) {
  // The mark is cleared before the close, so a close that fails is not repeated, and closing twice
  // does nothing.
  if (!std::exchange(entry.OpenFor(access), false)) return Error::kNone;
  return access == Access::kReading ? data_handler::CloseForReading(entry.handler)
                                    : data_handler::CloseForWriting(entry.handler);
}

// `before` must be a copy taken before the entry was reset, because the entry's own marks are gone
// by then.
Error ReopenReference(Handler& handler, int16_t index, const DataReference& before) {
  if (before.openForReading) TRY(OpenReference(handler, index, Access::kReading));
  if (before.openForWriting) TRY(OpenReference(handler, index, Access::kWriting));
  return Error::kNone;
}

Error GiveReference(DataReference& entry) {
  const Error error = data_handler::SetReference(entry.handler, entry.data);
  // Holds the outcome of the latest attempt; after a failure OpenReference gives the reference
  // again.
  entry.given = !Failed(error);
  return error;
}

Error GiveAllReferences(Handler& handler) {
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    if (DataHandlerOf(handler, index) != ComponentId::kNone) TRY(GiveReference(EntryAt(handler, index)));
  }
  return Error::kNone;
}

// Success does not mean that there is a handler: for a valid index with none to be had, kNone is
// delivered without an error.
Error GetDataHandler(Handler& handler, int16_t index, ComponentInstance* dataHandler) {
  Deliver(dataHandler, ComponentId::kNone);
  if (index != 0) TRY(FindEntry(handler, index));
  Deliver(dataHandler, DataHandlerOf(handler, index));
  return Error::kNone;
}

Error SetDataHandler(Handler& handler, int16_t index, ComponentInstance dataHandler) {
  DataReference& entry = *TRY(FindEntry(handler, index));
  if (dataHandler == ComponentId::kNone) return Error::kInvalidHandler;
  const ComponentInstance old = DataHandlerOf(handler, index);
  // Without this, setting the handler already in use would close it and then record the closed
  // instance.
  if (old == dataHandler) return Error::kNone;
  if (old != ComponentId::kNone) CloseInstance(old);
  CountMediaChange.KeepingError(handler.media);

  // Keeps what the reference is, but drops the old handler with its given and open marks, so that
  // the new handler is given the data and opened afresh.
  const DataReference before = std::exchange(entry, {entry.type, entry.attributes, entry.data});
  TRY(media_handler::RecordDataHandler(handler.target, index, dataHandler));
  return ReopenReference(handler, index, before);
}

// Stores the instance and nothing else: the previous handler is not closed and the marks stay, so
// those are the caller's to deal with.
Error RecordDataHandler(Handler& handler, int16_t index, ComponentInstance dataHandler) {
  TRY(FindEntry(handler, index))->handler = dataHandler;
  return Error::kNone;
}

Error DescribeDataHandler(Handler& handler, int16_t index, FourCc* subtype, PString* name, FourCc* manufacturer) {
  const ComponentInstance dataHandler = DataHandlerOf(handler, index);
  if (dataHandler == ComponentId::kNone) return Error::kBadDataReferenceIndex;
  ComponentKey key;
  TRY(DescribeComponent(dataHandler, &key, nullptr, nullptr, nullptr));
  Deliver(subtype, key.subtype);
  Deliver(manufacturer, key.manufacturer);
  if (name) name->Assign(ByteReader(BytesOf(handler.dataHandlerName.Get())).PString());
  return Error::kNone;
}

Error DataHandlerOfSample(Handler& handler, int32_t chunk, ComponentInstance* dataHandler) {
  return DeliverResult(dataHandler, DataHandlerOfChunk(handler, chunk));
}

// Going inactive leaves references open for writing as they are. Going active stops at the first
// that fails to open, with `active` already set.
Error SetActive(Handler& handler, bool active) {
  handler.active = active;
  if (!active) return CloseAll(handler, Access::kReading);
  for (int32_t index = 1; HasReference(handler, index); ++index) TRY(OpenReference(handler, index, Access::kReading));
  return Error::kNone;
}

Error BeginEditing(Handler& handler, int16_t index) {
  handler.editing = true;
  return OpenReference(handler, index != 0 ? index : 1, Access::kWriting);
}

// Index 0 ends writing on all references here, whereas in BeginEditing it stands for reference 1.
Error EndEditing(Handler& handler, int16_t index) {
  handler.editing = false;
  if (index == 0) return CloseAll(handler, Access::kWriting);
  DataReference& entry = *TRY(FindEntry(handler, index));
  return entry.HasHandler() ? CloseReference(entry, Access::kWriting) : Error::kNoDataHandler;
}

// An edit can change the data rate, which SendPlaybackHints works out anew for each open
// reference.
Error TrackEdited(Handler& handler, int32_t /*start*/, int32_t /*duration*/) {
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    if (EntryAt(handler, index).openForReading) SendPlaybackHints(handler, index);
  }
  return Error::kNone;
}

Error ServiceAtTime(Handler& handler, uint32_t /*flags*/, uint32_t* /*answers*/, int32_t /*time*/, const TimeRecord*) {
  Error first = Error::kNone;
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    const ComponentInstance dataHandler = DataHandlerOf(handler, index);
    if (dataHandler == ComponentId::kNone) break;
    KeepFirstError(first, data_handler::ServiceRequests(dataHandler));
  }
  return first;
}

// The slowest handler decides: answers of 200 and 500 give 500. References without a handler are
// passed over rather than given one, and with no answers the result is 0.
Error GetScheduleAheadTime(const Handler& handler, int32_t* milliseconds) {
  int32_t longest = 0;
  for (int32_t index = 1; HasReference(handler, index); ++index) {
    const DataReference& entry = EntryAt(handler, index);
    int32_t wanted = 0;
    if (entry.HasHandler() && !Failed(data_handler::GetScheduleAheadTime(entry.handler, &wanted))) {
      longest = std::max(longest, wanted);
    }
  }
  Deliver(milliseconds, longest);
  return Error::kNone;
}

}  // namespace hvml::standard_handler

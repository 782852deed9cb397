// A media's data references, and the data handlers that are opened for them when they are first needed.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

inline int16_t ReferenceCount(const Handler& handler) {
  return static_cast<int16_t>(handler.references ? handler.references.Get()->entries.size() : 0);
}
inline bool HasReference(const Handler& handler, int32_t index) {
  return index >= 1 && index <= ReferenceCount(handler);
}
/// For an index that exists.
inline DataReference& EntryAt(const Handler& handler, int32_t index) {
  return handler.references.Get()->entries[index - 1];
}
Result<DataReference*> FindEntry(const Handler& handler, int16_t index);

// The references.

Error CountDataReferences(const Handler& handler, int16_t* count);
Error GetDataReference(const Handler& handler, int16_t index, Handle* reference, FourCc* type, uint32_t* attributes);
Error SetDataReference(Handler& handler, int16_t index, Handle reference, FourCc type);
Error SetDataReferenceAttributes(Handler& handler, int16_t index, uint32_t attributes);
Error FindOrSetDataReference(Handler& handler, int16_t* index, Handle reference, FourCc type);
Error CompareDataReference(Handler& handler, int16_t index, Handle reference, FourCc type, Flag* equal);
Error LocateDataReference(Handler& handler, int16_t index, Handle alias, int16_t* found);
Error UpdateAliasReferences(Handler& handler, Handle movieFile);

/// What the media's chunks span of a reference's data.
Result<samples::DataExtent> ExtentOf(Handler& handler, int16_t index);
Error SetExtent(SampleTable& table, int16_t index, samples::DataExtent extent);

// Their data handlers.

/// Chooses a handler if there is none yet, and opens it for reading if the media is active. Index 0 counts as 1.
ComponentInstance DataHandlerOf(Handler& handler, int16_t index);
/// The handler of a chunk's data, open for reading.
Result<ComponentInstance> DataHandlerOfChunk(Handler& handler, int32_t chunk);
/// Asked before room is made for data: kEndOfFile when `size` bytes are more than all the data holds, so that a size
/// that a table or description overstates takes no memory. Some of those bytes lie past the end of the data, as they
/// would in a file cut short: from here the two cannot be told apart, and either way the answer is the read's. Bytes
/// that are missing further on are for the read to find.
Error CheckSizeAgainstData(ComponentInstance dataHandler, int64_t size);
/// For what takes no bytes, which no read checks: kEndOfFile when `offset` lies past the end of the data, where
/// nothing, not even an empty sample, can be. A handler that cannot tell the size of its data is taken at its word.
Error CheckPlaceInData(ComponentInstance dataHandler, int32_t offset);
Error OpenReference(Handler& handler, int16_t index, Access access);
Error CloseReference(DataReference& entry, Access access);
/// Opens a reference for whatever `before` was open for.
Error ReopenReference(Handler& handler, int16_t index, const DataReference& before);
Error GiveReference(DataReference& entry);
Error GiveAllReferences(Handler& handler);

Error GetDataHandler(Handler& handler, int16_t index, ComponentInstance* dataHandler);
Error SetDataHandler(Handler& handler, int16_t index, ComponentInstance dataHandler);
Error RecordDataHandler(Handler& handler, int16_t index, ComponentInstance dataHandler);
Error DescribeDataHandler(Handler& handler, int16_t index, FourCc* subtype, PString* name, FourCc* manufacturer);
Error DataHandlerOfSample(Handler& handler, int32_t chunk, ComponentInstance* dataHandler);

Error SetActive(Handler& handler, bool active);
Error BeginEditing(Handler& handler, int16_t index);
Error EndEditing(Handler& handler, int16_t index);
Error TrackEdited(Handler& handler, int32_t start, int32_t duration);
Error ServiceAtTime(Handler& handler, uint32_t flags, uint32_t* answers, int32_t time, const TimeRecord* baseTime);
Error GetScheduleAheadTime(const Handler& handler, int32_t* milliseconds);

}  // namespace hvml::standard_handler

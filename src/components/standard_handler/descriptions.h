// The sample descriptions of a media.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

// Does not check the size, so HasHeader must have held for the handle.
inline SampleDescriptionHeader& HeaderOf(Handle description) { return *description.Data<SampleDescriptionHeader>(); }
inline bool HasHeader(Handle description) { return BytesOf(description).size() >= sizeof(SampleDescriptionHeader); }

/// The data reference that a description names, where 0 stands for the first.
inline int16_t DataReferenceOf(Handle description) {
  // A description left at 0 and one that says 1 both answer 1, and so they can share one entry in
  // the table.
  const int16_t index = HeaderOf(description).dataReferenceIndex;
  return index != 0 ? index : 1;
}
Result<int16_t> DataReferenceOfDescription(const Handler& handler, int32_t index);

Error DescriptionCountInTable(const Handler& handler, int32_t* count);
Error GetDescriptionHandle(const Handler& handler, int32_t index, Handle* description);
Error FindOrAddDescription(Handler& handler, Handle description, int32_t* index, int16_t* dataReferenceIndex);
// Takes ownership of the description on success. On failure the caller still owns it.
Error ReplaceDescription(Handler& handler, int32_t index, Handle description);

Error GetSampleDescription(const Handler& handler, int32_t index, Handle description);
// Stores a copy, so the caller keeps its handle, unlike with ReplaceDescription.
Error SetSampleDescription(const Handler& handler, int32_t index, Handle description);

}  // namespace hvml::standard_handler

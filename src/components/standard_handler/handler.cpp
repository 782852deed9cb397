/*
 * Sets up and takes down the state of a standard handler and answers its plain settings.
 * BindToMedia makes the sample table and the data reference table and passes each to the target,
 * from where the call to adopt it comes back to be stored in the handler. AdoptTrackState takes
 * over the movie's timing, creates the chunk cache and hands out the references. Close depends on
 * its order, with the data handlers before the cache.
 */
#include "components/standard_handler/handler.h"

#include "components/standard_handler/data_references.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/tracks.h"

namespace hvml::standard_handler {

Error Close(Handler& handler, ComponentInstance self) {
  // The data handlers go first, since their pending reads point into the cache.
  handler.references.Reset();
  media_handler::DisposeChunkCache(handler.target);
  // The result is dropped, so a handler without a table, which gets kNoSampleTable, still closes.
  media_handler::DisposeSampleTable(handler.target, handler.table.Get());
  return CloseStorage(handler, self);
}

Error BindToMedia(Handler& handler, Media media, Handle reference, FourCc referenceType) {
  handler.dataHandlerName.Reset(AllocateClearedHandle(1));
  if (!handler.dataHandlerName) return Error::kOutOfMemory;
  handler.media = media;
  // Without a media there is no movie either, and ReadDataReferences then does not ask for the
  // movie's default reference.
  handler.movie = media ? GetTrackMovie.KeepingError(GetMediaTrack.KeepingError(media)) : nullptr;

  SampleTable* table = nullptr;
  TRY(media_handler::NewSampleTable(handler.target, &table));
  TRY(media_handler::AdoptSampleTable(handler.target, table));

  auto* references = NewObject<DataReferenceTable>();
  if (!references) return Error::kOutOfMemory;
  TRY(media_handler::AdoptDataReferenceTable(handler.target, references));

  // The flag stays false while the first reference is set, as there is no entry yet whose place it
  // could take. It is raised afterwards, and only if a reference was given, so that the next one
  // replaces it.
  handler.newMedia = false;
  if (reference) TRY(media_handler::FindOrSetDataReference(handler.target, nullptr, reference, referenceType));
  handler.newMedia = static_cast<bool>(reference);
  return Error::kNone;
}

Error AdoptTrackState(Handler& handler, const TrackStateRecord* state) {
  if (!state) return Error::kBadParameter;
  handler.attached = true;
  handler.timeBase = state->timeBase;
  handler.duration = state->mediaDuration;
  handler.timeScale = state->mediaTimeScale;
  TRY(media_handler::CreateChunkCache(handler.target));
  return GiveAllReferences(handler);
}

Error NewSampleTable(SampleTable** table) {
  if (!table) return Error::kBadParameter;
  *table = NewObject<SampleTable>();
  // The handler does not keep the table here. It belongs to the caller until it is adopted or
  // disposed of.
  return *table ? Error::kNone : Error::kOutOfMemory;
}

Error DisposeSampleTable(Handler& handler, SampleTable* table) {
  if (!table) return Error::kNoSampleTable;
  // The handler's own table is taken out of its owner first, or it would be freed a second time
  // later.
  DisposeObject(table == handler.table.Get() ? handler.table.Take() : table);
  return Error::kNone;
}

Error SetMediaTimeScale(Handler& handler, int32_t scale) {
  handler.timeScale = scale;
  return Error::kNone;
}

Error SetChunkSizes(Handler& handler, int32_t minimum, int32_t maximum) {
  // A maximum of 0 sets none and passes with any minimum: 4096 and 0 are accepted, 4096 and 1024
  // are refused.
  if (maximum != 0 && maximum < minimum) return Error::kBadParameter;
  handler.minChunkSize = minimum;
  handler.maxChunkSize = maximum;
  return Error::kNone;
}

Error GetChunkSizes(const Handler& handler, int32_t* minimum, int32_t* maximum) {
  Deliver(minimum, handler.minChunkSize);
  Deliver(maximum, handler.maxChunkSize);
  return Error::kNone;
}

int32_t MaxChunkSize(const Handler& handler) {
  int32_t minimum = 0;
  int32_t maximum = 0;
  // The error is ignored, since both values start at 0, which already means that no maximum is
  // wanted.
  media_handler::GetChunkSizes(handler.target, &minimum, &maximum);
  return std::max(maximum, 0);
}

Error GetPropertyAtom(const Handler& handler, Handle* container) {
  // Delivered before the early return, so that a caller gets null when there are no properties.
  Deliver(container, nullptr);
  if (!container || !handler.properties) return Error::kNone;
  return CopyAtomToNewContainer.KeepingError(handler.properties.Get(), kRootAtom, container);
}

Error SetPropertyAtom(Handler& handler, Handle container) {
  // The old properties go first, so a null container clears them, and a failed copy does not bring
  // them back.
  handler.properties.Reset();
  if (container) TRY(CopyAtomToNewContainer.KeepingError(container, kRootAtom, handler.properties.Out()));
  if (handler.attached) media_handler::PropertyAtomChanged(handler.target);
  return Error::kNone;
}

Error GetOutputWord(int32_t* leadTime) {
  Deliver(leadTime, 0);
  return Error::kNone;
}

Error CompareMedia(Flag* equal, Media, ComponentInstance) {
  Deliver(equal, true);
  return Error::kNone;
}

Error IsOpaque(Flag* opaque) {
  Deliver(opaque, true);
  return Error::kNone;
}

}  // namespace hvml::standard_handler

/*
 * Makes, binds and disposes of media records, and passes edits on to their handlers while keeping
 * the records in step. A new media is complete, handler included, before it takes its place in the
 * track, and only then is the one it replaces disposed of. Disposal gives up the movie's clock,
 * closes the handler and frees the record, in that order. Editing calls go to the handler through
 * AskHandler, and those that change the media's contents also count a change on it.
 */
#include "media/records/media.h"

#include "hvml/components.h"
#include "hvml/data_handlers.h"
#include "hvml/media_handlers.h"
#include "media/layer/instances.h"
#include "media/layout/drawing_order.h"
#include "media/layout/geometry.h"
#include "media/playback/control.h"
#include "media/records/movies.h"
#include "media/records/record_handles.h"
#include "media/time/time_bases.h"

namespace hvml::media {
namespace {

void NoteMediaReplaced(Track track) {
  InvalidateTrackLayout(track);
  RebuildMovieDrawingOrder((*track)->movie);
}

/// The clock that drives the movie may be the handler's, and must be let go of before the handler closes. A movie that
/// the host has since given a master base runs on no track's clock: it stays with its master, which may be keeping it
/// still, and would otherwise go at its own rate, and play, as its tracks go.
void GiveUpMovieClock(Media media) {
  const Track track = (*media)->track;
  const Movie movie = (*track)->movie;
  // Leaves the movie alone if it is no longer valid or if its clock comes from another track.
  if (!IsValidMovie(movie) || (*movie)->clockTrack != track) return;
  if (GetTimeBaseMasterBase((*movie)->timeBase)) {
    (*movie)->clockTrack = nullptr;
  } else {
    ChooseMovieMasterClock(movie);
  }
}

// Turns -1 and 0, which choose no reference, into the first one, while an index of 3 stays 3.
int16_t DataRefForNewSamples(Media media) { return std::max<int16_t>((*media)->sampleDataRefIndex, 1); }

/// A host sets this bit to allow what a handler is told to avoid with it.
uint16_t AppendFlags(uint16_t hostFlags) { return hostFlags ^ kAppendWithoutReuse; }

// Keeps the change count to additions that took effect: a failed one passes its error through and
// leaves the count alone.
Error CountIfDone(Media media, Error outcome) {
  if (!Failed(outcome)) CountMediaChange(media);
  return outcome;
}

Result<ComponentInstance> OpenMediaHandlerForType(FourCc type) {
  const ComponentKey key = {.type = kMediaHandlerType, .subtype = type};
  return TRY(OpenHandler(NextMatchingComponent(ComponentId::kNone, &key))).Take();
}

}  // namespace

Result<Media> MakeTrackMedia(Track track, FourCc type, Handle dataRef, FourCc dataRefType,
                             const HandlerHeader* header) {
  // Until Take, an early return disposes of the unfinished media through DisposeMediaObject. That
  // reads the media's track, so the track must be stored before anything below can fail.
  Owned<Media, DisposeMediaObject> made(NewRecord<MediaRecord>());
  if (!made) return Error::kOutOfMemory;
  (*made.Get())->track = track;
  (*made.Get())->mediaType = type;
  if (type != 0) TRY(AttachMediaHandler(made.Get(), type, dataRef, dataRefType, header));

  // The new media is in the track before the old one goes, because disposal may choose a new clock
  // for the movie and should find the track in its final state. A track that had no media hands
  // over null, which is ignored.
  DisposeMediaObject(std::exchange((*track)->media, made.Take()));
  NoteMediaReplaced(track);
  return (*track)->media;
}

void RecordHandlerDescription(MediaRecord& media, ComponentInstance handler) {
  ComponentKey key = {};
  // Cleared, so that the name reads as an empty Pascal string, of length 0, unless
  // DescribeComponent fills it in.
  media.handlerName.Reset(AllocateClearedHandle(sizeof(Word)));
  DescribeComponent(handler, &key, media.handlerName.Get(), nullptr, nullptr);
  media.handlerHeader = {0, key.type, key.subtype, key.manufacturer, key.flags, key.flagsMask};
}

Error AttachMediaHandler(Media media, FourCc type, Handle dataRef, FourCc dataRefType, const HandlerHeader* header) {
  MediaRecord& record = **media;
  // Owned here until it has been bound, so a failed bind closes the new instance and the record
  // still holds its former handler.
  OwnedInstance handler(TRY(OpenMediaHandlerForType(type)));
  RecordHandlerDescription(record, handler.Get());
  // A header passed in by the caller takes precedence over the one just derived from the
  // component.
  if (header) record.handlerHeader = *header;
  TRY(media_handler::BindToMedia(handler.Get(), media, dataRef, dataRefType));

  // The former instance is closed when this goes out of scope, after the record has its new
  // handler and type.
  const OwnedInstance replaced(std::exchange(record.handler, handler.Take()));
  record.mediaType = type;
  return Error::kNone;
}

void DisposeTrackMedia(Media media) {
  // Read out first, because the record is gone after DisposeMediaObject and the track is still
  // needed for the two calls at the end.
  const Track track = (*media)->track;
  (*track)->media = nullptr;
  DisposeMediaObject(media);
  CountTrackChange(track);
  NoteMediaReplaced(track);
}

void DisposeMediaObject(Media media) {
  if (!media) return;
  (*media)->disposing = true;
  GiveUpMovieClock(media);
  if ((*media)->handler != ComponentId::kNone) CloseInstance((*media)->handler);
  DisposeRecord(media);
}

bool IsValidMedia(Media media) { return IsTaggedHandle(media, kMediaTag, sizeof(MediaRecord)); }

// Answers from what RecordHandlerDescription or the caller's header left in the record, without
// asking the handler.
void GetMediaHandlerDescription(Media media, FourCc* type, PString* name, FourCc* manufacturer) {
  Deliver(type, (*media)->handlerHeader.subtype);
  Deliver(manufacturer, (*media)->handlerHeader.manufacturer);
  if (name) name->Assign(ByteReader(BytesOf((*media)->handlerName.Get())).PString());
}

Error GetMediaInputMap(Media media, AtomContainer* map) {
  if (!map) return Error::kBadParameter;
  *map = (*media)->inputMap.Get();
  // The stored handle is replaced by a copy that belongs to the caller. A media without a map
  // gives a new empty container instead of null.
  return *map ? DuplicateHandleInPlace(map) : hvml::AtomContainerCreate.KeepingError(map);
}

Error SetMediaInputMap(Media media, AtomContainer map) {
  // Replaces the local handle with a copy, so a failure leaves the media's map untouched, and the
  // handler is later told of the media's own copy and not the caller's. Null clears the map.
  if (map) TRY(DuplicateHandleInPlace(&map));
  // The handler may hold the old map until it is told of the new one.
  const OwnedHandle old = std::exchange((*media)->inputMap, OwnedHandle(map));
  TellHandler(media, media_handler::SetInputMap, map);
  // Makes the next RefreshChangedTrackList go round the tracks' handlers.
  MovieOf(media).trackListChanged = true;
  CountMediaChange(media);
  return Error::kNone;
}

Error SetMediaPropertyAtoms(Media media, AtomContainer properties) {
  const Error outcome = AskHandler(media, media_handler::SetPropertyAtom, properties);
  // Counted whatever the handler answers, unlike the calls that add samples.
  CountMediaChange(media);
  return outcome;
}

Error SetMediaDataRef(Media media, int16_t index, Handle dataRef, FourCc type) {
  TRY(AskHandler(media, media_handler::SetDataReference, index, dataRef, type));
  // The failed preparation was with the old reference and is not held against the new one.
  TrackOf(media).prepareFailed = false;
  return Error::kNone;
}

Error SetMediaSampleDataRefIndex(Media media, int16_t index) {
  int16_t count = 0;
  TRY(AskHandler(media, media_handler::CountDataReferences, &count));
  // With two data references, -1 to 2 are accepted and 3 is refused. Both -1 and 0 leave the
  // choice open, as DataRefForNewSamples shows.
  if (index < -1 || index > count) return Error::kBadDataReferenceIndex;
  (*media)->sampleDataRefIndex = index;
  return Error::kNone;
}

Error SetMediaDataHandler(Media media, int16_t index, Component handler) {
  ComponentKey key = {};
  TRY(DescribeComponent(handler, &key, nullptr, nullptr, nullptr));
  // Before anything is opened, the flagsMask of the description must equal the component passed
  // in, and the type must be that of a data handler.
  if (Component{key.flagsMask} != handler || key.type != kDataHandlerType) return Error::kWrongComponentType;

  OwnedInstance instance(OpenInstanceOrZero(handler));
  if (!instance) return Error::kCannotOpenHandler;
  TRY(AskHandler(media, media_handler::SetDataHandler, index, instance.Get()));
  // The handler has accepted the instance, so it is let go of without being closed. If the handler
  // refuses, the return above closes it.
  static_cast<void>(instance.Take());
  return Error::kNone;
}

Error BeginMediaEditing(Media media) {
  const Error outcome = AskHandler(media, media_handler::BeginEditing, DataRefForNewSamples(media));
  (*media)->editing = !Failed(outcome);
  return outcome;
}

Error EndMediaEditing(Media media) {
  // The record leaves editing whatever the handler answers, while BeginMediaEditing enters it only
  // on success.
  const Error outcome = AskHandler(media, media_handler::EndEditing, DataRefForNewSamples(media));
  (*media)->editing = false;
  return outcome;
}

Error AddMediaSample(Media media, Handle data, int32_t offset, int32_t bytes, TimeValue durationPerSample,
                     Handle description, int32_t sampleCount, uint16_t flags, TimeValue* time) {
  // The header is read and written through the handle below, so a block too short to hold one must
  // be refused first.
  if (BytesOf(description).size() < sizeof(SampleDescriptionHeader)) return Error::kBadParameter;
  SampleDescriptionHeader** header = description.As<SampleDescriptionHeader>();
  // A description that names no data reference borrows the media's for the length of the call:
  // with index 0 and a sampleDataRefIndex of 2, the handler sees 2. The caller's description gets
  // its 0 back afterwards, on failure too.
  const bool lendsIndex = (*header)->dataReferenceIndex == 0 && (*media)->sampleDataRefIndex > 0;

  if (lendsIndex) (*header)->dataReferenceIndex = (*media)->sampleDataRefIndex;
  const Error outcome = AskHandler(media, media_handler::AppendSampleData, data, offset, bytes, durationPerSample,
                                   description, sampleCount, AppendFlags(flags), time);
  if (lendsIndex) (*header)->dataReferenceIndex = 0;
  return CountIfDone(media, outcome);
}

Error AddMediaSampleReference(Media media, int32_t offset, int32_t bytes, TimeValue durationPerSample,
                              Handle description, int32_t sampleCount, uint16_t flags, TimeValue* time) {
  return CountIfDone(media, AskHandler(media, media_handler::AppendSampleReference, offset, bytes, durationPerSample,
                                       description, sampleCount, AppendFlags(flags), time));
}

Error AddMediaSampleReferenceArray(Media media, Handle description, int32_t count, SampleReferenceRecord* records,
                                   TimeValue* time) {
  return CountIfDone(media,
                     AskHandler(media, media_handler::AppendSampleReferenceArray, description, count, records, time));
}

Error SetMediaSampleDescription(Media media, int32_t index, Handle description) {
  const Error outcome = AskHandler(media, media_handler::SetSampleDescription, index, description);
  CountMediaChange(media);
  return outcome;
}

}  // namespace hvml::media

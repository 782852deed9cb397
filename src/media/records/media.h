// Making and disposing of media, their handlers, and the calls of a handler that touch the media's record too.
#pragma once

#include "media/errors.h"
#include "media/records/records.h"

namespace hvml::media {

/// Gives the track a media, with a handler unless `type` is 0. Its time scale is the caller's to store.
Result<Media> MakeTrackMedia(Track track, FourCc type, Handle dataRef, FourCc dataRefType, const HandlerHeader* header);
Error AttachMediaHandler(Media media, FourCc type, Handle dataRef, FourCc dataRefType, const HandlerHeader* header);
void RecordHandlerDescription(MediaRecord& media, ComponentInstance handler);
void DisposeTrackMedia(Media media);
/// Ignores a null media.
void DisposeMediaObject(Media media);
bool IsValidMedia(Media media);

void GetMediaHandlerDescription(Media media, FourCc* type, PString* name, FourCc* manufacturer);
Error GetMediaInputMap(Media media, AtomContainer* map);
Error SetMediaInputMap(Media media, AtomContainer map);
Error SetMediaPropertyAtoms(Media media, AtomContainer properties);

Error SetMediaDataRef(Media media, int16_t index, Handle dataRef, FourCc type);
Error SetMediaSampleDataRefIndex(Media media, int16_t index);
Error SetMediaDataHandler(Media media, int16_t index, Component handler);

Error BeginMediaEditing(Media media);
Error EndMediaEditing(Media media);
Error AddMediaSample(Media media, Handle data, int32_t offset, int32_t bytes, TimeValue durationPerSample,
                     Handle description, int32_t sampleCount, uint16_t flags, TimeValue* time);
Error AddMediaSampleReference(Media media, int32_t offset, int32_t bytes, TimeValue durationPerSample,
                              Handle description, int32_t sampleCount, uint16_t flags, TimeValue* time);
Error AddMediaSampleReferenceArray(Media media, Handle description, int32_t count, SampleReferenceRecord* records,
                                   TimeValue* time);
Error SetMediaSampleDescription(Media media, int32_t index, Handle description);

}  // namespace hvml::media

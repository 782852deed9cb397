// Media: the samples behind a track, kept and presented by a media handler.
//
// A media is a handle whose first word is kMediaTag, and its times are in a scale of its own. Given a null media, a
// call records kInvalidMedia and answers that, or zero if it answers anything but an error. The calls about samples and
// data references are passed to the handler, whose interface (media_handlers.h) has the details.
#pragma once

#include "hvml/tracks.h"

namespace hvml {

struct SampleReferenceRecord;

inline constexpr FourCc kMediaTag = "mdia"_cc;

/// Names the component behind a media or a data reference, as a movie stores it.
struct HandlerHeader {
  uint32_t versionAndFlags;
  FourCc type;
  FourCc subtype;
  FourCc manufacturer;
  uint32_t flags;
  uint32_t flagsMask;
};
static_assert(sizeof(HandlerHeader) == 24);

/// Gives the track a media, with a handler unless `type` is 0, but without a time scale and not yet prepared; hosts
/// want NewTrackMediaChecked. The error goes to `outcome`, or is recorded if that is null.
inline constexpr Call<2, 33,
                      Media(Track track, FourCc type, Handle dataRef, FourCc dataRefType, Error* outcome,
                            const HandlerHeader* header)>
    NewTrackMedia;
/// Opens the handler for `type` and binds it. `header`, if given, is kept in place of the handler's own.
inline constexpr Call<2, 36,
                      Error(Media media, FourCc type, Handle dataRef, FourCc dataRefType, const HandlerHeader* header)>
    AttachMediaHandler;
/// Takes the media from its track and disposes of it.
inline constexpr Call<2, 97, void(Media media)> DisposeTrackMedia;
/// Disposes of a media that its track no longer names.
inline constexpr Call<2, 467, void(Media media)> DisposeMediaObject;
/// Safe for any value at all.
inline constexpr Call<2, 73, bool(Media media)> IsValidMedia;

inline constexpr Call<2, 197, Track(Media media)> GetMediaTrack;
inline constexpr Call<2, 113, ComponentInstance(Media media)> GetMediaHandler;
/// Every result is optional.
inline constexpr Call<2, 111, void(Media media, FourCc* type, PString* name, FourCc* manufacturer)>
    GetMediaHandlerDescription;

// Properties.

/// In seconds since 1904.
inline constexpr Call<2, 102, uint32_t(Media media)> GetMediaCreationTime;
inline constexpr Call<2, 103, uint32_t(Media media)> GetMediaModificationTime;
inline constexpr Call<2, 104, TimeScale(Media media)> GetMediaTimeScale;
/// Changes the rates of the track's edits to match; their media times stay as they are.
inline constexpr Call<2, 105, Error(Media media, TimeScale scale)> SetMediaTimeScale;
inline constexpr Call<2, 106, TimeValue(Media media)> GetMediaDuration;
/// For the handler, when samples were added.
inline constexpr Call<2, 288, void(Media media, TimeValue duration)> SetMediaDuration;
inline constexpr Call<2, 107, int16_t(Media media)> GetMediaLanguage;
inline constexpr Call<2, 108, void(Media media, int16_t language)> SetMediaLanguage;
inline constexpr Call<2, 109, int16_t(Media media)> GetMediaQuality;
inline constexpr Call<2, 110, void(Media media, int16_t quality)> SetMediaQuality;

/// Both copy the container. A media without an input map gives an empty one.
inline constexpr Call<2, 585, Error(Media media, AtomContainer* map)> GetMediaInputMap;
inline constexpr Call<2, 586, Error(Media media, AtomContainer map)> SetMediaInputMap;
inline constexpr Call<2, 559, Error(Media media, AtomContainer* properties)> GetMediaPropertyAtoms;
inline constexpr Call<2, 558, Error(Media media, AtomContainer properties)> SetMediaPropertyAtoms;

/// Counts a change of its track and movie too.
inline constexpr Call<2, 343, void(Media media)> CountMediaChange;
inline constexpr Call<2, 344, int32_t(Media media)> GetMediaChangeCount;

/// How long `duration` of the media lasts in the movie, at `rate` (0 counts as 1).
inline constexpr Call<2, 23, TimeValue(Media media, TimeValue duration, Fixed rate)> MediaDurationToMovieDuration;
inline constexpr Call<2, 211, TimeValue(Media from, Media to, TimeValue value)> ConvertBetweenMediaScales;

// Reading samples. Samples and descriptions count from 1.

inline constexpr Call<2, 119, int32_t(Media media)> CountMediaSampleDescriptions;
inline constexpr Call<2, 120, Error(Media media, int32_t index, Handle description)> GetMediaSampleDescription;
inline constexpr Call<2, 121, int32_t(Media media)> CountMediaSamples;
inline constexpr Call<2, 690, int32_t(Media media)> CountMediaSyncSamples;
inline constexpr Call<2, 122, Error(Media media, int32_t sample, TimeValue* time, TimeValue* duration)>
    GetMediaSampleTime;
inline constexpr Call<2, 123,
                      Error(Media media, TimeValue time, int32_t* sample, TimeValue* sampleTime, TimeValue* duration)>
    MediaTimeToSample;

/// Reads the sample at `time`, and as many like it after it as the two limits allow (0 for none), into `data`.
inline constexpr Call<2, 126,
                      Error(Media media, Handle data, int32_t maxBytes, int32_t* bytes, TimeValue time,
                            TimeValue* sampleTime, TimeValue* durationPerSample, Handle description,
                            int32_t* descriptionIndex, int32_t maxSamples, int32_t* sampleCount, uint16_t* flags)>
    ReadMediaSample;
/// The same, telling where the bytes are instead of reading them.
inline constexpr Call<2, 127,
                      Error(Media media, int32_t* offset, int32_t* bytes, TimeValue time, TimeValue* sampleTime,
                            TimeValue* durationPerSample, Handle description, int32_t* descriptionIndex,
                            int32_t maxSamples, int32_t* sampleCount, uint16_t* flags)>
    ReadMediaSampleReference;
inline constexpr Call<2, 565,
                      Error(Media media, TimeValue time, TimeValue* sampleTime, Handle description,
                            int32_t* descriptionIndex, int32_t maxRecords, int32_t* recordCount,
                            SampleReferenceRecord* records)>
    ReadMediaSampleReferences;

// Adding samples. Each call gives the media time of the first one that it added.

/// Opens the data that new samples go to for writing.
inline constexpr Call<2, 114, Error(Media media)> BeginMediaEditing;
inline constexpr Call<2, 115, Error(Media media)> EndMediaEditing;
inline constexpr Call<2, 124,
                      Error(Media media, Handle data, int32_t offset, int32_t bytes, TimeValue durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, TimeValue* time)>
    AddMediaSample;
/// Adds samples whose bytes are in the media's data already.
inline constexpr Call<2, 125,
                      Error(Media media, int32_t offset, int32_t bytes, TimeValue durationPerSample, Handle description,
                            int32_t sampleCount, uint16_t flags, TimeValue* time)>
    AddMediaSampleReference;
inline constexpr Call<
    2, 503, Error(Media media, Handle description, int32_t count, SampleReferenceRecord* records, TimeValue* time)>
    AddMediaSampleReferenceArray;
inline constexpr Call<2, 464, Error(Media media, int32_t index, Handle description)> SetMediaSampleDescription;

/// The largest chunk, in bytes, that new samples are gathered into; 0 for no limit.
inline constexpr Call<2, 504, Error(Media media, int32_t maxChunkBytes)> SetMediaActiveRange;
inline constexpr Call<2, 505, Error(Media media, int32_t* maxChunkBytes)> GetMediaActiveRange;

// Shadows: sync samples that can stand in for samples that are not. The first two calls keep them as pairs.

inline constexpr Call<2, 289, Error(Media media, int32_t sample, int32_t shadow)> SetMediaChunkOffset;
inline constexpr Call<2, 290, Error(Media media, int32_t sample, int32_t* shadow)> GetMediaChunkOfSample;
inline constexpr Call<2, 647, Error(Media media, int32_t sample, int32_t shadow)> SetMediaShadowSync;
inline constexpr Call<2, 648, Error(Media media, int32_t sample, int32_t* shadow)> GetMediaShadowSync;
inline constexpr Call<2, 649, Error(Media media, int32_t shadow, int32_t* sample)> FindMediaShadowSync;

// Data references, which count from 1.

inline constexpr Call<2, 409, Error(Media media, int16_t* count)> CountMediaDataRefs;
inline constexpr Call<2, 407, Error(Media media, int16_t index, Handle* dataRef, FourCc* type, uint32_t* attributes)>
    GetMediaDataRef;
/// On success, a track whose media could not be prepared may be enabled again.
inline constexpr Call<2, 457, Error(Media media, int16_t index, Handle dataRef, FourCc type)> SetMediaDataRef;
inline constexpr Call<2, 458, Error(Media media, int16_t index, uint32_t attributes)> SetMediaDataRefAttributes;
inline constexpr Call<2, 408, Error(Media media, int16_t* index, Handle dataRef, FourCc type)> FindOrSetMediaDataRef;
/// Chooses the reference that new samples go to; 0 and -1 mean the first.
inline constexpr Call<2, 480, Error(Media media, int16_t index)> SetMediaSampleDataRefIndex;

inline constexpr Call<2, 415, ComponentInstance(Media media, int16_t index)> GetMediaDataHandler;
/// `handler` must be a data handler component, not an instance of one.
inline constexpr Call<2, 416, Error(Media media, int16_t index, Component handler)> SetMediaDataHandler;
inline constexpr Call<2, 414, Error(Media media, int16_t index, FourCc* type, PString* name, FourCc* manufacturer)>
    DescribeMediaDataHandler;

}  // namespace hvml

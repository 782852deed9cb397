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

/// The track that the media belongs to.
inline constexpr Call<2, 197, Track(Media media)> GetMediaTrack;
/// The instance of the media's handler.
inline constexpr Call<2, 113, ComponentInstance(Media media)> GetMediaHandler;
/// Every result is optional.
inline constexpr Call<2, 111, void(Media media, FourCc* type, PString* name, FourCc* manufacturer)>
    GetMediaHandlerDescription;

// Properties.

/// In seconds since 1904.
inline constexpr Call<2, 102, uint32_t(Media media)> GetMediaCreationTime;
/// In seconds since 1904.
inline constexpr Call<2, 103, uint32_t(Media media)> GetMediaModificationTime;
/// Units of media time per second.
inline constexpr Call<2, 104, TimeScale(Media media)> GetMediaTimeScale;
/// Changes the rates of the track's edits to match; their media times stay as they are.
inline constexpr Call<2, 105, Error(Media media, TimeScale scale)> SetMediaTimeScale;
/// In the media's time scale.
inline constexpr Call<2, 106, TimeValue(Media media)> GetMediaDuration;
/// For the handler, when samples were added.
inline constexpr Call<2, 288, void(Media media, TimeValue duration)> SetMediaDuration;
/// The media's language code.
inline constexpr Call<2, 107, int16_t(Media media)> GetMediaLanguage;
/// Counts a change only when the language differs.
inline constexpr Call<2, 108, void(Media media, int16_t language)> SetMediaLanguage;
/// The media's playback quality.
inline constexpr Call<2, 109, int16_t(Media media)> GetMediaQuality;
/// Counts a change only when the quality differs.
inline constexpr Call<2, 110, void(Media media, int16_t quality)> SetMediaQuality;

/// Both copy the container. A media without an input map gives an empty one.
inline constexpr Call<2, 585, Error(Media media, AtomContainer* map)> GetMediaInputMap;
/// Replaces the input map with a copy of `map`, or removes it for null, and tells the handler.
inline constexpr Call<2, 586, Error(Media media, AtomContainer map)> SetMediaInputMap;
/// A new container with a copy of the handler's properties, or null when it has none.
inline constexpr Call<2, 559, Error(Media media, AtomContainer* properties)> GetMediaPropertyAtoms;
/// Hands the properties to the handler, and counts a change.
inline constexpr Call<2, 558, Error(Media media, AtomContainer properties)> SetMediaPropertyAtoms;

/// Counts a change of its track and movie too.
inline constexpr Call<2, 343, void(Media media)> CountMediaChange;
/// Goes up with each change to the media.
inline constexpr Call<2, 344, int32_t(Media media)> GetMediaChangeCount;

/// How long `duration` of the media lasts in the movie, at `rate` (0 counts as 1).
inline constexpr Call<2, 23, TimeValue(Media media, TimeValue duration, Fixed rate)> MediaDurationToMovieDuration;
/// A time of `from` in the time scale of `to`; 0 if either is not a media.
inline constexpr Call<2, 211, TimeValue(Media from, Media to, TimeValue value)> ConvertBetweenMediaScales;

// Reading samples. Samples and descriptions count from 1.

/// How many sample descriptions the media has; its error goes to the media error.
inline constexpr Call<2, 119, int32_t(Media media)> CountMediaSampleDescriptions;
/// Makes `description` hold a copy of description `index`.
inline constexpr Call<2, 120, Error(Media media, int32_t index, Handle description)> GetMediaSampleDescription;
/// How many samples the media has.
inline constexpr Call<2, 121, int32_t(Media media)> CountMediaSamples;
/// How many sync samples the media has; all of them when none is marked.
inline constexpr Call<2, 690, int32_t(Media media)> CountMediaSyncSamples;
/// The media time and duration of the sample; either output may be null.
inline constexpr Call<2, 122, Error(Media media, int32_t sample, TimeValue* time, TimeValue* duration)>
    GetMediaSampleTime;
/// The sample at `time`, with its start and duration. `*sample` is 0 for a null media.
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
/// Describes the runs of sample data from `time` on, up to `maxRecords`, without reading them.
inline constexpr Call<2, 565,
                      Error(Media media, TimeValue time, TimeValue* sampleTime, Handle description,
                            int32_t* descriptionIndex, int32_t maxRecords, int32_t* recordCount,
                            SampleReferenceRecord* records)>
    ReadMediaSampleReferences;

// Adding samples. Each call gives the media time of the first one that it added.

/// Opens the data that new samples go to for writing.
inline constexpr Call<2, 114, Error(Media media)> BeginMediaEditing;
/// Closes the data that new samples went to.
inline constexpr Call<2, 115, Error(Media media)> EndMediaEditing;
/// Writes the handle's bytes from `offset` to the media's data, and adds `sampleCount` samples for them. kBadParameter
/// for a description that is too short.
inline constexpr Call<2, 124,
                      Error(Media media, Handle data, int32_t offset, int32_t bytes, TimeValue durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, TimeValue* time)>
    AddMediaSample;
/// Adds samples whose bytes are in the media's data already.
inline constexpr Call<2, 125,
                      Error(Media media, int32_t offset, int32_t bytes, TimeValue durationPerSample, Handle description,
                            int32_t sampleCount, uint16_t flags, TimeValue* time)>
    AddMediaSampleReference;
/// Adds a sample, or a run of them, for each record.
inline constexpr Call<
    2, 503, Error(Media media, Handle description, int32_t count, SampleReferenceRecord* records, TimeValue* time)>
    AddMediaSampleReferenceArray;
/// Replaces description `index` through the handler, and counts a change.
inline constexpr Call<2, 464, Error(Media media, int32_t index, Handle description)> SetMediaSampleDescription;

/// The largest chunk, in bytes, that new samples are gathered into; 0 for no limit.
inline constexpr Call<2, 504, Error(Media media, int32_t maxChunkBytes)> SetMediaActiveRange;
/// The largest chunk that new samples are gathered into.
inline constexpr Call<2, 505, Error(Media media, int32_t* maxChunkBytes)> GetMediaActiveRange;

// Shadows: sync samples that can stand in for samples that are not. The first two calls keep them as pairs.

/// Pairs a sample with the sync sample that shadows it.
inline constexpr Call<2, 289, Error(Media media, int32_t sample, int32_t shadow)> SetMediaChunkOffset;
/// The shadow sync sample of the nearest pair at or before `sample`; 0 when there is none.
inline constexpr Call<2, 290, Error(Media media, int32_t sample, int32_t* shadow)> GetMediaChunkOfSample;
/// Lists `shadow` as the shadow sync sample of `sample`.
inline constexpr Call<2, 647, Error(Media media, int32_t sample, int32_t shadow)> SetMediaShadowSync;
/// The listed shadow of `sample`.
inline constexpr Call<2, 648, Error(Media media, int32_t sample, int32_t* shadow)> GetMediaShadowSync;
/// The sample that `shadow` is listed for.
inline constexpr Call<2, 649, Error(Media media, int32_t shadow, int32_t* sample)> FindMediaShadowSync;

// Data references, which count from 1.

/// kNoDataReferenceTable when the media has none.
inline constexpr Call<2, 409, Error(Media media, int16_t* count)> CountMediaDataRefs;
/// A new copy of reference `index`, which the caller frees, with its type and attributes. Every output may be null.
inline constexpr Call<2, 407, Error(Media media, int16_t index, Handle* dataRef, FourCc* type, uint32_t* attributes)>
    GetMediaDataRef;
/// On success, a track whose media could not be prepared may be enabled again.
inline constexpr Call<2, 457, Error(Media media, int16_t index, Handle dataRef, FourCc type)> SetMediaDataRef;
/// Replaces the attributes of reference `index`.
inline constexpr Call<2, 458, Error(Media media, int16_t index, uint32_t attributes)> SetMediaDataRefAttributes;
/// The index of a reference equal to `dataRef`, adding one when there is none; a new media's first reference is
/// replaced.
inline constexpr Call<2, 408, Error(Media media, int16_t* index, Handle dataRef, FourCc type)> FindOrSetMediaDataRef;
/// Chooses the reference that new samples go to; 0 and -1 mean the first.
inline constexpr Call<2, 480, Error(Media media, int16_t index)> SetMediaSampleDataRefIndex;

/// The data handler open for reference `index`, or 0 for that of new samples; none when none is open.
inline constexpr Call<2, 415, ComponentInstance(Media media, int16_t index)> GetMediaDataHandler;
/// `handler` must be a data handler component, not an instance of one.
inline constexpr Call<2, 416, Error(Media media, int16_t index, Component handler)> SetMediaDataHandler;
/// The subtype, name and manufacturer of the data handler of reference `index`. kBadDataReferenceIndex when none is
/// open.
inline constexpr Call<2, 414, Error(Media media, int16_t index, FourCc* type, PString* name, FourCc* manufacturer)>
    DescribeMediaDataHandler;

}  // namespace hvml

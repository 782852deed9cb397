// Media handlers: the components that keep a media's samples and present them.
//
// Handlers form chains: each passes what it does not serve to its delegate, down to the standard handler. This header
// has the calls that a movie makes. The others are in hvml/media_handler_samples.h (sample table and chunk cache),
// hvml/derived_media_handlers.h and hvml/media_handler_types.h (video, sound and sprites).
//
// An argument that receives a value may be null when the value is not wanted. A sample description is a handle that
// starts with a SampleDescriptionHeader.
#pragma once

#include "hvml/component_call.h"
#include "hvml/samples.h"

namespace hvml {

struct AtomDispatchEntry;
struct AtomReadStream;
struct AtomWriteStream;

inline constexpr FourCc kMediaHandlerType = "mhlr"_cc;

// The subtypes, which are also the types of media.
inline constexpr FourCc kStandardMediaType = "mhlr"_cc;
inline constexpr FourCc kGenericMediaType = "gnrc"_cc;
inline constexpr FourCc kVideoMediaType = "vide"_cc;
inline constexpr FourCc kSoundMediaType = "soun"_cc;
inline constexpr FourCc kSpriteMediaType = "sprt"_cc;
inline constexpr FourCc kTweenMediaType = "twen"_cc;

// For HasCharacteristic.
inline constexpr FourCc kVisualCharacteristic = "eyes"_cc;
inline constexpr FourCc kAudibleCharacteristic = "ears"_cc;
inline constexpr FourCc kSendsVideoCharacteristic = "vsnd"_cc;
inline constexpr FourCc kLinksCharacteristic = "urll"_cc;

#pragma pack(push, 2)

/// All that a handler is told of its track when the movie is ready to play it.
struct TrackStateRecord {
  int16_t version;  ///< 1.
  Movie movie;
  Track track;
  Media media;
  int32_t movieTimeScale;
  int32_t mediaTimeScale;
  int32_t movieDuration;
  int32_t trackDuration;
  int32_t mediaDuration;
  Fixed movieRate;
  TimeBaseRecord* timeBase;
  int16_t volume;
  Fixed width;
  Fixed height;
  TransformMatrix3x3 displayMatrix;
  ColorDrawingPort* world;
  DeviceHandle device;
  PixelMapHandle matte;
  Handle inputMap;  ///< An atom container, or null.
};
static_assert(OnTarget(sizeof(TrackStateRecord) == 104 && offsetof(TrackStateRecord, displayMatrix) == 52));

#pragma pack(pop)

enum ServiceFlags : uint32_t {
  kServicePreparing = 0x04,  ///< The drawing is for PrepareForTime.
  kServiceMustDraw = 0x08,
  kServiceAtEnd = 0x10,      ///< The time is the end of the active segment.
  kServiceQueryOnly = 0x20,  ///< Draw nothing; only tell whether something is due.
  kServiceOffscreen = 0x40,  ///< The track draws into the movie's offscreen world.
};

enum ServiceAnswers : uint32_t {
  kServiceDrew = 0x01,
  kServiceWouldDraw = 0x04,
  kServiceDrawAgain = 0x08,         ///< From DerivedRender: another pass is wanted.
  kServiceHasChangedRegion = 0x10,  ///< GetInvalidRegion can tell exactly what changed.
};

/// What a media is told of the way in which it is played.
enum PlayHints : uint32_t {
  kPlayHintScrubbing = 0x0001,  ///< A frame near the time, at once, is worth more than the right one.
  kPlayHintLooping = 0x0002,
  kPlayHintKeepsData = 0x0004,    ///< Data that has been played stays in memory while there is room.
  kPlayHintImageBuffer = 0x0020,  ///< Video is drawn by way of an image buffer, and only when the movie is served.
  kPlayHintFrameOption = 0x0040,  ///< Passed to the codec with every frame.
  kPlayHintHighQuality = 0x0100,
  kPlayHintBouncing = 0x0200,      ///< The loop turns round at its ends.
  kPlayHintNoLead = 0x0400,        ///< No frame is shown before its time.
  kPlayHintHoldsSprites = 0x0800,  ///< Sprites whose images change with time are not redrawn for that.
  kPlayHintCodecOption = 0x4000,   ///< Becomes kSequenceCodecOption.
};

enum PreloadFlags : uint32_t {
  kPreloadKeep = 0x01,  ///< Keep the data until it is released.
  kPreloadRelease = 0x02,
  kPreloadPurge = 0x04,
  kPreloadThisRange = 0x08,
  kPreloadNextRange = 0x10,  ///< The range of the same length that follows.
  kPreloadCountAgain = 0x20000000,
  kPreloadWithoutProgress = 0x80000000,
};

/// The kinds of boundary that a handler's NextInterestingTime finds.
enum MediaBoundaryFlags : uint16_t {
  kBoundaryOfSample = 0x0001,
  kBoundaryOfDescription = 0x0002,
  kBoundaryOfSyncSample = 0x0008,
  kBoundaryOfStep = 0x0010,
  kBoundaryAtEdgeCounts = 0x4000,  ///< A boundary exactly at the given time is an answer.
};

/// As the first data reference of MakeTimeTable.
inline constexpr int16_t kAllDataReferences = -1;

namespace media_handler {

// Attachment.

/// Makes the handler that of `media`. A new media comes with its first data reference, a stored one with none.
inline constexpr ComponentCall<0x01, Error(Media media, Handle reference, FourCc referenceType)> BindToMedia;
/// Tells the handler of its movie, track, time base and settings, once the track is ready to play.
/// kBadParameter for null.
inline constexpr ComponentCall<0x2C, Error(const TrackStateRecord* state)> AdoptTrackState;
/// The part of the movie that is going to be played.
inline constexpr ComponentCall<0x35, Error(int32_t start, int32_t end)> PrepareForMovie;
/// The media's new time scale.
inline constexpr ComponentCall<0x2A, Error(int32_t scale)> SetMediaTimeScale;
/// The movie's new time scale; the sound handler stops what it has queued when it changes.
inline constexpr ComponentCall<0x2F, Error(int32_t scale)> SetMovieTimeScale;
/// The track's edits changed over a range of movie time; the handler rereads what it plays.
inline constexpr ComponentCall<0x2B, Error(int32_t start, int32_t duration)> TrackEdited;
/// The tracks that feed this one changed; the handler drops its inputs and finds them again.
inline constexpr ComponentCall<0x52, Error()> TrackReferencesChanged;
/// The track's input map, which the handler keeps without copying; it drops the inputs it had.
inline constexpr ComponentCall<0x51, Error(Handle inputMap)> SetInputMap;

// Playing.

/// Does what is due at a time of the movie, as ServiceFlags ask, and reports ServiceAnswers.
inline constexpr ComponentCall<0x02, Error(uint32_t flags, uint32_t* answers, int32_t time, const TimeRecord* baseTime)>
    ServiceAtTime;
/// Draws the sample at a media time into the current port.
inline constexpr ComponentCall<0x03, Error(uint32_t flags, int32_t mediaTime, const TimeRecord* movieTime)>
    PrepareForTime;
/// Prerolls: playing is about to start at `time`. FlushPlayback follows.
inline constexpr ComponentCall<0x04, Error(int32_t time, Fixed rate)> SetPlaybackTime;
/// Finishes what SetPlaybackTime began, so that playing can start at once.
inline constexpr ComponentCall<0x41, Error()> FlushPlayback;
/// The movie's time has jumped.
inline constexpr ComponentCall<0x08, Error()> ResetPlayback;
/// Opens the data for reading when the track becomes active, and closes it, and the sound channel, when not.
inline constexpr ComponentCall<0x06, Error(bool active)> SetActive;
/// The movie's rate; 0 stops.
inline constexpr ComponentCall<0x09, Error(Fixed rate)> SetRate;
/// The track's volume times the movie's, over 255: kFullVolume is full, and more is louder.
inline constexpr ComponentCall<0x0A, Error(int16_t volume)> SetVolume;
/// The time of the last service when playing last failed, and otherwise kNoTime. Video refuses it.
inline constexpr ComponentCall<0x3C, Error(int32_t* level)> GetSoundLevel;
/// A null handle goes back to the default placement of the sound.
inline constexpr ComponentCall<0x53, Error(Handle localization)> SetSoundLocalization;
/// Changes the PlayHints that `mask` selects.
inline constexpr ComponentCall<0x44, Error(uint32_t hints, uint32_t mask)> SetPlayHints;
/// The play hints as last set.
inline constexpr ComponentCall<0x45, Error(uint32_t* hints)> GetPlayHints;
/// Reads, keeps or lets go of the data of a range of media time, as PreloadFlags ask.
inline constexpr ComponentCall<0x0B, Error(int32_t time, int32_t duration, uint32_t flags)> PreloadRange;
/// Lets go of all that PreloadRange read or kept, leaving it purgeable.
inline constexpr ComponentCall<0x0C, Error()> ReleasePreload;
/// How far ahead, in milliseconds, the data must be asked for: the most that any data handler
/// wants, and for sound at least a minimum.
inline constexpr ComponentCall<0x4C, Error(int32_t* milliseconds)> GetScheduleAheadTime;
/// The last failure of playing, as a widened Error.
inline constexpr ComponentCall<0x2E, Error(int32_t* status)> GetStatus;
/// How fast this machine could play the media; kFixedOne is just fast enough.
inline constexpr ComponentCall<0x34, Error(Fixed* rate)> GetRateEstimate;
/// How far ahead of its time, in media time, the media's data should lie in an interleaved file.
inline constexpr ComponentCall<0x2D, Error(int32_t* leadTime)> GetOutputWord;

// Drawing.

/// The world and device to draw into from now on.
inline constexpr ComponentCall<0x12, Error(ColorDrawingPort* world, DeviceHandle device)> SetDrawingTarget;
/// Tells the handler of the offscreen world that the movie now draws into. No built-in handler serves it.
inline constexpr ComponentCall<0x4F, Error(ColorDrawingPort* world, DeviceHandle device)> NotifyDrawingWorld;
/// The track's untransformed size; the frame is drawn again.
inline constexpr ComponentCall<0x0E, Error(Fixed width, Fixed height)> SetDimensions;
/// The matrix from the track's rectangle to the world; null is the identity.
inline constexpr ComponentCall<0x10, Error(const TransformMatrix3x3* matrix)> SetMatrix;
/// Sets `*kept` when the handler has taken the region over, and otherwise leaves it alone.
inline constexpr ComponentCall<0x0F, Error(RegionHandle clip, Flag* kept)> SetClip;
/// The track's matte, which the handler uses without copying; null for none.
inline constexpr ComponentCall<0x40, Error(PixelMapHandle matte)> SetMatte;
/// Has the next service draw the sample again; `area` is not looked at.
inline constexpr ComponentCall<0x05, Error(RegionHandle area)> InvalidateArea;
/// Whether drawing covers the whole of the track; for video, without a matte and in a copy mode.
inline constexpr ComponentCall<0x33, Error(Flag* opaque)> IsOpaque;
/// When the track's bounds change next; -1 for never.
inline constexpr ComponentCall<0x42, Error(int32_t* time)> NextBoundsChange;
/// Copies the clip that another track supplies into `region`. kBadParameter when none does.
inline constexpr ComponentCall<0x43, Error(RegionHandle region, int32_t mediaTime)> GetSourceRegion;
/// The matrix that another track supplies, and a number that changes with it. Fails when there is none.
inline constexpr ComponentCall<0x50, Error(int32_t* seed, TransformMatrix3x3* matrix)> GetTransformation;

// Settings and their stored form.

/// Reads the 'minf' atom at the stream's position.
inline constexpr ComponentCall<0x25, Error(AtomReadStream* stream, Media media)> ReadMediaInformation;
/// The same, for a derived handler that has children of 'minf' of its own.
inline constexpr ComponentCall<0x46, Error(AtomReadStream* stream, Media media, int32_t extraCount,
                                           const AtomDispatchEntry* extras)>
    MediaInformationWithExtras;
/// Writes the 'minf' atom. The standard handler writes only its own children, into the atom of the derived handler.
inline constexpr ComponentCall<0x26, Error(AtomWriteStream* stream)> WriteMediaInformation;
/// Whether the two media's settings are alike enough for one media to take the other's samples.
inline constexpr ComponentCall<0x30, Error(Flag* equal, Media other, ComponentInstance otherHandler)> CompareMedia;
/// Takes the other media's settings that samples do not carry: video flags and mode, or sound balance.
inline constexpr ComponentCall<0x31, Error(Media other, ComponentInstance otherHandler)> CopySettingsFrom;
/// Bounds the chunks that appends make; a maximum of 0 sets no bound.
inline constexpr ComponentCall<0x11, Error(int32_t minimum, int32_t maximum)> SetChunkSizes;
/// The bounds that SetChunkSizes set; either result may be null.
inline constexpr ComponentCall<0x47, Error(int32_t* minimum, int32_t* maximum)> GetChunkSizes;
/// A new copy of the media's property atom container, or null.
inline constexpr ComponentCall<0x4D, Error(Handle* container)> GetPropertyAtom;
/// Keeps a copy of the container, or none for null, and tells the derived handler.
inline constexpr ComponentCall<0x4E, Error(Handle container)> SetPropertyAtom;

// Data references.

/// kNoDataReferenceTable, with a count of 0, before the handler has its table.
inline constexpr ComponentCall<0x16, Error(int16_t* count)> CountDataReferences;
/// `*reference` becomes a new copy.
inline constexpr ComponentCall<0x13, Error(int16_t index, Handle* reference, FourCc* type, uint32_t* attributes)>
    GetDataReference;
/// Replaces reference `index` with a copy. kInvalidDataReference for null, kNoDataHandler when none
/// opens for it.
inline constexpr ComponentCall<0x14, Error(int16_t index, Handle reference, FourCc type)> SetDataReference;
/// kBadDataReferenceIndex for one that is not there.
inline constexpr ComponentCall<0x15, Error(int16_t index, uint32_t attributes)> SetDataReferenceAttributes;
/// The index of an equal reference, which is added when there is none.
inline constexpr ComponentCall<0x205, Error(int16_t* index, Handle reference, FourCc type)> FindOrSetDataReference;
/// Whether the reference is equal to `index`, as its data handler compares them. kNoDataHandler.
inline constexpr ComponentCall<0x27, Error(int16_t index, Handle reference, FourCc type, Flag* equal)>
    CompareDataReference;
/// Resolves `alias`, but cannot tell whether that file holds the media's data: kUnimplemented, with
/// `*found` false.
inline constexpr ComponentCall<0x36, Error(int16_t index, Handle alias, int16_t* found)> LocateDataReference;
/// Prepares the alias references for being stored in the file that `movieFile`, an alias or null, names.
inline constexpr ComponentCall<0x3F, Error(Handle movieFile)> UpdateAliasReferences;
/// Opens a data handler if the reference has none yet. It stays the media handler's.
inline constexpr ComponentCall<0x28, Error(int16_t index, ComponentInstance* dataHandler)> GetDataHandler;
/// Takes the instance over and closes the one before.
inline constexpr ComponentCall<0x29, Error(int16_t index, ComponentInstance dataHandler)> SetDataHandler;
/// The subtype and manufacturer of reference `index`'s data handler, and its stored name; every
/// result is optional. kBadDataReferenceIndex while it has none.
inline constexpr ComponentCall<0x32, Error(int16_t index, FourCc* subtype, PString* name, FourCc* manufacturer)>
    DescribeDataHandler;
/// Opens a reference for AppendSampleData.
inline constexpr ComponentCall<0x17, Error(int16_t index)> BeginEditing;
/// Index 0 closes them all.
inline constexpr ComponentCall<0x18, Error(int16_t index)> EndEditing;

// Sample descriptions.

/// How many sample descriptions the media has.
inline constexpr ComponentCall<0x19, Error(int32_t* count)> CountSampleDescriptions;
/// Resizes `description` and fills it.
inline constexpr ComponentCall<0x1A, Error(int32_t index, Handle description)> GetSampleDescription;
/// Replaces description `index` with a copy of `description`. kInvalidDescription for null.
inline constexpr ComponentCall<0x48, Error(int32_t index, Handle description)> SetSampleDescription;
/// The index of an equal description, of which a copy is added when there is none. Stamps the caller's handle.
inline constexpr ComponentCall<0x315, Error(Handle description, int32_t* index, int16_t* dataReferenceIndex)>
    FindOrAddDescription;

// Reading samples.

/// How many samples the media has.
inline constexpr ComponentCall<0x1B, Error(int32_t* count)> CountSamples;
/// How many sync samples the media has; all of them when none is marked.
inline constexpr ComponentCall<0x30A, Error(int32_t* count)> SyncSampleCountInTable;
/// The media time and duration of a sample; either result may be null. kBadSampleNumber.
inline constexpr ComponentCall<0x1C, Error(int32_t sample, int32_t* time, int32_t* duration)> TimeOfSample;
/// The sample at a media time, with its start and duration; each result may be null. kInvalidTime.
inline constexpr ComponentCall<0x1D, Error(int32_t time, int32_t* sample, int32_t* sampleTime, int32_t* duration)>
    SampleAtTime;
/// When the last sync sample at or before `time` starts.
inline constexpr ComponentCall<0x24, Error(int32_t time, int32_t* syncTime)> GetSyncSampleTime;
/// How many samples can only be read together, at a media time.
inline constexpr ComponentCall<0x320, Error(int32_t time, int32_t* granule)> GetSampleGranule;
/// The bytes of the samples that play in a range of media time, cut at the media's end.
inline constexpr ComponentCall<0x22, Error(int32_t time, int32_t duration, int32_t* size)> DataSizeOfRange;
/// The next boundary (MediaBoundaryFlags) in the direction of `rate`, or -1. A change of description is one away from
/// the description at `referenceTime`, which may be -1.
inline constexpr ComponentCall<0x23, Error(uint16_t flags, int32_t time, Fixed rate, int32_t* found, Word unused,
                                           int32_t referenceTime)>
    NextInterestingTime;
/// Reads the sample at `time` and those like it that follow, up to `maxSamples`, growing `data` to hold them.
inline constexpr ComponentCall<0x20,
                               Error(Handle data, int32_t maxSize, int32_t* size, int32_t time, int32_t* sampleTime,
                                     int32_t* durationPerSample, Handle description, int32_t* descriptionIndex,
                                     int32_t maxSamples, int32_t* sampleCount, uint16_t* flags)>
    ReadSample;
/// Tells where the sample at `time` and those like it in its chunk lie. A `maxSamples` of 0 sets no bound.
inline constexpr ComponentCall<0x21, Error(int32_t* dataOffset, int32_t* size, int32_t time, int32_t* sampleTime,
                                           int32_t* durationPerSample, Handle description, int32_t* descriptionIndex,
                                           int32_t maxSamples, int32_t* sampleCount, uint16_t* flags)>
    ReadSampleReference;
/// The references from `time` up to the next change of description. A `maxSamples` or `maxDuration` of 0 sets no bound.
inline constexpr ComponentCall<0x4A, Error(int32_t time, int32_t* sampleTime, Handle description,
                                           int32_t* descriptionIndex, int32_t maxSamples, int32_t maxDuration,
                                           int32_t maxRecords, SampleReferenceRecord* records, int32_t* recordCount)>
    ReadSampleReferences;
/// Fills `table` with a row of 32-bit cells for each data reference: how far its data must have arrived for each step
/// of media time to play.
inline constexpr ComponentCall<0x57, Error(Handle table, int32_t start, int32_t end, int32_t step,
                                           int16_t firstReference, int16_t lastReference, int32_t* stepCount)>
    MakeTimeTable;

// Adding samples. `flags` are SampleFlags, and `time` receives the media time of the first sample.

/// Writes the bytes through the description's data reference, then adds a reference to them.
inline constexpr ComponentCall<0x1E, Error(Handle data, int32_t offsetInHandle, int32_t size, int32_t durationPerSample,
                                           Handle description, int32_t sampleCount, uint16_t flags, int32_t* time)>
    AppendSampleData;
/// Adds samples whose bytes are already in the data, at `dataOffset`.
inline constexpr ComponentCall<0x1F, Error(int32_t dataOffset, int32_t size, int32_t durationPerSample,
                                           Handle description, int32_t sampleCount, uint16_t flags, int32_t* time)>
    AppendSampleReference;
/// Takes `records[first]` to `records[last]`, which it may change, or only the leading ones that it finds in the media.
inline constexpr ComponentCall<0x49, Error(Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                                           int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used)>
    AppendSampleReferences;
/// Adds all the records, or none with kDuplicateDataReference if the media already has one of them.
inline constexpr ComponentCall<0x4B,
                               Error(Handle description, int32_t count, SampleReferenceRecord* records, int32_t* time)>
    AppendSampleReferenceArray;

// Shadow samples stand in for others. A media has two sets of them: pairs, and a list. Sample 0 means none.

/// Pairs `sample` with the sync sample `shadow` that may stand in for it.
inline constexpr ComponentCall<0x3D, Error(int32_t sample, int32_t shadow)> SetShadowSyncPair;
/// The shadow of the nearest pair at or before `sample`, or 0.
inline constexpr ComponentCall<0x3E, Error(int32_t sample, int32_t* shadow)> GetShadowSyncPair;
/// Lists `shadow` as the stand-in of `sample`.
inline constexpr ComponentCall<0x54, Error(int32_t sample, int32_t shadow)> SetShadowSync;
/// The listed stand-in of `sample`, or 0.
inline constexpr ComponentCall<0x55, Error(int32_t sample, int32_t* shadow)> GetShadowSync;
/// The sample that the listed `shadow` stands in for, or 0.
inline constexpr ComponentCall<0x56, Error(int32_t shadow, int32_t* sample)> FindShadowSync;

// What kind of media this is. The derived handler answers these.

/// Whether the media has a characteristic, such as kVisualCharacteristic or kAudibleCharacteristic.
inline constexpr ComponentCall<0x51A, Error(FourCc characteristic, Flag* has)> HasCharacteristic;
/// The name of the media's type, from the handler's string list, and the list's language; both
/// optional.
inline constexpr ComponentCall<0x51D, Error(PString* name, uint32_t flags, int32_t* language)> GetMediaTypeName;
/// The graphics mode of a visual media, and its operation colour.
inline constexpr ComponentCall<0x511, Error(int32_t mode, const RgbColor* opColor)> SetTransferMode;
/// The graphics mode and operation colour of a visual media.
inline constexpr ComponentCall<0x512, Error(int32_t* mode, RgbColor* opColor)> GetTransferMode;
/// From -128 (left) to 128 (right).
inline constexpr ComponentCall<0x514, Error(int16_t balance)> SetBalance;
/// The balance of a sound media.
inline constexpr ComponentCall<0x515, Error(int16_t* balance)> GetBalance;
/// The clock of the sound channel, which it opens for it; none from a sound manager without clocks.
inline constexpr ComponentCall<0x52E, Error(ComponentInstance* clock)> GetSoundClock;
/// Moves the sound to another output: stops it, and has the movie choose its master clock again.
inline constexpr ComponentCall<0x52F, Error(Component output)> SetSoundOutput;
/// The sound output as last set; none for the default.
inline constexpr ComponentCall<0x530, Error(Component* output)> GetSoundOutput;
/// Sets `region` to what the last service changed.
inline constexpr ComponentCall<0x53C, Error(RegionHandle region)> GetInvalidRegion;
/// A new handle with the link under a point, or null.
inline constexpr ComponentCall<0x543, Error(Point point, Handle* link)> GetLinkAt;

// Calls that no built-in handler acts on; the standard handler accepts them.

/// kNone.
inline constexpr ComponentCall<0x07, Error()> NoOp_Sel07;
/// kNone.
inline constexpr ComponentCall<0x0D, Error()> NoOp_Sel0D;
/// kNone.
inline constexpr ComponentCall<0x37, Error()> NoOp_Sel37;
/// kNone.
inline constexpr ComponentCall<0x38, Error()> NoOp_Sel38;
/// kNone.
inline constexpr ComponentCall<0x39, Error()> NoOp_Sel39;
/// kNone.
inline constexpr ComponentCall<0x3A, Error()> NoOp_Sel3A;
/// kNone.
inline constexpr ComponentCall<0x3B, Error()> NoOp_Sel3B;

}  // namespace media_handler
}  // namespace hvml

// The calls between the generic media handler and a handler that is built on it, and those by which one track feeds
// another. A derived handler serves the ones that it needs.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/media_handlers.h"

namespace hvml {

/// What a derived handler tells the generic handler about itself.
enum MediaCapabilities : uint32_t {
  kMediaDraws = 0x001,
  kMediaClipsItself = 0x002,
  kMediaAppliesMatte = 0x004,
  kMediaAppliesTransferMode = 0x008,
  kMediaNeedsOffscreen = 0x010,
  kMediaNeverRenders = 0x020,
  kMediaIgnoresSamples = 0x040,  ///< Rendered at every service, without a sample being looked up.
  kMediaAlwaysRenders = 0x080,   ///< Rendered at every service, also when the sample is the same.
  kMediaOffscreenOnlyInColor = 0x100,
  kMediaFeedsTracksItself = 0x200,
};

enum MediaInvalidation : uint32_t {
  kInvalidateDrawing = 0x1,
  kInvalidateOffscreen = 0x2,
};

namespace media_handler {

// Served by the generic handler.

/// Changes the MediaCapabilities that `mask` names to those in `capabilities`.
inline constexpr ComponentCall<0x502, Error(uint32_t capabilities, uint32_t mask)> SetCapabilities;
/// Has the track drawn again at the next service, or its offscreen world made again: MediaInvalidation.
inline constexpr ComponentCall<0x51E, Error(uint32_t invalidation)> InvalidateFlags;
/// The area that the description's samples draw has changed; the track's sample description is set again.
inline constexpr ComponentCall<0x532, Error(int32_t index, Handle description)> SourceRegionChanged;
/// Lends a sample's bytes until ReturnSampleData.
inline constexpr ComponentCall<0x526, Error(int32_t sample, void** data, int32_t* size, int32_t* descriptionIndex)>
    BorrowSampleData;
/// Ends a loan of BorrowSampleData.
inline constexpr ComponentCall<0x527, Error(int32_t sample)> ReturnSampleData;

// Served by the generic handler unless the derived one does.

/// The derived handler's own part of the stored media information.
inline constexpr ComponentCall<0x504, Error(Handle information)> StoreMediaInfo;
/// Resizes `information` to a copy of what StoreMediaInfo stored, or empties it.
inline constexpr ComponentCall<0x505, Error(Handle information)> FetchMediaInfo;
/// Sends DerivedSetDrawingTarget with the offscreen world, if there is one, or else the port.
inline constexpr ComponentCall<0x52A, Error(ColorDrawingPort* port, DeviceHandle device, ColorDrawingPort* offscreen,
                                            DeviceHandle offscreenDevice)>
    PrepareDrawingTarget;

// Sent to the derived handler.

/// The track's state, once, when the handler is bound to it. A handler tells its capabilities here.
inline constexpr ComponentCall<0x501, Error(const TrackStateRecord* state)> DerivedInitialize;
/// Draws the sample at a media time into the drawing target.
inline constexpr ComponentCall<0x503,
                               Error(int32_t mediaTime, uint32_t flags, uint32_t* answers, const TimeRecord* baseTime)>
    DerivedRender;
/// The track has been enabled or disabled.
inline constexpr ComponentCall<0x506, Error(bool active)> DerivedSetActive;
/// The rate at which the movie plays now.
inline constexpr ComponentCall<0x507, Error(Fixed rate)> DerivedSetRate;
/// Asked only when the generic handler has no status of its own to tell.
inline constexpr ComponentCall<0x508, Error(int32_t* status)> DerivedGetStatus;
/// The track's edits have changed.
inline constexpr ComponentCall<0x509, Error()> DerivedTrackEdited;
/// The media's time scale has changed.
inline constexpr ComponentCall<0x50A, Error(int32_t scale)> DerivedSetMediaTimeScale;
/// The movie's time scale has changed.
inline constexpr ComponentCall<0x50B, Error(int32_t scale)> DerivedSetMovieTimeScale;
/// Where to draw from now on: the track's offscreen world or the movie's port.
inline constexpr ComponentCall<0x50C, Error(ColorDrawingPort* world, DeviceHandle device)> DerivedSetDrawingTarget;
/// The track's width and height.
inline constexpr ComponentCall<0x50D, Error(Fixed width, Fixed height)> DerivedSetDimensions;
/// The region is a copy, which the derived handler frees.
inline constexpr ComponentCall<0x50E, Error(RegionHandle clip)> DerivedSetClip;
/// The matrix that maps the track's box into the movie's.
inline constexpr ComponentCall<0x50F, Error(const TransformMatrix3x3* matrix)> DerivedSetMatrix;
/// `*opaque` comes filled from the transfer mode; the derived handler may correct it.
inline constexpr ComponentCall<0x510, Error(Flag* opaque)> DerivedIsOpaque;
/// The volume to be heard: the track's, scaled by that of the movie.
inline constexpr ComponentCall<0x513, Error(int16_t volume)> DerivedSetVolume;
/// The next media time at which the area drawn changes; it comes filled with kNoTime. Sent only to a handler that
/// draws.
inline constexpr ComponentCall<0x516, Error(int32_t* time)> DerivedNextBoundsChange;
/// Fills `region` with the area that the sample at the media time draws, in the track's box.
inline constexpr ComponentCall<0x517, Error(RegionHandle region, int32_t mediaTime)> DerivedGetSourceRegion;
/// The media time and rate at which play goes on.
inline constexpr ComponentCall<0x518, Error(int32_t time, Fixed rate)> DerivedSetPlaybackTime;
/// The sample description of that index has been replaced.
inline constexpr ComponentCall<0x519, Error(int32_t descriptionIndex)> DescriptionChanged;
/// May change the bounds of the offscreen world that is about to be made.
inline constexpr ComponentCall<0x51B, Error(Rect* bounds, int16_t depth, ColorTableHandle colors)>
    DerivedGetOffscreenBounds;
/// The play hints now in force, all of them.
inline constexpr ComponentCall<0x51C, Error(uint32_t hints)> DerivedSetPlayHints;
/// What the last render changed.
inline constexpr ComponentCall<0x51F, Error(RegionHandle* region)> DerivedGetDrawnRegion;
/// The part of the media that the movie will play; a duration of 0 with kNoTime for none.
inline constexpr ComponentCall<0x520, Error(int32_t start, int32_t duration)> DerivedSetActiveRange;
/// Any failure has the whole track drawn again.
inline constexpr ComponentCall<0x521, Error(RegionHandle area)> DerivedInvalidateArea;
/// Asked first for the next step of kBoundaryOfStep. kBadSelector hands the question to the generic handler.
inline constexpr ComponentCall<0x522, Error(uint16_t flags, int32_t time, int32_t* found, Fixed rate)>
    DerivedNextStepTime;
/// The tracks that feed this one have changed.
inline constexpr ComponentCall<0x525, Error()> TrackReferencesUpdated;
/// The media's property atom has been replaced.
inline constexpr ComponentCall<0x528, Error()> PropertyAtomChanged;
/// The track's input map, which the handler does not own.
inline constexpr ComponentCall<0x529, Error(Handle inputMap)> SetInputMapReference;
/// Whether media of another handler of the same kind are alike enough to share samples.
inline constexpr ComponentCall<0x52D, Error(Flag* equal, Media other, ComponentInstance otherHandler)> DerivedCompare;
/// On success the derived handler has taken the handle over.
inline constexpr ComponentCall<0x531, Error(Handle localization)> DerivedSetSoundLocalization;
/// Turns the derived fields of a sample description, in place, from file order to host order.
inline constexpr ComponentCall<0x53E, Error(Handle description)> SwapDescriptionToHost;
/// Turns them back into file order.
inline constexpr ComponentCall<0x53F, Error(Handle description)> SwapDescriptionToFile;
/// Replaces MakeTimeTable.
inline constexpr ComponentCall<0x545, Error(Handle table, int32_t start, int32_t end, int32_t step,
                                            int16_t firstReference, int16_t lastReference, int32_t* stepCount)>
    DerivedMakeTimeTable;
/// Replaces MakeTimeTable where only the first data reference is asked for.
inline constexpr ComponentCall<0x53D, Error(Handle table, int32_t start, int32_t end, int32_t step)>
    DerivedMakeSimpleTimeTable;

// From a modifier track to the handler of a track that it feeds.

/// Sets an input's value. Null data removes it, and the address -1 flushes it. With a completion record the receiver
/// may use the data until it calls that routine; without one it keeps a copy.
inline constexpr ComponentCall<0x523, Error(int32_t input, int32_t descriptionIndex, Handle description, void* data,
                                            int32_t size, const CompletionRecord* completion, Word extra1, Word extra2)>
    SetSourceSample;
/// Hands a frame over ahead of its time.
inline constexpr ComponentCall<0x540, Error(int32_t input, int32_t descriptionIndex, Handle description, void* data,
                                            int32_t size, const CompletionRecord* completion,
                                            const FrameTimeRecord* time, Word extra1, Word extra2)>
    QueueSourceSample;
/// Drops the frames that are queued for the input.
inline constexpr ComponentCall<0x541, Error(int32_t input)> FlushSourceSamples;

}  // namespace media_handler
}  // namespace hvml

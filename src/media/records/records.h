// What is behind a movie, a track and a media.
//
// Each is a C++ object in the block of a handle that is never resized, so its address holds for its whole life. Hosts
// may read the tag and nothing else. Regions and handles in a record are its own unless their type says otherwise.
#pragma once

#include "hvml/media.h"
#include "hvml/movie_editing.h"
#include "hvml/movie_layout.h"
#include "hvml/patterns.h"
#include "hvml/user_data.h"
#include "imaging/scopes.h"
#include "media/edits/edit_list.h"
#include "media/records/headers.h"
#include "media/references/track_references.h"

namespace hvml {
namespace media {

inline void ReleaseMatte(PixelMapHandle matte) { hvml::DisposeMatte.KeepingError(matte); }
using OwnedMatte = Owned<PixelMapHandle, ReleaseMatte>;
using OwnedUserData = OwnedHandleTo<UserDataList>;

/// How a long edit tells the host of its progress.
struct EditProgress {
  MovieProgressRoutine* routine = nullptr;  ///< May be kDefaultMovieProgress.
  Word refCon = 0;
  bool open = false;       ///< An operation is under way.
  bool announced = false;  ///< The routine has been told of it.
  uint16_t operation = 0;
  int32_t total = 0;
  int32_t done = 0;
  uint32_t nextReportTick = 0;
  ComponentInstance component = ComponentId::kNone;  ///< Open for an announced operation, if asked for.
  MovieProgressRoutine* componentRoutine = nullptr;
};

/// How much of a movie's data has arrived.
struct LoadingState {
  Handle entries = nullptr;       ///< One for each distinct data reference.
  Handle trackIndexes = nullptr;  ///< For each track, the entries of its data references.
  bool tablesBuilt = false;
  bool stillLoading = false;
};

}  // namespace media

struct MovieRecord {
  FourCc tag = kMovieTag;
  media::MovieHeader header;
  Buffer<Track> tracks;           ///< In the order of their indexes. The movie holds one use of each.
  media::OwnedUserData userData;  ///< Made on first use.
  OwnedColorTable colorTable;
  int32_t changeCount = 0;
  bool trackListChanged = false;  ///< Tracks or their references changed since the handlers were last told.
  bool disposing = false;
  bool keepsComponentFlag = false;  ///< It was made with kNewMovieComponentFlag.

  // Playing.
  TimeBase timeBase = nullptr;
  TimeCallback rateCallback = nullptr;
  TimeCallback jumpCallback = nullptr;
  Track clockTrack = nullptr;  ///< Whose handler's clock drives the time base; null for the default clock.
  Fixed rate = 0;
  Fixed effectiveRate = 0;  ///< Of the time base with its masters, as the handlers were last told.
  int16_t volume = kFullVolume;
  bool active = false;
  uint16_t usage = kTrackInMovie;          ///< Which tracks play: those in the movie, the preview or the poster.
  TimeValue activeSegmentStart = kNoTime;  ///< Negative when the whole movie plays.
  TimeValue activeSegmentEnd = 0;
  Fixed prerolledRate = 0;  ///< 0 when it is not prerolled.
  TimeValue prerolledTime = 0;

  // Alternate tracks.
  uint16_t alternateGroupCount = 0;
  bool autoAlternatesOff = false;
  int32_t language = 0;

  // Where it draws. The ports and devices are the host's, except for the offscreen world.
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  ColorDrawingPort* drawingWorld = nullptr;
  Owned<OffscreenWorld, DestroyOffscreenWorld> offscreenWorld;
  DeviceHandle offscreenDevice = nullptr;
  int32_t offscreenColorSeed = 0;  ///< Of the screen that the offscreen world was made to match.
  int16_t lastDepth = 0;           ///< Of the deepest device under the movie, at the last look.
  OwnedRegion clipRegion;
  OwnedRegion displayClipRegion;
  Rect posterBox = {};
  bool posterBoxSet = false;

  // The background, as the destination had it: a pixel pattern from a colour port, else a plain one.
  Owned<PixelPatternHandle, FreePixelPatternHandle> backPixPat;
  Pattern backPattern = {};
  RgbColor foreColor = {};
  RgbColor backColor = {};

  // The layout, worked out when needed.
  Track firstDrawn = nullptr;  ///< The ends of the drawing order, back to front.
  Track lastDrawn = nullptr;
  OwnedRegion boundsRegion;         ///< All tracks, in the movie's space.
  OwnedRegion segmentRegion;        ///< What is visible, in the port's space.
  OwnedRegion displayBoundsRegion;  ///< The same within the display clip.
  OwnedRegion invalidRegion;        ///< Waits to be redrawn or erased.
  Rect movieBox = {};
  Rect secondBox = {};  ///< The box before the movie's matrix.
  bool boxValid = false;
  TimeValue nextLayoutChange = 0;      ///< kNoTime for never.
  bool needsRedraw = true;             ///< Set by whatever spoils the picture, cleared by the next layout.
  bool layoutFresh = false;            ///< Worked out again since the last redraw.
  bool retargetPending = false;        ///< Some track needs retargeting.
  bool preparing = false;              ///< Its media are being prepared, so their handlers must not be asked.
  bool suppressInvalidRegion = false;  ///< It is being recorded into a picture.

  // Composing tracks that are not opaque.
  OwnedRegion compositionRegion;
  int32_t compositionMode = 0;  ///< A negative one forbids an offscreen world.
  bool composing = false;
  bool composeAll = false;  ///< The next composition redraws the whole region.
  /// Invalidated since the last turn that drew, which therefore draws all that shows: the window keeps a copy of that.
  bool keepNextDrawing = false;
  bool windowCopyBehind = false;  ///< The window's copy lacks a frame that was drawn while the movie played.
  bool offscreenPlanned = false;

  // The host's routines.
  MovieDrawingCompleteRoutine* drawCompleteRoutine = nullptr;
  Word drawCompleteRefCon = 0;
  uint32_t drawCompleteFlags = 0;
  MovieCoverRoutine* coverRoutine = nullptr;
  MovieCoverRoutine* uncoverRoutine = nullptr;
  Word coverRefCon = 0;

  // Editing.
  media::EditProgress progress;
  OwnedHandle editScratchCache;  ///< Buffers for samples that are copied out of this movie; made on first use.
  OwnedHandle editDescriptionCache;

  // Its data.
  OwnedHandle defaultDataRef;  ///< For new media that are given none.
  FourCc defaultDataRefType = 0;
  media::LoadingState loading;
  bool locateCancelled = false;  ///< The user gave up looking for a file while the movie was loading.

  bool HasActiveSegment() const { return activeSegmentStart >= 0; }

  /// Has the layout worked out again, and the boxes with it.
  void InvalidateBox() {
    needsRedraw = true;
    boxValid = false;
  }
};

struct TrackRecord {
  FourCc tag = kTrackTag;
  Media media = nullptr;  ///< The track's own; may be null.
  Movie movie = nullptr;  ///< Stays set in a deleted track that an edit state keeps alive.
  media::TrackHeader header;
  int32_t useCount = 1;  ///< One for the movie, and one for each edit state.
  int32_t changeCount = 0;
  bool storedEnabled = false;  ///< As read from the stored movie.
  bool prepareFailed = false;  ///< Its media handler could not get ready, so it cannot be enabled.

  media::EditList edits;          ///< Their durations add up to the header's.
  uint32_t editListFlags = 0;     ///< The version and flags of the stored list.
  bool holdsEditNotices = false;  ///< A long edit is under way: the handler is told once, at its end.
  bool editNoticeWaits = false;

  OwnedRegion clipRegion;
  media::OwnedMatte matte;
  media::TrackReferences references;
  media::TrackLoadSettings loadSettings;
  media::OwnedUserData userData;  ///< Made on first use.
  OwnedHandle soundLocalization;

  // The layout, worked out when needed.
  Track nextDrawn = nullptr;
  Track previousDrawn = nullptr;
  bool drawFirst = false;                               ///< It leads the drawing order.
  TransformMatrix3x3 combinedMatrix = kIdentityMatrix;  ///< Its own matrix, then the movie's.
  TransformMatrix3x3 displayMatrix = kIdentityMatrix;   ///< The same after the handler's extra matrix.
  int32_t transformationId = 0;                         ///< Tells the handler's extra matrices apart.
  bool matrixValid = false;
  bool matrixChanged = true;  ///< The handler does not have the display matrix yet.
  OwnedRegion displayRegion;  ///< What is visible of it.
  OwnedRegion displayBoundsRegion;
  bool regionsValid = false;
  TimeValue nextLayoutChange = 0;
  bool drawsDirectly = true;  ///< It needs no composing: it is opaque, or not showing.
  bool opaqueHint = false;    ///< The second bit of the handler's answer to IsOpaque.
  bool drawsToPort = true;    ///< Even while the movie composes offscreen.

  // Where it draws.
  ColorDrawingPort* ownWorld = nullptr;  ///< Given by the host, in place of the movie's choice.
  DeviceHandle ownDevice = nullptr;
  TrackTransferRoutine* ownTransferRoutine = nullptr;
  Word ownTransferRefCon = 0;
  ColorDrawingPort* targetWorld = nullptr;  ///< What the handler was last told.
  DeviceHandle targetDevice = nullptr;
  bool needsRetarget = false;

  bool HasFlags(uint32_t flags) const { return (header.versionAndFlags & flags) == flags; }
  bool IsEnabled() const { return HasFlags(kTrackEnabled); }
  bool PlaysIn(uint16_t usage) const { return HasFlags(usage | kTrackEnabled); }
  bool IsVisual() const { return header.width != 0 && header.height != 0; }
};

struct MediaRecord {
  FourCc tag = kMediaTag;
  FourCc mediaType = 0;
  ComponentInstance handler = ComponentId::kNone;  ///< The media's own; may be kNone.
  Track track = nullptr;
  HandlerHeader handlerHeader = {};
  OwnedHandle handlerName;  ///< A length-prefixed string; may be absent.
  media::MediaHeader header;
  int32_t changeCount = 0;
  uint32_t playHints = 0;
  media::OwnedUserData userData;    ///< Made on first use.
  OwnedHandle inputMap;             ///< An atom container.
  int16_t sampleDataRefIndex = -1;  ///< Where new samples go; the first reference unless positive.
  OwnedHandle insertionMap;         ///< Maps data references while samples are copied in from another media.
  bool editing = false;             ///< Its data is open for writing.
  bool disposing = false;
};

namespace media {

inline MovieRecord& MovieOf(Track track) { return **(*track)->movie; }
inline TrackRecord& TrackOf(Media media) { return **(*media)->track; }
inline MovieRecord& MovieOf(Media media) { return MovieOf((*media)->track); }

/// kNone for a track without media, or a media without handler.
inline ComponentInstance HandlerOf(Media media) { return media ? (*media)->handler : ComponentId::kNone; }
inline ComponentInstance HandlerOf(Track track) { return HandlerOf((*track)->media); }

/// Makes a call of the handler of a track or media; without a handler there is nobody to tell, which is no error.
template <typename HandlerCall, typename... Arguments>
Error TellHandler(auto trackOrMedia, HandlerCall call, Arguments... arguments) {
  const ComponentInstance handler = HandlerOf(trackOrMedia);
  return handler == ComponentId::kNone ? Error::kNone : call(handler, arguments...);
}

/// The same for a call that must be answered: kNoMediaHandler without a handler.
template <typename HandlerCall, typename... Arguments>
Error AskHandler(auto trackOrMedia, HandlerCall call, Arguments... arguments) {
  const ComponentInstance handler = HandlerOf(trackOrMedia);
  return handler == ComponentId::kNone ? Error::kNoMediaHandler : call(handler, arguments...);
}

// Counting changes. Each counts for its owners too.

inline void CountMovieChange(Movie movie) { ++(*movie)->changeCount; }

inline void CountTrackChange(Track track) {
  ++(*track)->changeCount;
  CountMovieChange((*track)->movie);
}

inline void CountMediaChange(Media media) {
  ++(*media)->changeCount;
  CountTrackChange((*media)->track);
}

}  // namespace media
}  // namespace hvml

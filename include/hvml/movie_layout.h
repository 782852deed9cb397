// Where a movie and its tracks appear, in which order they are drawn, and what they are drawn into.
//
// A track is a rectangle at (0, 0). Its own matrix takes it into the movie's space, and the movie's matrix from there
// into display space, which is that of the movie's port. Regions are copied in and out, and a null one means none.
#pragma once

#include "hvml/media.h"

namespace hvml {

// The movie's place.

/// The bounds of the movie in display space.
inline constexpr Call<2, 249, Error(Movie movie, Rect* box)> GetMovieBox;
/// Changes the movie's matrix so that the movie fills `box`.
inline constexpr Call<2, 250, Error(Movie movie, const Rect* box)> SetMovieBox;
/// The bounds of the movie in its own space.
inline constexpr Call<2, 556, void(Movie movie, Rect* box)> GetMovieSecondBox;
/// Where ShowMoviePoster draws; until it is set, where the poster's tracks lie.
inline constexpr Call<2, 367, Error(Movie movie, Rect* box)> GetPosterBox;
/// Counts no change. kInvalidRect for null.
inline constexpr Call<2, 368, Error(Movie movie, const Rect* box)> SetPosterBox;

// Matrices. Setting a null one sets the identity.

enum MovieMatrixFlags : uint32_t {
  kMatrixChangedInPlace = 1,  ///< The argument is ignored.
  kMatrixChangeUncounted = 2,
};

/// The matrix from the movie's space into display space.
inline constexpr Call<2, 49, void(Movie movie, TransformMatrix3x3* matrix)> GetMovieMatrix;
/// Counts a change when the matrix differs.
inline constexpr Call<2, 50, void(Movie movie, const TransformMatrix3x3* matrix)> SetMovieMatrix;
/// The same, as MovieMatrixFlags ask.
inline constexpr Call<2, 188, void(Movie movie, const TransformMatrix3x3* matrix, uint32_t flags)>
    SetMovieMatrixWithFlags;
/// The movie's own matrix, which a caller may change in place before telling the movie so.
inline constexpr Call<2, 100, TransformMatrix3x3*(Movie movie)> GetMovieMatrixAddress;

/// The matrix from the track's space into the movie's.
inline constexpr Call<2, 86, void(Track track, TransformMatrix3x3* matrix)> GetTrackMatrix;
/// Counts a change when the matrix differs.
inline constexpr Call<2, 87, void(Track track, const TransformMatrix3x3* matrix)> SetTrackMatrix;
/// Counts no change.
inline constexpr Call<2, 384, void(Track track, const TransformMatrix3x3* matrix)> SetTrackMatrixQuiet;
/// The track's own matrix.
inline constexpr Call<2, 101, TransformMatrix3x3*(Track track)> GetTrackMatrixAddress;
/// From the track's space all the way into display space.
inline constexpr Call<2, 611, Error(Track track, TransformMatrix3x3* matrix)> GetTrackDisplayMatrix;

/// The size of the track's rectangle, which its handler is told of. Counts a change when it differs.
inline constexpr Call<2, 94, Error(Track track, Fixed width, Fixed height)> SetTrackDimensions;

// Clips and mattes.

/// In the movie's space, and stored with the movie.
inline constexpr Call<2, 256, RegionHandle(Movie movie)> GetMovieClipRegion;
/// Keeps a copy, or none for null; counts a change when it differs.
inline constexpr Call<2, 257, void(Movie movie, RegionHandle clip)> SetMovieClipRegion;
/// In display space, and not stored.
inline constexpr Call<2, 252, RegionHandle(Movie movie)> GetMovieDisplayClipRegion;
/// Keeps a copy, or none for null, and has the movie drawn again.
inline constexpr Call<2, 253, void(Movie movie, RegionHandle clip)> SetMovieDisplayClipRegion;

/// A new pixel map with pixels of its own, which DisposeMatte frees.
inline constexpr Call<2, 90, Error(PixelMapHandle matte, PixelMapHandle* copy)> CopyMatte;
/// Frees a matte from CopyMatte, with its pixels. Null is ignored.
inline constexpr Call<2, 330, void(PixelMapHandle matte)> DisposeMatte;

// What is where. Each region is a new one, the caller's to release.

/// All tracks, in the movie's space.
inline constexpr Call<2, 254, RegionHandle(Movie movie)> GetMovieBoundsRegion;
/// What shows of the movie now, in display space.
inline constexpr Call<2, 251, RegionHandle(Movie movie)> GetMovieDisplayBoundsRegion;
/// What shows of it at any moment of a stretch of time, without regard to the display clip.
inline constexpr Call<2, 364, RegionHandle(Movie movie, TimeValue time, TimeValue duration)>
    GetMovieSegmentBoundsRegion;

/// The track's shape now: in its own space, and in the movie's.
inline constexpr Call<2, 273, RegionHandle(Track track)> GetTrackCurrentRegion;
/// The track's shape now, in the movie's space.
inline constexpr Call<2, 255, RegionHandle(Track track)> GetTrackBoundsInMovie;
/// What the tracks in front leave of it, in display space: whole, and within the display clip.
inline constexpr Call<2, 274, RegionHandle(Track track)> GetTrackDisplayRegion;
/// The same, within the display clip.
inline constexpr Call<2, 551, RegionHandle(Track track)> GetTrackDisplayRegionClipped;
/// Its bounds in display space, or an empty region if it plays nothing in that stretch of time.
inline constexpr Call<2, 363, RegionHandle(Track track, TimeValue time, TimeValue duration)>
    GetTrackSegmentBoundsRegion;

/// Whether a point of the movie's port, in local coordinates, is on what shows of the movie now.
inline constexpr Call<2, 154, bool(Movie movie, Point point)> PointInMovie;
/// Whether a point of the movie's port is on what shows of the track now.
inline constexpr Call<2, 155, bool(Track track, Point point)> PointInTrack;

/// Whether the track has all of these TrackFlags and plays anything in a stretch of time; -1 stands for the current
/// time.
inline constexpr Call<2, 161, bool(Track track, uint16_t usage, TimeValue time, TimeValue duration)> TrackIsActiveAt;

// The drawing order: from the back, which is the highest layer, to the front.

/// Lower layers are drawn in front.
inline constexpr Call<2, 80, int16_t(Track track)> GetTrackLayer;
/// Counts a change when the layer differs.
inline constexpr Call<2, 81, void(Track track, int16_t layer)> SetTrackLayer;
/// 32767 and -32768 for a movie without tracks.
inline constexpr Call<2, 470, void(Movie movie, int16_t* lowest, int16_t* highest)> GetMovieLayerRange;
/// With bit 0 set the track feeds others: it is served before them all, and takes no room of its own.
inline constexpr Call<2, 587, void(Track track, uint8_t drawFirst)> SetTrackDrawFirst;
/// A null track asks for the first, or the last. With a track the movie may be null.
inline constexpr Call<2, 506, Track(Movie movie, Track track)> NextTrackInDrawingOrder;
/// The same, towards the back.
inline constexpr Call<2, 507, Track(Movie movie, Track track)> PreviousTrackInDrawingOrder;

/// A new handle that renumbers the layers of `front` to lie before all those of `back`; null if they do already.
inline constexpr Call<2, 284, Handle(Movie front, Movie back)> MakeLayerMap;
/// A null map changes nothing.
inline constexpr Call<2, 285, int16_t(Handle map, int16_t layer)> MapLayer;

// Alternates: groups of tracks of which one is enabled, chosen by language, screen depth and speed.

/// Joins the groups of the two tracks; a null `alternate` takes `track` out of its group.
inline constexpr Call<2, 83, void(Track track, Track alternate)> SetTrackAlternate;
/// Goes round the group; a track without one answers itself.
inline constexpr Call<2, 82, Track(Track track)> NextTrackInAlternateGroup;
/// The next higher group number that is in use, or 0.
inline constexpr Call<2, 146, int16_t(Movie movie, int16_t group, Track* first)> NextAlternateGroup;
/// How many tracks the group has.
inline constexpr Call<2, 147, int32_t(Movie movie, int16_t group, Track* first)> AlternateGroupTracks;
/// One more than the highest group number in use.
inline constexpr Call<2, 148, int16_t(Movie movie)> NewAlternateGroupNumber;
/// Counts the groups again.
inline constexpr Call<2, 145, void(Movie movie)> CountAlternateGroups;

/// Chooses again in every group, whatever has changed.
inline constexpr Call<2, 351, void(Movie movie)> ChooseMovieAlternates;
/// Whether they are chosen again when the groups, the movie's box or the screen change.
inline constexpr Call<2, 350, void(Movie movie, bool enabled)> SetAutoTrackAlternatesEnabled;
/// Chooses again in the groups that have a track of this language.
inline constexpr Call<2, 156, void(Movie movie, int32_t language)> SetMovieLanguage;

// Where the movie draws.

/// The port and device that SetMovieDestination set; either result may be null.
inline constexpr Call<2, 21, void(Movie movie, ColorDrawingPort** port, DeviceHandle* device)> GetMovieDestination;
/// A null port means the current one. The movie takes its background from the port.
inline constexpr Call<2, 22, void(Movie movie, ColorDrawingPort* port, DeviceHandle device)> SetMovieDestination;

using TrackTransferRoutine = Error(Track track, Word refCon);
/// Has the track draw into a world of the host's, or with null where the movie chooses. `transfer`, if given, runs
/// each time that the track has drawn, with the movie's choice as the current world.
inline constexpr Call<2, 157,
                      Error(Track track, ColorDrawingPort* world, DeviceHandle device, TrackTransferRoutine* transfer,
                            Word refCon)>
    SetTrackDestination;
/// Tells the media handlers of a world that stays the host's. While there is one the movie makes none of its own.
inline constexpr Call<2, 557, void(Movie movie, ColorDrawingPort* world, DeviceHandle device)> SetMovieDrawingWorld;

/// On the screen, tracks that are not opaque are composed in an offscreen world, unless this mode is negative.
inline constexpr Call<2, 638, Error(Movie movie, int32_t mode)> SetMovieCompositionMode;
/// kBadParameter for a null mode.
inline constexpr Call<2, 639, Error(Movie movie, int32_t* mode)> GetMovieCompositionMode;

/// The greatest depth under the movie, or under one track if that is given; 0 when it is not on any device.
inline constexpr Call<2, 28, int16_t(Movie movie, Track track, DeviceHandle* device)> FindMovieDeepestDevice;

/// The colours that suit the movie, copied both ways. Without any, those that its video brings are answered.
inline constexpr Call<2, 517, Error(Movie movie, ColorTableHandle colors)> SetMovieColorTable;
/// A new copy of the movie's colours, or of those of its first video that brings some, or null.
inline constexpr Call<2, 518, Error(Movie movie, ColorTableHandle* colors)> GetMovieColors;

// Drawing again.

/// Has an area of the port drawn again at the movie's next turn; null for all of it.
inline constexpr Call<2, 554, Error(Movie movie, RegionHandle region)> InvalidateMovieRegion;
/// For a window's update: follows a change of the screen's depth or colours, and has all that is visible drawn again.
inline constexpr Call<2, 31, Error(Movie movie)> RefreshMovieForDisplay;

// The host's routines.

/// The region stays the movie's.
using MovieCoverRoutine = Error(Movie movie, RegionHandle region, Word refCon);
/// `uncover` draws the background wherever the movie would erase; `cover` hears of the area that the movie takes over.
inline constexpr Call<2, 377, void(Movie movie, MovieCoverRoutine* uncover, MovieCoverRoutine* cover, Word refCon)>
    SetMovieCoverProcs;
/// The routines and refCon as set; each result may be null.
inline constexpr Call<2, 477, Error(Movie movie, MovieCoverRoutine** uncover, MovieCoverRoutine** cover, Word* refCon)>
    GetMovieCoverProcs;

using MovieDrawingCompleteRoutine = Error(Movie movie, Word refCon);
/// Run the routine after every turn of the movie, not only after one that drew.
inline constexpr uint32_t kDrawingCompleteAlways = 1;
/// Null removes the routine.
inline constexpr Call<2, 478, void(Movie movie, uint32_t flags, MovieDrawingCompleteRoutine* routine, Word refCon)>
    SetMovieDrawingCompleteProcWithFlags;
/// With kDrawingCompleteAlways.
inline constexpr Call<2, 266, void(Movie movie, MovieDrawingCompleteRoutine* routine, Word refCon)>
    SetMovieDrawingCompleteProc;

// The steps of which laying out and drawing are made. A movie takes them by itself; they are here for components.

/// These have the layout worked out again before the movie is next drawn: with all its matrices and regions, with
/// those of one track, and with none.
inline constexpr Call<2, 187, void(Movie movie)> InvalidateMovieLayout;
/// Has the matrices and regions of one track worked out again.
inline constexpr Call<2, 151, void(Track track)> InvalidateTrackLayout;
/// Works nothing out again; only has the movie drawn again at its next turn.
inline constexpr Call<2, 393, void(Track track)> InvalidateTrackMovie;
/// Orders the tracks that play in the movie's present usage again.
inline constexpr Call<2, 219, void(Movie movie)> RebuildMovieDrawingOrder;

/// Works the layout out if it does not hold at `time`; -1 stands for the current time.
inline constexpr Call<2, 191, void(Movie movie, TimeValue time)> UpdateMovieLayout;
/// ComputeSegmentRegion for that moment, then FinishMovieLayout.
inline constexpr Call<2, 189, void(Movie movie, TimeValue time)> ComputeMovieLayoutAt;
/// Applies the display clip to the regions that were just computed.
inline constexpr Call<2, 162, void(Movie movie)> FinishMovieLayout;

enum class TrackShapes : int16_t {
  kPlain = 0,      ///< A track is its rectangle within its clip.
  kByHandler = 1,  ///< Its handler may give it another shape and an extra matrix.
};

/// A new region of the track in its own space.
inline constexpr Call<2, 163, RegionHandle(Track track, TimeValue time, Rect* bounds, TrackShapes shapes)>
    TrackRegionAtTime;
/// A new region, in display space, of what the tracks of `usage` show in a stretch of time. With `store`, the regions
/// and boxes of the movie and its tracks are brought into line.
inline constexpr Call<2, 164,
                      RegionHandle(Movie movie, uint16_t usage, TimeValue time, TimeValue duration, bool store,
                                   TrackShapes shapes)>
    ComputeMovieRegions;
/// The same, except that with `store` the answer stays the movie's.
inline constexpr Call<2, 307,
                      RegionHandle(Movie movie, uint16_t usage, TimeValue time, TimeValue duration, bool store,
                                   TrackShapes shapes)>
    ComputeSegmentRegion;

/// Makes, keeps or drops the world in which the movie composes.
inline constexpr Call<2, 79, Error(Movie movie)> UpdateMovieOffscreen;
/// Drops the world in which the movie composes, unless it is the host's. With `retarget`, its
/// tracks are told at once; otherwise at their next turn.
inline constexpr Call<2, 293, void(Movie movie, bool retarget)> DisposeMovieOffscreen;
/// Tells the media's handler where it draws now.
inline constexpr Call<2, 589, Error(Media media, Movie movie)> RetargetMediaDrawing;

/// Erases what the movie covered before its last layout and covers no more.
inline constexpr Call<2, 192, void(Movie movie)> RedrawInvalidRegion;
using EraseRoutine = void(RegionHandle region);
/// Erases with the movie's background in `port`, the current one. A routine, if given, does the erasing itself.
inline constexpr Call<2, 74, void(Movie movie, ColorDrawingPort* port, EraseRoutine* routine, RegionHandle region)>
    EraseWithMovieBackground;

}  // namespace hvml

// Getting media ready to play: new media, loading their data into memory, and following data that is still arriving.
#pragma once

#include "hvml/media.h"

namespace hvml {

// Media that are ready for their movie.

/// Gives the track a new media in place of any that it has. Without a data reference, it gets the movie's default one.
inline constexpr Call<2, 398, Media(Track track, FourCc type, TimeScale scale, Handle dataRef, FourCc dataRefType)>
    NewTrackMediaChecked;
/// The same without checks. `header`, if given, is kept in place of the handler's own.
inline constexpr Call<2, 463,
                      Media(Track track, FourCc type, TimeScale scale, Handle dataRef, FourCc dataRefType,
                            Error* outcome, const HandlerHeader* header)>
    NewTrackMediaPrepared;
/// Hands the media's samples and settings over to a new instance of another handler.
inline constexpr Call<2, 400, Error(Media media, Component handler)> SetMediaHandler;

// Loading data into memory. The flags are PreloadFlags (hvml/media_handlers.h). These three report their progress.

/// Loads the enabled tracks.
inline constexpr Call<2, 7, Error(Movie movie, TimeValue start, TimeValue duration, uint32_t flags)>
    LoadMovieIntoMemory;
/// Loads a range of the track's movie time, counting its data again, and ends the preload.
inline constexpr Call<2, 366, Error(Track track, TimeValue start, TimeValue duration, uint32_t flags)>
    LoadTrackIntoMemoryWithUndo;
/// Loads a range of media time, cut at the media's end, and ends the preload. kInvalidTime.
inline constexpr Call<2, 8, Error(Media media, TimeValue start, TimeValue duration, uint32_t flags)>
    LoadMediaRangeWithProgress;

/// For LoadTrackIntoMemoryWithUndo: the caller reports the progress and calls EndMediaPreload.
inline constexpr uint32_t kPreloadAsOneStep = 0x40000000;

/// These two are single steps, of which EndMediaPreload ends the series.
inline constexpr Call<2, 214, Error(Track track, TimeValue start, TimeValue duration, uint32_t flags)>
    LoadTrackIntoMemory;
/// Hands a range of media time to the media's handler to load, keep or let go of.
inline constexpr Call<2, 220, Error(Media media, TimeValue start, TimeValue duration, uint32_t flags)>
    LoadMediaIntoMemory;
/// Lets go of all that the media's preloads loaded, leaving it purgeable.
inline constexpr Call<2, 218, Error(Media media)> EndMediaPreload;

/// The bytes of the samples in a range.
inline constexpr Call<2, 153, int32_t(Media media, TimeValue start, TimeValue duration)> GetMediaDataSize;

// Data that is still arriving.

/// Up to where the enabled tracks can be played, in whole seconds until all is there.
inline constexpr Call<2, 704, Error(Movie movie, TimeValue* time)> GetMovieLoadedTime;
/// Whether data was missing when the movie was first asked, until GetMovieLoadedTime finds that all of it is there.
inline constexpr Call<2, 707, Error(Movie movie, Flag* loading)> IsMovieStillLoading;
/// How much of a reference's data the movie plays. kBadParameter unless it is still loading.
inline constexpr Call<2, 710, Error(Movie movie, FourCc type, Handle reference, int32_t* size)> GetDataRefNeededSize;

/// Chooses tracks: one of these two, or the address of a bit array with track i at bit 0x80 >> i % 8 of byte
/// (i - 1) / 8.
using TrackMask = intptr_t;
inline constexpr TrackMask kAllTracks = 0;
inline constexpr TrackMask kEnabledTracks = -1;

#pragma pack(push, 2)

/// One of the distinct data references of a movie.
struct MovieDataRefEntry {
  ComponentInstance dataHandler;  ///< A media's.
  FourCc dataRefType;
  int32_t dataSize;       ///< 0 when the handler does not tell.
  int32_t availableSize;  ///< At the last look.
  Handle byteTable;       ///< For each step of time, how many bytes must have arrived by its end.
  int32_t neededSize;     ///< The highest of those.
  int32_t stepCount;
  Flag reportsAvailability;
  Flag complete;
};
static_assert(OnTarget(sizeof(MovieDataRefEntry) == 30));

#pragma pack(pop)

/// `*entries` becomes an array of MovieDataRefEntry. `*trackIndexes` gets a handle for each chosen track, and null for
/// the others, with the 16-bit index in that array of each data reference of its media; -1 for one that has none.
inline constexpr Call<2, 708, Error(Movie movie, TrackMask mask, Handle* trackIndexes, Handle* entries)>
    CollectMovieDataRefs;
/// Makes the byte tables of the entries whose handlers report what is available.
inline constexpr Call<2, 701,
                      Error(Movie movie, TimeValue start, TimeValue end, TimeValue step, TrackMask mask,
                            Handle trackIndexes, Handle entries)>
    BuildDataRefByteTables;
/// Frees both handles of CollectMovieDataRefs and the byte tables of the entries.
inline constexpr Call<2, 709, Error(Handle trackIndexes, Handle entries)> DisposeMovieDataRefTables;

/// These two fill `table` with a row of `*stride` 32-bit cells for each data reference from `first` to `last`.
inline constexpr Call<2, 702,
                      Error(Track track, Handle table, TimeValue start, TimeValue end, TimeValue step, int16_t first,
                            int16_t last, int32_t* stride)>
    BuildTrackByteTable;
/// As the media's handler makes the table, in media time.
inline constexpr Call<2, 703,
                      Error(Media media, Handle table, TimeValue start, TimeValue end, TimeValue step, int16_t first,
                            int16_t last, int32_t* stride)>
    MediaTimeTable;

}  // namespace hvml

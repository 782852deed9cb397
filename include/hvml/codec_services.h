// The calls of the image compression manager that are meant for codecs.
#pragma once

#include "hvml/codec_records.h"

namespace hvml {

/// Reports the end of a band, from any thread, and passes the report on to `completion`.
/// Error::kCodecChainNeedsFlush asks the codec to call FlushSequence.
inline constexpr Call<
    3, 130, Error(SequenceId sequence, Error result, uint16_t completionFlags, const CompletionRecord* completion)>
    SignalBandComplete;
/// The same as SignalBandComplete.
inline constexpr Call<
    3, 99, Error(SequenceId sequence, Error result, uint16_t completionFlags, const CompletionRecord* completion)>
    SignalBandCompleteAlias;

/// Drops the frames that are queued in the sequence's codec and in those chained behind it.
inline constexpr Call<3, 95, Error(SequenceId sequence)> FlushSequence;

/// Checks the sequence, kBadParameter if it is not open, and otherwise does nothing: no area is named.
inline constexpr Call<3, 98, Error(SequenceId sequence)> HideCursorForSequence;

enum DestinationLockFlags : uint32_t {
  kLockShieldsCursor = 0x1,
  kLockRealDestination = 0x2,  ///< Even while the codec draws into the image buffer.
};

/// Locks the pixels that the codec draws into and describes them, with plain row bytes. The lock holds even when the
/// answer says that the destination has changed since the codec was prepared; after Error::kDestinationMoved it can
/// still be drawn into. Undone by UnlockSequenceDestination, or by a report with kCompletionUnlocks.
inline constexpr Call<3, 124, Error(SequenceId sequence, PixelMapRecord* pixels, uint32_t lockFlags)>
    LockSequenceDestination;
/// Undoes LockSequenceDestination, with the same flags. kBadParameter for a sequence that is not open.
inline constexpr Call<3, 125, Error(SequenceId sequence, uint32_t lockFlags)> UnlockSequenceDestination;

enum class ChainLink : int32_t { kFirst = 0, kParent = 1, kChained = 2, kLast = 3 };

/// Finds another sequence of the chain that draws a frame on from buffer to buffer.
inline constexpr Call<3, 126, Error(SequenceId sequence, SequenceId* found, ChainLink which)> GetChainedSequence;

/// The bits per pixel of a registered format; 0 for any other code.
inline constexpr Call<3, 134, int16_t(PixelFormat format)> PixelFormatDepth;

/// An offscreen world as MakeOffscreenWorld makes it, ignoring the flags that only the manager may give.
inline constexpr Call<3, 128,
                      Error(ColorDrawingPort** world, PixelFormat format, const Rect* bounds, ColorTableHandle table,
                            DeviceHandle device, uint32_t worldFlags)>
    NewImageWorldForCodec;

/// Turns source pixels into those of one destination device. Its entries follow the header.
///
/// For an indexed source there are 256, each the destination's value for that index; an 8-bit value fills all four
/// bytes. For a direct source there are 16384, by the top five bits of red and of green and the top four of blue. Each
/// holds the indices of a 2 x 2 dither cell, row by row from the most significant byte; the least significant is
/// the nearest colour.
struct ColorIndexTable {
  uint32_t sourceSeed;  ///< 0 for a direct source.
  uint32_t destinationSeed;
  uint16_t reserved;
  uint16_t flags;

  const uint32_t* Entries() const { return reinterpret_cast<const uint32_t*>(this + 1); }
  uint32_t* Entries() { return reinterpret_cast<uint32_t*>(this + 1); }
};
static_assert(sizeof(ColorIndexTable) == 12);
using ColorIndexTableHandle = ColorIndexTable**;

inline constexpr uint16_t kIndexTableIsIdentity = 0x8000;  ///< In the table's flags.

// What acquiring a table answers about it.
inline constexpr uint16_t kIndexTableConverts = 0x8000;
inline constexpr uint16_t kIndexTableIsNew = 0x4000;

/// Finds or builds the table from `source` (null for direct colour) to `device` (null for the current one). A direct
/// source needs none for a direct device, and gets null.
inline constexpr Call<3, 72,
                      Error(ColorTableHandle source, DeviceHandle device, ColorIndexTableHandle* table, Word reserved,
                            uint16_t* outcome)>
    BuildColorIndexTable;

/// The same, but a table already in `*table` is kept if it still fits, and released if it does not.
inline constexpr Call<3, 73,
                      Error(ColorTableHandle source, DeviceHandle device, ColorIndexTableHandle* table, Word reserved,
                            uint16_t* outcome)>
    AcquireColorIndexTable;

/// Ends one use of a table from BuildColorIndexTable or AcquireColorIndexTable; after the last it may be purged.
inline constexpr Call<3, 74, Error(ColorIndexTableHandle table)> ReleaseColorIndexTable;

/// Locks are counted.
inline constexpr Call<3, 96, Error(ColorIndexTableHandle table, bool lock)> LockColorIndexTable;

}  // namespace hvml

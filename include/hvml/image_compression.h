// The image compression manager itself: its start and stop, and the small services that it offers.
//
// Its work is in other headers: image_description.h, codec_search.h, compressed_images.h for single images, and
// compression_sequences.h and its counterpart for streams of frames. Calls with negative numbers are those that the
// manager's own parts make of one another.
#pragma once

#include "hvml/codec_services.h"
#include "hvml/offscreen.h"

namespace hvml {

inline constexpr int32_t kImageCompressionVersion = 18;

/// Stores kImageCompressionVersion. kBadParameter without `version`.
inline constexpr Call<3, 0, Error(int32_t* version)> ImageCompressionVersion;

/// Where the routine of one of the manager's calls is; null for a number that has none.
inline constexpr Call<3, -1, void*(int16_t number)> GetImageCompressionTrapAddress;

/// Start-up does this. Answers the address of the manager's state, which is private.
inline constexpr Call<3, -3, void*()> InitImageCompressionGlobals;
/// Shut-down does this.
inline constexpr Call<3, 62, Error()> StopImageCompression;
/// Disposes of the sequences and cursor shields that lie in the range, and of the caches that can be made again.
inline constexpr Call<3, -66, void(const void* start, const void* end)> ReleaseImageCompressionObjectsInRange;

// Memory. There is one heap, so these are the memory manager's own calls by other names.

/// Answers the zone that was current.
inline constexpr Call<3, -67, uint32_t()> SelectLargestFreeZone;
/// AllocateHandle.
inline constexpr Call<3, -68, Handle(int32_t size)> AllocateTemporaryHandle;
/// ReleaseHandle.
inline constexpr Call<3, -69, void(Handle handle)> FreeTemporaryHandle;
/// AllocatePointerBlock.
inline constexpr Call<3, -70, void*(int32_t size)> AllocatePointerInLargestZone;
/// Releases the block, if any, and sets `*block` to null.
inline constexpr Call<3, -71, void(void** block)> FreePointerAndClear;

// Geometry.

/// Maps the region through the matrix; nothing for a null or identity matrix. kBadParameter without a region.
inline constexpr Call<3, 57, Error(const TransformMatrix3x3* matrix, RegionHandle region)> TransformRegion;

/// Stores a ScaleClass. Half of an odd size is rounded down.
inline constexpr Call<3, -100,
                      Error(uint8_t* scaleClass, int16_t sourceWidth, int16_t sourceHeight, int16_t destinationWidth,
                            int16_t destinationHeight)>
    ClassifyScaleRatio;

// Pixel formats and depths.

#pragma pack(push, 2)
struct PixelFormatInfo {
  uint32_t recordSize;  ///< Set by the caller; nothing beyond it is written.
  uint32_t reserved;
  int16_t bitsPerPixel;
  uint8_t reserved2[6];
};
#pragma pack(pop)
static_assert(sizeof(PixelFormatInfo) == 16);

/// Error::kCodecUnimplemented for a format that is not registered. See also PixelFormatDepth.
inline constexpr Call<3, 131, Error(PixelFormat format, PixelFormatInfo* info)> GetPixelFormatInfo;

/// `depth` if a codec with these format capabilities handles it, or else the nearest one that is no smaller; 0 for
/// none.
inline constexpr Call<3, -63, int16_t(uint16_t formatCapabilities, int16_t depth)> NearestSupportedDepth;

/// The last entry is not looked at.
inline constexpr Call<3, -93, bool(ColorTableHandle table)> IsGrayColorTable;

// Offscreen worlds.

/// A grey depth brings its standard table; depths 0 and 24 become 32.
inline constexpr Call<3, -86,
                      Error(OffscreenWorld* world, int16_t depth, const Rect* bounds, ColorTableHandle colors,
                            DeviceHandle device, uint32_t worldFlags)>
    NewWorldForDepth;

/// ChangeOffscreenWorld.
inline constexpr Call<3, 129,
                      int32_t(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                              DeviceHandle device, uint32_t flags)>
    UpdateImageWorld;

// Moving pixels.

/// Added to the mode of a transfer: normal accuracy will do.
inline constexpr int16_t kModeNormalAccuracyFlag = 0x80;

enum RawPathFlags : uint16_t {
  kTransferByPlainCall = 0x1,  ///< Leave it to TransferPixelsBetweenMaps.
  kTransferByDriver = 0x2,     ///< Leave it to PixelTransferRequestEntry.
};

/// In place of a custom routine: the device has colour search routines. It is not called.
inline BitsRoutine* const kNoCustomTransfer = reinterpret_cast<BitsRoutine*>(-1);

/// Scales and converts pixels with the raw decompressor where that can do it, and otherwise with the imaging layer.
/// With a custom routine, hands the source rectangle to that instead. Either map may be a bit map.
inline constexpr Call<3, -56,
                      void(const PixelMapRecord* source, const PixelMapRecord* destination, const Rect* sourceRect,
                           const Rect* destinationRect, int16_t mode, RegionHandle mask, uint16_t rawPathFlags,
                           BitsRoutine* custom)>
    TransferPixelsThroughRawCodec;

/// The same, for a destination that may be the screen.
inline constexpr Call<3, 63,
                      Error(const PixelMapRecord* source, const PixelMapRecord* destination, const Rect* sourceRect,
                            const Rect* destinationRect, int16_t mode, RegionHandle mask)>
    TransferPixelsAcrossScreens;

inline constexpr int32_t kPixelsWereNotLocked = -1;

/// Copies a map as codecs want it: with plain row bytes, a format, and the address of the pixels themselves. If it had
/// to lock them, it answers the state for SetWorldPixelsState to put back.
inline constexpr Call<3, -60, int32_t(PixelMapRecord* copy, PixelMapHandle map)> CopyPixMapDescription;

#pragma pack(push, 2)
struct TemporaryMaskBitMap {
  BitMapRecord bits;  ///< The caller sets the bounds.
  Handle storage;     ///< Null at first, used again while it fits, and freed by the caller.
};
#pragma pack(pop)
static_assert(OnTarget(sizeof(TemporaryMaskBitMap) == 18));

/// Makes the bits, and sets those that `region` covers once it is moved by minus `origin`. The base address is null
/// after a failure.
inline constexpr Call<3, -59, void(RegionHandle region, TemporaryMaskBitMap* mask, Point origin)> MakeTemporaryPixMap;

// Colour-index tables; see ColorIndexTable.

/// A place in the manager's cache of tables.
struct ColorIndexCacheEntry {
  ColorIndexTableHandle table;
  uint16_t useCount;
  uint16_t flags;
  uint16_t lockCount;
  uint16_t reserved;
};
static_assert(OnTarget(sizeof(ColorIndexCacheEntry) == 12));

/// Builds the table for direct sources. Error::kFailed when the cache has no room for it.
inline constexpr Call<3, 49, Error(DeviceHandle device, ColorIndexCacheEntry** entry)> MakeColorIndexTable;
/// Releases the entry's table, as ReleaseColorIndexTable does. kBadParameter for null.
inline constexpr Call<3, 50, Error(ColorIndexCacheEntry* entry)> DisposeColorIndexTable;

/// From indexed colours to dither patterns of one-bit pixels.
inline constexpr Call<3, -73, void(ColorTableHandle source, ColorIndexTableHandle table)> FillEntriesByBrightness;
/// From indexed colours to dither patterns of four-bit pixels, in two entries each. A colour that the current device
/// shows exactly, when its colour table is the one `inverse` was built from, fills its entries with its own index.
inline constexpr Call<3, -74, void(InverseTableHandle inverse, ColorTableHandle source, ColorIndexTableHandle table)>
    BuildGrayIndexTable;
/// From direct colours to dither patterns of the destination's pixels. An entry stands for the colours of its key (the
/// top five bits of red and green and four of blue); one whose colours include one that `destination` holds is that
/// colour throughout, undithered.
inline constexpr Call<3, -65,
                      void(InverseTableHandle inverse, ColorTableHandle destination, ColorIndexTableHandle table)>
    BuildIndexConversionTable;

// These change each of the first 256 entries.

/// Repeats each entry's low byte in all four bytes.
inline constexpr Call<3, -75, void(ColorIndexTableHandle table)> WidenTableEntries8;
/// Repeats each entry's low 16 bits in both halves.
inline constexpr Call<3, -76, void(ColorIndexTableHandle table)> WidenTableEntries16;
/// Reverses the byte order of each entry.
inline constexpr Call<3, -106, void(ColorIndexTableHandle table)> ReverseTableEntryBytes;

// Calls that need no work on this platform.

/// These four do nothing and answer 0.
inline constexpr Call<3, 88, int32_t(Word, Word)> ZeroResultSelector88;
/// Does nothing and answers 0.
inline constexpr Call<3, 89, int32_t(Word, Word)> ZeroResultSelector89;
/// Does nothing and answers 0.
inline constexpr Call<3, -5, int32_t()> ImageCompressionStubZero;
/// Does nothing and answers 0.
inline constexpr Call<3, -90, int32_t()> ZeroResultSelectorMinus90;
/// Does nothing and answers -1.
inline constexpr Call<3, -107, int32_t()> ImageCompressionStubMinusOne;

}  // namespace hvml

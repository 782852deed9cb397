// Compressing, decompressing and converting single images.
//
// A null source rectangle stands for the whole image, and a null matrix for the identity. Wherever a call takes a
// progress record, it also takes null and kDefaultProgress.
#pragma once

#include "hvml/codec_search.h"
#include "hvml/ports.h"

namespace hvml {

/// Asks for the standard display of progress.
inline const ProgressRecord* const kDefaultProgress = reinterpret_cast<const ProgressRecord*>(-1);

/// Fills `record` with DefaultProgressProc and a new progress component, and answers it; null when none opens.
inline constexpr Call<3, -78, ProgressRecord*(ProgressRecord* record)> OpenProgressComponent;
/// The reference value is the component's instance, which ProgressMessage::kClose closes.
inline constexpr Call<3, -77, Error(ProgressMessage message, Fixed fraction, void* refCon)> DefaultProgressProc;

// Compressing. `data` has room for what QueryMaxCompressedSize answers, and `description` is filled.

/// CompressImageDataFull at the source's depth, with the first codec of the type and no flush or progress.
inline constexpr Call<3, 6,
                      Error(PixelMapHandle source, const Rect* sourceRect, CodecQuality quality, FourCc codecType,
                            ImageDescriptionHandle description, uint8_t* data)>
    CompressImageData;

/// Depth 0 stands for the source's. With a flush routine, `data` need hold only `bufferSize` bytes; a codec refuses
/// a buffer too small for what it hands the routine at once (for 'raw ', a row), as it does a size of 0 or less, with
/// kCodecDataFlow, and writes nothing.
inline constexpr Call<3, 7,
                      Error(PixelMapHandle source, const Rect* sourceRect, int16_t depth, CodecQuality quality,
                            FourCc codecType, CodecChoice codec, ColorTableHandle colors, uint16_t callerFlags,
                            int32_t bufferSize, const FlushRecord* flush, const ProgressRecord* progress,
                            ImageDescriptionHandle description, uint8_t* data)>
    CompressImageDataFull;

/// Decompresses and compresses again, band by band.
inline constexpr Call<3, 48,
                      Error(ImageDescriptionHandle sourceDescription, const uint8_t* sourceData, int16_t depth,
                            ColorTableHandle colors, CodecQuality accuracy, CodecQuality quality, FourCc codecType,
                            CodecChoice codec, ImageDescriptionHandle description, uint8_t* data)>
    RecompressImage;

/// How RecompressImage gets at its source; of use only while that runs.
inline constexpr Call<3, -24, Error(const Rect* sourceRect, const Rect* destinationRect)> DecompressWithSharedParams;

// Decompressing. These two draw into the current port, or record in its picture, whatever map they are given.

/// Draws the image with the first decompressor of its type, mapping `sourceRect` (null: the whole image) onto
/// `destinationRect`, which must be given.
inline constexpr Call<3, 8,
                      Error(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                            const Rect* sourceRect, const Rect* destinationRect, int16_t mode, RegionHandle mask)>
    DecompressImageData;

/// `codec` is ignored. A buffer size of 0 says that all of the data is there, as many bytes as the description says.
/// A matte, plain or compressed, is laid over the image unturned: with a matrix that does more than move and scale the
/// image, Error::kNoCodec, and nothing is drawn. The same holds for every call that takes a matte.
inline constexpr Call<3, 9,
                      Error(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                            const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask,
                            PixelMapHandle matte, const Rect* matteRect, CodecQuality accuracy, CodecChoice codec,
                            int32_t bufferSize, const DataLoadingRecord* dataLoading, const ProgressRecord* progress)>
    DecompressImageDataFull;

/// Draws straight into `destination`, past the port's drawing routines; by way of a transcoder if the image's type has
/// no decompressor. With a custom routine, that receives the pixels instead, unclipped by the port's regions.
inline constexpr Call<3, 61,
                      Error(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                            const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask,
                            PixelMapHandle matte, const Rect* matteRect, CodecQuality accuracy, CodecChoice codec,
                            int32_t bufferSize, const DataLoadingRecord* dataLoading, const ProgressRecord* progress,
                            BitsRoutine* custom)>
    DecompressImageWithTranscode;

// A compressed image passes through a port's drawing routines disguised as a pixel map.

inline constexpr int16_t kCompressedPackType = -1;

/// The two records may be null. A buffer size of 0 says that all of the data is there.
inline constexpr Call<3, 56,
                      Error(PixelMapRecord* map, ImageDescriptionHandle description, const uint8_t* data,
                            int32_t bufferSize, const DataLoadingRecord* dataLoading, const ProgressRecord* progress)>
    WriteCompressedPixMapInfo;

/// Any output may be null. Error::kBadParameter for a map of real pixels.
inline constexpr Call<3, 55,
                      Error(const PixelMapRecord* map, ImageDescriptionHandle* description, const uint8_t** data,
                            int32_t* bufferSize, DataLoadingRecord* dataLoading, ProgressRecord* progress)>
    ReadCompressedPixMapInfo;

enum CompressedDrawingFlags : uint32_t {
  kDrawWithPortBitsRoutine = 0x1,
  kDrawWithStandardRoutineAsCustom = 0x2,  ///< Even if the port's routine is the standard one.
  kRecordWithoutFallback = 0x4,            ///< A picture gets no stand-in for players that cannot decompress.
};

using CompressedPixelsRoutine = void(const PixelMapRecord* image, const Rect* sourceRect,
                                     const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask,
                                     const PixelMapRecord* matte, const Rect* matteRect, uint32_t drawingFlags);

/// The standard routine for compressed images.
inline constexpr Call<3, -79, CompressedPixelsRoutine> DrawCompressedPixels;
/// Clears the imaging error, calls it and answers its outcome.
inline constexpr Call<3, 12,
                      Error(const PixelMapRecord* image, const Rect* sourceRect, const TransformMatrix3x3* matrix,
                            int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                            uint32_t drawingFlags)>
    DrawCompressedPixelsEntry;

}  // namespace hvml

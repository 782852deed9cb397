// Compressing the images inside pictures, and drawing picture files.
//
// In a picture file the picture follows a header of 512 bytes, stored as it stands in its handle. A call takes a
// picture file as the reference number of its open data fork (OpenDataForkBySpec in hvml/files.h). Progress may be null
// or kDefaultProgress.
#pragma once

#include "hvml/compressed_images.h"
#include "hvml/pictures.h"

namespace hvml {

inline constexpr int16_t kNoPictureFile = -1;

enum PictureDithering : uint8_t {
  kDitherAsRecorded = 0,
  kDitherAlways = 1,
  kDitherNever = 2,
};

// Each image of the source is compressed, and all else is copied. Codec type 0 decompresses the images instead. Depth 0
// leaves the depth to the codec; without `recompress`, images that are compressed already stay as they are.

/// Compresses the picture's images into `destination` with the first codec of the type, at depth 0, without progress.
inline constexpr Call<3, 36,
                      Error(PictureHandle source, PictureHandle destination, CodecQuality quality, FourCc codecType)>
    CompressPictureHandle;

/// The same with every choice. kBadParameter for a null picture, kNoCodec when no codec of the type compresses.
inline constexpr Call<3, 37,
                      Error(PictureHandle source, PictureHandle destination, int16_t depth, ColorTableHandle colors,
                            CodecQuality quality, uint8_t dithering, bool recompress, const ProgressRecord* progress,
                            FourCc codecType, CodecChoice codec)>
    CompressPictureHandleFull;

/// The same between two open picture files, given by their reference numbers.
inline constexpr Call<3, 38, Error(int16_t sourceFile, int16_t destinationFile, CodecQuality quality, FourCc codecType)>
    CompressPictureFileData;

/// The same between picture files with every choice. kNoCodec when no codec of the type compresses.
inline constexpr Call<3, 39,
                      Error(int16_t sourceFile, int16_t destinationFile, int16_t depth, ColorTableHandle colors,
                            CodecQuality quality, uint8_t dithering, bool recompress, const ProgressRecord* progress,
                            FourCc codecType, CodecChoice codec)>
    CompressPictureFileDataFull;

/// Draws the picture file in the current port, scaled to `frame`. kBadParameter without a port or with an empty frame.
inline constexpr Call<3, 41, Error(int16_t file, const Rect* frame, const ProgressRecord* progress)>
    DrawPictureFromFile;

/// Either output may be null. The header is always that of 72 pixels to the inch.
inline constexpr Call<3, 40, Error(int16_t file, Rect* frame, PictureParameters* header)> ReadPictureFileHeader;

/// These two draw only what lies in `trim`.
inline constexpr Call<3, 46,
                      Error(PictureHandle picture, const Rect* frame, RegionHandle trim, uint8_t dithering,
                            const ProgressRecord* progress)>
    DrawPictureTrimmed;
/// The same for a picture file.
inline constexpr Call<
    3, 47, Error(int16_t file, const Rect* frame, RegionHandle trim, uint8_t dithering, const ProgressRecord* progress)>
    DrawPictureFileTrimmed;

// Thumbnails: pictures of at most 80 pixels a side, made from a picture, a picture file or pixels. The result replaces
// the contents of `thumbnail`. Depth 0 takes the deepest image of the source; 8 to 32 are kept at 32 bits.

/// kBadParameter when either picture is null.
inline constexpr Call<
    3, 42, Error(PictureHandle picture, int16_t depth, PictureHandle thumbnail, const ProgressRecord* progress)>
    PictureToThumbnail;
/// A file that memory can hold is read whole first, and is otherwise drawn as it is read.
inline constexpr Call<3, 43,
                      Error(int16_t file, int16_t depth, PictureHandle thumbnail, const ProgressRecord* progress)>
    PictureFileToThumbnail;
/// A null rect stands for the bounds of the pixels.
inline constexpr Call<3, 44,
                      Error(PixelMapHandle pixels, const Rect* rect, int16_t depth, PictureHandle thumbnail,
                            const ProgressRecord* progress)>
    PixelsToThumbnail;

// The work behind those calls.

/// Source and destination are each a picture, or else a file.
inline constexpr Call<3, -25,
                      Error(PictureHandle source, int16_t sourceFile, PictureHandle destination,
                            int16_t destinationFile, int16_t depth, ColorTableHandle colors, CodecQuality quality,
                            bool recompress, uint8_t dithering, const ProgressRecord* progress, FourCc codecType,
                            CodecChoice codec, ComponentInstance compressor)>
    CompressPictureCore;

/// Draws a picture, or else a file, scaled to `frame`; a picture fed by a data-loading routine reads through it.
inline constexpr Call<3, -27,
                      Error(PictureHandle picture, int16_t file, const Rect* frame, uint8_t dithering,
                            const ProgressRecord* progress, const DataLoadingRecord* dataLoading)>
    DrawPictureFileCore;

/// The same, with the trim area and dithering; a file that ends early is drawn as far as it goes.
inline constexpr Call<3, -26,
                      Error(PictureHandle picture, int16_t file, const Rect* frame, RegionHandle trim,
                            uint8_t dithering, const ProgressRecord* progress)>
    DrawTrimmedPictureCore;

/// One of a picture, pixels or a file is the source; the new picture is the caller's.
inline constexpr Call<3, -28,
                      Error(PictureHandle picture, PixelMapHandle pixels, int16_t file, const Rect* sourceRect,
                            int16_t depth, PictureHandle* thumbnail, const ProgressRecord* progress)>
    MakeThumbnailCore;

/// These two draw nothing: they note the deepest image that a picture draws, for a thumbnail of depth 0.
inline constexpr Call<3, -31, BitsRoutine> ScanPictureBitsRoutine;
/// Notes the depth of a compressed image from its description, and of any other from its pixels.
inline constexpr Call<3, -30, CompressedPixelsRoutine> ScanPicturePixRoutine;

/// A progress routine that passes updates on to another one, scaled into a part of its range.
struct ScaledProgress {
  ProgressRecord outer;
  Fixed start;
  Fixed end;
};
/// Only updates are forwarded; without an outer routine the call does nothing and answers kNone.
inline constexpr Call<3, -91, Error(ProgressMessage message, Fixed fraction, void* scaled)> ForwardScaledProgress;

/// Bytes gathered in a block of a fixed size.
struct MemoryBufferRecord {
  int32_t used;
  int32_t size;
  uint8_t* base;
};
/// Copies the bytes behind those used, or answers -108 and copies nothing when they do not fit.
inline constexpr Call<3, -48, Error(MemoryBufferRecord* buffer, const void* source, int32_t count)>
    AppendToMemoryBuffer;

/// Makes and opens a file beside `file`, for reading and writing, whose name starts with 0xAA 0xA5 and a digit. Answers
/// its reference, or 0 when none can be made.
inline constexpr Call<3, -29, int16_t(int16_t file, FileSpec* spec)> OpenPictureFileForReading;

// The routines that stand in for a port's own while a picture is drawn trimmed or with other dithering. Each passes
// the drawing on to the port's routine; outside such a drawing, to the standard one.

/// Passes text on as it is.
inline constexpr Call<3, -47, void(int16_t count, const void* text, Point numerator, Point denominator)>
    ForwardTextRoutine;
/// These leave out what misses the trim area: a line by its box widened by the pen, a shape or polygon by its bounds.
inline constexpr Call<3, -46, void(Point to)> TrackLineRoutine;
/// A rectangle that misses the trim area is left out.
inline constexpr Call<3, -45, void(DrawingVerb verb, const Rect* rect)> ClipRectRoutine;
/// A rounded rectangle that misses the trim area is left out.
inline constexpr Call<3, -44, void(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight)>
    ClipRoundRectRoutine;
/// An oval that misses the trim area is left out.
inline constexpr Call<3, -43, void(DrawingVerb verb, const Rect* rect)> ClipOvalRoutine;
/// An arc whose oval misses the trim area is left out.
inline constexpr Call<3, -42, void(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle)>
    ClipArcRoutine;
/// A polygon whose bounds miss the trim area is left out.
inline constexpr Call<3, -41, void(DrawingVerb verb, PolygonHandle polygon)> ClipPolygonRoutine;
/// Cuts the region that it is given to the trim area.
inline constexpr Call<3, -40, void(DrawingVerb verb, RegionHandle region)> ClipRegionRoutine;
/// Cuts the destination to the bounds of the trim area, and the source with it; dithers as the drawing asks.
inline constexpr Call<3, -39, BitsRoutine> ClipBitsRoutine;
/// Has the codec cut a compressed image to the trim area where it can; else draws only the part of the image needed.
inline constexpr Call<3, -38, CompressedPixelsRoutine> TrimPixRoutine;
/// Copy mode becomes dithering copy, and the other way round.
inline constexpr Call<3, -37, BitsRoutine> BitsRoutineDitherOn;
/// The same for compressed images: they are drawn with dithering.
inline constexpr Call<3, -36, CompressedPixelsRoutine> PixRoutineDitherOn;
/// Dithering copy becomes copy.
inline constexpr Call<3, -35, BitsRoutine> BitsRoutineDitherOff;
/// Compressed images are drawn without dithering.
inline constexpr Call<3, -34, CompressedPixelsRoutine> PixRoutineDitherOff;

// The drawing routines of the port into which a picture is played while it is compressed.

/// Reports progress for the image, then compresses the bits from `from` and records them in the new picture at `to`.
inline constexpr Call<3, -33, BitsRoutine> CompressOnePictureImage;
/// Reports progress for a compressed image and draws it through the port's bits routine; one that a matrix cannot map
/// to a rectangle answers kCodecUnimplemented.
inline constexpr Call<3, -72, CompressedPixelsRoutine> ProgressPixRoutine;
/// Decompresses a compressed image to be compressed again, at its own depth or the nearest that the codec takes; -50
/// when the codec takes none.
inline constexpr Call<3, -32, CompressedPixelsRoutine> PictureFilePixRoutine;
/// Draws part of the image that is being compressed, in copy mode; nothing outside that.
inline constexpr Call<3, -49, void(const Rect* sourceRect, const Rect* destinationRect)> DrawPictureFilePixels;

// Picture files read and written as they are drawn or recorded.

/// The get-picture-data routine of a picture file that is drawn piece by piece: it reports progress, moves through
/// the file for a skip request, and on a failed read gives the words that end a picture.
inline constexpr Call<3, -52, void(void* destination, int16_t count)> ReadPictureFileWithProgress;
/// The get-picture-data routine of a picture in memory drawn with progress.
inline constexpr Call<3, -53, void(void* destination, int16_t count)> PaceProgressProc;
/// The put-picture-data routine of a picture compressed into a file: writes through, and keeps the size word.
inline constexpr Call<3, -54, void(const void* source, int16_t count)> ReadPictureFileChunk;
/// A flushing routine over a picture file's stream: writes the data, or with none sets the file's mark to `count`.
inline constexpr Call<3, -50, Error(const uint8_t* data, int32_t count, void* stream)> PictureFileDataRoutine;
/// A data-loading routine over a picture file's stream: brings `count` bytes from `*data` on into its buffer, or with
/// no data pointer sets the file's mark to `count`.
inline constexpr Call<3, -51, Error(const uint8_t** data, int32_t count, void* stream)> WritePictureFileData;

// Compressed images in pictures.

/// Start-up does this: it teaches playback the opcodes below, and starts the manager.
inline constexpr Call<23, 18, void*()> StartImageCompression;

/// Plays a compressed image with its matrix, matte and mask.
inline constexpr Call<3, -84, OpcodeSkipRoutine> PlayPictureOpcode8200;
/// Plays a matrix and a matte, and the ordinary image that follows them.
inline constexpr Call<3, -85, OpcodeSkipRoutine> PlayPictureOpcode8201;

// These two write those opcodes into the current port's picture. Neither reports progress or writes a fallback.

/// An image on its way into a picture.
struct PictureImageData {
  ImageDescriptionHandle description;
  const uint8_t* data;
  DataLoadingRecord loading;
  int32_t bufferSize;  ///< Of the data, when the loading routine refills them.
  uint32_t ownership;  ///< PictureImageOwnership: what the writer of the image frees once it is written.
};

enum PictureImageOwnership : uint32_t {
  kPictureImageOwnsData = 0x1,         ///< A block of AllocatePointerInLargestZone.
  kPictureImageOwnsDescription = 0x2,  ///< A handle.
};

/// Compresses the pixels in `rect` losslessly, with whichever of 'rle ' and 'smc ' makes less of them, and moves `rect`
/// to the origin; already compressed pixels are taken as they are. An empty rect answers -1 and fills nothing.
inline constexpr Call<3, -80, Error(const PixelMapRecord* pixels, Rect* rect, PictureImageData* image)>
    ChooseCodecForPicture;

/// Writes a compressed image, with its matte and mask, into the current port's picture, followed by an empty opcode for
/// a fallback. kBadParameter without a source rect or a current port.
inline constexpr Call<3, -81,
                      Error(ImageDescriptionHandle description, CodecQuality accuracy, int16_t mode,
                            const Rect* sourceRect, const TransformMatrix3x3* matrix, RegionHandle mask,
                            const PixelMapRecord* matte, const Rect* matteRect, const uint8_t* data, int32_t bufferSize,
                            const DataLoadingRecord* dataLoading, const ProgressRecord* progress, bool withFallback)>
    RecordCompressedImage;
/// Writes the placement of an ordinary image with its matrix and matte, then draws the image through `bits`.
/// kBadParameter when any of image, rect, routine or port is missing.
inline constexpr Call<3, -82,
                      Error(const PixelMapRecord* image, int16_t mode, const Rect* sourceRect,
                            const TransformMatrix3x3* matrix, RegionHandle mask, const PixelMapRecord* matte,
                            const Rect* matteRect, const ProgressRecord* progress, BitsRoutine* bits)>
    EmitPixelsToPicture;

/// Dithers an image to one bit on its way to a classic port; of use only while DrawCompressedPixels runs.
inline constexpr Call<3, -83, BitsRoutine> DrawImageInBands;

}  // namespace hvml

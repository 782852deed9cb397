// The record that travels with every compressed image, and the calls that edit it.
#pragma once

#include "hvml/call.h"
#include "hvml/pixel_formats.h"

namespace hvml {

/// How faithful compression is to be, or how careful decompression: from 0 to kQualityLossless. Each codec makes of
/// it what it can: 'raw ', 'yuv2' and 'smc ' give the same frames at every spatial quality.
using CodecQuality = uint32_t;
inline constexpr CodecQuality kQualityLowest = 0;
inline constexpr CodecQuality kQualityNormal = 0x200;
inline constexpr CodecQuality kQualityHigh = 0x300;
inline constexpr CodecQuality kQualityHighest = 0x3FF;
inline constexpr CodecQuality kQualityLossless = 0x400;

/// The codec type of pixels without compression, in the format that the description's depth names. Pixels in a
/// four-character format have that code as their codec type.
inline constexpr FourCc kRawCodecType = "raw "_cc;

inline constexpr int16_t kColorTableFollows = 0;
inline constexpr int16_t kNoColorTableId = -1;  ///< The standard table of the depth applies.

#pragma pack(push, 2)

/// In host order in memory, and big-endian wherever it is stored. A colour table may follow it, and then extension
/// atoms, whose sizes and types are big-endian everywhere; a zero word ends a list that has any.
struct ImageDescription {
  uint32_t descriptionSize;  ///< With the colour table and the extensions.
  FourCc codecType;
  uint8_t reserved[6];
  uint16_t dataReferenceIndex;
  int16_t version;
  int16_t revision;
  FourCc vendor;
  CodecQuality temporalQuality;
  CodecQuality spatialQuality;
  int16_t width;
  int16_t height;
  Fixed horizontalResolution;  ///< Pixels per inch.
  Fixed verticalResolution;
  uint32_t dataSize;   ///< The bytes of one frame; 0 when not given.
  int16_t frameCount;  ///< Frames per sample.
  BoundedPString<31> name;
  int16_t depth;         ///< A depth number of PixelFormat.
  int16_t colorTableId;  ///< kColorTableFollows, kNoColorTableId, or the id of a colour table resource.
};

#pragma pack(pop)

static_assert(sizeof(ImageDescription) == 86 && offsetof(ImageDescription, width) == 32 &&
              offsetof(ImageDescription, name) == 50);

/// A copy of the image's colour table, which the caller frees; null for a direct depth.
inline constexpr Call<3, 30, Error(ImageDescriptionHandle description, ColorTableHandle* table)>
    GetDescriptionColorTable;

/// Stores a standard table by its id, and any other whole. Null removes the table.
inline constexpr Call<3, 31, Error(ImageDescriptionHandle description, ColorTableHandle table)>
    SetDescriptionColorTable;

// The extensions of one type are numbered from 1. Type 0 stands for any.

/// A new handle with the extension's data; Error::kNoSuchExtension when there is none.
inline constexpr Call<3, 32, Error(ImageDescriptionHandle description, Handle* data, FourCc type, int32_t index)>
    GetDescriptionExtension;

/// Adds the handle's bytes as an extension of the type, after the others. kBadParameter for an empty handle or a
/// cut-short description.
inline constexpr Call<3, 33, Error(ImageDescriptionHandle description, Handle data, FourCc type)>
    AddDescriptionExtension;

/// Removes the extension of the type and index; Error::kNoSuchExtension when there is none.
inline constexpr Call<3, 58, Error(ImageDescriptionHandle description, FourCc type, int32_t index)>
    RemoveDescriptionExtension;

/// How many extensions of the type, or of all types for 0, the description has.
inline constexpr Call<3, 59, Error(ImageDescriptionHandle description, FourCc type, int32_t* count)>
    CountDescriptionExtensions;

/// Steps through the distinct types in the order in which they first appear, from 0 back to 0.
inline constexpr Call<3, 60, Error(ImageDescriptionHandle description, FourCc* type)> NextDescriptionExtensionType;

/// The offset of the extension's atom in the description; 0 when there is none.
inline constexpr Call<3, -64, int32_t(ImageDescriptionHandle description, FourCc type, int32_t index)>
    FindDescriptionExtension;

/// A new description of a map's pixels as they lie in memory.
inline constexpr Call<3, 122, Error(PixelMapHandle pixels, ImageDescriptionHandle* description)>
    MakeDescriptionForPixMap;

/// An offscreen world of the image's size, depth and colours. Depth 24 becomes 32.
inline constexpr Call<3, 82, Error(ColorDrawingPort** world, ImageDescriptionHandle description, uint32_t worldFlags)>
    NewWorldForDescription;

}  // namespace hvml

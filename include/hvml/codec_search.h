// Finding, choosing and opening image codecs, and asking them questions.
//
// A call that needs a codec answers Error::kNoCodec when none matches and Error::kCannotOpenCodec when it will not
// open.
#pragma once

#include "hvml/codec_records.h"

namespace hvml {

/// Which codec of a type to use: a component, an open instance, or one of the rules below.
using CodecChoice = ComponentId;
inline constexpr CodecChoice kFirstCodec = ComponentId::kNone;
inline constexpr CodecChoice kFastestCodec = static_cast<CodecChoice>(-1);
inline constexpr CodecChoice kMostAccurateCodec = static_cast<CodecChoice>(-2);
inline constexpr CodecChoice kMostCompressingCodec = static_cast<CodecChoice>(-3);  ///< Compressors only.

constexpr bool NamesOneCodec(CodecChoice codec) { return static_cast<int32_t>(codec) > 0; }

/// The compressor's record if there is one that opens, and otherwise the decompressor's.
inline constexpr Call<3, 3, Error(CodecInfoRecord* info, FourCc codecType, CodecChoice codec)> QueryCodecInfo;

/// Either output may be null. Succeeds if it finds either.
inline constexpr Call<3, 35, Error(FourCc codecType, CodecChoice rule, Component* compressor, Component* decompressor)>
    FindCodecComponents;

#pragma pack(push, 2)

struct CodecNameEntry {
  Component component;  ///< None in a list of types.
  FourCc codecType;
  BoundedPString<31> name;  ///< The codec's, or the type's four characters if it cannot be asked.
  Handle componentName;     ///< Null in a list of types.
};
static_assert(OnTarget(sizeof(CodecNameEntry) == 44));

/// The header of a list, whose entries follow it.
struct CodecNameList {
  int16_t count;

  std::span<CodecNameEntry> Entries() { return {reinterpret_cast<CodecNameEntry*>(this + 1), size_t(count)}; }
};

#pragma pack(pop)

/// Lists the compressors in order of type: all of them, or one of each type.
inline constexpr Call<3, 1, Error(CodecNameList** list, uint16_t everyComponent)> MakeCodecNameList;
/// Frees the list and the names in it. kBadParameter for null.
inline constexpr Call<3, 15, Error(CodecNameList* list)> DisposeCodecNameList;

// The search itself. Only the component flags in the mask count.

/// The compressor or decompressor of the type that is registered after `after` (null for the first); null after the
/// last.
inline constexpr Call<3, -15,
                      Component(Component after, FourCc codecType, bool compressor, uint32_t flags, uint32_t mask)>
    NextCodecComponent;

/// Of equally fast codecs it answers the last, and of otherwise equal ones the first.
inline constexpr Call<3, -16,
                      Component(CodecChoice rule, FourCc codecType, bool compressor, uint32_t flags, uint32_t mask)>
    FindBestCodec;

/// An open instance is answered as it is. `error` may be null.
inline constexpr Call<3, -13,
                      ComponentInstance(CodecChoice codec, FourCc codecType, bool compressor, uint32_t flags,
                                        uint32_t mask, Error* error)>
    OpenCodecCached;
/// Leaves open the last instance that OpenCodecCached was given.
inline constexpr Call<3, -14, Error(ComponentInstance instance)> CloseCodecCached;

/// Describes the codec, asking it only when it is not the one last described since the registry changed.
inline constexpr Call<3, -12, Error(CodecChoice codec, FourCc codecType, bool compressor, CodecInfoRecord* info)>
    CodecInfoFromCache;

/// The depth that the compressor would take for `depth`, or for `fallback` if that is 0: that depth when the codec
/// handles it, else the nearest one that it handles and that is no smaller (24 and 32 bits hold the same colours).
/// 0 when it handles nothing as deep, or its record cannot be read: a depth is never lowered, since that loses colour.
/// A host that will take the loss asks again for the smaller depth it will accept, such as 8 for 'smc ', which
/// handles only 8 bits and 8-bit grey, and so answers 0 for 24.
inline constexpr Call<3, -17, int16_t(CodecChoice codec, FourCc codecType, int16_t depth, int16_t fallback)>
    PickCodecDepth;

// Questions to a compressor. A null rectangle stands for the map's bounds, and depth 0 for its pixel size.

/// Corrects the qualities to those that would be used, and estimates the milliseconds. Any pointer may be null.
inline constexpr Call<3, 5,
                      Error(PixelMapHandle source, const Rect* rect, int16_t depth, FourCc codecType, CodecChoice codec,
                            CodecQuality* spatialQuality, CodecQuality* temporalQuality, uint32_t* time)>
    QueryCompressionCost;

/// The most bytes that the compressor may produce for the area at that depth and quality.
inline constexpr Call<3, 4,
                      Error(PixelMapHandle source, const Rect* rect, int16_t depth, CodecQuality quality,
                            FourCc codecType, CodecChoice codec, int32_t* size)>
    QueryMaxCompressedSize;

/// The same for the next frame of a compression sequence that has data sources.
inline constexpr Call<3, 116, Error(SequenceId sequence, PixelMapHandle source, int32_t* size)> QueryMaxSizeWithSources;

// Questions to the first decompressor of the description's type.

/// The bytes that one compressed image in `data` takes, as the decompressor finds them.
inline constexpr Call<3, 28,
                      Error(ImageDescriptionHandle description, const uint8_t* data, int32_t bufferSize,
                            const DataLoadingRecord* dataLoading, int32_t* size)>
    MeasureCompressedImageSize;

/// Cuts the image down to about `rect`, which it corrects.
inline constexpr Call<3, 45,
                      Error(ImageDescriptionHandle description, const uint8_t* input, int32_t inputSize,
                            const DataLoadingRecord* dataLoading, uint8_t* output, int32_t outputSize,
                            const FlushRecord* flush, Rect* rect, const ProgressRecord* progress)>
    TrimCompressedImageData;

/// From 0 to 1. A codec that cannot tell leaves it to CompareImageWithData.
inline constexpr Call<3, 29,
                      Error(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                            const uint8_t* data, Fixed* similarity)>
    MeasureImageSimilarity;

/// Decompresses and compares. Each row's share of matching pixels weighs as much as all the rows above it together.
inline constexpr Call<3, -55,
                      Error(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                            const uint8_t* data, Fixed* similarity, ComponentInstance decompressor)>
    CompareImageWithData;

}  // namespace hvml

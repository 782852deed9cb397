// What the video, sound and sprite media handlers each have of their own. They use the same selectors for different
// things, so a caller must know the media's type.
#pragma once

#include "hvml/media_handlers.h"

namespace hvml {

#pragma pack(push, 2)

/// Describes sound samples. Version 0 ends after the sample rate; version 1 may go on with big-endian atoms.
struct SoundSampleDescription {
  SampleDescriptionHeader header;
  int16_t version;
  int16_t revision;
  FourCc vendor;
  int16_t channelCount;
  int16_t sampleSize;  ///< In bits.
  int16_t compressionId;
  int16_t packetSize;
  uint32_t sampleRate;  ///< Unsigned 16.16.

  int32_t samplesPerPacket;
  int32_t bytesPerPacket;
  int32_t bytesPerFrame;
  int32_t bytesPerSample;
};
static_assert(sizeof(SoundSampleDescription) == 52 && offsetof(SoundSampleDescription, samplesPerPacket) == 36);

#pragma pack(pop)

namespace video_media {

/// The track's own graphics mode and operation colour, before any that an input map sets.
inline constexpr ComponentCall<0x101, Error(int32_t* mode, RgbColor* opColor)> GetTransferMode;
/// Counts a change. A null `opColor` keeps the colour there is; an input map's mode still wins.
inline constexpr ComponentCall<0x102, Error(int32_t mode, const RgbColor* opColor)> SetTransferMode;
/// The accuracy and the decompressor to use for one type of codec.
inline constexpr ComponentCall<0x103, Error(FourCc codecType, int32_t accuracy, Component codec)> SetKeyedValue;
/// The setting for a codec type: normal accuracy and the fastest codec if none was made, lossless under the
/// high-quality play hint.
inline constexpr ComponentCall<0x104, Error(FourCc codecType, int32_t* accuracy, Component* codec)> GetKeyedValue;
/// Starts counting shown frames again from now.
inline constexpr ComponentCall<0x105, Error()> ResetFrameCount;
/// Frames shown per second since ResetFrameCount.
inline constexpr ComponentCall<0x106, Fixed()> FrameRateEstimate;
/// The video flags as last set.
inline constexpr ComponentCall<0x10B, Error(uint32_t* flags)> GetVideoFlags;
/// Changes the flags that `mask` selects.
inline constexpr ComponentCall<0x10C, Error(uint32_t flags, uint32_t mask)> SetVideoFlags;
/// More time, in ticks, that a service may spend on catching up.
inline constexpr ComponentCall<0x10D, Error(int32_t extraTicks)> SetVideoOption;

// These answer kUnsupportedFeature.
inline constexpr ComponentCall<0x107, Error(Word, Word, Word, Word, int16_t* cleared)> UnsupportedQuery;
/// kUnsupportedFeature.
inline constexpr ComponentCall<0x108, Error()> Unsupported_Sel108;
/// kUnsupportedFeature.
inline constexpr ComponentCall<0x109, Error()> Unsupported_Sel109;
/// kUnsupportedFeature.
inline constexpr ComponentCall<0x10A, Error()> Unsupported_Sel10A;

}  // namespace video_media

namespace sound_media {

/// From -128, all left, to 128, all right.
inline constexpr ComponentCall<0x101, Error(int16_t* balance)> GetBalance;
/// Counts a change when it differs. kBadParameter beyond -128..128.
inline constexpr ComponentCall<0x102, Error(int16_t balance)> SetBalance;

// These answer kUnsupportedFeature.
inline constexpr ComponentCall<0x103, Error()> UnsupportedQuery;
/// kUnsupportedFeature.
inline constexpr ComponentCall<0x104, Error()> UnsupportedQuery_Sel104;

}  // namespace sound_media

namespace sprite_media {

/// `value` is the property itself or its address, as for a sprite of a sprite world.
inline constexpr ComponentCall<0x101, Error(int16_t spriteId, int32_t property, void* value)> SetSpriteProperty;
/// A property that the sprite does not take from the media leaves `value` alone. kNoSuchSprite.
inline constexpr ComponentCall<0x102, Error(int16_t spriteId, int32_t property, void* value)> GetSpriteProperty;
/// The front-most sprite at a point, or 0.
inline constexpr ComponentCall<0x103, Error(uint32_t hitTestFlags, Point point, int16_t* spriteId)> SpriteAtPoint;
/// How many sprites the key frame now in force sets up.
inline constexpr ComponentCall<0x104, Error(int16_t* count)> CountSprites;
/// How many images the key frame now in force holds.
inline constexpr ComponentCall<0x105, Error(int16_t* count)> CountImages;
/// Copies the description of image `imageIndex`, from 1, into the handle. kBadSpriteImageIndex.
inline constexpr ComponentCall<0x106, Error(int16_t imageIndex, ImageDescriptionHandle description)>
    GetImageDescription;
/// The sample whose sprites are shown; 0 while there are none.
inline constexpr ComponentCall<0x107, Error(int32_t* sample)> GetOverrideSampleNumber;
/// A new handle with the link of the sprite's image, or null.
inline constexpr ComponentCall<0x108, Error(int16_t spriteId, Handle* link)> GetImageAtomPath;

}  // namespace sprite_media

/// No handler for text is built in. One from a component file has this characteristic and serves these two calls.
inline constexpr FourCc kTextCharacteristic = "text"_cc;

namespace text_media {

enum FindFlags : uint16_t { kFindAfterOffset = 0x01, kFindBackwards = 0x04, kFindUsesOffset = 0x10 };

/// The first sample from a movie time on that holds the text, and where in it; a negative time when there is none.
inline constexpr ComponentCall<0x105, Error(const char* text, int32_t size, uint16_t flags, int32_t from, int32_t* time,
                                            int32_t* duration, int16_t* offset)>
    FindTextInSample;
/// A time and offsets of -1 take the highlight away.
inline constexpr ComponentCall<0x106, Error(int32_t time, int16_t start, int16_t end, const RgbColor* color)>
    HighlightTextRange;

}  // namespace text_media
}  // namespace hvml

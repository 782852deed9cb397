// How one track feeds another.
//
// The receiving track names the source in its references of type kSourceTrackReference, and the index of that reference
// is the ID of the input. The input map of the receiver's media (SetMediaInputMap) has a kInputAtom with that ID, whose
// leaves say what arrives there. Each leaf is one big-endian word; the values that arrive are in host order.
#pragma once

#include "hvml/codec_records.h"

namespace hvml {

inline constexpr FourCc kSourceTrackReference = "ssrc"_cc;

inline constexpr FourCc kInputAtom = 0x0000696E;
inline constexpr FourCc kInputTypeAtom = 0x00007479;     ///< An InputType.
inline constexpr FourCc kInputDataTypeAtom = "dtst"_cc;  ///< Of images for a video track: the type of data source.
inline constexpr FourCc kInputSpriteAtom = "obid"_cc;    ///< The ID of the sprite that the input changes.
inline constexpr FourCc kInputImageAtom = 100;           ///< The index of the sprite image that the input replaces.
inline constexpr FourCc kInputTweenAtom = "subi"_cc;     ///< The ID of the tween that drives the input; 1 without it.

enum class InputType : uint32_t {
  kUnknown = 0,
  kMatrix = 1,
  kClip = 2,
  kVolume = 3,  ///< A 16-bit factor, of which 256 changes nothing.
  kBalance = 4,
  kGraphicsMode = 5,
  kSpriteMatrix = 6,
  kSpriteGraphicsMode = 7,
  kSoundLocalization = 10,
  kImage = "vide"_cc,
};

#pragma pack(push, 2)

struct GraphicsModeInput {
  int32_t mode;
  RgbColor opColor;

  friend constexpr bool operator==(const GraphicsModeInput&, const GraphicsModeInput&) = default;
};
static_assert(sizeof(GraphicsModeInput) == 10);

/// A frame that another track has handed over ahead of its time. A data source of a video track's sequence is bound
/// to a SynchronizedQueue of these.
struct QueuedSourceFrame {
  QueuedSourceFrame* link;
  int32_t descriptionIndex;
  Handle description;
  const void* data;
  int32_t size;
  int32_t useCount;  ///< The codec's. While it is not 0 the frame stays in the queue, even after its time.
  int32_t start;
  int32_t duration;
  int32_t scale;
  CompletionRecord completion;
  QueuedSourceFrame* nextFree;
};
static_assert(OnTarget(sizeof(QueuedSourceFrame) == 48));

#pragma pack(pop)

/// As the data of SetSourceSample: the receiver is to let go of whatever it still holds of the input.
inline void* const kFlushInput = reinterpret_cast<void*>(intptr_t{-1});  // NOLINT(performance-no-int-to-ptr): a marker.

}  // namespace hvml

// Reading the samples and the media properties of a sprite track. An atom that is too short counts as absent.
#pragma once

#include "components/common/atom_samples.h"
#include "hvml/sprites.h"
#include "hvml/track_inputs.h"

namespace hvml::sprite_handler {

using atom_samples::AtomTree;

/// What a sample says of one sprite.
struct SpriteSettings {
  std::optional<TransformMatrix3x3> matrix;
  std::optional<bool> visible;
  std::optional<int16_t> layer;
  std::optional<GraphicsModeInput> mode;
  std::optional<int16_t> imageIndex;
};

struct StoredSprite {
  AtomId id;
  SpriteSettings settings;
};

/// Its bytes stay in the sample. One that is damaged has neither description nor data.
struct StoredImage {
  ByteView description;  ///< Big-endian.
  ByteView data;
  std::optional<ByteView> link;
};

struct KeyFrame {
  bool HasBackgroundSprite() const;

  Buffer<StoredSprite> sprites;
  Buffer<StoredImage> images;
};

Result<KeyFrame> ReadKeyFrame(AtomTree sample);
SpriteSettings ReadSettingsOf(AtomTree sample, AtomId spriteId);

enum class SampleFormat : int32_t {
  kOverrides = 2,   ///< Each sample tells how it differs from its key frame.
  kCumulative = 4,  ///< Each sample tells how it differs from the one before.
};

struct MediaProperties {
  RgbColor backgroundColor = {};
  int16_t depth = 0;  ///< 0 for that of the screen.
  SampleFormat format = SampleFormat::kOverrides;
  bool mapsEachSprite = false;  ///< The sprites are composed at the size at which the track is shown.

  friend bool operator==(const MediaProperties&, const MediaProperties&) = default;
};

MediaProperties ReadMediaProperties(AtomTree tree);

}  // namespace hvml::sprite_handler

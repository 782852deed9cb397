// The generic media handler: all that a track needs besides the drawing of a sample, which it leaves to the handler
// that is built on it. By itself it sends its samples to the tracks that it feeds.
#pragma once

#include "components/common/ask_target.h"
#include "components/common/drawing_inputs.h"
#include "components/common/input_map.h"
#include "components/common/lent_chunks.h"
#include "components/common/receivers.h"
#include "components/outputs.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/tracks.h"

namespace hvml::generic_handler {

inline constexpr int32_t kNoSample = 0;
inline constexpr int16_t kUnchangedVolume = 256;

/// Where the derived handler draws when it cannot apply the track's mode or matte itself.
struct Offscreen {
  OwnedWorld world;
  int16_t depth = 0;
  int32_t colorSeed = 0;
  bool isUnmapped = false;  ///< It holds the track at its own size; the matrix applies when it is copied.
  bool isStale = false;     ///< Something has changed on which its size or the need for it depends.
  int32_t sample = kNoSample;
};

struct Handler : DerivedStorage {
  bool Can(uint32_t capability) const { return capabilities & capability; }
  const GraphicsModeInput& Mode() const { return drawingInputs.Mode() ? *drawingInputs.Mode() : trackMode; }

  void NeedRedraw() {
    drawnSample = kNoSample;
    redrawNeeded = true;
  }

  uint32_t capabilities = 0;
  FourCc mediaType = 0;
  Movie movie = nullptr;
  Track track = nullptr;
  Media media = nullptr;
  OwnedHandle derivedInformation;

  // Where and how the track is drawn.
  ColorDrawingPort* port = nullptr;
  DeviceHandle device = nullptr;
  Fixed width = 0;
  Fixed height = 0;
  TransformMatrix3x3 matrix = kIdentityMatrix;
  OwnedRegion clip;
  PixelMapHandle matte = nullptr;
  GraphicsModeInput trackMode = inputs::kDefaultGraphicsMode;
  Offscreen offscreen;

  int16_t volume = 0;
  int16_t balance = 0;

  // Playing.
  bool active = false;
  bool preparing = false;
  bool preloading = false;
  bool redrawNeeded = false;
  int32_t drawnSample = kNoSample;
  TimeValue rangeStart = 0;
  TimeValue rangeEnd = 0;
  uint32_t playHints = 0;

  // Feeding other tracks.
  Buffer<inputs::Receiver> receivers;
  int32_t sentSample = kNoSample;
  LentChunks lentChunks;

  // Being fed.
  inputs::InputTypes inputTypes;
  inputs::DrawingInputs drawingInputs;
  int16_t volumeFactor = kUnchangedVolume;
  bool hasBalanceInput = false;
  bool announcingInput = false;  ///< The setting that comes down the chain is an input's, not the track's.
};

}  // namespace hvml::generic_handler

// The sprite media handler. A key frame brings images and sprites, the samples after it change the sprites, and a
// sprite world draws them.
#pragma once

#include "components/common/sample_decompressor.h"
#include "components/outputs.h"
#include "components/sprite/sprite_atoms.h"
#include "hvml/component_storage.h"
#include "hvml/derived_media_handlers.h"
#include "hvml/sequences.h"
#include "hvml/tracks.h"
#include "imaging/scopes.h"

namespace hvml::sprite_handler {

/// A sample that is borrowed from the generic handler until this ends.
class SampleLoan {
 public:
  SampleLoan() = default;
  SampleLoan(ComponentInstance lender, int32_t number) : lender_(lender), number_(number) {}
  SampleLoan(SampleLoan&& other) noexcept : lender_(other.lender_), number_(std::exchange(other.number_, 0)) {}
  SampleLoan& operator=(SampleLoan other) noexcept {
    std::swap(lender_, other.lender_);
    std::swap(number_, other.number_);
    return *this;
  }
  ~SampleLoan() {
    if (number_ != 0) media_handler::ReturnSampleData(lender_, number_);
  }

 private:
  ComponentInstance lender_ = ComponentId::kNone;
  int32_t number_ = 0;
};

struct Sample {
  int32_t number = 0;  ///< 0 for none.
  ByteView bytes;      ///< Those of the loan, or of `decompressed`.
  SampleLoan loan;
  OwnedHandle decompressed;
};

/// One sprite of the key frame.
struct Slot {
  /// Where a property's present value has come from.
  struct Source {
    bool sample = false;  ///< It goes back to the key frame's value with a sample that does not give it.
    bool input = false;   ///< Samples leave it alone.
  };

  AtomId id;
  Sprite sprite;
  SpriteSettings inKeyFrame;
  int16_t imageIndex = 0;
  Source matrixSource, visibleSource, layerSource, modeSource, imageSource;
};

/// The frames of a video track, which stand in for one image.
struct VideoFeed {
  Handle frameDescription = nullptr;  ///< The sender's.
  OwnedWorld world;
  Owned<SequenceId, CloseSequence> sequence;
  OwnedHandleTo<ImageDescription> description;  ///< Of the world's pixels.
  bool active = false;
};

struct Input {
  int32_t id = 0;
  InputType type = InputType::kUnknown;
  int32_t target = 0;   ///< A sprite's ID, or an image's index.
  SpriteSettings held;  ///< Outlasts the sprite, for those of later key frames.
  VideoFeed video;
};

/// The sprite world and the graphics worlds in which it composes.
struct Stage {
  OwnedWorld background;
  OwnedWorld layer;
  SpriteWorld world = nullptr;
  int16_t screenDepth = 0;
  int32_t screenColorSeed = 0;
  /// What stopped the last showing of the world, which stands until the sprites or the world's geometry change.
  Error failure = Error::kNone;
};

struct Handler : DerivedStorage {
  Movie movie = nullptr;
  Track track = nullptr;
  MediaProperties properties;

  ColorDrawingPort* port = nullptr;
  Fixed width = 0;
  Fixed height = 0;
  TransformMatrix3x3 matrix = kIdentityMatrix;
  OwnedRegion clip;
  uint32_t playHints = 0;
  Stage stage;

  atom_samples::SampleDecompressor decompressor;
  Sample keySample;
  KeyFrame keyFrame;
  Buffer<ImageDescriptionHandle> imageDescriptions;  ///< In host order; null for a damaged image.
  Sample lastSample;                                 ///< Keeps its chunk in the cache for the next.

  Buffer<Slot> slots;
  int32_t sampleInForce = 0;  ///< 0 while there are no sprites.
  TimeValue timeInForce = kNoTime;

  AtomContainer inputMap = nullptr;
  Buffer<Input*> inputs;
};

}  // namespace hvml::sprite_handler

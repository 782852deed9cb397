// The tracks that a track feeds, and how they give back what it lends them.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/track_inputs.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::inputs {

struct Receiver {
  Media media;
  ComponentInstance handler;  ///< Answers Error::kBadInstance once its track is gone.
  int32_t input;              ///< The index of the reference by which it names the source.
};

/// An entry for each reference of the movie's other tracks that names `source`, in the order of the tracks.
Result<Buffer<Receiver>> FindReceivers(Movie movie, Track source);

/// Tells a sender that its data is no longer needed. The record may be null or empty.
inline void GiveBack(const CompletionRecord* completion, Error result = Error::kNone) {
  if (completion && *completion) completion->routine(result, kFrameDone, completion->refCon);
}

}  // namespace hvml::inputs

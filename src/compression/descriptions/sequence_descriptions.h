// Descriptions of a sequence's frames.
#pragma once

#include "hvml/codec_records.h"

namespace hvml::compression {

// Whatever `description` held is replaced by a header alone, for a single frame.
Error FillDescriptionForSequence(SequenceId sequence, const CodecInfoRecord* codec, int16_t width, int16_t height,
                                 Fixed horizontalResolution, Fixed verticalResolution,
                                 ImageDescriptionHandle description);

// Descriptions that differ give Error::kNone with `equivalent` false.
Error IsDescriptionEquivalent(SequenceId sequence, ImageDescriptionHandle description, Flag* equivalent);

}  // namespace hvml::compression

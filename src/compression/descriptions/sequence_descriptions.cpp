/*
 * Writes the description of a sequence's frames, and decides whether another description could
 * take the place of the sequence's own. The comparison goes from cheap to costly: shape first,
 * then the sequence's open codecs, and the encoding only if the codecs do not accept.
 */
#include "compression/descriptions/sequence_descriptions.h"

#include "compression/descriptions/descriptions.h"
#include "compression/sequences/sequence.h"
#include "hvml/codecs.h"

namespace hvml::compression {
namespace {

/// The last of the sequence's open codecs has the last word.
Result<bool> CodecsAccept(const Sequence& sequence, ImageDescriptionHandle description) {
  // Each codec's answer overwrites the one before, and with no open codec the answer stays false.
  // A codec that cannot compare ends the loop with false, even after an earlier one accepted;
  // other errors go to the caller.
  Flag accepted = false;
  for (const SequenceCodecEntry& entry : sequence.codecs.entries) {
    if (entry.instance == ComponentInstance::kNone) continue;
    const Error answer = CompareImageDescriptions(entry.instance, description, &accepted);
    if (answer == Error::kBadSelector || answer == Error::kCodecUnimplemented) return false;
    TRY(answer);
  }
  return accepted != 0;
}

}  // namespace

Error FillDescriptionForSequence(SequenceId sequence, const CodecInfoRecord* codec, int16_t width, int16_t height,
                                 Fixed horizontalResolution, Fixed verticalResolution,
                                 ImageDescriptionHandle description) {
  if (!IsOpenSequence(sequence) || !codec || !description) return Error::kBadParameter;
  // Cutting the handle to a bare header drops any stored table and extensions, which agrees with
  // kNoColorTableId below.
  TRY(TryResizeHandle(description, sizeof(ImageDescription)));
  **description = {
      .descriptionSize = sizeof(ImageDescription),
      .codecType = sequence->codecType,
      .version = codec->version,
      .revision = codec->revision,
      .vendor = codec->vendor,
      .temporalQuality = sequence->compressing.temporalQuality,
      .spatialQuality = sequence->compressing.spatialQuality,
      .width = width,
      .height = height,
      .horizontalResolution = horizontalResolution,
      .verticalResolution = verticalResolution,
      .frameCount = 1,
      .name = codec->codecName,
      .depth = sequence->depth,
      .colorTableId = kNoColorTableId,
  };
  return Error::kNone;
}

Error IsDescriptionEquivalent(SequenceId sequence, ImageDescriptionHandle description, Flag* equivalent) {
  if (!IsOpenSequence(sequence) || !equivalent) return Error::kBadParameter;
  *equivalent = false;
  // A difference in shape is an answer, not a failure: the result stays false and no codec is
  // asked. The views are taken afresh further down because a codec call may have resized a handle
  // in between.
  if (!HaveSameShape(TRY(ViewOf(sequence->description)).Header(), TRY(ViewOf(description)).Header())) {
    return Error::kNone;
  }

  *equivalent = TRY(CodecsAccept(*sequence, description)) ||
                HaveSameEncoding(TRY(ViewOf(sequence->description)), TRY(ViewOf(description)));
  return Error::kNone;
}

}  // namespace hvml::compression

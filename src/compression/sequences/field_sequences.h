// Making compressed frames out of the interlaced fields of others.
#pragma once

#include "hvml/sequences.h"

namespace hvml::compression {

Error OpenFieldSequence(FieldSequenceRecord** sequence, ImageDescriptionHandle first, ImageDescriptionHandle second,
                        ImageDescriptionHandle output);
Error CloseFieldSequence(FieldSequenceRecord* sequence);
Error CombineFieldsStep(FieldSequenceRecord* sequence, uint32_t fieldFlags, const uint8_t* first, int32_t firstSize,
                        const uint8_t* second, int32_t secondSize, uint8_t* output, int32_t* outputSize);

void ForgetFieldSequences();

}  // namespace hvml::compression

// Inputs of a sequence besides its frames, which its codec may ask to have converted.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

Error NewSequenceDataSource(SequenceId sequence, SequenceDataSource** source, FourCc type, int32_t inputNumber,
                            Handle description, SourceConversionRoutine conversion, void* refCon);
Error DisposeSequenceDataSource(SequenceDataSource* source);
Error FindSequenceDataSource(SequenceId sequence, SequenceDataSource** source, FourCc type, int32_t inputNumber);
Error SetDataSourceData(SequenceDataSource* source, const uint8_t* data, int32_t size);
Error MarkDataSourceChanged(SequenceDataSource* source);
Error RebindDataSource(SequenceDataSource* source, void* binding);

/// The conversion routine of every source, which is its reference value.
Error ConvertDataSourceFrame(void* source, int32_t request, ImageDescriptionHandle wanted, Word, Word, Word, Word);

void DisposeDataSources(Sequence& sequence);

}  // namespace hvml::compression

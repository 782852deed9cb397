// The sample table knows only frames. These replace its answers wherever bytes or packets matter.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

/// The table's own handle.
Result<Handle> DescriptionHandle(const Handler& sound, int32_t index);
Result<SoundSampleDescription> DescriptionNumbered(const Handler& sound, int32_t index);
/// Even of a description too short to be laid out.
Result<SoundSampleDescription> DescriptionFieldsNumbered(const Handler& sound, int32_t index);
Result<int32_t> DescriptionIndexAt(const Handler& sound, int32_t mediaTime);
Result<Layout> FindLayout(const Handler& sound, const SoundSampleDescription& description);

/// Finds the first frame of the packet.
Error LookupTime(const Handler& sound, int32_t time, SampleTimeRecord* found);
Error SizeOfSamples(const Handler& sound, int32_t first, int32_t count, int32_t* size);
Error GetSampleGranule(const Handler& sound, int32_t time, int32_t* granule);
Error GetReferences(const Handler& sound, int32_t time, int32_t* sampleTime, Handle description,
                    int32_t* descriptionIndex, int32_t maxSamples, int32_t maxDuration, int32_t maxRecords,
                    SampleReferenceRecord* records, int32_t* recordCount);
Error AdjustSampleCount(const Handler& sound, Handle description, int32_t sampleCount, int32_t size, int32_t* bytes);
Error GetChunkSizes(const Handler& sound, int32_t* minimum, int32_t* maximum);

// These two record the count of frames in place of the size.
Error AppendSampleReference(const Handler& sound, int32_t dataOffset, int32_t size, int32_t durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, int32_t* time);
Error AppendSampleReferences(const Handler& sound, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                             int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used);

}  // namespace hvml::sound_handler

// The calls that make a media grow.
#pragma once

#include "components/standard_handler/handler.h"

namespace hvml::standard_handler {

// Takes the records from first to last, both included, and may stop early, so a caller goes on
// from used. A null time rules out reuse. If existing samples serve, totalDuration is not written
// and lastChunk gets the first chunk of the match.
Error AddReferences(Handler& handler, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                    int32_t* totalDuration, int32_t* lastChunk, int32_t first, int32_t last,
                    SampleReferenceRecord* records, int32_t* used);
// Adds nothing to the sample list if one of the records is already there.
Error AddReferenceArray(Handler& handler, Handle description, int32_t count, SampleReferenceRecord* records,
                        int32_t* time, int32_t* lastChunk, int32_t* totalDuration);

// Needs a sampleCount of at least 1, while size may be 0.
Error AppendSampleData(Handler& handler, Handle data, int32_t offsetInHandle, int32_t size, int32_t durationPerSample,
                       Handle description, int32_t sampleCount, uint16_t flags, int32_t* time);
Error AppendSampleReference(Handler& handler, int32_t dataOffset, int32_t size, int32_t durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, int32_t* time);
// Fails if the media has no data reference, and updates the reference index in the caller's
// description.
Error AppendSampleReferences(Handler& handler, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                             int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used);
Error AppendSampleReferenceArray(Handler& handler, Handle description, int32_t count, SampleReferenceRecord* records,
                                 int32_t* time);

Error SetShadowSyncPair(Handler& handler, int32_t sample, int32_t shadow);
Error SetShadowSync(Handler& handler, int32_t sample, int32_t shadow);

}  // namespace hvml::standard_handler
